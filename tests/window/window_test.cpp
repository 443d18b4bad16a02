/*
 * Checks the main window as it first appears and as the user changes it. It covers captions, group
 * titles and screen-reader labels and names in both languages, drop-down entries, default
 * settings, the icon's sizes, and how picking and typing reach the form's settings and back. It
 * also covers folder chooser answers, layout sizes and gaps, and tab order. Caption tables pair a
 * widget's object name with its catalogue key, and expect_labelled_in compares each one with _t in
 * a given language. Every test uses the WindowTest fixture's shown window with fake dialogs. Tests
 * that read geometry call settle first so that the nested layouts have finished.
 */
#include <variant>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "tests/window/window_fixture.h"
#include "planning/mode_table.h"
#include "window/catalogue.h"

namespace zolvane::testing {
namespace {

using WindowStart = WindowTest;
using WindowLanguage = WindowTest;
using WindowForm = WindowTest;
using WindowLayout = WindowTest;

// Returns the entries' texts in list order, so comparisons catch both a wrong text and a wrong
// order.
QStringList entries_of(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Reads the name a screen reader announces, taken from the widget's accessibility interface.
QString accessible_name(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The texts of the labels that a screen reader reads out for `widget`.
QStringList accessible_labels(QWidget* widget)
{
    QStringList texts;
    // Each relation pairs another accessible object with its role. Only Label relations are asked
    // for, and the name of each labelling object is collected in the order Qt returns them.
    for (const auto& [other, relation] : QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label)) {
        texts << other->text(QAccessible::Name);
    }
    return texts;
}

// Every captioned widget and the key of its caption.
struct Caption {
    const char* widget;
    const char* key;
};
// Each entry is a label or button whose own text must be the catalogue text for its key. Both
// browse buttons share one key.
constexpr Caption captions[] = {
    {"lang_label", "lang"},
    {"browse_btn", "browse"},
    {"output_label", "output_folder"},
    {"output_browse_btn", "browse"},
    {"new_format_label", "new_format"},
    {"files_filter_label", "files_filter"},
    {"mode_label", "mode"},
    {"new_name_label", "new_name"},
    {"partial_old_label", "partial_old"},
    {"case_sensitive_chk", "case_sensitive"},
    {"regex_chk", "regex_chk"},
    {"scope_label", "scope"},
    {"scope_chars_label", "scope_chars"},
    {"case_label", "case_name"},
    {"ext_case_label", "case_ext"},
    {"preview_btn", "preview"},
    {"apply_btn", "apply"},
    {"clear_btn", "clear"},
    {"undo_btn", "undo"},
};
// Group boxes show their caption as a title, not as a child label, so they are checked through
// QGroupBox::title.
constexpr Caption group_titles[] = {
    {"folder_group", "select_folder"},
    {"settings_group", "settings"},
    {"preview_group", "preview_title"},
};
// Each field is labelled, for screen readers, by the label beside it.
constexpr Caption field_labels[] = {
    {"lang_combo", "lang"},      {"output_folder_var", "output_folder"}, {"new_format_var", "new_format"},
    {"mode_combo", "mode"},      {"new_name_var", "new_name"},           {"old_text_var", "partial_old"},
    {"scope_combo", "scope"},    {"scope_chars_var", "scope_chars"},     {"files_filter_var", "files_filter"},
    {"case_combo", "case_name"}, {"ext_case_combo", "case_ext"},
};
// Fields without a label beside them carry their group's title as name.
constexpr Caption field_names[] = {
    {"folder_var", "select_folder"},
    {"preview_text", "preview_title"},
};

// Checks every caption table in one language, along with the fixed window title, the entries of
// the mode, order and scope lists, and the contact line. SCOPED_TRACE names the language and the
// widget, so a failure shows which one was wrong.
void expect_labelled_in(QWidget& window, const QString& lang)
{
    SCOPED_TRACE(lang.toStdString());
    EXPECT_EQ(window.windowTitle(), "Zolvane");
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.widget);
        QWidget* w = window.findChild<QWidget*>(QLatin1String(c.widget));
        ASSERT_NE(w, nullptr);
        // Each captioned widget is either a QLabel or a QAbstractButton; the check boxes count as
        // buttons.
        const QString text =
            qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QAbstractButton*>(w)->text();
        EXPECT_EQ(text, _t(lang, c.key));
    }
    for (const Caption& c : group_titles) {
        SCOPED_TRACE(c.widget);
        EXPECT_EQ(window.findChild<QGroupBox*>(QLatin1String(c.widget))->title(), _t(lang, c.key));
    }
    for (const Caption& c : field_labels) {
        SCOPED_TRACE(c.widget);
        // A titled group labels its children too; the label beside comes first.
        const QStringList labels = accessible_labels(window.findChild<QWidget*>(QLatin1String(c.widget)));
        // An empty list would make front() undefined, so a missing label stops this check before
        // front() is read.
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front(), _t(lang, c.key));
    }
    for (const Caption& c : field_names) {
        SCOPED_TRACE(c.widget);
        EXPECT_EQ(accessible_name(window.findChild<QWidget*>(QLatin1String(c.widget))), _t(lang, c.key));
    }
    const auto combo = [&window](const char* name) { return window.findChild<QComboBox*>(QLatin1String(name)); };
    // One entry per row of the mode table, in its order.
    QStringList modes;
    // The mode list is built from the mode table itself, so its entries must follow the table's
    // order.
    for (const planning::ModeRow& row : planning::mode_rows()) {
        modes << _t(lang, row.catalogue_key);
    }
    EXPECT_EQ(entries_of(combo("mode_combo")), modes);
    // Pins the table to these six modes in this order. Adding or reordering a row in the table
    // changes what this line compares.
    EXPECT_EQ(modes, QStringList({_t(lang, "mode_replace_all"), _t(lang, "mode_prefix"), _t(lang, "mode_suffix"),
                                  _t(lang, "mode_partial"), _t(lang, "mode_date"), _t(lang, "mode_case")}));
    EXPECT_EQ(entries_of(combo("order_combo")), QStringList({_t(lang, "order_name"), _t(lang, "order_natural"),
                                                             _t(lang, "order_modified"), _t(lang, "order_taken")}));
    EXPECT_EQ(entries_of(combo("scope_combo")), QStringList({_t(lang, "scope_all"), _t(lang, "scope_prefix"),
                                                             _t(lang, "scope_middle"), _t(lang, "scope_suffix")}));
    // The contact line is the same in both languages. Its fixed text is followed by a contact
    // value fixed when the program is built.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("contact_label"))->text(),
              QStringLiteral("客服 Customer Service(QQ / Email): ") + QString::fromUtf8(ZOLVANE_SUPPORT_CONTACT));
}

