#include "photo_dates/heif_exif.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "photo_dates/exif_dates.h"
#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

std::string _fixture_bytes(const std::string& name)
{
    std::ifstream in(std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / testing::utf8_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> _block_of(const testing::TempFolder& folder, const std::string& bytes)
{
    folder.write("photo.heic", bytes);
    PhotoFile file(folder / "photo.heic");
    return heif_exif_block(file);
}

TEST(HeifExif, FindsTheExifItemAsEachWriterLocatesIt)
{
    struct Case {
        std::string fixture, original;
    } cases[] = {
        {"heic_taken.heic", "2014:05:06 07:08:09"},   // libheif's item locations
        {"heic_edited.heic", "2012:03:04 05:06:07"},  // exiftool's, with base offsets
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto block = _block_of(folder, _fixture_bytes(c.fixture));
        ASSERT_TRUE(block.has_value());
        const auto texts = exif_date_texts(*block);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->original, c.original);
    }
}

// Every read stays inside the file and its boxes whatever their sizes and
// offsets say (an AddressSanitizer build shows a stray one).
TEST(HeifExif, ReadsOnlyInsideACutOrDamagedFile)
{
    const std::string photo = _fixture_bytes("heic_edited.heic");
    ASSERT_FALSE(photo.empty());
    const testing::TempFolder folder;
    const auto whole = _block_of(folder, photo);
    ASSERT_TRUE(whole.has_value());
    for (std::size_t length = 0; length < photo.size(); ++length) {
        const auto block = _block_of(folder, photo.substr(0, length));
        if (block) {
            EXPECT_EQ(*block, *whole) << length;
        }
    }
    for (std::size_t at = 0; at < photo.size(); ++at) {
        std::string damaged = photo;
        damaged[at] = '\xFF';
        const auto block = _block_of(folder, damaged);
        if (block) {
            EXPECT_LE(block->size(), photo.size()) << at;
        }
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
