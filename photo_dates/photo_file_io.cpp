/*
 * Adapts exiv2's BasicIo to a PhotoFile. Each read is copied from a window that _fill refills, or,
 * when 64 KiB or more remain, read straight into the caller's buffer. seek only moves the
 * position; the next read fills the window there. Every system read is first checked against the
 * PhotoFile's running byte count and a 32 MiB budget, and going past it sets the error flag
 * instead. Writes report nothing written, and transfer and a writable mmap throw.
 */
#include "photo_dates/photo_file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zolvane::photo_dates {
namespace {

// A read that starts the file or follows on where the window ends takes
// 64 KiB (the head itself comes from the file's one reading of it); a jump
// elsewhere (PNG's chunk headers, TIFF's directories) takes a page.
constexpr std::size_t _window_size = 64 * 1024;
constexpr std::size_t _jump_size = 4 * 1024;
// No metadata worth a name is larger.
constexpr std::uint64_t _read_budget = 32 * 1024 * 1024;

}  // namespace

int PhotoFileIo::open()
{
    _open = true;
    // Only the position and flags are reset; the window is kept, and its bytes are served again if
    // the position returns to them.
    _position = 0;
    _eof = false;
    _error = false;
    return 0;
}

int PhotoFileIo::close()
{
    // Only the mapping is released: the PhotoFile stays open and belongs to the caller.
    _file.unmap();
    _open = false;
    return 0;
}

long PhotoFileIo::write(const Exiv2::byte*, long) { return 0; }

long PhotoFileIo::write(Exiv2::BasicIo&) { return 0; }

int PhotoFileIo::putb(Exiv2::byte) { return EOF; }

void PhotoFileIo::transfer(Exiv2::BasicIo&) { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

bool PhotoFileIo::_fill()
{
    if (_position >= _file.size()) return false;
    // Position 0 counts as following on, so a file's first fill takes a full window. Example:
    // after a window of 65536 bytes at 0, a read at 65536 takes another 65536, while a seek to
    // 200000 takes 4096.
    const bool follows_on = _position == 0 || _position == _window_at + _window_length;
    const std::uint64_t wanted =
        std::min<std::uint64_t>(follows_on ? _window_size : _jump_size, _file.size() - _position);
    // The count includes every read the PhotoFile has made, the head's loading among them, so near
    // 32 MiB even a small fill fails.
    if (_file.bytes_read() + wanted > _read_budget) {
        _error = true;
        return false;
    }
    if (!_window) _window = std::make_unique_for_overwrite<std::uint8_t[]>(_window_size);
    _window_at = _position;
    _window_length = _file.read_at(_position, _window.get(), static_cast<std::size_t>(wanted));
    const std::size_t got = _window_length;
    // Zero bytes short of the file's size is a failed read, not the file's end.
    if (got == 0) _error = true;
    return got > 0;
}

long PhotoFileIo::read(Exiv2::byte* buffer, long count)
{
    if (count <= 0) return 0;
    std::size_t done = 0;
    const auto wanted = static_cast<std::size_t>(count);
    while (done < wanted) {
        if (_position >= _file.size()) {
            _eof = true;
            break;
        }
        if (_position >= _window_at && _position < _window_at + _window_length) {
            const auto from = static_cast<std::size_t>(_position - _window_at);
            const std::size_t step = std::min(wanted - done, _window_length - from);
            std::memcpy(buffer + done, _window.get() + from, step);
            done += step;
            _position += step;
            continue;
        }
        const std::size_t rest = wanted - done;
        if (rest >= _window_size) {
            // A large block goes straight into the caller's buffer.
            const std::uint64_t within = std::min<std::uint64_t>(rest, _file.size() - _position);
            if (_file.bytes_read() + within > _read_budget) {
                _error = true;
                break;
            }
            const std::size_t got = _file.read_at(_position, buffer + done, static_cast<std::size_t>(within));
            done += got;
            _position += got;
            if (got < within) _error = true;
            continue;
        }
        if (!_fill()) break;
    }
    return static_cast<long>(done);
}

Exiv2::DataBuf PhotoFileIo::read(long count)
{
    // A damaged count is never allocated beyond what the file holds.
    const std::uint64_t left = _position < _file.size() ? _file.size() - _position : 0;
    Exiv2::DataBuf buffer(static_cast<long>(std::min<std::uint64_t>(count < 0 ? 0 : count, left)));
    // size_ becomes what was actually read, so a short read yields a shorter buffer.
    buffer.size_ = read(buffer.pData_, buffer.size_);
    return buffer;
}

int PhotoFileIo::getb()
{
    Exiv2::byte c;
    return read(&c, 1) == 1 ? c : EOF;
}

#if defined(_MSC_VER)
int PhotoFileIo::seek(int64_t offset, Position from)
#else
int PhotoFileIo::seek(long offset, Position from)
#endif
{
    std::int64_t base = 0;
    if (from == cur) base = static_cast<std::int64_t>(_position);
    if (from == end) base = static_cast<std::int64_t>(_file.size());
    const std::int64_t to = base + offset;
    // A position before the start is refused; one past the end is accepted, and the next read then
    // reports eof.
    if (to < 0) return 1;
    _position = static_cast<std::uint64_t>(to);
    _eof = false;
    return 0;
}

Exiv2::byte* PhotoFileIo::mmap(bool writeable)
{
    if (writeable) throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap");
    const std::uint8_t* view = _file.map();
    // A failed mapping throws rather than returning null.
    if (!view) throw Exiv2::Error(Exiv2::kerCallFailed, "", "", "mmap");
    // The cast only meets BasicIo's signature: the pages are mapped read-only.
    return const_cast<Exiv2::byte*>(view);
}

int PhotoFileIo::munmap()
{
    _file.unmap();
    return 0;
}

long PhotoFileIo::tell() const { return static_cast<long>(_position); }

size_t PhotoFileIo::size() const { return static_cast<size_t>(_file.size()); }

bool PhotoFileIo::isopen() const { return _open; }

int PhotoFileIo::error() const { return _error ? 1 : 0; }

bool PhotoFileIo::eof() const { return _eof; }

// Only exiv2's messages would show it, and they are muted.
std::string PhotoFileIo::path() const { return {}; }

#ifdef EXV_UNICODE_PATH
std::wstring PhotoFileIo::wpath() const { return {}; }
#endif

}  // namespace zolvane::photo_dates
