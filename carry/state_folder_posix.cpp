/*
 * Finds and checks the per-user state folder on POSIX systems. default_state_folder works the path
 * out from the environment or the password database. StateFolder::open makes any missing parts,
 * opens the folder itself without following a link, checks its owner and narrows its mode. Only on
 * full success are the path and the descriptor kept, and is_open, fd and writable all go by that
 * descriptor.
 */
#include "carry/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane {

namespace fs = std::filesystem;

using base::errno_error;
using base::OwnedHandle;

fs::path default_state_folder()
{
    // XDG's rule: a relative value is to be ignored.
#if !defined(__APPLE__)
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return fs::path(state) / "zolvane";
    }
#endif
    fs::path home;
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

StateFolder::StateFolder(StateFolder&& other) noexcept = default;

StateFolder& StateFolder::operator=(StateFolder&& other) noexcept = default;

StateFolder::~StateFolder() = default;

bool StateFolder::is_open() const noexcept { return _folder.valid(); }

namespace {

// Every missing folder on the way, each for the user alone.
int _make_folders(const fs::path& path)
{
    fs::path so_far;
    // An absolute path yields the root first, so mkdir is tried on "/", then "/home", then
    // "/home/u" and so on; EEXIST on an existing prefix is passed over, and the first other errno
    // ends the walk.
    for (const fs::path& part : path) {
        so_far /= part;
        if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

std::error_code StateFolder::open(const fs::path& path, Missing missing)
{
    // Dropped first, so a failed open leaves is_open false.
    _folder.reset();
    if (missing == Missing::create) {
        if (const int e = _make_folders(path); e != 0) {
            return errno_error(e);
        }
    }
    // O_NOFOLLOW refuses a link in the folder's own place, though Linux
    // then says ENOTDIR; ELOOP says it plainly.
    OwnedHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        const int e = errno;
        struct stat st {};
        // When the entry itself, read without following, is a link, ELOOP is reported in place of
        // the errno the open gave.
        return errno_error(!base::read_entry(path, base::LinkWay::entry, st) && S_ISLNK(st.st_mode) ? ELOOP : e);
    }
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) {
        return errno_error();
    }
    // Compared with the effective uid, the one that owns files this process makes there.
    if (st.st_uid != ::geteuid()) {
        return errno_error(EPERM);
    }
    // A mode with any group or other bit, such as 0755, is narrowed to 0700; a mode already closed
    // to others is left alone.
    if ((st.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0) {
        return errno_error();
    }
    _path = path;
    _folder = std::move(folder);
    return {};
}

bool StateFolder::writable() const
{
    // AT_EACCESS checks with the effective ids; making an entry needs both write and search rights
    // on the folder.
    return _folder.valid() && ::faccessat(_folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace zolvane
