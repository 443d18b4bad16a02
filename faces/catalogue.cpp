/*
 * Holds every text the two faces show in one fixed table, each under a key with an English and a
 * Chinese version, and turns a key into the text of a language. catalogue_text finds the entry and
 * picks its language. text then fills the entry's "{name}" placeholders through fill_placeholders
 * with the values a caller passes. The names a caller gives must therefore match those written in
 * the entry, as confirm_undo_msg needs n, src and when.
 */
#include "faces/catalogue.h"

#include <algorithm>
#include <array>

namespace zolvane::faces {

namespace {

// The table is searched front to back by key, so each key must appear once: with a duplicate, only
// the first entry is ever found. Its order is also the order catalogue_entries hands out. Entries
// under the command line's heading carry the cli_ prefix but live in the same table and are looked
// up the same way.
constexpr std::array<CatalogueEntry, 102> entries{{
    {"title", "Zolvane", "Zolvane"},
    {"lang", "Language:", "语言："},
    {"select_folder", "Select Folder", "选择文件夹"},
    {"browse", "Browse...", "浏览..."},
    {"settings", "Rename Settings", "改名设置"},
    {"mode", "Mode:", "改名模式："},
    {"new_name", "New name / keywords:", "新文件名称/关键词："},
    {"date_prefix", "Text before the date:", "日期前的文字："},
    {"output_folder", "Output folder (optional):", "输出文件夹（可选）："},
    {"new_format", "New format (optional):", "新文件格式（可选）："},
    {"files_filter", "Only files:", "仅限文件："},
    {"err_bad_filter", "The file filter is not valid: {err}", "文件筛选无效：{err}"},
    {"partial_old", "Text to replace:", "被替换文字："},
    {"case_sensitive", "Case sensitive", "大小写敏感"},
    {"scope", "Scope:", "替换范围："},
    {"scope_chars", "Scope chars:", "范围字符数："},
    {"preview", "Preview", "预览"},
    {"apply", "Run", "执行改名"},
    {"clear", "Clear Preview", "清空预览"},
    {"undo", "Undo Run", "撤销执行"},
    {"stop_btn", "Stop", "停止"},
    {"preview_title", "Preview (Original  ->  New)", "预览（原名  ->  新名）"},
    {"no_files", "(No files found in this folder)\n", "(该文件夹下没有可处理的文件)\n"},
    {"unchanged_count", "({n} files keep their names)", "（{n} 个文件名称不变）"},
    {"progress_preview", "Planning: {n} of {total} files", "正在预览：{n}/{total} 个文件"},
    {"progress_run", "Working: {n} of {total} files", "正在执行：{n}/{total} 个文件"},
    {"progress_bytes", "{done} of {total}", "{done}/{total}"},
    {"confirm_title", "Confirm", "确认"},
    {"confirm_msg", "This will process {n} files. Source folder:\n{src}\n\nContinue?",
     "将对以下 {n} 个文件执行操作，源文件夹：\n{src}\n\n是否继续？"},
    {"undo_memory_only",
     "The record of this run cannot be saved, so Undo Run will only be possible while this window stays open.",
     "无法保存本次执行的记录，“撤销执行”仅在本窗口打开期间可用。"},
    {"confirm_undo_msg", "This will undo {n} files of the last run ({when}). Source folder:\n{src}\n\nContinue?",
     "将撤销上次执行（{when}）的 {n} 个文件，源文件夹：\n{src}\n\n是否继续？"},
    {"confirm_close_busy", "Work is still going on. Stop it and close?", "仍在执行中。要停止并关闭吗？"},
    {"done_title", "Done", "完成"},
    {"done_msg", "Completed. Processed: {n} files", "操作完成，共处理：{n} 个文件"},
    {"undo_done_msg", "Undone. Restored: {n} files", "撤销完成，共恢复：{n} 个文件"},
    {"undo_busy_msg", "Another Zolvane window is undoing this run right now.", "另一个 Zolvane 窗口正在撤销这次执行。"},
    {"undo_already_msg", "This run has already been undone in another window.", "这次执行已在另一个窗口中撤销。"},
    {"undo_folder_missing_msg",
     "The folder of the last run is not there: {src}. Nothing was changed; Undo Run stays available.",
     "上次执行的文件夹不存在：{src}。未作任何更改，“撤销执行”仍可使用。"},
    {"journal_lost_msg",
     "The record of this run could not be saved, so the Run stopped there. Undo Run takes back what was done.",
     "本次执行的记录无法保存，执行已就此停止。“撤销执行”可撤回已完成的部分。"},
    {"partial_fail_title", "Partial failure", "部分失败"},
    {"partial_fail_msg", "Success: {ok}\nFailed: {bad}\n\n{details}", "成功：{ok}\n失败：{bad}\n\n{details}"},
    {"fail_line", "{src} -> {dst} failed: {err}", "{src} -> {dst} 失败：{err}"},
    {"stopped_msg", "Stopped. Done: {ok} of {total}. Failed: {bad}. The other files were not touched.",
     "已停止。已完成：{ok}/{total} 个，失败：{bad} 个。其余文件未改动。"},
    {"interrupted_title", "Run interrupted", "执行中断"},
    {"interrupted_msg",
     "The last Run in {src} was interrupted after {ok} of {total} files. Undo Run can take them back.",
     "上次在 {src} 的执行在完成 {ok}/{total} 个文件后中断。可用“撤销执行”撤回。"},
    {"error_title", "Error", "错误"},
    {"err_invalid_folder", "Please select a valid folder", "请选择有效的文件夹"},
    {"err_invalid_output_folder", "Please select a valid output folder", "请选择有效的输出文件夹"},
    {"err_missing_new_name", "Please enter a new file name", "请输入新文件名称"},
    {"err_missing_keywords", "Please add {n} more keyword(s). Use English commas to provide one keyword for each file.",
     "关键词数量不足，还需要补充 {n} 个关键词。请使用英文逗号分隔，并与文件数量一一对应。"},
    {"err_missing_old_text", "Partial replace mode: please enter the text to be replaced",
     "部分替换模式：请输入被替换的文字"},
    {"err_missing_formats", "Please add {n} more format(s). Use English commas to provide one format for each file.",
     "文件格式数量不足，还需要补充 {n} 个文件格式。请使用英文逗号分隔，并与文件数量一一对应。"},
    {"err_scope_int", "Scope chars must be an integer", "范围字符数必须是整数"},
    {"err_scope_negative", "Scope chars cannot be negative", "范围字符数不能为负数"},
    {"err_invalid_name",
     "Invalid new name: {name}. A file name cannot be empty, \".\" or \"..\", or contain a folder separator.",
     "新文件名无效：{name}。文件名不能为空，不能是“.”或“..”，也不能包含路径分隔符。"},
    {"err_changed_since_run", "changed since the run; kept", "运行后已被改动，已保留"},
    {"err_original_gone", "original is gone; the copy was kept", "原文件已不在，副本已保留"},
    {"err_original_changed", "original was changed; the copy was kept", "原文件已更改，副本已保留"},
    {"err_not_a_file", "is no longer a file", "已不是文件"},
    {"op_copy", "COPY", "复制"},
    {"op_rename", "RENAME", "改名"},
    {"mode_replace_all", "Replace all", "完全替换"},
    {"mode_prefix", "Prefix", "前面追加"},
    {"mode_suffix", "Suffix", "后面追加"},
    {"mode_partial", "Partial replace", "部分替换"},
    {"mode_date", "By date taken", "按拍摄日期"},
    {"scope_all", "All", "全部"},
    {"scope_prefix", "Prefix", "前面"},
    {"scope_middle", "Middle", "中间"},
    {"scope_suffix", "Suffix", "后面"},
    {"order", "Order:", "排序："},
    {"order_name", "Name", "名称"},
    {"order_natural", "Natural (2 before 10)", "自然顺序（2 在 10 前）"},
    {"order_modified", "Date modified", "修改时间"},
    {"order_taken", "Date taken", "拍摄时间"},
    {"date_format", "Date format:", "日期格式："},
    {"date_from_modified", "  (date modified)", "  （修改时间）"},
    {"err_bad_date_format", "Date format cannot be used in a file name", "日期格式无法用于文件名"},
    {"regex_chk", "Pattern (regular expression)", "正则表达式"},
    {"err_bad_pattern", "The pattern is not valid: {err}", "正则表达式无效：{err}"},
    {"err_pattern_too_costly", "The pattern takes too long on {name}", "正则表达式在 {name} 上耗时过长"},
    {"mode_case", "Change case", "改变大小写"},
    {"case_name", "Name:", "文件名："},
    {"case_lower", "lower case", "全部小写"},
    {"case_upper", "UPPER CASE", "全部大写"},
    {"case_title", "Title Case", "每词首字母大写"},
    {"case_sentence", "Sentence case", "首字母大写"},
    {"case_ext", "Extension:", "扩展名："},
    {"ext_case_keep", "unchanged", "不变"},
    {"ext_case_lower", "lower case", "小写"},
    {"ext_case_upper", "UPPER CASE", "大写"},
    // The command line's own.
    {"cli_needs_yes", "Standard input is not a terminal, so no one can answer the question: give --yes to go ahead.",
     "标准输入不是终端，无人能回答确认问题：如要继续，请加上 --yes。"},
    {"cli_undo_memory_only", "The record of this run cannot be saved, so it cannot be undone once this command ends.",
     "无法保存本次执行的记录，本命令结束后将无法撤销。"},
    {"cli_nothing_to_undo", "There is no run to undo.", "没有可撤销的执行。"},
    {"cli_no_runs", "No runs are kept.", "没有保存的执行记录。"},
    {"cli_run_line", "{when}  {files} files, {done} done  {state}  {folder}",
     "{when}  {files} 个文件，已完成 {done} 个  {state}  {folder}"},
    {"cli_run_offered", "can be undone", "可撤销"},
    {"cli_run_kept", "kept", "已保存"},
    {"cli_run_undone", "undone", "已撤销"},
    {"cli_run_cut_off", "cut off", "已中断"},
    {"cli_run_lost", "record incomplete", "记录不完整"},
    {"cli_run_in_use", "in use right now", "正在使用中"},
}};

}  // namespace

// The span views the static table itself, so it stays valid for the whole program and no entry is
// copied.
std::span<const CatalogueEntry> catalogue_entries() noexcept { return entries; }

std::string_view catalogue_text(Language lang, std::string_view key) noexcept
{
    // Keys are compared as whole strings, so "undo" finds only its own entry and not
    // "undo_done_msg".
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const CatalogueEntry& e) { return e.key == key; });
    if (entry == entries.end()) {
        // An unknown key comes back as the caller's own view, so it lives only as long as the
        // caller's string, unlike the found texts, which point into static storage.
        return key;
    }
    // Any language other than chinese gets the English text.
    return lang == Language::chinese ? entry->chinese : entry->english;
}

// A name given twice uses its first value, since the search inside fill_placeholders stops at the
// first match.
std::string text(Language lang, std::string_view key, std::initializer_list<Placeholder> values)
{
    // An unknown key is filled like any text, so a "{n}" inside it is still replaced when n is
    // passed.
    const std::string_view written = catalogue_text(lang, key);
    std::string out;
    // The written length is only a first guess: values longer than their placeholders make the
    // string grow as it goes.
    out.reserve(written.size());
    // For example, done_msg in English with n as "5": the literal "Completed. Processed: " is
    // appended, then "5", then " files", giving "Completed. Processed: 5 files". A placeholder
    // with no value passed, such as "{n}" when values is empty, is kept with its braces as
    // written.
    fill_placeholders(
        written, values, [&out](std::string_view piece) { out += piece; },
        [&out](const Placeholder& value) { out += value.second; });
    // The returned string owns its text, so it stays valid after an unknown key's own storage goes
    // away.
    return out;
}

}  // namespace zolvane::faces
