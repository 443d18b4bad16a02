#include "photo_dates/exif_dates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "photo_dates/jpeg_segments.h"
#include "photo_dates/photo_file.h"
#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

std::string _exif_block(const std::string& fixture)
{
    PhotoFile file(std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / testing::utf8_path(fixture));
    const auto jpeg = jpeg_metadata(file);
    return jpeg ? jpeg->exif : std::string();
}

TEST(ExifDates, ReadsBothByteOrders)
{
    struct Case {
        std::string fixture, original, subsecond;
    } cases[] = {
        {"jpeg_taken.jpg", "2024:05:01 14:03:22", "123"},  // big-endian, exiftool's own choice
        {"jpeg_intel.jpg", "2013:04:05 06:07:08", "98765"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto texts = exif_date_texts(_exif_block(c.fixture));
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->original, c.original);
        EXPECT_EQ(texts->original_subsecond, c.subsecond);
    }
}

// Every read stays inside the block whatever its offsets and counts say (an
// AddressSanitizer build shows a stray one).
TEST(ExifDates, ReadsOnlyInsideACutOrDamagedBlock)
{
    for (const std::string fixture : {"jpeg_taken.jpg", "jpeg_intel.jpg"}) {
        SCOPED_TRACE(fixture);
        const std::string block = _exif_block(fixture);
        ASSERT_FALSE(block.empty());
        const auto whole = exif_date_texts(block);
        ASSERT_TRUE(whole.has_value());
        // Cut short: the date is refused, or read whole where it lies before
        // the cut.
        for (std::size_t length = 0; length < block.size(); ++length) {
            const auto texts = exif_date_texts(block.substr(0, length));
            if (texts && !texts->original.empty()) {
                EXPECT_EQ(texts->original, whole->original) << length;
            }
        }
        // Each byte in turn made 0xFF, offsets and counts among them.
        for (std::size_t at = 0; at < block.size(); ++at) {
            std::string damaged = block;
            damaged[at] = '\xFF';
            const auto texts = exif_date_texts(damaged);
            if (texts) {
                EXPECT_LE(texts->original.size(), block.size()) << at;
            }
        }
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
