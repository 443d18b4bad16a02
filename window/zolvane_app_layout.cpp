#include "window/zolvane_app.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "window/folder_drop.h"
#include "window/form_widgets.h"
#include "window/mode_keys.h"

namespace zolvane {

namespace {

constexpr int frame_padding = 12;
constexpr int row_gap = 12;
constexpr int partial_row_gap = 10;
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

    main_frame = named(new QFrame(_window), "main_frame");
    _content = main_frame;
    window_layout->addWidget(main_frame);
    auto* rows = new QVBoxLayout(main_frame);
    rows->setContentsMargins(frame_padding, frame_padding, frame_padding, frame_padding);
    rows->setSpacing(row_gap);

    // Top row: language, and the contact line at the right end.
    auto* top_row = new QHBoxLayout;
    top_row->setSpacing(0);
    lang_label = named(new QLabel(main_frame), "lang_label");
    lang_combo = fixed_combo(main_frame, "lang_combo", 10, 0);
    lang_combo->addItems({lang_english, lang_chinese});
    contact_label = named(
        new QLabel(QStringLiteral("客服 Customer Service(QQ / Email): ") + QString::fromUtf8(ZOLVANE_SUPPORT_CONTACT),
                   main_frame),
        "contact_label");
    top_row->addWidget(lang_label);
    top_row->addSpacing(small_gap);
    top_row->addWidget(lang_combo);
    top_row->addSpacing(wide_gap);
    top_row->addStretch(1);
    top_row->addWidget(contact_label);
    rows->addLayout(top_row);

    // Source folder.
    folder_group = named(new QGroupBox(main_frame), "folder_group");
    auto* folder_row = group_layout(folder_group, QBoxLayout::LeftToRight, 0);
    auto* folder_entry = named(new QLineEdit(folder_group), "folder_var");
    browse_btn = named(new QPushButton(folder_group), "browse_btn");
    folder_row->addWidget(folder_entry, 1);
    folder_row->addSpacing(small_gap);
    folder_row->addWidget(browse_btn);
    rows->addWidget(folder_group);

    // Output folder and new format.
    auto* output_row = new QHBoxLayout;
    output_row->setSpacing(0);
    output_label = named(new QLabel(main_frame), "output_label");
    auto* output_entry = named(new QLineEdit(main_frame), "output_folder_var");
    output_browse_btn = named(new QPushButton(main_frame), "output_browse_btn");
    new_format_label = named(new QLabel(main_frame), "new_format_label");
    auto* new_format_entry = fixed_entry(main_frame, "new_format_var", 18);
    output_row->addWidget(output_label);
    output_row->addSpacing(small_gap);
    output_row->addWidget(output_entry, 1);
    output_row->addSpacing(small_gap);
    output_row->addWidget(output_browse_btn);
    output_row->addSpacing(wide_gap);
    output_row->addWidget(new_format_label);
    output_row->addSpacing(small_gap);
    output_row->addWidget(new_format_entry);
    rows->addLayout(output_row);

    // Settings: the mode line, and the partial row below it.
    settings_group = named(new QGroupBox(main_frame), "settings_group");
    auto* settings_lines = group_layout(settings_group, QBoxLayout::TopToBottom, partial_row_gap);
    auto* mode_line = new QHBoxLayout;
    mode_line->setSpacing(0);
    mode_label = named(new QLabel(settings_group), "mode_label");
    mode_combo = fixed_combo(settings_group, "mode_combo", 12, static_cast<int>(mode_entries.size()));
    new_name_label = named(new QLabel(settings_group), "new_name_label");
    auto* new_name_entry = named(new QLineEdit(settings_group), "new_name_var");
    new_name_entry->setMinimumWidth(entry_width(new_name_entry, 40));
    order_label = named(new QLabel(settings_group), "order_label");
    order_combo = fixed_combo(settings_group, "order_combo", 14, static_cast<int>(order_entries.size()));
    mode_line->addWidget(mode_label);
    mode_line->addWidget(mode_combo);
    mode_line->addSpacing(wide_gap);
    mode_line->addWidget(order_label);
    mode_line->addWidget(order_combo);
    mode_line->addSpacing(wide_gap);
    mode_line->addWidget(new_name_label);
    mode_line->addWidget(new_name_entry, 1);
    settings_lines->addLayout(mode_line);

    partial_frame = named(new QFrame(settings_group), "partial_frame");
    auto* partial_line = row_layout(partial_frame);
    partial_old_label = named(new QLabel(partial_frame), "partial_old_label");
    auto* old_text_entry = fixed_entry(partial_frame, "old_text_var", 24);
    case_sensitive_chk = named(tight_check_box(partial_frame), "case_sensitive_chk");
    scope_label = named(new QLabel(partial_frame), "scope_label");
    scope_combo = fixed_combo(partial_frame, "scope_combo", 6, static_cast<int>(scope_entries.size()));
    scope_chars_label = named(new QLabel(partial_frame), "scope_chars_label");
    auto* scope_chars_entry = fixed_entry(partial_frame, "scope_chars_var", 8);
    partial_line->addWidget(partial_old_label);
    partial_line->addWidget(old_text_entry);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(case_sensitive_chk);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(scope_label);
    partial_line->addWidget(scope_combo);
    partial_line->addSpacing(wide_gap);
    partial_line->addWidget(scope_chars_label);
    partial_line->addWidget(scope_chars_entry);
    partial_line->addStretch(1);
    settings_lines->addWidget(partial_frame);

