#pragma once

#include <filesystem>
#include <utility>

namespace zolvane::carry_detail {

// The folder a target is made in: its parent, or the working folder for a
// bare name.
[[nodiscard]] std::filesystem::path folder_of(const std::filesystem::path& target);

// A fresh dot-name of fixed, short length (so it fits wherever the final name
// fits), for a copy that is filled first and given its final name when
// complete. Dot-names are never listed, so a leftover is never planned over.
[[nodiscard]] std::filesystem::path temporary_name();

// Whether `name` is one temporary_name() could have given.
[[nodiscard]] bool is_temporary_name(const std::filesystem::path::string_type& name) noexcept;

// Removes a copy's temporary, each system in its own way; errors are ignored,
// as the name is a dot-name that no plan lists.
void remove_temporary(const std::filesystem::path& path) noexcept;

// Removes the dot-name copy unless it was published, however the copy ends,
// an exception included.
class TemporaryGuard {
public:
    explicit TemporaryGuard(std::filesystem::path path) : _path(std::move(path)) {}
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
    ~TemporaryGuard()
    {
        if (!_path.empty()) {
            remove_temporary(_path);
        }
    }
    void published() noexcept { _path = std::filesystem::path(); }

private:
    std::filesystem::path _path;
};

}  // namespace zolvane::carry_detail