TEST_F(WindowStart, OpensInChineseWithDefaults)
{
    // Chinese is the starting language, and every caption must already be in it before any pick.
    expect_labelled_in(window, lang_chinese);
    // The window starts at 900 by 600, has no minimum size and the largest maximum Qt allows, so
    // the user can resize it freely.
    EXPECT_EQ(window.size(), QSize(900, 600));
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    EXPECT_EQ(entries_of(widget<QComboBox>("lang_combo")), QStringList({"English", "中文"}));
    EXPECT_EQ(widget<QComboBox>("lang_combo")->currentText(), "中文");
    EXPECT_EQ(lang(), "中文");
    EXPECT_EQ(widget<QComboBox>("mode_combo")->currentText(), "完全替换");
    EXPECT_EQ(form_settings().mode, Mode::replace_all);
    EXPECT_EQ(widget<QComboBox>("scope_combo")->currentText(), "全部");
    EXPECT_EQ(form_settings().scope, Scope::all);
    EXPECT_FALSE(widget<QFrame>("partial_frame")->isVisible());
    EXPECT_TRUE(widget<QCheckBox>("case_sensitive_chk")->isChecked());
    EXPECT_TRUE(app->form().case_sensitive_var.get());
    EXPECT_FALSE(widget<QCheckBox>("regex_chk")->isChecked());
    EXPECT_FALSE(form_settings().regex);
    EXPECT_EQ(form_settings().dates.format, planning::default_date_format);
    // Every text field starts empty, and so do the preview, the held plan and the list of shown
    // dialogs.
    for (const char* entry : {"folder_var", "output_folder_var", "new_format_var", "new_name_var", "old_text_var",
                              "scope_chars_var", "files_filter_var"}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(widget<QLineEdit>(entry)->text().isEmpty());
    }
    EXPECT_TRUE(widget<QPlainTextEdit>("preview_text")->toPlainText().isEmpty());
    EXPECT_TRUE(app->held_plan().empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The window icon is checked at each of these sizes.
TEST_F(WindowStart, WindowCarriesTheDesktopEntrysIconInEverySize)
{
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    // For each size, the icon must return a pixmap of exactly that size and must list the size
    // among those it holds.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    }
}

// Switching language keeps the mode, the scope, the typed text and the partial row's visibility,
// while every caption follows the new language.
TEST_F(WindowLanguage, SwitchingInPartialModeKeepsRowModeAndScope)
{
    pick("mode_combo", "部分替换");
    pick("scope_combo", "中间");
    type("old_text_var", "IMG");
    ASSERT_TRUE(widget<QFrame>("partial_frame")->isVisible());

    pick("lang_combo", "English");
    expect_labelled_in(window, lang_english);
    EXPECT_TRUE(widget<QFrame>("partial_frame")->isVisible());
    EXPECT_EQ(widget<QComboBox>("mode_combo")->currentText(), "Partial replace");
    EXPECT_EQ(widget<QComboBox>("scope_combo")->currentText(), "Middle");
    EXPECT_EQ(form_settings().mode, Mode::partial);
    EXPECT_EQ(form_settings().scope, Scope::middle);
    EXPECT_EQ(widget<QLineEdit>("old_text_var")->text(), "IMG");

    pick("lang_combo", "中文");
    expect_labelled_in(window, lang_chinese);
    EXPECT_TRUE(widget<QFrame>("partial_frame")->isVisible());
    EXPECT_EQ(widget<QComboBox>("mode_combo")->currentText(), "部分替换");
    EXPECT_EQ(widget<QComboBox>("scope_combo")->currentText(), "中间");
}

// A language switch leaves the preview text as it is, even text typed by hand.
TEST_F(WindowLanguage, ShownPreviewTextStaysUntilTheNextPreview)
{
    widget<QPlainTextEdit>("preview_text")->setPlainText("typed by hand");
    pick("lang_combo", "English");
    EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->toPlainText(), "typed by hand");
}

// Picking an entry by its text, in either language, sets the matching mode or scope in the form's
// settings.
TEST_F(WindowForm, PickingAnEntrySetsItsSettingInEitherLanguage)
{
    using Setting = std::variant<Mode, Scope>;
    struct Case {
        QString lang;
        const char* combo;
        QString text;
        Setting setting;
    };
    const Case cases[] = {
        {lang_chinese, "mode_combo", "前面追加", Mode::prefix},
        {lang_chinese, "mode_combo", "后面追加", Mode::suffix},
        {lang_chinese, "mode_combo", "部分替换", Mode::partial},
        {lang_chinese, "mode_combo", "完全替换", Mode::replace_all},
        {lang_chinese, "scope_combo", "前面", Scope::first},
        {lang_chinese, "scope_combo", "中间", Scope::middle},
        {lang_chinese, "scope_combo", "后面", Scope::last},
        {lang_chinese, "scope_combo", "全部", Scope::all},
        // The English lists share "Prefix" and "Suffix"; each list maps its own.
        {lang_english, "mode_combo", "Prefix", Mode::prefix},
        {lang_english, "scope_combo", "Prefix", Scope::first},
        {lang_english, "mode_combo", "Suffix", Mode::suffix},
        {lang_english, "scope_combo", "Suffix", Scope::last},
        {lang_english, "mode_combo", "Partial replace", Mode::partial},
        {lang_english, "mode_combo", "Replace all", Mode::replace_all},
        {lang_english, "scope_combo", "Middle", Scope::middle},
        {lang_english, "scope_combo", "All", Scope::all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + " " + c.combo + " " + c.text.toStdString());
        // The language is picked again for every row, so the lists hold that language's texts
        // before the entry is looked up.
        pick("lang_combo", c.lang);
        pick(c.combo, c.text);
        const RenameSettings settings = form_settings();
        // Builds the same alternative as the expected setting, so the comparison below checks just
        // the one setting the row is about.
        const Setting read = std::holds_alternative<Mode>(c.setting) ? Setting(settings.mode) : Setting(settings.scope);
        EXPECT_TRUE(read == c.setting);
        // The partial row is visible exactly when the mode is partial, and this is checked after
        // scope picks too.
        EXPECT_EQ(widget<QFrame>("partial_frame")->isVisible(), settings.mode == Mode::partial);
    }
}

// A mode kept across a language switch is shown with the new language's text, and the partial row
// stays hidden.
TEST_F(WindowForm, ModeKeptAcrossLanguageShowsTheNewLanguagesText)
{
    pick("mode_combo", "后面追加");
    pick("lang_combo", "English");
    EXPECT_EQ(widget<QComboBox>("mode_combo")->currentText(), "Suffix");
    EXPECT_EQ(form_settings().mode, Mode::suffix);
    EXPECT_FALSE(widget<QFrame>("partial_frame")->isVisible());
}

// In the date mode the new name is only the text put before the date; its
// label says so, in either language and across a switch of it, and a
// screen reader reads the same; every other mode keeps its label.
TEST_F(WindowForm, TheDateModeLabelsTheNewNameAsTheTextBeforeTheDate)
{
    struct Case {
        QString lang;
        QString mode;
        QString label;
    };
    // The rows alternate between languages and modes, so the label is checked both on entering the
    // date mode and on leaving it again.
    const Case cases[] = {
        {lang_chinese, "按拍摄日期", "日期前的文字："},    {lang_english, "By date taken", "Text before the date:"},
        {lang_english, "Prefix", "New name / keywords:"},  {lang_english, "By date taken", "Text before the date:"},
        {lang_chinese, "按拍摄日期", "日期前的文字："},    {lang_chinese, "部分替换", "新文件名称/关键词："},
        {lang_chinese, "完全替换", "新文件名称/关键词："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString() + " " + c.mode.toStdString());
        pick("lang_combo", c.lang);
        pick("mode_combo", c.mode);
        EXPECT_EQ(widget<QLabel>("new_name_label")->text(), c.label);
        // The label's accessible relation must change together with the visible text.
        const QStringList labels = accessible_labels(widget<QWidget>("new_name_var"));
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front(), c.label);
    }
    // Chosen in one language, the label follows into the other.
    pick("lang_combo", lang_chinese);
    pick("mode_combo", "按拍摄日期");
    pick("lang_combo", lang_english);
    EXPECT_EQ(widget<QLabel>("new_name_label")->text(), "Text before the date:");
}

