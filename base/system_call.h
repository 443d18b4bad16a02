#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zolvane::base {

#ifdef _WIN32
// The calling thread's last Windows error, which keeps the system's text in
// the user's language.
[[nodiscard]] std::error_code last_error() noexcept;
#endif

// An errno value as an error code; take it before any other call can change it.
[[nodiscard]] inline std::error_code errno_error(int e = errno) noexcept { return {e, std::generic_category()}; }

// Owns what the system opened: a file descriptor on POSIX, a HANDLE on
// Windows. It is closed when the owner goes, whichever way the function ends.
class OwnedHandle {
public:
#ifdef _WIN32
    using Native = void*;  // HANDLE; null and INVALID_HANDLE_VALUE hold nothing
    static constexpr Native none = nullptr;
#else
    using Native = int;
    static constexpr Native none = -1;
#endif

    OwnedHandle() noexcept = default;
    // Takes `native` over, a failed open's result included: valid() then tells.
    explicit OwnedHandle(Native native) noexcept : _native(native) {}
    OwnedHandle(OwnedHandle&& other) noexcept : _native(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    [[nodiscard]] Native get() const noexcept { return _native; }
    [[nodiscard]] bool valid() const noexcept;
    // Hands the handle over to the caller, who closes it.
    [[nodiscard]] Native release() noexcept
    {
        const Native native = _native;
        _native = none;
        return native;
    }
    // Closes what is held, if anything, and takes `native` over.
    void reset(Native native = none) noexcept;
    // Closes now and says how that went, for a caller that must know: a
    // network file system reports some write errors only here. An interrupted
    // close on POSIX has closed all the same, and counts as done.
    [[nodiscard]] std::error_code close() noexcept;

private:
    Native _native = none;
};

enum class LinkWay {
    entry,     // a link is the entry itself
    followed,  // a link stands for the file it leads to
};

#ifdef _WIN32
// What GetFileInformationByHandle tells of an entry; times in FILETIME's
// 100 ns ticks.
struct EntryInfo {
    std::uint32_t attributes = 0;
    std::uint64_t created = 0;
    std::uint64_t written = 0;
    std::uint32_t volume = 0;  // the volume's serial number
    std::uint64_t size = 0;
    std::uint64_t file_index = 0;
    std::uint32_t links = 0;
};

// The entry opened for its attributes only, every sharing mode allowed, so
// that looking at it never stands in the way of anyone else. The path goes to
// the system in the long path form.
[[nodiscard]] OwnedHandle open_entry(const std::filesystem::path& path, LinkWay links);
#else
using EntryInfo = struct stat;
#endif

// One read of the entry's information: stat or lstat on POSIX, the entry
// opened and asked on Windows.
[[nodiscard]] std::error_code read_entry(const std::filesystem::path& path, LinkWay links, EntryInfo& info);
#ifndef _WIN32
// The same without building a path, for a caller that holds the text.
[[nodiscard]] std::error_code read_entry(const char* path, LinkWay links, EntryInfo& info) noexcept;
#endif

}  // namespace zolvane::base
