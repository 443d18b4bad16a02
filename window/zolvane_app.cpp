#include "window/zolvane_app.h"

#include <functional>
#include <utility>

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "window/app_icon.h"
#include "window/dialogs.h"

namespace zolvane {

ZolvaneApp::ZolvaneApp(QWidget* window, Dialogs& dialogs, std::function<void()> start_up_step)
    : _window(window), _dialogs(dialogs)
{
    _window->setWindowTitle(_t("title"));
    _window->setWindowIcon(app_icon());
    _window->resize(900, 600);
    _toolkit_texts.follow(_lang_var.get());
    _build_ui();
    _long_work = std::make_unique<LongWork>(
        LongWorkWidgets{_window, _main_frame, _lang_combo, _stop_btn, _progress_frame, _progress_bar, _progress_label},
        _dialogs, [this] { return _lang_var.get(); }, [this](bool busy) { _lock_form(busy); });
    _refresh_i18n();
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
    return zolvane::_t(_lang_var.get(), key, values);
}

void ZolvaneApp::_refresh_i18n()
{
    const QString lang = _lang_var.get();
    _window->setWindowTitle(_t("title"));
    _preview_group->setTitle(_t("preview_title"));
    _lang_label->setText(_t("lang"));
    _preview_btn->setText(_t("preview"));
    _apply_btn->setText(_t("apply"));
    _clear_btn->setText(_t("clear"));
    _undo_btn->setText(_t("undo"));
    _stop_btn->setText(_t("stop_btn"));
    _form->relabel(lang);
    _long_work->relabel();

    // The other fields are named by the label they are the buddy of; this
    // one has no label beside it.
    _preview_text->setAccessibleName(_t("preview_title"));
}

void ZolvaneApp::_lock_form(bool busy)
{
    // Nothing may change the plan under a Run; the language may change.
    _form->lock(busy);
    for (QPushButton* button : {_preview_btn, _apply_btn, _clear_btn}) {
        button->setEnabled(!busy);
    }
    _update_undo();
    _preview_text->setReadOnly(busy);
}

void ZolvaneApp::_update_undo() { _undo_btn->setEnabled(!busy() && _last_run && _last_run->offered()); }

void ZolvaneApp::_on_lang_change()
{
    _toolkit_texts.follow(_lang_var.get());
    _refresh_i18n();
}

void ZolvaneApp::set_progress_delay(std::chrono::milliseconds delay) { _long_work->set_progress_delay(delay); }

}  // namespace zolvane