// Each text field and both check boxes stay in step with the form's variables in both directions:
// typing updates the variable, and setting the variable updates the widget.
TEST_F(WindowForm, FieldsFollowTheirWidgetsBothWays)
{
    struct Case {
        const char* entry;
        TextVar RenameForm::*field;
    };
    const Case cases[] = {
        {"folder_var", &RenameForm::folder_var},
        {"output_folder_var", &RenameForm::output_folder_var},
        {"new_format_var", &RenameForm::new_format_var},
        {"new_name_var", &RenameForm::new_name_var},
        {"old_text_var", &RenameForm::old_text_var},
        {"scope_chars_var", &RenameForm::scope_chars_var},
        {"files_filter_var", &RenameForm::files_filter_var},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QLineEdit* entry = widget<QLineEdit>(c.entry);
        entry->clear();
        // Braces and the trailing space must come through as typed, untrimmed.
        QTest::keyClicks(entry, "a{n} ");
        // keyClicks takes ASCII only.
        QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QStringLiteral("中"), Qt::NoModifier);
        // The variable holds exactly what was typed, including the non-ASCII character sent as a
        // raw key event.
        EXPECT_EQ((app->form().*(c.field)).get(), "a{n} 中");
        (app->form().*(c.field)).set("  x  ");
        EXPECT_EQ(entry->text(), "  x  ");
    }
    // The case-sensitive box starts checked, so one click turns it off; the regex box starts
    // unchecked, so one click turns it on.
    widget<QCheckBox>("case_sensitive_chk")->click();
    EXPECT_FALSE(app->form().case_sensitive_var.get());
    app->form().case_sensitive_var.set(true);
    EXPECT_TRUE(widget<QCheckBox>("case_sensitive_chk")->isChecked());
    widget<QCheckBox>("regex_chk")->click();
    EXPECT_TRUE(app->form().regex_var.get());
    app->form().regex_var.set(false);
    EXPECT_FALSE(widget<QCheckBox>("regex_chk")->isChecked());
}

