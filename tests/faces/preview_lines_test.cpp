/*
 * Checks that preview_text lists each entry of a RenamePlan as one line tagged with its operation
 * in the chosen language, followed by a line about unchanged files or a notice that the folder has
 * no files. Only file names are shown, so the "/p" and "/out" folders drop out of the expected
 * text.
 */
#include "faces/preview_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zolvane::faces {
namespace {

using testing::utf8_path;

TEST(PreviewText, ReadsExactlyInBothLanguages)
{
    RenamePlan plan;
    plan.push_back({utf8_path("/p/a.jpg"), utf8_path("/p/trip_1.jpg"), Op::rename});
    plan.push_back({utf8_path("/p/中文.png"), utf8_path("/out/trip_2.png"), Op::copy});
    // Two unchanged files add the closing "(2 files keep their names)" line after the operation
    // lines.
    plan.set_unchanged(2);
    // One flag per plan entry: only the second is true, so only the COPY line gets the
    // date-modified mark; an empty vector, as in the third case, gives no marks at all.
    const std::vector<bool> fell_back{false, true};

    RenamePlan none;
    RenamePlan all_kept;
    all_kept.set_unchanged(3);

    struct Case {
        const char* name;
        // Held by reference, so the plans declared above must outlive the cases array.
        const RenamePlan& plan;
        std::vector<bool> fell_back;
        Language lang;
        std::string expected;
    };
    // An empty plan with nothing unchanged prints the no-files notice, while one with only
    // unchanged files prints the count instead.
    const Case cases[] = {
        {"English", plan, fell_back, Language::english,
         "[RENAME] a.jpg  ->  trip_1.jpg\n"
         "[COPY] 中文.png  ->  trip_2.png  (date modified)\n"
         "(2 files keep their names)\n"},
        {"Chinese", plan, fell_back, Language::chinese,
         "[改名] a.jpg  ->  trip_1.jpg\n"
         "[复制] 中文.png  ->  trip_2.png  （修改时间）\n"
         "（2 个文件名称不变）\n"},
        {"no marks without their flags",
         plan,
         {},
         Language::english,
         "[RENAME] a.jpg  ->  trip_1.jpg\n"
         "[COPY] 中文.png  ->  trip_2.png\n"
         "(2 files keep their names)\n"},
        {"no file at all", none, {}, Language::english, "(No files found in this folder)\n"},
        {"no file at all, Chinese", none, {}, Language::chinese, "(该文件夹下没有可处理的文件)\n"},
        {"every file keeps its name", all_kept, {}, Language::english, "(3 files keep their names)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preview_text(c.plan, c.lang, c.fell_back), c.expected);
    }
}

}  // namespace
}  // namespace zolvane::faces
