#include "window/zolvane_app.h"

#include <functional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "window/app_icon.h"
#include "window/dialogs.h"
#include "window/keyed_combo.h"
#include "window/mode_keys.h"

namespace zolvane {

ZolvaneApp::ZolvaneApp(QWidget* window, Dialogs& dialogs, std::function<void()> start_up_step)
    : _window(window), _dialogs(dialogs)
{
    _window->setWindowTitle(_t("title"));
    _window->setWindowIcon(app_icon());
    _window->resize(900, 600);
    _toolkit_texts.follow(lang_var.get());
    _build_ui();
    _long_work = std::make_unique<LongWork>(
        LongWorkWidgets{_window, main_frame, lang_combo, stop_btn, progress_frame, progress_bar, progress_label},
        _dialogs, [this] { return lang_var.get(); }, [this](bool busy) { _lock_form(busy); });
    _refresh_i18n();
    _update_mode_ui();
    _take_up_last_run(std::move(start_up_step));
}

ZolvaneApp::~ZolvaneApp()
{
    // The worker works on its own copies but reports to the widgets: it ends,
    // at its next safe point, before they go.
    _long_work.reset();
    // The widgets report edits into the fields; they must go first.
    delete _content.data();
}

QString ZolvaneApp::_t(std::string_view key, std::initializer_list<Placeholder> values) const
{
    return zolvane::_t(lang_var.get(), key, values);
}

void ZolvaneApp::_refresh_i18n()
{
    _window->setWindowTitle(_t("title"));

    folder_group->setTitle(_t("select_folder"));
    settings_group->setTitle(_t("settings"));
    preview_group->setTitle(_t("preview_title"));

    lang_label->setText(_t("lang"));
    browse_btn->setText(_t("browse"));
    output_label->setText(_t("output_folder"));
    output_browse_btn->setText(_t("browse"));
    new_format_label->setText(_t("new_format"));
    mode_label->setText(_t("mode"));
    order_label->setText(_t("order"));
    date_format_label->setText(_t("date_format"));
    new_name_label->setText(_t("new_name"));
    partial_old_label->setText(_t("partial_old"));
    case_sensitive_chk->setText(_t("case_sensitive"));
    scope_label->setText(_t("scope"));
    scope_chars_label->setText(_t("scope_chars"));
    preview_btn->setText(_t("preview"));
    apply_btn->setText(_t("apply"));
    clear_btn->setText(_t("clear"));
    undo_btn->setText(_t("undo"));
    stop_btn->setText(_t("stop_btn"));
    _long_work->relabel();

    // The other fields are named by the label they are the buddy of; these two
    // have no label beside them.
    _window->findChild<QLineEdit*>(QStringLiteral("folder_var"))->setAccessibleName(_t("select_folder"));
    preview_text->setAccessibleName(_t("preview_title"));

    const QString lang = lang_var.get();
    mode_display_var->set(label_entries(mode_combo, mode_entries, mode_key_var.get(), lang));
    order_display_var->set(label_entries(order_combo, order_entries, order_key_var.get(), lang));
    scope_display_var->set(label_entries(scope_combo, scope_entries, scope_key_var.get(), lang));
}

void ZolvaneApp::_update_mode_ui()
{
    partial_frame->setVisible(mode_key_var.get() == QLatin1String("partial"));
    date_frame->setVisible(mode_key_var.get() == QLatin1String("date"));
}

void ZolvaneApp::_lock_form(bool busy)
{
    // Nothing may change the plan under a Run; the language may change.
    for (QWidget* field :
         {static_cast<QWidget*>(folder_group), static_cast<QWidget*>(settings_group),
          _window->findChild<QWidget*>(QStringLiteral("output_folder_var")), static_cast<QWidget*>(output_browse_btn),
          _window->findChild<QWidget*>(QStringLiteral("new_format_var")), static_cast<QWidget*>(preview_btn),
          static_cast<QWidget*>(apply_btn), static_cast<QWidget*>(clear_btn)}) {
        field->setEnabled(!busy);
    }
    _update_undo();
    preview_text->setReadOnly(busy);
}

void ZolvaneApp::_update_undo() { undo_btn->setEnabled(!busy() && _last_run && _last_run->offered()); }

void ZolvaneApp::_on_lang_change()
{
    _toolkit_texts.follow(lang_var.get());
    _refresh_i18n();
    _update_mode_ui();
}

void ZolvaneApp::_on_mode_selected()
{
    mode_key_var.set(
        key_of_shown(mode_entries, mode_display_var->get(), lang_var.get(), QStringLiteral("replace_all")));
    _update_mode_ui();
}

void ZolvaneApp::_on_scope_selected()
{
    scope_key_var.set(key_of_shown(scope_entries, scope_display_var->get(), lang_var.get(), QStringLiteral("all")));
}

void ZolvaneApp::_on_order_selected()
{
    order_key_var.set(key_of_shown(order_entries, order_display_var->get(), lang_var.get(), QStringLiteral("name")));
}

void ZolvaneApp::_choose_folder()
{
    if (const auto folder = _dialogs.choose_folder()) {
        folder_var.set(*folder);
    }
}

void ZolvaneApp::_choose_output_folder()
{
    if (const auto folder = _dialogs.choose_folder()) {
        output_folder_var.set(*folder);
    }
}

}  // namespace zolvane