// Both browse buttons are checked: an answer from the chooser replaces the field's text, and a
// cancelled chooser leaves it as it was.
TEST_F(WindowForm, FolderChooserAnswerReplacesTheFieldAndCancelKeepsIt)
{
    struct Case {
        const char* button;
        const char* entry;
    };
    const Case cases[] = {{"browse_btn", "folder_var"}, {"output_browse_btn", "output_folder_var"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        type(c.entry, "typed by hand");
        // A path with non-ASCII characters and a space must reach the field unchanged.
        dialogs.folder_answer = "/home/me/相册 2024";
        click(c.button);
        EXPECT_EQ(widget<QLineEdit>(c.entry)->text(), "/home/me/相册 2024");

        type(c.entry, "typed by hand");
        // Resetting the answer makes the fake chooser act as if cancelled.
        dialogs.folder_answer.reset();
        click(c.button);
        EXPECT_EQ(widget<QLineEdit>(c.entry)->text(), "typed by hand");
        // Two dialogs per button: the answered chooser and the cancelled one.
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::folder);
        dialogs.shown.clear();
    }
}

// Showing the partial row leaves the window's size as it was; the row's height moves from the
// preview group to the settings group.
TEST_F(WindowLayout, PartialRowNeverChangesTheWindowSize)
{
    const int preview_height = widget<QGroupBox>("preview_group")->height();
    const int settings_height = widget<QGroupBox>("settings_group")->height();
    pick("mode_combo", "部分替换");
    settle();
    EXPECT_EQ(window.size(), QSize(900, 600));
    const int row = widget<QFrame>("partial_frame")->height();
    EXPECT_GT(row, 0);
    // The settings group grows by the row's height plus 10 pixels, and the preview group shrinks
    // by the same amount, so the total stays within 600 pixels.
    EXPECT_EQ(widget<QGroupBox>("settings_group")->height(), settings_height + row + 10);
    EXPECT_EQ(widget<QGroupBox>("preview_group")->height(), preview_height - row - 10);

    pick("mode_combo", "完全替换");
    settle();
    EXPECT_EQ(window.size(), QSize(900, 600));
    // Leaving the partial mode gives the preview group back exactly its old height.
    EXPECT_EQ(widget<QGroupBox>("preview_group")->height(), preview_height);
}