    date_frame = named(new QFrame(settings_group), "date_frame");
    auto* date_line = row_layout(date_frame);
    date_format_label = named(new QLabel(date_frame), "date_format_label");
    date_format_combo = named(new QComboBox(date_frame), "date_format_combo");
    date_format_combo->setEditable(true);
    date_format_combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string_view preset : date_format_presets) {
        date_format_combo->addItem(QString::fromUtf8(preset.data(), static_cast<qsizetype>(preset.size())));
    }
    date_format_combo->setFixedWidth(combo_width(date_format_combo, 28));
    date_format_combo->lineEdit()->setObjectName(QStringLiteral("date_format_var"));
    date_line->addWidget(date_format_label);
    date_line->addWidget(date_format_combo);
    date_line->addStretch(1);
    settings_lines->addWidget(date_frame);
    rows->addWidget(settings_group);

    // Commands.
    auto* action_row = new QHBoxLayout;
    action_row->setSpacing(0);
    preview_btn = named(new QPushButton(main_frame), "preview_btn");
    apply_btn = named(new QPushButton(main_frame), "apply_btn");
    clear_btn = named(new QPushButton(main_frame), "clear_btn");
    undo_btn = named(new QPushButton(main_frame), "undo_btn");
    undo_btn->setEnabled(false);
    action_row->addWidget(preview_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(apply_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(clear_btn);
    action_row->addSpacing(small_gap);
    action_row->addWidget(undo_btn);
    action_row->addStretch(1);
    stop_btn = named(new QPushButton(main_frame), "stop_btn");
    stop_btn->setEnabled(false);
    action_row->addWidget(stop_btn);
    rows->addLayout(action_row);

    // How far long work has come; hidden otherwise, and for short work.
    progress_frame = named(new QFrame(main_frame), "progress_frame");
    auto* progress_row = row_layout(progress_frame);
    progress_bar = named(new QProgressBar(progress_frame), "progress_bar");
    progress_bar->setTextVisible(false);
    progress_bar->setMaximumWidth(chars_px(progress_bar, 30));
    progress_label = named(new QLabel(progress_frame), "progress_label");
    progress_row->addWidget(progress_bar);
    progress_row->addSpacing(wide_gap);
    progress_row->addWidget(progress_label, 1);
    progress_frame->hide();
    rows->addWidget(progress_frame);

    // The preview alone takes the height the window has to spare.
    preview_group = named(new QGroupBox(main_frame), "preview_group");
    auto* preview_box = group_layout(preview_group, QBoxLayout::TopToBottom, 0);
    preview_text = named(new QPlainTextEdit(preview_group), "preview_text");
    preview_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_box->addWidget(preview_text);
    rows->addWidget(preview_group, 1);

    // Screen readers name each field by the label beside it.
    lang_label->setBuddy(lang_combo);
    output_label->setBuddy(output_entry);
    new_format_label->setBuddy(new_format_entry);
    mode_label->setBuddy(mode_combo);
    order_label->setBuddy(order_combo);
    date_format_label->setBuddy(date_format_combo);
    new_name_label->setBuddy(new_name_entry);
    partial_old_label->setBuddy(old_text_entry);
    scope_label->setBuddy(scope_combo);
    scope_chars_label->setBuddy(scope_chars_entry);

    QWidget* const tab_chain[] = {lang_combo,        folder_entry,      browse_btn,         output_entry,
                                  output_browse_btn, new_format_entry,  mode_combo,         order_combo,
                                  new_name_entry,    old_text_entry,    case_sensitive_chk, scope_combo,
                                  scope_chars_entry, date_format_combo, preview_btn,        apply_btn,
                                  clear_btn,         undo_btn,          stop_btn,           preview_text};
    for (std::size_t i = 1; i < std::size(tab_chain); ++i) {
        QWidget::setTabOrder(tab_chain[i - 1], tab_chain[i]);
    }

    mode_display_var.emplace();
    order_display_var.emplace();
    scope_display_var.emplace();
    lang_var.bind(lang_combo);
    folder_var.bind(folder_entry);
    output_folder_var.bind(output_entry);
    new_format_var.bind(new_format_entry);
    mode_display_var->bind(mode_combo);
    order_display_var->bind(order_combo);
    new_name_var.bind(new_name_entry);
    old_text_var.bind(old_text_entry);
    case_sensitive_var.bind(case_sensitive_chk);
    scope_display_var->bind(scope_combo);
    scope_chars_var.bind(scope_chars_entry);
    date_format_var.bind(date_format_combo->lineEdit());

    // A folder dropped from the file manager counts as chosen with Browse...
    accept_folder_drops(folder_entry, [this](const QString& folder) { folder_var.set(folder); });
    accept_folder_drops(output_entry, [this](const QString& folder) { output_folder_var.set(folder); });

    QObject::connect(lang_combo, &QComboBox::activated, main_frame, [this] { _on_lang_change(); });
    QObject::connect(mode_combo, &QComboBox::activated, main_frame, [this] { _on_mode_selected(); });
    QObject::connect(scope_combo, &QComboBox::activated, main_frame, [this] { _on_scope_selected(); });
    QObject::connect(order_combo, &QComboBox::activated, main_frame, [this] { _on_order_selected(); });
    QObject::connect(browse_btn, &QPushButton::clicked, main_frame, [this] { _choose_folder(); });
    QObject::connect(output_browse_btn, &QPushButton::clicked, main_frame, [this] { _choose_output_folder(); });
    QObject::connect(preview_btn, &QPushButton::clicked, main_frame, [this] { _preview(); });
    QObject::connect(apply_btn, &QPushButton::clicked, main_frame, [this] { _apply(); });
    QObject::connect(clear_btn, &QPushButton::clicked, main_frame, [this] { _clear_preview(); });
    QObject::connect(undo_btn, &QPushButton::clicked, main_frame, [this] { _undo(); });
}

}  // namespace zolvane
