#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/system_call.h"

namespace zolvane::photo_dates {

// A file opened for reading only, by this program's own calls: the path goes
// to the system as it is (the long path form on Windows), whatever it holds.
// Reads are positional and counted. The first 64 KiB are read once, by the
// first read that falls in them, and every later read there is served from
// memory: most formats keep their metadata there, and each reader of this
// library looks there first.
class PhotoFile {
public:
    // Opens `path` when it is a regular file that can be read; is_open() says.
    explicit PhotoFile(const std::filesystem::path& path);
    ~PhotoFile();
    PhotoFile(const PhotoFile&) = delete;
    PhotoFile& operator=(const PhotoFile&) = delete;

    [[nodiscard]] bool is_open() const noexcept;
    [[nodiscard]] std::uint64_t size() const noexcept { return _size; }

    // Reads up to `count` bytes at `offset`: fewer only at the end of the file
    // or on a failure.
    [[nodiscard]] std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) noexcept;

    static constexpr std::size_t head_size = 64 * 1024;

    // The whole file mapped for reading, its pages read only as they are
    // touched; nullptr on a failure. The mapping lasts until unmap() or the
    // file's end.
    [[nodiscard]] const std::uint8_t* map() noexcept;
    void unmap() noexcept;

    // What read_at has read so far.
    [[nodiscard]] std::uint64_t bytes_read() const noexcept { return _bytes_read; }

private:
    // The system's own positional read, counted.
    [[nodiscard]] std::size_t _read_from_system(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) noexcept;
    bool _load_head() noexcept;
    void _release_head() noexcept;

    base::OwnedHandle _file;
#ifdef _WIN32
    base::OwnedHandle _mapping;
#endif
    const std::uint8_t* _view = nullptr;
    std::uint64_t _size = 0;
    std::uint64_t _bytes_read = 0;
    // The head's buffer is the thread's own, kept for its next file (a new
    // one costs more than a small photo's parsing), unless another file of
    // the thread holds it.
    std::uint8_t* _head = nullptr;
    std::size_t _head_length = 0;
    bool _head_loaded = false;
    bool _holds_thread_head = false;
    std::unique_ptr<std::uint8_t[]> _own_head;
};

// The file's date modified as milliseconds since 1970-01-01 UTC, read from its
// folder entry, so that a file that cannot be opened still has one.
[[nodiscard]] std::optional<std::int64_t> modified_unix_ms(const std::filesystem::path& path) noexcept;

}  // namespace zolvane::photo_dates
