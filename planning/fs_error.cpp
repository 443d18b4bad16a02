/*
 * what() is the description, a colon and the path in quotes, and the path is kept besides.
 */
#include "planning/rename_plan.h"

namespace zolvane {

FileSystemError::FileSystemError(const std::string& description, const std::filesystem::path& path)
    : std::runtime_error(description + ": '" + path.string() + "'"), path_(path)
{
}

}  // namespace zolvane
