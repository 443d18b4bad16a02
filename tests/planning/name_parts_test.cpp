/*
 * Checks how names split into stem and extension, and how a new format is appended. Decoded text
 * and raw bytes must split at the same place, including names with stray bytes and cut-off
 * characters. The split is at the last dot, unless that dot is the first or last character. A new
 * format follows the old extension after a dot of its own, and nothing is added when the format is
 * empty.
 */
#include "planning/name_parts.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

TEST(NameParts, SplitsBytesWhereItSplitsCodePoints)
{
    // Names without a dot, names of only dots, the empty name and bytes that are not UTF-8 are
    // where the decoded and byte forms could disagree.
    for (const std::string name : {"photo.jpg", "archive.tar.gz", "notes.", "Makefile", ".bashrc", "..", "a.b",
                                   "照片.JPG", "x\xFF.\xFE", "\xE4\xB8.", ".\xE4\xB8", "中.文.", "", "."}) {
        SCOPED_TRACE(name);
        const auto [stem, extension] = split_stem_ext(base::decode_text(name));
        const auto [stem_bytes, extension_bytes] = split_stem_ext_bytes(name);
        // The byte stem must equal the re-encoded decoded stem, so a split found on code points
        // falls on the same byte offset.
        EXPECT_EQ(stem_bytes, base::encode_text(stem));
        EXPECT_EQ(extension_bytes, base::encode_text(extension));
    }
}

TEST(NameParts, SplitsAtTheLastDotUnlessFirstOrLast)
{
    struct Case {
        std::string name, stem, extension;
    } cases[] = {
        {"photo.jpg", "photo", ".jpg"},
        {"archive.tar.gz", "archive.tar", ".gz"},
        {"notes.", "notes.", ""},
        {"Makefile", "Makefile", ""},
        {".bashrc", ".bashrc", ""},
        {"..", "..", ""},
        {"a.b", "a", ".b"},
        {"照片.JPG", "照片", ".JPG"},
#ifndef _WIN32
        {"x\xFF.\xFE", "x\xFF", ".\xFE"},  // Windows names are UTF-16: no stray bytes there
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [stem, extension] =
            _split_stem_ext(std::filesystem::path("/some/folder") / testing::utf8_path(c.name));
        EXPECT_EQ(base::encode_text(stem), c.stem);
        EXPECT_EQ(base::encode_text(extension), c.extension);
    }
}

// The format is taken as written, blanks and punctuation included: " png" gives "a.jpg. png".
TEST(NameParts, AppendsTheNewFormatAfterTheOriginalExtension)
{
    struct Case {
        std::u32string stem, extension, format, name;
    } cases[] = {
        {U"report", U".txt", U"md", U"report.txt.md"}, {U"README", U"", U"md", U"README.md"},
        {U"report", U".txt", U"", U"report.txt"},      {U"a", U".jpg", U" png", U"a.jpg. png"},
        {U"a", U".jpg", U",,", U"a.jpg.,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base::encode_text(c.name));
        EXPECT_EQ(_build_output_name(c.stem, c.extension, c.format), c.name);
    }
}

}  // namespace
}  // namespace zolvane::planning
