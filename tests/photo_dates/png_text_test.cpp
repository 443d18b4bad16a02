/*
 * Checks png_creation_time on fixture files and on cut or corrupted copies of one. The reader
 * returns the text exactly as stored and finds it before or after the image data. It never reads
 * past PhotoFile's head, so a creation time lying beyond the head is reported as absent.
 */
#include "photo_dates/png_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

std::filesystem::path _fixture(const std::string& name) { return std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / name; }

std::string _bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngText, FindsTheCreationTimeBeforeThePixelsOrWithinTheHead)
{
    struct Case {
        std::string fixture;
        const char* text;  // none where nullptr
    } cases[] = {
        {"png_creation_time.png", "2017:08:09 10:11:12"},                   // exiftool's, before the pixels
        {"png_creation_time_mail.png", "Wed, 09 Aug 2017 10:11:12 +0200"},  // as it was written
        {"png_creation_time_after_pixels.png", "2015-04-05T06:07:08"},      // ImageMagick's, after them
        {"png_large_creation_time.png", "2014:03:04 05:06:07"},
        {"png_large_creation_time_after_pixels.png", nullptr},  // past pixels the head does not hold
        {"png_taken.png", nullptr},
        {"jpeg_taken.jpg", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        PhotoFile file(_fixture(c.fixture));
        ASSERT_TRUE(file.is_open());
        const auto text = png_creation_time(file);
        if (c.text) {
            EXPECT_EQ(text, std::string(c.text));
        } else {
            EXPECT_FALSE(text.has_value());
        }
        EXPECT_LE(file.bytes_read(), PhotoFile::head_size);
    }
}

// Every read stays inside the file whatever its chunks' lengths say (an
// AddressSanitizer build shows a stray one).
TEST(PngText, ReadsOnlyInsideACutOrDamagedFile)
{
    const std::string picture = _bytes(_fixture("png_creation_time.png"));
    ASSERT_FALSE(picture.empty());
    const testing::TempFolder folder;
    const auto read = [&](const std::string& bytes) {
        folder.write("picture.png", bytes);
        PhotoFile file(folder / "picture.png");
        return png_creation_time(file);
    };
    // Tries each prefix length from 0 up to one short of the whole file. A cut file may lose the
    // text, but any text found must be the full original one.
    for (std::size_t length = 0; length < picture.size(); ++length) {
        const auto text = read(picture.substr(0, length));
        if (text) {
            EXPECT_EQ(*text, "2017:08:09 10:11:12") << length;
        }
    }
    for (std::size_t at = 0; at < picture.size(); ++at) {
        std::string damaged = picture;
        // Overwrites one byte at a time with 0xFF, damaging lengths, types and checksums in turn.
        // Only the result's length is checked, since a damaged text byte may change its content.
        damaged[at] = '\xFF';
        const auto text = read(damaged);
        if (text) {
            EXPECT_LE(text->size(), picture.size()) << at;
        }
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
