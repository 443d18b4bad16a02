/*
 * Checks that heif_metadata finds the Exif and XMP payloads in HEIF and AVIF files, whichever way
 * each writing tool records their locations. It also checks that cut or damaged files never yield
 * anything read from outside the file. Each fixture's bytes are written as photo.heic in a
 * temporary folder and opened through PhotoFile, so AVIF bytes are read under the same name.
 */
#include "photo_dates/heif_metadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "photo_dates/exif_dates.h"
#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

// Reads the whole fixture as binary; a file that cannot be opened gives an empty string.
std::string _fixture_bytes(const std::string& name)
{
    std::ifstream in(std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / testing::utf8_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rewrites the same photo.heic on each call, so one folder serves every case and every cut of a
// file; the PhotoFile is opened only after the write.
std::optional<HeifMetadata> _metadata_of(const testing::TempFolder& folder, const std::string& bytes)
{
    folder.write("photo.heic", bytes);
    PhotoFile file(folder / "photo.heic");
    return heif_metadata(file);
}

TEST(HeifMetadata, FindsTheExifItemAsEachWriterLocatesIt)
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
        const auto metadata = _metadata_of(folder, _fixture_bytes(c.fixture));
        ASSERT_TRUE(metadata.has_value());
        const auto texts = exif_date_texts(metadata->exif);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->original, c.original);
        // A file carrying only Exif yields an empty xmp.
        EXPECT_TRUE(metadata->xmp.empty());
    }
}

TEST(HeifMetadata, FindsTheXmpItemAsEachWriterLocatesIt)
{
    struct Case {
        std::string fixture, date;
    } cases[] = {
        {"heic_xmp.heic", "2008-07-06T05:04:03.21"},            // libheif's, from the JPEG it encoded
        {"avif_xmp.avif", "2008-07-06T05:04:03.21"},            // the same in AVIF
        {"heic_xmp_edited.heic", "2010-01-02T03:04:05+09:00"},  // exiftool's, with base offsets
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto metadata = _metadata_of(folder, _fixture_bytes(c.fixture));
        ASSERT_TRUE(metadata.has_value());
        EXPECT_TRUE(metadata->exif.empty());
        // The payload must be the whole packet, from its opening processing instruction to the
        // writable end marker, not just the XML inside.
        EXPECT_TRUE(metadata->xmp.starts_with("<?xpacket begin="));
        EXPECT_TRUE(metadata->xmp.ends_with("<?xpacket end='w'?>"));
        EXPECT_NE(metadata->xmp.find(c.date), std::string::npos);
    }
}

// Every read stays inside the file and its boxes whatever their sizes and
// offsets say (an AddressSanitizer build shows a stray one).
TEST(HeifMetadata, ReadsOnlyInsideACutOrDamagedFile)
{
    for (const std::string fixture : {"heic_edited.heic", "heic_xmp_taken_exif_digitized.heic"}) {
        SCOPED_TRACE(fixture);
        const std::string photo = _fixture_bytes(fixture);
        ASSERT_FALSE(photo.empty());
        const testing::TempFolder folder;
        const auto whole = _metadata_of(folder, photo);
        ASSERT_TRUE(whole.has_value());
        // The uncut file must yield Exif, so any cut that still yields Exif can be compared
        // against it byte for byte.
        ASSERT_FALSE(whole->exif.empty());
        // Every prefix length from zero upward: a cut file may give no metadata, but any field it
        // does give must equal the whole file's field, never a partial read.
        for (std::size_t length = 0; length < photo.size(); ++length) {
            const auto metadata = _metadata_of(folder, photo.substr(0, length));
            if (!metadata) continue;
            if (!metadata->exif.empty()) {
                EXPECT_EQ(metadata->exif, whole->exif) << length;
            }
            if (!metadata->xmp.empty()) {
                EXPECT_EQ(metadata->xmp, whole->xmp) << length;
            }
        }
        // Sets each byte to 0xFF in turn, sizes and offsets among them; only a bound can be
        // checked, so neither payload may be longer than the file itself.
        for (std::size_t at = 0; at < photo.size(); ++at) {
            std::string damaged = photo;
            damaged[at] = '\xFF';
            const auto metadata = _metadata_of(folder, damaged);
            if (metadata) {
                EXPECT_LE(metadata->exif.size(), photo.size()) << at;
                EXPECT_LE(metadata->xmp.size(), photo.size()) << at;
            }
        }
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
