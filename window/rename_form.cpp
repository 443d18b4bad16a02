/*
 * Builds the rename window's input fields into a caller's layout and ties them to the form's text
 * and check variables. The constructor creates the folder and output rows, then the settings
 * group, then binds the variables and wires drops, Browse buttons and the mode combo, and last
 * shows the rows the chosen mode uses; _connect and _show_mode_rows need every widget to exist
 * first. relabel sets every text in a language and must run before the new-name label gets any
 * text. read turns the fields into RenameSettings, lock disables input while work runs, and
 * tab_chain lists the fields in screen order.
 */
#include "window/rename_form.h"

#include <string>

#include <QBoxLayout>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "planning/mode_table.h"
#include "window/catalogue.h"
#include "window/dialogs.h"
#include "window/folder_drop.h"
#include "window/form_choices.h"
#include "window/form_text.h"
#include "window/form_widgets.h"
#include "window/path_text.h"

namespace zolvane {

namespace {

// The spacing passed to group_layout for the settings group's lines.
constexpr int partial_row_gap = 10;
constexpr int small_gap = 8;
constexpr int wide_gap = 12;

// The length is given explicitly, so every byte is copied, zero bytes included, rather than
// stopping at the first null.
std::string as_string(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

}  // namespace

// date_format_var starts at the planner's default format before _connect binds it to the combo's
// line edit. The build steps run in this order because binding, wiring and row visibility all
// reach into widgets the first two steps create. While _lang is still empty, _show_mode_rows sets
// visibility only.
RenameForm::RenameForm(QWidget* parent, QBoxLayout* rows, Dialogs& dialogs)
    : date_format_var(utf8_text(planning::default_date_format)), _dialogs(dialogs)
{
    _build_folder_rows(parent, rows);
    _build_settings(parent, rows);
    _connect();
    _show_mode_rows();
}

// The folder row sits in its own group box. The output row goes straight into `rows`, so its
// widgets are children of `parent` and not of a group.
void RenameForm::_build_folder_rows(QWidget* parent, QBoxLayout* rows)
{
    // Source folder.
    _folder_group = named(new QGroupBox(parent), "folder_group");
    auto* folder_row = group_layout(_folder_group, QBoxLayout::LeftToRight, 0);
    _folder_text = named(new QLineEdit(_folder_group), "folder_var");
    _browse_btn = named(new QPushButton(_folder_group), "browse_btn");
    // Stretch 1 gives the folder field all spare width, so Browse and the filter field keep their
    // size.
    folder_row->addWidget(_folder_text, 1);
    folder_row->addSpacing(small_gap);
    folder_row->addWidget(_browse_btn);
    _files_filter_label = named(new QLabel(_folder_group), "files_filter_label");
    _files_filter_text = fixed_entry(_folder_group, "files_filter_var", 24);
    folder_row->addSpacing(wide_gap);
    folder_row->addWidget(_files_filter_label);
    folder_row->addSpacing(small_gap);
    folder_row->addWidget(_files_filter_text);
    rows->addWidget(_folder_group);

    // Output folder and new format.
    auto* output_row = new QHBoxLayout;
    // With zero spacing, the explicit addSpacing calls below are the only gaps between the row's
    // widgets.
    output_row->setSpacing(0);
    _output_label = named(new QLabel(parent), "output_label");
    _output_text = named(new QLineEdit(parent), "output_folder_var");
    _output_browse_btn = named(new QPushButton(parent), "output_browse_btn");
    _new_format_label = named(new QLabel(parent), "new_format_label");
    _new_format_text = fixed_entry(parent, "new_format_var", 18);
    output_row->addWidget(_output_label);
    output_row->addSpacing(small_gap);
    output_row->addWidget(_output_text, 1);
    output_row->addSpacing(small_gap);
    output_row->addWidget(_output_browse_btn);
    output_row->addSpacing(wide_gap);
    output_row->addWidget(_new_format_label);
    output_row->addSpacing(small_gap);
    output_row->addWidget(_new_format_text);
    rows->addLayout(output_row);
}

// Holds the mode line and three frames: partial, date and case. _show_mode_rows shows or hides
// each frame by the chosen mode's row in the planner's table.
void RenameForm::_build_settings(QWidget* parent, QBoxLayout* rows)
{
    // Settings: the mode line, and the rows of the mode below it.
    _settings_group = named(new QGroupBox(parent), "settings_group");
    auto* settings_lines = group_layout(_settings_group, QBoxLayout::TopToBottom, partial_row_gap);
    auto* mode_line = new QHBoxLayout;
    mode_line->setSpacing(0);
    _mode_label = named(new QLabel(_settings_group), "mode_label");
    // The mode choices come from planning::mode_rows(), the same table _show_mode_rows and relabel
    // use, and not from mode_entries.
    _mode_combo = choice_combo(_settings_group, "mode_combo", 12, planning::mode_rows());
    _new_name_label = named(new QLabel(_settings_group), "new_name_label");
    _new_name_text = named(new QLineEdit(_settings_group), "new_name_var");
    _new_name_text->setMinimumWidth(entry_width(_new_name_text, 40));
    _order_label = named(new QLabel(_settings_group), "order_label");
    _order_combo = choice_combo(_settings_group, "order_combo", 14, order_entries);
    mode_line->addWidget(_mode_label);
    mode_line->addWidget(_mode_combo);
    mode_line->addSpacing(wide_gap);
    mode_line->addWidget(_order_label);
    mode_line->addWidget(_order_combo);
    mode_line->addSpacing(wide_gap);
    mode_line->addWidget(_new_name_label);
    mode_line->addWidget(_new_name_text, 1);
    settings_lines->addLayout(mode_line);

    // Shown only for modes whose row asks for old text: the text to find, case sensitivity, scope,
    // scope characters and regex.
    _partial_frame = named(new QFrame(_settings_group), "partial_frame");
    auto* partial_line = row_layout(_partial_frame);
    _partial_old_label = named(new QLabel(_partial_frame), "partial_old_label");
    _old_text = fixed_entry(_partial_frame, "old_text_var", 24);
    _case_sensitive_chk = named(tight_check_box(_partial_frame), "case_sensitive_chk");
    _regex_chk = named(tight_check_box(_partial_frame), "regex_chk");
    _scope_label = named(new QLabel(_partial_frame), "scope_label");
    _scope_combo = choice_combo(_partial_frame, "scope_combo", 6, scope_entries);
    _scope_chars_label = named(new QLabel(_partial_frame), "scope_chars_label");
    _scope_chars_text = fixed_entry(_partial_frame, "scope_chars_var", 8);
    partial_line->addWidget(_partial_old_label);
    partial_line->addWidget(_old_text);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(_case_sensitive_chk);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(_scope_label);
    partial_line->addWidget(_scope_combo);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(_scope_chars_label);
    partial_line->addWidget(_scope_chars_text);
    partial_line->addSpacing(wide_gap);
    // The regex box is built second but placed last, after the scope fields; tab_chain follows
    // this placement.
    partial_line->addWidget(_regex_chk);
    partial_line->addStretch(1);
    settings_lines->addWidget(_partial_frame);

    _date_frame = named(new QFrame(_settings_group), "date_frame");
    auto* date_line = row_layout(_date_frame);
    _date_format_label = named(new QLabel(_date_frame), "date_format_label");
    _date_format_combo = named(new QComboBox(_date_frame), "date_format_combo");
    // Editable, so any format can be typed as well as picked from the presets.
    _date_format_combo->setEditable(true);
    // NoInsert keeps typed formats out of the list, so the drop-down holds only
    // date_format_presets.
    _date_format_combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string_view preset : date_format_presets) {
        _date_format_combo->addItem(utf8_text(preset));
    }
    _date_format_combo->setFixedWidth(combo_width(_date_format_combo, 28));
    // This line edit is the widget _connect binds date_format_var to, so a typed format and a
    // picked preset both end up in that variable.
    _date_format_combo->lineEdit()->setObjectName(QStringLiteral("date_format_var"));
    date_line->addWidget(_date_format_label);
    date_line->addWidget(_date_format_combo);
    date_line->addStretch(1);
    settings_lines->addWidget(_date_frame);

