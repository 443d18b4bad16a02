#pragma once

#include <filesystem>
#include <system_error>

#include "base/system_call.h"

namespace zolvane {

// Where this user's run journals live: $XDG_STATE_HOME/zolvane (by default
// ~/.local/state/zolvane) on Linux and other Unix systems,
// %LOCALAPPDATA%\Zolvane on Windows, ~/Library/Application Support/Zolvane on
// macOS. Empty when the system names no home for the user.
[[nodiscard]] std::filesystem::path default_state_folder();

// The state folder as checked: a real folder (not a link) of this user's,
// which no one else may enter. On POSIX systems it is held open while in use,
// so that what is found there is what was checked.
class StateFolder {
public:
    enum class Missing { create, leave };

    StateFolder() = default;
    StateFolder(StateFolder&& other) noexcept;
    StateFolder& operator=(StateFolder&& other) noexcept;
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;
    ~StateFolder();

    // A missing folder, and any missing parent, is made for the user alone
    // when `missing` says create; an existing one of theirs is closed to
    // everyone else. A link in its place or another user's folder is refused.
    [[nodiscard]] std::error_code open(const std::filesystem::path& path, Missing missing);

    [[nodiscard]] bool is_open() const noexcept;
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return _path; }
    // Whether this process may make files in it.
    [[nodiscard]] bool writable() const;
#if !defined(_WIN32)
    [[nodiscard]] int fd() const noexcept { return _folder.get(); }
#endif

private:
    std::filesystem::path _path;
#if !defined(_WIN32)
    base::OwnedHandle _folder;
#else
    // Nothing is held open: below %LOCALAPPDATA% only its user may enter.
    bool _open = false;
#endif
};

}  // namespace zolvane
