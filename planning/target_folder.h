#pragma once

#include <filesystem>
#include <string_view>

#include "base/system_call.h"
#include "planning/hashed_name.h"

namespace zolvane::planning {

// How a target folder is asked whether a name is taken. The first way is the
// quick one; the second exists so that tests can hold the two against each other.
enum class CheckWay {
    from_listing,  // the names the folder held when it was listed, where they tell (ListedNames); else by_handle
    by_handle,     // the folder opened once, each name looked up in it
    by_full_path,  // each name's full path walked from the root
};

class ListedNames;

// The disk side of the existence test: an entry of that name, links
// followed; a dangling link or a loop of links is no entry. A failure for
// another reason than the entry's absence throws FileSystemError. What
// differs by system lives in target_folder_posix.cpp and
// target_folder_windows.cpp.
class TargetFolder {
public:
    explicit TargetFolder(const std::filesystem::path& folder, CheckWay way = CheckWay::by_handle,
                          const ListedNames* listed = nullptr);
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    [[nodiscard]] bool has_entry(const HashedName& name) const;
    [[nodiscard]] bool has_entry(std::string_view name) const { return has_entry(HashedName(name)); }
    // Starts loading what has_entry will read for `name`, where it reads memory.
    void prefetch(const HashedName& name) const noexcept;
    // The folder joined with a name, as base::joined_name joins them.
    [[nodiscard]] std::filesystem::path path_of(std::string_view name) const;
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return _folder; }

private:
    // The folder opened for lookups of names in it, where the system has such
    // a handle and `way` asks for one; else none.
    [[nodiscard]] static base::OwnedHandle _lookup_handle(const std::filesystem::path& folder, CheckWay way);

    std::filesystem::path _folder;
    std::filesystem::path::string_type _head;  // the text in front of a name
    base::OwnedHandle _handle;
    const ListedNames* _listed = nullptr;
};

}  // namespace zolvane::planning