    _case_frame = named(new QFrame(_settings_group), "case_frame");
    auto* case_line = row_layout(_case_frame);
    _case_label = named(new QLabel(_case_frame), "case_label");
    _case_combo = choice_combo(_case_frame, "case_combo", 16, name_case_entries);
    _ext_case_label = named(new QLabel(_case_frame), "ext_case_label");
    _ext_case_combo = choice_combo(_case_frame, "ext_case_combo", 12, extension_case_entries);
    case_line->addWidget(_case_label);
    case_line->addWidget(_case_combo);
    case_line->addSpacing(wide_gap);
    case_line->addWidget(_ext_case_label);
    case_line->addWidget(_ext_case_combo);
    case_line->addStretch(1);
    settings_lines->addWidget(_case_frame);
    rows->addWidget(_settings_group);

    // Screen readers name each field by the label beside it.
    _output_label->setBuddy(_output_text);
    _new_format_label->setBuddy(_new_format_text);
    _files_filter_label->setBuddy(_files_filter_text);
    _mode_label->setBuddy(_mode_combo);
    _order_label->setBuddy(_order_combo);
    _date_format_label->setBuddy(_date_format_combo);
    _new_name_label->setBuddy(_new_name_text);
    _partial_old_label->setBuddy(_old_text);
    _scope_label->setBuddy(_scope_combo);
    _scope_chars_label->setBuddy(_scope_chars_text);
    _case_label->setBuddy(_case_combo);
    _ext_case_label->setBuddy(_ext_case_combo);
}

void RenameForm::_connect()
{
    // Each variable is bound to its widget. read takes every value from these variables, except
    // the combo choices, which it reads from the combos directly.
    folder_var.bind(_folder_text);
    output_folder_var.bind(_output_text);
    new_format_var.bind(_new_format_text);
    new_name_var.bind(_new_name_text);
    old_text_var.bind(_old_text);
    case_sensitive_var.bind(_case_sensitive_chk);
    regex_var.bind(_regex_chk);
    scope_chars_var.bind(_scope_chars_text);
    date_format_var.bind(_date_format_combo->lineEdit());
    files_filter_var.bind(_files_filter_text);

    // A folder dropped from the file manager counts as chosen with Browse...
    accept_folder_drops(_folder_text, [this](const QString& folder) { folder_var.set(folder); });
    // A dropped folder goes through set on the variable, the same path choose_into takes after
    // Browse.
    accept_folder_drops(_output_text, [this](const QString& folder) { output_folder_var.set(folder); });

    // A cancelled chooser gives no folder and leaves the field as it was.
    const auto choose_into = [this](TextVar& field) {
        if (const auto folder = _dialogs.choose_folder()) {
            field.set(*folder);
        }
    };
    // The third argument is the connection's context: Qt drops the connection when that object is
    // destroyed, so the lambda never runs after its widgets are gone.
    QObject::connect(_browse_btn, &QPushButton::clicked, _folder_group,
                     [this, choose_into] { choose_into(folder_var); });
    QObject::connect(_output_browse_btn, &QPushButton::clicked, _output_browse_btn,
                     [this, choose_into] { choose_into(output_folder_var); });
    // activated fires only on the user's choice, not when code sets the index, so code that
    // changes the mode combo must call _show_mode_rows itself, as relabel does.
    QObject::connect(_mode_combo, &QComboBox::activated, _mode_combo, [this] { _show_mode_rows(); });
}

// A mode with no row in the planner's table hides all three frames but keeps the new-name field
// shown.
void RenameForm::_show_mode_rows()
{
    const planning::ModeRow* row = planning::find_mode_row(chosen<Mode>(_mode_combo));
    _partial_frame->setVisible(row != nullptr && row->fields.old_text);
    _date_frame->setVisible(row != nullptr && row->fields.date_format);
    _case_frame->setVisible(row != nullptr && row->fields.letter_case);
    const bool new_name_used = row == nullptr || row->new_name != planning::NewName::unused;
    _new_name_label->setVisible(new_name_used);
    _new_name_text->setVisible(new_name_used);
    // Before the first relabel there is no language, so the label keeps its text. After it, the
    // label takes the row's own catalogue key, or "new_name" for a mode with no row.
    if (!_lang.isEmpty()) {
        _new_name_label->setText(_t(_lang, row != nullptr ? row->new_name_key : std::string_view("new_name")));
    }
}

// The folder, output folder and new format are trimmed. New name, old text, date format and files
// filter keep their exact text, leading and trailing spaces included.
RenameSettings RenameForm::read() const
{
    RenameSettings settings;
    settings.mode = chosen<Mode>(_mode_combo);
    settings.scope = chosen<Scope>(_scope_combo);
    settings.order = chosen<planning::ListingOrder>(_order_combo);
    settings.folder = path_from_text(trimmed_text(folder_var.get()));
    settings.new_name = as_string(new_name_var.get().toUtf8());
    settings.old_text = as_string(old_text_var.get().toUtf8());
    settings.case_sensitive = case_sensitive_var.get();
    settings.regex = regex_var.get();
    settings.scope_chars = parse_scope_count(scope_chars_var.get());
    const QString output_text = trimmed_text(output_folder_var.get());
    // An output field of only spaces trims to empty, so output_folder keeps its RenameSettings
    // default.
    if (!output_text.isEmpty()) {
        settings.output_folder = path_from_text(output_text);
    }
    settings.new_format = as_string(trimmed_text(new_format_var.get()).toUtf8());
    settings.dates.format = as_string(date_format_var.get().toUtf8());
    settings.files_filter = as_string(files_filter_var.get().toUtf8());
    settings.name_case = chosen<NameCase>(_case_combo);
    settings.extension_case = chosen<ExtensionCase>(_ext_case_combo);
    return settings;
}

// The language is stored first because _show_mode_rows, called at the end, reads it for the
// new-name label.
void RenameForm::relabel(const QString& lang)
{
    _lang = lang;
    _folder_group->setTitle(_t(lang, "select_folder"));
    _settings_group->setTitle(_t(lang, "settings"));
    _browse_btn->setText(_t(lang, "browse"));
    _output_label->setText(_t(lang, "output_folder"));
    _output_browse_btn->setText(_t(lang, "browse"));
    _new_format_label->setText(_t(lang, "new_format"));
    _files_filter_label->setText(_t(lang, "files_filter"));
    _mode_label->setText(_t(lang, "mode"));
    _order_label->setText(_t(lang, "order"));
    _date_format_label->setText(_t(lang, "date_format"));
    _partial_old_label->setText(_t(lang, "partial_old"));
    _case_sensitive_chk->setText(_t(lang, "case_sensitive"));
    _regex_chk->setText(_t(lang, "regex_chk"));
    _scope_label->setText(_t(lang, "scope"));
    _scope_chars_label->setText(_t(lang, "scope_chars"));
    _case_label->setText(_t(lang, "case_name"));
    _ext_case_label->setText(_t(lang, "case_ext"));
    // The other fields are named by the label they are the buddy of; this
    // one has no label beside it.
    _folder_text->setAccessibleName(_t(lang, "select_folder"));

    label_choices(_mode_combo, planning::mode_rows(), lang);
    label_choices(_order_combo, order_entries, lang);
    label_choices(_scope_combo, scope_entries, lang);
    label_choices(_case_combo, name_case_entries, lang);
    label_choices(_ext_case_combo, extension_case_entries, lang);
    // The new-name label's text depends on both the language and the mode, so it is set here,
    // after the combos are labelled.
    _show_mode_rows();
}

void RenameForm::lock(bool busy)
{
    // Disabling a group also disables every widget inside it. The output row's fields sit outside
    // any group, so they are listed one by one; their two labels stay enabled.
    for (QWidget* field : {static_cast<QWidget*>(_folder_group), static_cast<QWidget*>(_settings_group),
                           static_cast<QWidget*>(_output_text), static_cast<QWidget*>(_output_browse_btn),
                           static_cast<QWidget*>(_new_format_text)}) {
        field->setEnabled(!busy);
    }
}

std::vector<QWidget*> RenameForm::tab_chain() const
{
    // The focusable fields line by line, left to right, as placed on screen. Labels are left out,
    // and fields in hidden frames are included.
    return {_folder_text,      _browse_btn,  _files_filter_text, _output_text, _output_browse_btn,  _new_format_text,
            _mode_combo,       _order_combo, _new_name_text,     _old_text,    _case_sensitive_chk, _scope_combo,
            _scope_chars_text, _regex_chk,   _date_format_combo, _case_combo,  _ext_case_combo};
}

}  // namespace zolvane
