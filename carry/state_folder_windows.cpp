/*
 * The Windows side of the state folder. The default lies under LOCALAPPDATA, and open makes the
 * folder if asked and then checks only the attributes of the final entry. writable proves write
 * access by making a real file there. No handle is kept, so is_open is just the flag that open
 * sets last.
 */
#include "carry/state_folder.h"

#include <cstdlib>
#include <utility>

#include <windows.h>

#include "carry/temporary_name.h"

namespace zolvane {

namespace fs = std::filesystem;

fs::path default_state_folder()
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') {
        return {};
    }
    const fs::path base(local);
    // A relative LOCALAPPDATA yields the empty path, the same as an unset one.
    return base.is_absolute() ? base / L"Zolvane" : fs::path();
}

StateFolder::StateFolder(StateFolder&& other) noexcept { *this = std::move(other); }

StateFolder& StateFolder::operator=(StateFolder&& other) noexcept
{
    if (this != &other) {
        _path = std::move(other._path);
        // The source is left closed, so only one of the two reports open after the move.
        _open = std::exchange(other._open, false);
    }
    return *this;
}

StateFolder::~StateFolder() = default;

bool StateFolder::is_open() const noexcept { return _open; }

std::error_code StateFolder::open(const fs::path& path, Missing missing)
{
    // Cleared first, so any failure below leaves the object closed.
    _open = false;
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
        return base::last_error();
    }
    // A reparse point, such as a symbolic link or junction, in the folder's place is refused with
    // the same meaning ELOOP has on POSIX.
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
    // Made and gone in one: deleted when its only handle closes.
    const fs::path probe = _path / carry_detail::temporary_name();
    // CREATE_NEW fails when the random name is already taken, which then reads as not writable.
    const base::OwnedHandle made(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return made.valid();
}

}  // namespace zolvane
