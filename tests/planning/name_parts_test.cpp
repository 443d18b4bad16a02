#include "planning/name_parts.h"

#include <gtest/gtest.h>

#include "planning/text.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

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
        const auto [stem, extension] = _split_stem_ext(std::filesystem::path("/some/folder") / testing::utf8_path(c.name));
        EXPECT_EQ(encode_text(stem), c.stem);
        EXPECT_EQ(encode_text(extension), c.extension);
    }
}

TEST(NameParts, AppendsTheNewFormatAfterTheOriginalExtension)
{
    struct Case {
        std::u32string stem, extension, format, name;
    } cases[] = {
        {U"report", U".txt", U"md", U"report.txt.md"},
        {U"README", U"", U"md", U"README.md"},
        {U"report", U".txt", U"", U"report.txt"},
        {U"a", U".jpg", U" png", U"a.jpg. png"},
        {U"a", U".jpg", U",,", U"a.jpg.,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(encode_text(c.name));
        EXPECT_EQ(_build_output_name(c.stem, c.extension, c.format), c.name);
    }
}

}  // namespace
}  // namespace zolvane::planning
