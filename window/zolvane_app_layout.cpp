/*
 * Builds the main window's widgets in one pass. A padded frame holds, from top to bottom, a
 * language row with the contact label, the rename form, a command row, a hidden progress row and a
 * preview box. Buttons and the language drop-down are connected to the app's handlers, and the
 * keyboard order runs from the language drop-down through the form's own fields to the commands
 * and the preview.
 */
#include "window/zolvane_app.h"

#include <vector>

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "window/form_widgets.h"

namespace zolvane {

namespace {

// All four are pixel sizes, passed to setContentsMargins, setSpacing and addSpacing.
constexpr int frame_padding = 12;
constexpr int row_gap = 12;
constexpr int small_gap = 8;
constexpr int wide_gap = 12;

}  // namespace

void ZolvaneApp::_build_ui()
{
    // The window's own layout sets no size limits, so the window keeps
    // whatever size it is given, also when the partial row comes and goes.
    auto* window_layout = new QVBoxLayout(_window);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->setSizeConstraint(QLayout::SetNoConstraint);

    _main_frame = named(new QFrame(_window), "main_frame");
    _content = _main_frame;
    window_layout->addWidget(_main_frame);
    auto* rows = new QVBoxLayout(_main_frame);
    rows->setContentsMargins(frame_padding, frame_padding, frame_padding, frame_padding);
    rows->setSpacing(row_gap);

    // Top row: language, and the contact line at the right end.
    auto* top_row = new QHBoxLayout;
    // Base spacing is zero because every gap in this row is added explicitly with addSpacing, so
    // only those gaps appear.
    top_row->setSpacing(0);
    _lang_label = named(new QLabel(_main_frame), "lang_label");
    _lang_combo = fixed_combo(_main_frame, "lang_combo", 10, 0);
    _lang_combo->addItems({lang_english, lang_chinese});
    _contact_label = named(
        new QLabel(QStringLiteral("客服 Customer Service(QQ / Email): ") + QString::fromUtf8(ZOLVANE_SUPPORT_CONTACT),
                   _main_frame),
        "contact_label");
    top_row->addWidget(_lang_label);
    top_row->addSpacing(small_gap);
    top_row->addWidget(_lang_combo);
    top_row->addSpacing(wide_gap);
    top_row->addStretch(1);
    top_row->addWidget(_contact_label);
    rows->addLayout(top_row);

    // The folders, the format and the settings.
    _form = std::make_unique<RenameForm>(_main_frame, rows, _dialogs);

    // Commands.
    auto* action_row = new QHBoxLayout;
    action_row->setSpacing(0);
    _preview_btn = named(new QPushButton(_main_frame), "preview_btn");
    _apply_btn = named(new QPushButton(_main_frame), "apply_btn");
    _clear_btn = named(new QPushButton(_main_frame), "clear_btn");
    _undo_btn = named(new QPushButton(_main_frame), "undo_btn");
    // Undo and Stop start disabled, since no work has run yet.
    _undo_btn->setEnabled(false);
    action_row->addWidget(_preview_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(_apply_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(_clear_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(_undo_btn);
    // The stretch takes up the spare width, so Stop sits at the right end, apart from the other
    // commands.
    action_row->addStretch(1);
    _stop_btn = named(new QPushButton(_main_frame), "stop_btn");
    _stop_btn->setEnabled(false);
    action_row->addWidget(_stop_btn);
    rows->addLayout(action_row);

    // How far long work has come; hidden otherwise, and for short work.
    _progress_frame = named(new QFrame(_main_frame), "progress_frame");
    auto* progress_row = row_layout(_progress_frame);
    _progress_bar = named(new QProgressBar(_progress_frame), "progress_bar");
    _progress_bar->setTextVisible(false);
    _progress_bar->setMaximumWidth(chars_px(_progress_bar, 30));
    _progress_label = named(new QLabel(_progress_frame), "progress_label");
    progress_row->addWidget(_progress_bar);
    progress_row->addSpacing(wide_gap);
    // The stretch factor of 1 gives the label the rest of the row after the capped bar and the
    // gap.
    progress_row->addWidget(_progress_label, 1);
    // The row starts hidden and takes no space until the progress code shows it.
    _progress_frame->hide();
    rows->addWidget(_progress_frame);

    // The preview alone takes the height the window has to spare.
    _preview_group = named(new QGroupBox(_main_frame), "preview_group");
    auto* preview_box = group_layout(_preview_group, QBoxLayout::TopToBottom, 0);
    _preview_text = named(new QPlainTextEdit(_preview_group), "preview_text");
    // Lines never wrap and no scroll bars are drawn, so a long line is cut at the right edge.
    _preview_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    _preview_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _preview_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_box->addWidget(_preview_text);
    rows->addWidget(_preview_group, 1);

    // Screen readers name the language drop-down by the label beside it.
    _lang_label->setBuddy(_lang_combo);

    // The order runs from the language drop-down, through the form's fields in the order the form
    // returns them, to the commands and finally the preview text.
    std::vector<QWidget*> tab_chain{_lang_combo};
    for (QWidget* field : _form->tab_chain()) {
        tab_chain.push_back(field);
    }
    tab_chain.insert(tab_chain.end(), {_preview_btn, _apply_btn, _clear_btn, _undo_btn, _stop_btn, _preview_text});
    // Each widget is linked to the one before it. For example, a chain of three makes two
    // setTabOrder calls, (0,1) and (1,2).
    for (std::size_t i = 1; i < tab_chain.size(); ++i) {
        QWidget::setTabOrder(tab_chain[i - 1], tab_chain[i]);
    }

    _lang_var.bind(_lang_combo);

    // activated fires only on a user's choice, not on setCurrentIndex from code, so setting the
    // language in code does not call _on_lang_change.
    QObject::connect(_lang_combo, &QComboBox::activated, _main_frame, [this] { _on_lang_change(); });
    // With _main_frame as the context object, these connections end when the frame is destroyed,
    // so the lambdas that capture this stop being called then.
    QObject::connect(_preview_btn, &QPushButton::clicked, _main_frame, [this] { _preview(); });
    QObject::connect(_apply_btn, &QPushButton::clicked, _main_frame, [this] { _apply(); });
    QObject::connect(_clear_btn, &QPushButton::clicked, _main_frame, [this] { _clear_preview(); });
    QObject::connect(_undo_btn, &QPushButton::clicked, _main_frame, [this] { _undo(); });
}

}  // namespace zolvane
