#include "photo_dates/metadata_time.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <exiv2/exiv2.hpp>
#ifdef EXV_ENABLE_VIDEO
#include <exiv2/matroskavideo.hpp>
#include <exiv2/quicktimevideo.hpp>
#include <exiv2/riffvideo.hpp>
#endif

#include "photo_dates/date_text.h"
#include "photo_dates/exif_dates.h"
#include "photo_dates/heif_exif.h"
#include "photo_dates/jpeg_segments.h"
#include "photo_dates/photo_file_io.h"

namespace zolvane::photo_dates {
namespace {

using base::DateSource;

void _no_message(int, const char*) {}

std::mutex _xmp_mutex;

void _lock_xmp(void* mutex, bool lock)
{
    if (lock) {
        static_cast<std::mutex*>(mutex)->lock();
    } else {
        static_cast<std::mutex*>(mutex)->unlock();
    }
}

// exiv2's global settings, made once whichever thread comes first: no
// messages on standard error, HEIF and AVIF read (exiv2 0.27 leaves them off
// until told), and the XMP toolkit started with a lock, as exiv2 asks of a
// program that may read from several threads.
void _prepare_exiv2()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(_no_message);
        Exiv2::enableBMFF(true);
        Exiv2::XmpParser::initialize(_lock_xmp, &_xmp_mutex);
    });
}

// Kinds exiv2 would hand to its own video readers, which this library leaves
// alone: movies are read by their header. ASF's number stands here, as its
// header does not build on its own.
constexpr int _asf_type = 24;

bool _is_video_type([[maybe_unused]] int type)
{
#ifdef EXV_ENABLE_VIDEO
    return type == Exiv2::ImageType::qtime || type == Exiv2::ImageType::riff || type == _asf_type ||
           type == Exiv2::ImageType::mkv;
#else
    return false;
#endif
}

// The keys looked for, made once: making one parses its name.
struct Keys {
    Exiv2::ExifKey original{"Exif.Photo.DateTimeOriginal"};
    Exiv2::ExifKey original_subsecond{"Exif.Photo.SubSecTimeOriginal"};
    Exiv2::ExifKey digitized{"Exif.Photo.DateTimeDigitized"};
    Exiv2::ExifKey digitized_subsecond{"Exif.Photo.SubSecTimeDigitized"};
    Exiv2::XmpKey xmp_taken[2] = {Exiv2::XmpKey("Xmp.exif.DateTimeOriginal"),
                                  Exiv2::XmpKey("Xmp.photoshop.DateCreated")};
    Exiv2::XmpKey xmp_created[2] = {Exiv2::XmpKey("Xmp.xmp.CreateDate"), Exiv2::XmpKey("Xmp.exif.DateTimeDigitized")};
};

const Keys& _keys()
{
    static const Keys keys;
    return keys;
}

// By tag and directory: ExifData::findKey would spell out every entry's key.
const Exiv2::Exifdatum* _find(const Exiv2::ExifData& exif, const Exiv2::ExifKey& key)
{
    for (const auto& datum : exif) {
        if (datum.tag() == key.tag() && datum.ifdId() == key.ifdId()) return &datum;
    }
    return nullptr;
}

std::optional<base::TakenTime> _exif_time(const Exiv2::ExifData& exif, const Exiv2::ExifKey& date_key,
                                          const Exiv2::ExifKey& subsecond_key, DateSource source)
{
    const Exiv2::Exifdatum* date = _find(exif, date_key);
    if (!date) return std::nullopt;
    auto time = parse_date_text(date->toString());
    if (!time) return std::nullopt;
    if (const Exiv2::Exifdatum* subsecond = _find(exif, subsecond_key)) {
        time->millisecond = subsecond_milliseconds(subsecond->toString());
    }
    time->source = source;
    return time;
}

std::optional<base::TakenTime> _xmp_time(const Exiv2::XmpData& xmp, const Exiv2::XmpKey& key, DateSource source)
{
    const auto date = xmp.findKey(key);
    if (date == xmp.end()) return std::nullopt;
    auto time = parse_date_text(date->toString());
    if (time) time->source = source;
    return time;
}

std::optional<base::TakenTime> _exif_taken(const Exiv2::ExifData& exif)
{
    return _exif_time(exif, _keys().original, _keys().original_subsecond, DateSource::taken);
}

