/*
 * Writes a file name into a JSON object as readable UTF-8. Only when the name is not valid Unicode
 * text does it add the exact bytes or units in hex, so the name can always be had back.
 */
#include "cli/json_names.h"

#include "base/text.h"
#include "faces/shown_text.h"

namespace zolvane::cli {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_hex(std::string& out, unsigned byte)
{
    // High nibble first: 0xC3 becomes "c3".
    out += hex_digits[(byte >> 4) & 0xF];
    out += hex_digits[byte & 0xF];
}

#ifndef _WIN32
// Replacement characters for the bytes that are not UTF-8; everything else,
// a byte order mark too, as it is.
std::string replaced(std::string_view bytes)
{
    std::string out;
    while (!bytes.empty()) {
        const std::string_view before = bytes;
        const char32_t c = base::take_code_point(bytes);
        // A value in U+DC80..U+DCFF is taken as one undecodable byte and becomes the three bytes
        // of U+FFFD; anything else is copied as the bytes just consumed.
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(before.data(), before.size() - bytes.size());
        }
    }
    return out;
}
#endif

}  // namespace

void put_name(nlohmann::ordered_json& object, const std::string& key, RenamePlan::native_view name)
{
#ifdef _WIN32
    bool whole = true;
    for (std::size_t i = 0; i < name.size() && whole; ++i) {
        const auto unit = static_cast<char16_t>(name[i]);
        // A high surrogate followed by a low one is a pair, and both units are skipped; any other
        // surrogate unit marks the name as not whole.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && static_cast<char16_t>(name[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(name[i + 1]) <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            whole = false;
        }
    }
    // Shown on Windows as it is, with no byte order mark taken off.
    object[key] = faces::shown_name(name);
    if (!whole) {
        std::string hex;
        for (const wchar_t unit : name) {
            // Low byte first: the unit 0xD800 becomes "00d8".
            append_hex(hex, static_cast<unsigned>(unit) & 0xFF);
            append_hex(hex, (static_cast<unsigned>(unit) >> 8) & 0xFF);
        }
        object[key + "_hex"] = hex;
    }
#else
    if (base::is_utf8(name)) {
        object[key] = std::string(name);
        return;
    }
    // Reached only for invalid bytes: for "a\xFF" the key gets "a" plus U+FFFD, and key_hex gets
    // "61ff".
    object[key] = replaced(name);
    std::string hex;
    for (const char byte : name) {
        append_hex(hex, static_cast<unsigned char>(byte));
    }
    object[key + "_hex"] = hex;
#endif
}

}  // namespace zolvane::cli
