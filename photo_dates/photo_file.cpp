/*
 * Reads in the file's first head_size bytes are served from one buffer, filled on the first such
 * read, and that buffer is handed from file to file on a thread. The first file on a thread to
 * load its head takes the thread's buffer, and the destructor's _release_head gives it back. A
 * second file open at the same time on that thread gets its own buffer, and reads beyond the head
 * go to the system.
 */
#include "photo_dates/photo_file.h"

#include <algorithm>
#include <cstring>

namespace zolvane::photo_dates {
namespace {

struct ThreadHead {
    std::unique_ptr<std::uint8_t[]> buffer;
    bool held = false;
};

thread_local ThreadHead _thread_head;

}  // namespace

bool PhotoFile::_load_head() noexcept
{
    // Set before allocating, so a failed allocation is not tried again on each later read: _head
    // stays null and every read goes to the system.
    _head_loaded = true;
    try {
        if (!_thread_head.held) {
            if (!_thread_head.buffer) _thread_head.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(head_size);
            _thread_head.held = true;
            _holds_thread_head = true;
            _head = _thread_head.buffer.get();
        } else {
            _own_head = std::make_unique_for_overwrite<std::uint8_t[]>(head_size);
            _head = _own_head.get();
        }
    } catch (...) {
        return false;
    }
    _head_length = _read_from_system(0, _head, static_cast<std::size_t>(std::min<std::uint64_t>(_size, head_size)));
    return true;
}

void PhotoFile::_release_head() noexcept
{
    if (_holds_thread_head) _thread_head.held = false;
    _holds_thread_head = false;
    _head = nullptr;
}

std::size_t PhotoFile::read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) noexcept
{
    if (!is_open()) return 0;
    if (offset < head_size && (_head_loaded || _load_head()) && _head) {
        if (offset >= _head_length) return 0;  // the head is short only where the file ends
        const std::size_t from_head = std::min<std::size_t>(count, _head_length - static_cast<std::size_t>(offset));
        std::memcpy(buffer, _head + offset, from_head);
        // A head shorter than head_size stopped where reading stopped, so nothing more is asked of
        // the system there.
        if (from_head == count || _head_length < head_size) return from_head;
        return from_head + _read_from_system(offset + from_head, buffer + from_head, count - from_head);
    }
    return _read_from_system(offset, buffer, count);
}

}  // namespace zolvane::photo_dates
