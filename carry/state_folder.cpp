/*
 * Locates the per-user folder for the program's state and holds it open. default_state_folder
 * builds the place from the environment, or on POSIX from the password database, and gives an
 * empty path when no absolute base is found. open may create the folder and refuses a link or
 * non-folder in its place. On POSIX it also keeps a descriptor, requires the effective user's
 * ownership and strips group and other permissions. writable then tests whether entries can be
 * made there.
 */
#include "carry/state_folder.h"

#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "carry/temporary_name.h"
#else
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zolvane {

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path default_state_folder()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // Unset or empty gives the empty path, as does a relative value below.
    if (local == nullptr || *local == L'\0') {
        return {};
    }
    const fs::path base(local);
    return base.is_absolute() ? base / L"Zolvane" : fs::path();
}

#else

fs::path default_state_folder()
{
    // XDG's rule: a relative value is to be ignored.
#if !defined(__APPLE__)
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return fs::path(state) / "zolvane";
    }
#endif
    fs::path home;
    // An absolute HOME comes first; a missing or relative one falls through to the password
    // database entry for the real user.
    if (const char* value = std::getenv("HOME"); value != nullptr && *value == '/') {
        home = value;
    } else if (const passwd* entry = ::getpwuid(::getuid());
               entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir == '/') {
        home = entry->pw_dir;
    } else {
        return {};
    }
#if defined(__APPLE__)
    return home / "Library" / "Application Support" / "Zolvane";
#else
    return home / ".local" / "state" / "zolvane";
#endif
}

#endif

StateFolder::StateFolder(StateFolder&& other) noexcept { *this = std::move(other); }

StateFolder& StateFolder::operator=(StateFolder&& other) noexcept
{
    if (this != &other) {
        _close();
        _path = std::move(other._path);
#ifdef _WIN32
        // std::exchange leaves the moved-from object closed, so its destructor releases nothing
        // the new owner holds.
        _open = std::exchange(other._open, false);
#else
        _fd = std::exchange(other._fd, -1);
#endif
    }
    return *this;
}

StateFolder::~StateFolder() { _close(); }

#ifdef _WIN32

void StateFolder::_close() noexcept { _open = false; }

bool StateFolder::is_open() const noexcept { return _open; }

std::error_code StateFolder::open(const fs::path& path, Missing missing)
{
    // Whatever was held before is let go first, so a failed open leaves this object closed.
    _close();
    std::error_code ec;
    if (missing == Missing::create) {
        fs::create_directories(path, ec);
        if (ec) {
            return ec;
        }
    }
    // Below %LOCALAPPDATA%, which only its user may enter.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {static_cast<int>(GetLastError()), std::system_category()};
    }
    // A link or junction in the folder's place is refused and reported as a link loop.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    _path = path;
    _open = true;
    return {};
}

bool StateFolder::writable() const
{
    if (!_open) {
        return false;
    }
    // A probe under a fresh temporary name, created new and deleted when its handle closes, shows
    // write access without leaving anything behind.
    const fs::path probe = _path / carry_detail::temporary_name();
    HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

#else

void StateFolder::_close() noexcept
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

bool StateFolder::is_open() const noexcept { return _fd >= 0; }

namespace {

std::error_code _errno_code(int e) { return {e, std::generic_category()}; }

// Every missing folder on the way, each for the user alone.
int _make_folders(const fs::path& path)
{
    fs::path so_far;
    for (const fs::path& part : path) {
        so_far /= part;
        // 0700 applies only to folders this call makes; ones already there keep their mode, and
        // open tightens only the last.
        if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

std::error_code StateFolder::open(const fs::path& path, Missing missing)
{
    _close();
    if (missing == Missing::create) {
        if (const int e = _make_folders(path); e != 0) {
            return _errno_code(e);
        }
    }
    // O_NOFOLLOW refuses a link in the folder's own place, though Linux
    // then says ENOTDIR; ELOOP says it plainly.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        struct stat st {};
        // After a failed open, lstat tells whether the name is a link, so that case reads as ELOOP
        // whatever errno the open gave.
        return _errno_code(::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : e);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return _errno_code(e);
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        return _errno_code(EPERM);
    }
    // Group and other bits are cleared through the descriptor, so the change hits the folder just
    // checked; mode 0755 becomes 0700.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        const int e = errno;
        ::close(fd);
        return _errno_code(e);
    }
    _path = path;
    _fd = fd;
    return {};
}

// AT_EACCESS checks with the effective IDs, as the ownership test did; both write and search are
// needed to create entries.
bool StateFolder::writable() const { return _fd >= 0 && ::faccessat(_fd, ".", W_OK | X_OK, AT_EACCESS) == 0; }

#endif

}  // namespace zolvane
