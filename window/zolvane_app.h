#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QString>

#include "planning/plan_item.h"
#include "window/bound_value.h"
#include "window/carry/carry_out.h"
#include "window/catalogue.h"
#include "window/toolkit_texts.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zolvane {

class Dialogs;

// The one window: the form, the held plan and the Preview, Clear Preview,
// Run and Undo Run commands. Builds its widgets into `window`; `dialogs` must outlive it.
class ZolvaneApp {
public:
    ZolvaneApp(QWidget* window, Dialogs& dialogs);
    ~ZolvaneApp();
    ZolvaneApp(const ZolvaneApp&) = delete;
    ZolvaneApp& operator=(const ZolvaneApp&) = delete;

    TextVar lang_var{lang_chinese};
    TextVar folder_var;
    TextVar output_folder_var;
    TextVar new_format_var;
    TextVar mode_key_var{QStringLiteral("replace_all")};
    TextVar new_name_var;
    TextVar old_text_var;
    FlagVar case_sensitive_var{true};
    TextVar scope_key_var{QStringLiteral("all")};
    TextVar scope_chars_var;
    std::optional<TextVar> mode_display_var;   // created by _build_ui
    std::optional<TextVar> scope_display_var;  // created by _build_ui

    // The plan a Run carries out: the last one a Preview built.
    [[nodiscard]] const RenamePlan& held_plan() const noexcept { return _plan; }

    // Each widget's object name is its field name; an entry carries the name
    // of the field bound to it, e.g. "folder_var".
    QFrame* main_frame = nullptr;
    QLabel* lang_label = nullptr;
    QComboBox* lang_combo = nullptr;
    QLabel* contact_label = nullptr;
    QGroupBox* folder_group = nullptr;
    QPushButton* browse_btn = nullptr;
    QLabel* output_label = nullptr;
    QPushButton* output_browse_btn = nullptr;
    QLabel* new_format_label = nullptr;
    QGroupBox* settings_group = nullptr;
    QLabel* mode_label = nullptr;
    QComboBox* mode_combo = nullptr;
    QLabel* new_name_label = nullptr;
    QFrame* partial_frame = nullptr;
    QLabel* partial_old_label = nullptr;
    QCheckBox* case_sensitive_chk = nullptr;
    QLabel* scope_label = nullptr;
    QComboBox* scope_combo = nullptr;
    QLabel* scope_chars_label = nullptr;
    QPushButton* preview_btn = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* undo_btn = nullptr;
    QGroupBox* preview_group = nullptr;
    QPlainTextEdit* preview_text = nullptr;

private:
    void _build_ui();
    void _refresh_i18n();
    void _update_mode_ui();
    void _on_lang_change();
    void _on_mode_selected();
    void _on_scope_selected();
    void _choose_folder();
    void _choose_output_folder();

    [[nodiscard]] std::optional<std::int64_t> _parse_scope_chars() const;
    [[nodiscard]] RenamePlan _get_plan() const;
    void _preview();
    void _clear_preview();
    void _apply();
    void _undo();

    [[nodiscard]] static std::string_view _mode_key_to_value(const QString& key);
    [[nodiscard]] static std::string_view _scope_key_to_value(const QString& key);

    [[nodiscard]] QString _t(std::string_view key, std::initializer_list<Placeholder> values = {}) const;

    QWidget* _window;
    Dialogs& _dialogs;
    ToolkitTexts _toolkit_texts;
    QPointer<QFrame> _content;  // owns every widget; removed before the fields go
    RenamePlan _plan;
    // What the last Run carried out, for Undo Run; kept in memory only.
    std::vector<DoneItem> _last_run;
};

}  // namespace zolvane