std::optional<base::TakenTime> _first_time(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    const Keys& keys = _keys();
    if (auto time = _exif_taken(exif)) return time;
    for (const auto& key : keys.xmp_taken) {
        if (auto time = _xmp_time(xmp, key, DateSource::taken)) return time;
    }
    if (auto time = _exif_time(exif, keys.digitized, keys.digitized_subsecond, DateSource::digitized_or_created)) {
        return time;
    }
    for (const auto& key : keys.xmp_created) {
        if (auto time = _xmp_time(xmp, key, DateSource::digitized_or_created)) return time;
    }
    return std::nullopt;
}

// The XMP packet among the first bytes of the file, found by its wrapper, as
// XMP allows for a file whose structure cannot be read: what a damaged block
// before it kept exiv2 from reaching.
Exiv2::XmpData _scanned_xmp(PhotoFile& file)
{
    constexpr std::uint64_t scanned = 256 * 1024;
    std::string head(static_cast<std::size_t>(std::min(file.size(), scanned)), '\0');
    head.resize(file.read_at(0, reinterpret_cast<std::uint8_t*>(head.data()), head.size()));
    const std::string_view start = "<x:xmpmeta", finish = "</x:xmpmeta>";
    const auto begin = head.find(start);
    const auto end = begin == std::string::npos ? begin : head.find(finish, begin);
    Exiv2::XmpData xmp;
    if (end == std::string::npos) return xmp;
    if (Exiv2::XmpParser::decode(xmp, head.substr(begin, end + finish.size() - begin)) != 0) xmp.clear();
    return xmp;
}

// The date of taking read straight from an Exif block's directory: exiv2
// would build every entry of the block, makers' notes included, at several
// times the cost of opening the file.
std::optional<base::TakenTime> _quick_taken(std::string_view exif_block)
{
    const auto texts = exif_date_texts(exif_block);
    if (!texts) return std::nullopt;
    auto time = parse_date_text(texts->original);
    if (!time) return std::nullopt;
    time->millisecond = subsecond_milliseconds(texts->original_subsecond);
    time->source = DateSource::taken;
    return time;
}

// exiv2's reading of an Exif block; what it read before damage stopped it
// still counts.
void _decode_exif(std::string_view exif_block, Exiv2::ExifData& exif)
{
    if (exif_block.empty()) return;
    try {
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(exif_block.data()),
                                  static_cast<std::uint32_t>(exif_block.size()));
    } catch (...) {
    }
}

// A JPEG's segments are walked here; exiv2 parses its Exif block only when
// the quick reading finds no date of taking, and its XMP, slow to parse,
// only when the Exif has none either.
std::optional<base::TakenTime> _jpeg_time(const JpegMetadata& jpeg)
{
    if (auto time = _quick_taken(jpeg.exif)) return time;
    Exiv2::ExifData exif;
    _decode_exif(jpeg.exif, exif);
    if (auto time = _exif_taken(exif)) return time;
    Exiv2::XmpData xmp;
    if (!jpeg.xmp.empty() && Exiv2::XmpParser::decode(xmp, jpeg.xmp) != 0) xmp.clear();
    return _first_time(exif, xmp);
}

// exiv2's reading of any other file it knows; what it read before damage
// stopped it still counts, and the XMP after the damage is looked for by
// its wrapper.
void _read_with_exiv2(PhotoFile& file, Exiv2::ExifData& exif, Exiv2::XmpData& xmp)
{
    // exiv2 0.27 keeps positions in a long, 32 bits on Windows.
    if (file.size() > static_cast<std::uint64_t>(LONG_MAX)) return;
    Exiv2::BasicIo::AutoPtr io(new PhotoFileIo(file));
    const int type = Exiv2::ImageFactory::getType(*io);
    if (type == Exiv2::ImageType::none || _is_video_type(type)) return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr) return;
    try {
        image->readMetadata();
    } catch (...) {
        if (image->xmpData().empty()) image->xmpData() = _scanned_xmp(file);
    }
    exif = image->exifData();
    xmp = image->xmpData();
}

}  // namespace

std::optional<base::TakenTime> metadata_time(PhotoFile& file)
{
    _prepare_exiv2();
    if (const auto jpeg = jpeg_metadata(file)) return _jpeg_time(*jpeg);
    // A HEIF image's Exif is located here: exiv2 0.27 misses it where the
    // item locations carry base offsets, as exiftool writes them.
    const auto heif_exif = heif_exif_block(file);
    if (heif_exif) {
        if (auto time = _quick_taken(*heif_exif)) return time;
    }
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    try {
        _read_with_exiv2(file, exif, xmp);
    } catch (...) {
        // A kind exiv2 cannot open; the Exif located here may still do.
    }
    if (exif.empty() && heif_exif) _decode_exif(*heif_exif, exif);
    return _first_time(exif, xmp);
}

}  // namespace zolvane::photo_dates