// When the window is resized, only the preview group gains height, while every group gains the
// full extra width.
TEST_F(WindowLayout, OnlyThePreviewGrowsInHeightAndEveryRowWidens)
{
    const auto height_of = [&](const char* name) { return widget(name)->height(); };
    const char* fixed_rows[] = {"folder_group", "settings_group", "preview_btn", "lang_combo"};
    std::vector<int> before;
    for (const char* name : fixed_rows) {
        before.push_back(height_of(name));
    }
    const int preview_height = widget<QGroupBox>("preview_group")->height();
    const int folder_width = widget<QGroupBox>("folder_group")->width();

    // Growing from 900 by 600 to 1200 by 900 adds 300 pixels in each direction.
    window.resize(1200, 900);
    settle();
    for (std::size_t i = 0; i < std::size(fixed_rows); ++i) {
        SCOPED_TRACE(fixed_rows[i]);
        EXPECT_EQ(height_of(fixed_rows[i]), before[i]);
    }
    // The fixed rows keep their heights, so all 300 extra pixels of height go to the preview
    // group.
    EXPECT_EQ(widget<QGroupBox>("preview_group")->height(), preview_height + 300);
    EXPECT_EQ(widget<QGroupBox>("folder_group")->width(), folder_width + 300);
    EXPECT_EQ(widget<QGroupBox>("preview_group")->width(), folder_width + 300);
    EXPECT_EQ(widget<QGroupBox>("settings_group")->width(), folder_width + 300);
    // The margin is 12 pixels: bottom() is the last pixel row, so 900 - 12 - 1 = 887. The same
    // arithmetic gives 1187 for the contact label's right edge, and the language label starts at x
    // = 12.
    EXPECT_EQ(widget<QGroupBox>("preview_group")->geometry().bottom(), 900 - 12 - 1);
    EXPECT_EQ(widget<QLabel>("contact_label")->geometry().right(), 1200 - 12 - 1);
    EXPECT_EQ(widget<QLabel>("lang_label")->geometry().left(), 12);
}

