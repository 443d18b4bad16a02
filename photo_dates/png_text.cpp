#include "photo_dates/png_text.h"

#include <cstdint>
#include <string_view>

#include "photo_dates/bmff_boxes.h"

namespace zolvane::photo_dates {
namespace {

// A bound on the chunks walked, so that a damaged file of empty ones costs
// little.
constexpr int _max_chunks = 4096;
// A date's text is short: a longer chunk is no date.
constexpr std::uint32_t _max_text = 1024;

constexpr std::string_view _signature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view _keyword{"Creation Time\0", 14};

// The text of a tEXt or iTXt chunk's body under the keyword; none when it
// has another keyword or is compressed.
std::optional<std::string> _creation_time_in(std::string_view type, std::string_view body)
{
    if (!body.starts_with(_keyword)) return std::nullopt;
    body.remove_prefix(_keyword.size());
    if (type == "tEXt") return std::string(body);
    // An iTXt's compression flag and method, its language and translated
    // keyword, each text ending in a NUL; then the text itself.
    if (body.size() < 2 || body[0] != '\0') return std::nullopt;
    body.remove_prefix(2);
    for (int i = 0; i < 2; ++i) {
        const auto nul = body.find('\0');
        if (nul == std::string_view::npos) return std::nullopt;
        body.remove_prefix(nul + 1);
    }
    return std::string(body);
}

}  // namespace

std::optional<std::string> png_creation_time(PhotoFile& file)
{
    char bytes[8];
    if (file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes), 8) != 8 || std::string_view(bytes, 8) != _signature) {
        return std::nullopt;
    }
    bool past_pixels = false;
    std::uint64_t at = 8;
    std::string body;
    for (int walked = 0; walked < _max_chunks; ++walked) {
        // A chunk's length, type, body and a four-byte check.
        if (past_pixels && at + 8 > PhotoFile::head_size) break;
        std::uint8_t header[8];
        if (file.read_at(at, header, 8) != 8) break;
        const std::uint64_t length = big_endian(header, 4);
        const std::string_view type(reinterpret_cast<const char*>(header) + 4, 4);
        if (type == "IEND") break;
        if (type == "IDAT") past_pixels = true;
        const std::uint64_t body_at = at + 8;
        if ((type == "tEXt" || type == "iTXt") && length <= _max_text &&
            (!past_pixels || body_at + length <= PhotoFile::head_size)) {
            body.resize(static_cast<std::size_t>(length));
            if (file.read_at(body_at, reinterpret_cast<std::uint8_t*>(body.data()), body.size()) != body.size()) {
                break;
            }
            if (auto text = _creation_time_in(type, body)) return text;
        }
        at = body_at + length + 4;
    }
    return std::nullopt;
}

}  // namespace zolvane::photo_dates
