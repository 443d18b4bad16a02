#pragma once

#include <vector>

#include <QString>

#include "planning/rename_settings.h"
#include "window/bound_value.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zolvane {

class Dialogs;

// The form a plan is read from: the folder and its file filter, the output folder and the new
// format, and the settings group with the mode, the order, the new name and
// the rows the mode shows. Owns these widgets, which are children of
// `parent`, laid out into `rows`; `dialogs` must outlive it.
class RenameForm {
public:
    RenameForm(QWidget* parent, QBoxLayout* rows, Dialogs& dialogs);
    RenameForm(const RenameForm&) = delete;
    RenameForm& operator=(const RenameForm&) = delete;

    // Each widget's object name is its field name; an entry carries the name
    // of the value bound to it, e.g. "folder_var".
    TextVar folder_var;
    TextVar output_folder_var;
    TextVar new_format_var;
    TextVar new_name_var;
    TextVar old_text_var;
    FlagVar case_sensitive_var{true};
    FlagVar regex_var{false};
    TextVar scope_chars_var;
    TextVar date_format_var;
    TextVar files_filter_var;

    // The settings as the form holds them; the date reading is left to the
    // caller. Throws PlanError for a scope count that is no count, whatever
    // the mode and also while its row is hidden.
    [[nodiscard]] RenameSettings read() const;

    // Every text in `lang`; the entries chosen stay chosen.
    void relabel(const QString& lang);
    // Nothing may change the plan under a Run.
    void lock(bool busy);

    // The form's widgets in the order the Tab key takes them.
    [[nodiscard]] std::vector<QWidget*> tab_chain() const;

private:
    void _build_folder_rows(QWidget* parent, QBoxLayout* rows);
    void _build_settings(QWidget* parent, QBoxLayout* rows);
    void _connect();
    // Shows the rows the chosen mode asks for, and its label of the new name.
    void _show_mode_rows();

    Dialogs& _dialogs;
    QString _lang;  // of the texts shown, once relabelled

    QGroupBox* _folder_group = nullptr;
    QLineEdit* _folder_text = nullptr;
    QPushButton* _browse_btn = nullptr;
    QLabel* _files_filter_label = nullptr;
    QLineEdit* _files_filter_text = nullptr;
    QLabel* _output_label = nullptr;
    QLineEdit* _output_text = nullptr;
    QPushButton* _output_browse_btn = nullptr;
    QLabel* _new_format_label = nullptr;
    QLineEdit* _new_format_text = nullptr;
    QGroupBox* _settings_group = nullptr;
    QLabel* _mode_label = nullptr;
    QComboBox* _mode_combo = nullptr;
    QLabel* _order_label = nullptr;
    QComboBox* _order_combo = nullptr;
    QLabel* _new_name_label = nullptr;
    QLineEdit* _new_name_text = nullptr;
    QFrame* _partial_frame = nullptr;  // shown only where the mode replaces an old text
    QLabel* _partial_old_label = nullptr;
    QLineEdit* _old_text = nullptr;
    QCheckBox* _case_sensitive_chk = nullptr;
    QCheckBox* _regex_chk = nullptr;
    QLabel* _scope_label = nullptr;
    QComboBox* _scope_combo = nullptr;
    QLabel* _scope_chars_label = nullptr;
    QLineEdit* _scope_chars_text = nullptr;
    QFrame* _date_frame = nullptr;  // shown only where the mode names by the date
    QLabel* _date_format_label = nullptr;
    QComboBox* _date_format_combo = nullptr;
    QFrame* _case_frame = nullptr;  // shown only where the mode changes the letters' case
    QLabel* _case_label = nullptr;
    QComboBox* _case_combo = nullptr;
    QLabel* _ext_case_label = nullptr;
    QComboBox* _ext_case_combo = nullptr;
};

}  // namespace zolvane
