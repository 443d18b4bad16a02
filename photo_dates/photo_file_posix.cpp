/*
 * The POSIX side of PhotoFile. open and fstat decide which paths become open files. pread serves
 * every read at an absolute offset, with no shared file position to move, and mmap maps the whole
 * file read-only on demand. The destructor gives back the thread's head buffer before unmapping.
 */
#include "photo_dates/photo_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zolvane::photo_dates {

PhotoFile::PhotoFile(const std::filesystem::path& path)
{
    // O_NONBLOCK: a FIFO under a photo's name must not hang the reading.
    base::OwnedHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // On any failure _file stays invalid and _size stays zero, so is_open() is false and every
    // read returns 0.
    if (!file.valid()) return;
    struct stat status;
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    _file = std::move(file);
    _size = static_cast<std::uint64_t>(status.st_size);
}

PhotoFile::~PhotoFile()
{
    _release_head();
    unmap();
}

bool PhotoFile::is_open() const noexcept { return _file.valid(); }

std::size_t PhotoFile::_read_from_system(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) noexcept
{
    std::size_t done = 0;
    while (done < count && _file.valid()) {
        const ssize_t got = ::pread(_file.get(), buffer + done, count - done, static_cast<off_t>(offset + done));
        // A read cut short by a signal is retried; zero bytes means the end of the file, and the
        // loop stops.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    _bytes_read += done;
    return done;
}

const std::uint8_t* PhotoFile::map() noexcept
{
    if (_view || !_file.valid() || _size == 0) return _view;
    void* view = ::mmap(nullptr, static_cast<std::size_t>(_size), PROT_READ, MAP_PRIVATE, _file.get(), 0);
    if (view != MAP_FAILED) _view = static_cast<const std::uint8_t*>(view);
    return _view;
}

void PhotoFile::unmap() noexcept
{
    if (_view) ::munmap(const_cast<std::uint8_t*>(_view), static_cast<std::size_t>(_size));
    _view = nullptr;
}

std::optional<std::int64_t> modified_unix_ms(const std::filesystem::path& path) noexcept
{
    base::EntryInfo status;
    if (base::read_entry(path, base::LinkWay::followed, status)) return std::nullopt;
    // The nanoseconds are truncated to whole milliseconds: 5 s and 999999999 ns give 5999.
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

}  // namespace zolvane::photo_dates
