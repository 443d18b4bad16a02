/*
 * Checks the catalogue lookup _t over a table of cases, both languages included. Placeholders
 * written as {name} are filled from the given values, and an unknown key comes back as the key
 * itself. A language that is neither known one reads English, and a value is put in exactly as
 * typed.
 */
#include "window/catalogue.h"

#include <string>

#include <gtest/gtest.h>

namespace zolvane {
namespace {

TEST(Catalogue, PlaceholdersAndFallbacks)
{
    struct Case {
        const char* name;
        QString lang;
        const char* key;
        std::initializer_list<Placeholder> values;
        QString expected;
    };
    // The braces and self-naming cases show that filling is a single pass over the template, never
    // over its own output: n set to "{src}" stays literal even though src has a value. A
    // placeholder given no value, like {src} in the last case, is left in the text as written.
    const Case cases[] = {
        {"count in English",
         lang_english,
         "err_missing_keywords",
         {{"n", "2"}},
         "Please add 2 more keyword(s). Use English commas to provide one keyword for each file."},
        {"count in Chinese", lang_chinese, "done_msg", {{"n", "7"}}, "操作完成，共处理：7 个文件"},
        {"unknown key, English", lang_english, "no_such_key", {}, "no_such_key"},
        {"unknown key, Chinese", lang_chinese, "no_such_key", {}, "no_such_key"},
        {"unknown language reads English", "Deutsch", "apply", {}, "Run"},
        {"braces in a value come out as typed",
         lang_english,
         "fail_line",
         {{"src", "a{n}.txt"}, {"dst", "{dst}{err}.txt"}, {"err", "File exists"}},
         "a{n}.txt -> {dst}{err}.txt failed: File exists"},
        {"a value naming another placeholder is not expanded",
         lang_chinese,
         "confirm_msg",
         {{"n", "{src}"}, {"src", "/tmp/x"}},
         "将对以下 {src} 个文件执行操作，源文件夹：\n/tmp/x\n\n是否继续？"},
        {"several lines in one value",
         lang_english,
         "partial_fail_msg",
         {{"ok", "0"}, {"bad", "2"}, {"details", "a -> b failed: x\nc -> d failed: y"}},
         "Success: 0\nFailed: 2\n\na -> b failed: x\nc -> d failed: y"},
        {"a placeholder without a value stays",
         lang_english,
         "confirm_msg",
         {{"n", "3"}},
         "This will process 3 files. Source folder:\n{src}\n\nContinue?"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since every case shares the one EXPECT below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_t(c.lang, c.key, c.values), c.expected);
    }
}

}  // namespace
}  // namespace zolvane
