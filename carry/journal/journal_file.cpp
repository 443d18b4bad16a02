#include "carry/journal/journal_file.h"

#include <algorithm>
#include <functional>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zolvane::carry_detail {

namespace fs = std::filesystem;

std::optional<std::uint64_t> journal_sequence(const JournalFile::Name& name)
{
    // "run-" 16 digits "-" 8 hex digits ".journal": 42 units, all ASCII.
    constexpr std::size_t digits = 16;
    constexpr std::string_view tail = ".journal";
    if (name.size() != 4 + digits + 1 + 8 + tail.size()) {
        return std::nullopt;
    }
    const auto unit = [&name](std::size_t at) { return static_cast<std::uint32_t>(name[at]); };
    const auto is = [&](std::size_t at, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (unit(at + i) != static_cast<unsigned char>(text[i])) {
                return false;
            }
        }
        return true;
    };
    if (!is(0, "run-") || !is(4 + digits, "-") || !is(4 + digits + 9, tail)) {
        return std::nullopt;
    }
    std::uint64_t sequence = 0;
    for (std::size_t i = 4; i < 4 + digits; ++i) {
        if (unit(i) < '0' || unit(i) > '9') {
            return std::nullopt;
        }
        sequence = sequence * 10 + (unit(i) - '0');
    }
    for (std::size_t i = 4 + digits + 1; i < 4 + digits + 9; ++i) {
        const std::uint32_t c = unit(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return sequence;
}

namespace {

bool _is_journal_name(const JournalFile::Name& name) { return journal_sequence(name).has_value(); }

}  // namespace

JournalFile::JournalFile(JournalFile&& other) noexcept { *this = std::move(other); }

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept
{
    if (this != &other) {
        _close();
        _path = std::move(other._path);
#ifdef _WIN32
        _handle = std::exchange(other._handle, nullptr);
#else
        _fd = std::exchange(other._fd, -1);
#endif
    }
    return *this;
}

JournalFile::~JournalFile() { _close(); }

#ifdef _WIN32

namespace {

std::error_code _last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Past any size a journal may reach: Windows' locks bar others from reading
// the bytes they cover, and a journal must stay readable while locked.
constexpr DWORD lock_offset_high = 0x40000000;

HANDLE _create_file(const fs::path& path, DWORD disposition)
{
    // Deleting stays possible while it is open, so that keeping the newest
    // ten never waits for a window that holds an old one. A reparse point
    // (a link) is opened as itself, and refused below.
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

void JournalFile::_close() noexcept
{
    if (_handle != nullptr) {
        CloseHandle(static_cast<HANDLE>(_handle));
        _handle = nullptr;
    }
}

bool JournalFile::is_open() const noexcept { return _handle != nullptr; }

std::error_code JournalFile::create(const StateFolder& folder, const Name& name)
{
    _close();
    const fs::path path = folder.path() / name;
    // CREATE_NEW refuses any entry already there, a link included.
    HANDLE handle = _create_file(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        const std::error_code ec = _last_error();
        return ec.value() == ERROR_FILE_EXISTS || ec.value() == ERROR_ALREADY_EXISTS
                   ? std::make_error_code(std::errc::file_exists)
                   : ec;
    }
    _handle = handle;
    _path = path;
    return {};
}

std::error_code JournalFile::open(const StateFolder& folder, const Name& name)
{
    _close();
    const fs::path path = folder.path() / name;
    HANDLE handle = _create_file(path, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        return _last_error();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(handle);
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    _handle = handle;
    _path = path;
    return {};
}

std::error_code JournalFile::facts(Facts& facts) const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(_handle), &info)) {
        return _last_error();
    }
    facts.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // Below %LOCALAPPDATA%, which only its user may enter.
    facts.owned = true;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return {};
}

std::error_code JournalFile::lock(Lock kind, Wait wait)
{
    OVERLAPPED at{};
    at.OffsetHigh = lock_offset_high;
    const DWORD flags =
        (kind == Lock::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait == Wait::no ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    if (LockFileEx(static_cast<HANDLE>(_handle), flags, 0, 1, 0, &at)) {
        return {};
    }
    const std::error_code ec = _last_error();
    return ec.value() == ERROR_LOCK_VIOLATION ? std::make_error_code(std::errc::resource_unavailable_try_again) : ec;
}

void JournalFile::unlock() noexcept
{
    if (_handle != nullptr) {
        OVERLAPPED at{};
        at.OffsetHigh = lock_offset_high;
        UnlockFileEx(static_cast<HANDLE>(_handle), 0, 1, 0, &at);
    }
}

std::error_code JournalFile::append(std::string_view bytes)
{
    auto* handle = static_cast<HANDLE>(_handle);
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(handle, none, nullptr, FILE_END)) {
        return _last_error();
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return _last_error();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code JournalFile::sync()
{
    return FlushFileBuffers(static_cast<HANDLE>(_handle)) ? std::error_code{} : _last_error();
}

std::error_code JournalFile::truncate(std::uint64_t size)
{
    auto* handle = static_cast<HANDLE>(_handle);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        return _last_error();
    }
    return {};
}

std::error_code JournalFile::read(std::uint64_t size, std::string& bytes) const
{
    auto* handle = static_cast<HANDLE>(_handle);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        return _last_error();
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
        if (!ReadFile(handle, bytes.data() + done, chunk, &got, nullptr)) {
            return _last_error();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    return {};
}

std::vector<JournalFile::Name> journal_names_newest_first(const StateFolder& folder)
{
    std::vector<JournalFile::Name> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.path(), ec), end; !ec && it != end; it.increment(ec)) {
        JournalFile::Name name = it->path().filename().native();
        if (_is_journal_name(name)) {
            found.push_back(std::move(name));
        }
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

void remove_journal(const StateFolder& folder, const JournalFile::Name& name)
{
    JournalFile file;
    const std::error_code ec = file.open(folder, name);
    if (ec == std::errc::too_many_symbolic_link_levels) {
        DeleteFileW((folder.path() / name).c_str());
        return;
    }
    if (!ec && !file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::no)) {
        DeleteFileW(file.path().c_str());
    }
}

std::error_code sync_folder(const StateFolder&)
{
    // NTFS makes a new entry lasting together with the file's own flush.
    return {};
}

#else

namespace {

std::error_code _errno_code(int e = errno) { return {e, std::generic_category()}; }

}  // namespace

void JournalFile::_close() noexcept
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

bool JournalFile::is_open() const noexcept { return _fd >= 0; }

std::error_code JournalFile::create(const StateFolder& folder, const Name& name)
{
    _close();
    const int fd =
        ::openat(folder.fd(), name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return _errno_code();
    }
    _fd = fd;
    _path = folder.path() / name;
    return {};
}

std::error_code JournalFile::open(const StateFolder& folder, const Name& name)
{
    _close();
    // Without waiting, should a FIFO stand there.
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return _errno_code();
    }
    _fd = fd;
    _path = folder.path() / name;
    return {};
}

std::error_code JournalFile::facts(Facts& facts) const
{
    struct stat st {};
    if (::fstat(_fd, &st) != 0) {
        return _errno_code();
    }
    facts.regular = S_ISREG(st.st_mode);
    facts.owned = st.st_uid == ::geteuid();
    facts.size = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::error_code JournalFile::lock(Lock kind, Wait wait)
{
    const int operation = (kind == Lock::exclusive ? LOCK_EX : LOCK_SH) | (wait == Wait::no ? LOCK_NB : 0);
    while (::flock(_fd, operation) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                        : _errno_code();
        }
    }
    return {};
}

void JournalFile::unlock() noexcept
{
    if (_fd >= 0) {
        ::flock(_fd, LOCK_UN);
    }
}

std::error_code JournalFile::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return _errno_code();
        }
        if (n == 0) {
            return _errno_code(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code JournalFile::sync()
{
#if defined(__APPLE__)
    const int result = ::fsync(_fd);
#else
    const int result = ::fdatasync(_fd);
#endif
    return result == 0 ? std::error_code{} : _errno_code();
}

std::error_code JournalFile::truncate(std::uint64_t size)
{
    return ::ftruncate(_fd, static_cast<off_t>(size)) == 0 ? std::error_code{} : _errno_code();
}

std::error_code JournalFile::read(std::uint64_t size, std::string& bytes) const
{
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return _errno_code();
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return {};
}

std::vector<JournalFile::Name> journal_names_newest_first(const StateFolder& folder)
{
    std::vector<JournalFile::Name> found;
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return found;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        JournalFile::Name name = entry->d_name;
        if (_is_journal_name(name)) {
            found.push_back(std::move(name));
        }
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

void remove_journal(const StateFolder& folder, const JournalFile::Name& name)
{
    JournalFile file;
    const std::error_code ec = file.open(folder, name);
    if (ec == std::errc::too_many_symbolic_link_levels) {
        ::unlinkat(folder.fd(), name.c_str(), 0);
        return;
    }
    if (!ec && !file.lock(JournalFile::Lock::exclusive, JournalFile::Wait::no)) {
        ::unlinkat(folder.fd(), name.c_str(), 0);
    }
}

std::error_code sync_folder(const StateFolder& folder)
{
    return ::fsync(folder.fd()) == 0 ? std::error_code{} : _errno_code();
}

#endif

}  // namespace zolvane::carry_detail
