#include "window/zolvane_app.h"

#include <exception>

#include <QPlainTextEdit>
#include <QPushButton>

#include "planning/rename_plan.h"
#include "window/busy_cursor.h"
#include "window/carry/carry_out.h"
#include "window/carry/take_back.h"
#include "window/dialogs.h"
#include "window/failure_message.h"
#include "window/form_text.h"
#include "window/path_text.h"
#include "window/preview_content.h"
#include "window/run_summary.h"

namespace zolvane {

namespace {

std::string_view as_view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

std::optional<std::int64_t> ZolvaneApp::_parse_scope_chars() const { return parse_scope_count(scope_chars_var.get()); }

RenamePlan ZolvaneApp::_get_plan() const
{
    // Read in this order: a bad scope count is reported before the planner
    // runs, whatever the mode and also while the partial row is hidden.
    const std::filesystem::path folder = path_from_text(trimmed_text(folder_var.get()));
    const std::string_view mode = _mode_key_to_value(mode_key_var.get());
    const QByteArray new_name = new_name_var.get().toUtf8();
    const QByteArray old_text = old_text_var.get().toUtf8();
    const bool case_sensitive = case_sensitive_var.get();
    const std::string_view scope = _scope_key_to_value(scope_key_var.get());
    const std::optional<std::int64_t> scope_chars = _parse_scope_chars();
    const QString output_text = trimmed_text(output_folder_var.get());
    std::optional<std::filesystem::path> output_folder;
    if (!output_text.isEmpty()) {
        output_folder = path_from_text(output_text);
    }
    const QByteArray new_format = trimmed_text(new_format_var.get()).toUtf8();

    return build_rename_plan(folder, mode, as_view(new_name), as_view(old_text), case_sensitive, scope, scope_chars,
                             output_folder, as_view(new_format));
}

void ZolvaneApp::_preview()
{
    BusyCursor busy;
    RenamePlan plan;
    try {
        plan = _get_plan();
    } catch (const PlanError& failure) {
        busy.lift();
        _dialogs.show_error(_t("error_title"), failure_message(lang_var.get(), failure.what()));
        return;
    } catch (const std::exception& failure) {
        // The file system's own text, description and path, as it comes.
        busy.lift();
        _dialogs.show_error(_t("error_title"), elided_middle(system_text(failure.what())));
        return;
    }
    _plan = std::move(plan);
    // One call for the whole text: appending line by line is many times
    // slower on a big folder.
    preview_text->setPlainText(preview_content(_plan, lang_var.get()));
}

void ZolvaneApp::_clear_preview()
{
    _plan.clear();
    preview_text->clear();
}

void ZolvaneApp::_apply()
{
    if (_plan.empty()) {
        _preview();
        if (_plan.empty()) {
            return;
        }
    }
    const QString question = _t(
        "confirm_msg", {{"n", QString::number(_plan.size())}, {"src", elided_middle(trimmed_text(folder_var.get()))}});
    if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
        return;
    }

    RunReport report;
    {
        // Not across the Preview: that one lifts its own before its error box.
        BusyCursor busy;
        report = carry_out_plan(_plan);
    }
    _last_run = report.done;
    undo_btn->setEnabled(!_last_run.empty());
    _preview();

    if (!report.failures.empty()) {
        _dialogs.show_warning(_t("partial_fail_title"), partial_fail_message(report, lang_var.get()));
    } else {
        _dialogs.show_info(_t("done_title"), _t("done_msg", {{"n", QString::number(report.applied)}}));
    }
}

void ZolvaneApp::_undo()
{
    if (_last_run.empty()) {
        return;
    }
    const QString question = _t("confirm_undo_msg", {{"n", QString::number(_last_run.size())},
                                                     {"src", elided_middle(trimmed_text(folder_var.get()))}});
    if (!_dialogs.ask_yes_no(_t("confirm_title"), question)) {
        return;
    }

    // Once only: what failed to come back stays as the summary lists it.
    RunReport report;
    {
        BusyCursor busy;
        report = take_back_run(_last_run);
    }
    _last_run.clear();
    undo_btn->setEnabled(false);
    _preview();

    if (!report.failures.empty()) {
        _dialogs.show_warning(_t("partial_fail_title"), partial_fail_message(report, lang_var.get()));
    } else {
        _dialogs.show_info(_t("done_title"), _t("undo_done_msg", {{"n", QString::number(report.applied)}}));
    }
}

}  // namespace zolvane