// Measured after each language switch in partial mode, the case-sensitive box keeps a 12-pixel gap
// to the field before it and to the label after it.
TEST_F(WindowLayout, CaseSensitiveBoxIsFollowedByTwelvePixelsInEitherLanguage)
{
    pick("mode_combo", "部分替换");
    for (const QString& lang : {lang_chinese, lang_english, lang_chinese}) {
        SCOPED_TRACE(lang.toStdString());
        pick("lang_combo", lang);
        settle();
        // What the box shows ends with its focus frame, the end of the area
        // that takes a click.
        QCheckBox* box = widget<QCheckBox>("case_sensitive_chk");
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The click rectangle is computed from the box's current text and style, so its width
        // follows the language.
        const QRect shown = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        // The click rectangle's right() + 1 is its end inside the box; adding the box's x gives
        // the end in the parent's coordinates.
        const int shown_end = box->x() + shown.right() + 1;
        EXPECT_EQ(widget<QLabel>("scope_label")->x() - shown_end, 12);
        // The old-text field ends at right() + 1, and the box must start 12 pixels after that.
        EXPECT_EQ(box->x() - (widget("old_text_var")->geometry().right() + 1), 12);
        // The box is at least as wide as its click area, so the text is not cut off.
        EXPECT_GE(box->width(), shown.width());
    }
}

// The preview neither wraps lines nor shows scroll bars, and it stays editable.
TEST_F(WindowLayout, PreviewAreaNeitherWrapsNorScrollsAndStaysEditable)
{
    EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(widget<QPlainTextEdit>("preview_text")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(widget<QPlainTextEdit>("preview_text")->isReadOnly());
}

// Tab walks the visible widgets row by row, from the language list to the preview text.
TEST_F(WindowLayout, TabOrderFollowsTheRows)
{
    // The partial mode shows the old-text field, so it must appear in the tab order.
    pick("mode_combo", "部分替换");
    const QStringList expected = {"lang_combo",        "folder_var",        "browse_btn",     "files_filter_var",
                                  "output_folder_var", "output_browse_btn", "new_format_var", "mode_combo",
                                  "order_combo",       "new_name_var",      "old_text_var",   "case_sensitive_chk",
                                  "scope_combo",       "scope_chars_var",   "regex_chk",      "preview_btn",
                                  "apply_btn",         "clear_btn",         "undo_btn",       "stop_btn",
                                  "preview_text"};
    QStringList order;
    QWidget* w = widget<QComboBox>("lang_combo");
    do {
        // Only widgets that take Tab focus and are visible are counted, so labels and the hidden
        // widgets in the chain are passed over.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible()) {
            order << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != widget<QComboBox>("lang_combo") && order.size() < 40);
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace zolvane::testing
