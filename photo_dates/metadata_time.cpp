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
#include "photo_dates/heif_metadata.h"
#include "photo_dates/jpeg_segments.h"
#include "photo_dates/photo_file_io.h"
#include "photo_dates/png_text.h"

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
    Exiv2::ExifKey first_original{"Exif.Image.DateTimeOriginal"};
    // exiv2 has no name for it in the first directory.
    Exiv2::ExifKey first_original_subsecond{0x9291, "Image"};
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

// The readings of a file's own dates, offered best first: the first with a
// time of day is taken, and a date alone only when none has a time, as a
// tag editor's day ("2019-03-04") says less than a camera's clock.
class Choice {
public:
    void offer(std::string_view text, std::string_view subsecond, DateSource source)
    {
        if (_with_time) return;
        auto reading = read_date_text(text);
        if (!reading) return;
        reading->time.source = source;
        if (!reading->has_time) {
            if (!_date_alone) _date_alone = reading->time;
            return;
        }
        if (!subsecond.empty()) reading->time.millisecond = subsecond_milliseconds(subsecond);
        _with_time = reading->time;
    }
    // Once true, no later source can change the choice.
    [[nodiscard]] bool settled() const { return _with_time.has_value(); }
    [[nodiscard]] std::optional<base::TakenTime> chosen() const { return _with_time ? _with_time : _date_alone; }

private:
    std::optional<base::TakenTime> _with_time, _date_alone;
};

// By tag and directory: ExifData::findKey would spell out every entry's key.
std::string _exif_text(const Exiv2::ExifData& exif, const Exiv2::ExifKey& key)
{
    for (const auto& datum : exif) {
        if (datum.tag() == key.tag() && datum.ifdId() == key.ifdId()) return datum.toString();
    }
    return {};
}

void _offer_exif(Choice& choice, const Exiv2::ExifData& exif, const Exiv2::ExifKey& date_key,
                 const Exiv2::ExifKey& subsecond_key, DateSource source)
{
    if (choice.settled()) return;
    const std::string date = _exif_text(exif, date_key);
    if (!date.empty()) choice.offer(date, _exif_text(exif, subsecond_key), source);
}

void _offer_xmp(Choice& choice, const Exiv2::XmpData& xmp, const Exiv2::XmpKey& key, DateSource source)
{
    if (choice.settled()) return;
    const auto date = xmp.findKey(key);
    if (date != xmp.end()) choice.offer(date->toString(), {}, source);
}

void _offer_exif_taken(Choice& choice, const Exiv2::ExifData& exif)
{
    const Keys& keys = _keys();
    _offer_exif(choice, exif, keys.original, keys.original_subsecond, DateSource::taken);
    _offer_exif(choice, exif, keys.first_original, keys.first_original_subsecond, DateSource::taken);
}

// Exif's date of taking, then XMP's; then their dates of digitizing or
// creation.
void _offer_all(Choice& choice, const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    const Keys& keys = _keys();
    _offer_exif_taken(choice, exif);
    for (const auto& key : keys.xmp_taken) _offer_xmp(choice, xmp, key, DateSource::taken);
    _offer_exif(choice, exif, keys.digitized, keys.digitized_subsecond, DateSource::digitized_or_created);
    for (const auto& key : keys.xmp_created) _offer_xmp(choice, xmp, key, DateSource::digitized_or_created);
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

// The date of taking read straight from an Exif block's directories: exiv2
// would build every entry of the block, makers' notes included, at several
// times the cost of opening the file.
void _offer_quick_taken(Choice& choice, std::string_view exif_block)
{
    const auto texts = exif_date_texts(exif_block);
    if (!texts) return;
    choice.offer(texts->original, texts->original_subsecond, DateSource::taken);
    choice.offer(texts->first_original, texts->first_original_subsecond, DateSource::taken);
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

// The Exif block and XMP packet that a JPEG's segments or a HEIF image's
// items hold, found here; exiv2 parses the Exif block only when the quick
// reading finds no date of taking, and the XMP, slow to parse, only when the
// Exif has none either.
std::optional<base::TakenTime> _blocks_time(std::string_view exif_block, const std::string& xmp_packet)
{
    Choice choice;
    _offer_quick_taken(choice, exif_block);
    if (choice.settled()) return choice.chosen();
    Exiv2::ExifData exif;
    _decode_exif(exif_block, exif);
    _offer_exif_taken(choice, exif);
    if (choice.settled()) return choice.chosen();
    Exiv2::XmpData xmp;
    if (!xmp_packet.empty() && Exiv2::XmpParser::decode(xmp, xmp_packet) != 0) xmp.clear();
    _offer_all(choice, exif, xmp);
    return choice.chosen();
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
    if (const auto jpeg = jpeg_metadata(file)) return _blocks_time(jpeg->exif, jpeg->xmp);
    // A HEIF image's items are located here: exiv2 0.27 misses them where
    // the item locations carry base offsets, as exiftool writes them, and
    // never reads the XMP item.
    if (const auto heif = heif_metadata(file); heif && (!heif->exif.empty() || !heif->xmp.empty())) {
        return _blocks_time(heif->exif, heif->xmp);
    }
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    try {
        _read_with_exiv2(file, exif, xmp);
    } catch (...) {
        // A kind exiv2 cannot open.
    }
    Choice choice;
    _offer_all(choice, exif, xmp);
    // A PNG's text, written by programs that set no Exif or XMP.
    if (!choice.settled()) {
        if (const auto text = png_creation_time(file)) choice.offer(*text, {}, DateSource::digitized_or_created);
    }
    return choice.chosen();
}

}  // namespace zolvane::photo_dates
