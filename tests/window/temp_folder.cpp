/*
 * Creates a fresh folder with a random name under the system temporary folder, trying up to 100
 * names before it gives up, and removes it with all its contents when the object is destroyed.
 * While it exists, write and read move raw bytes to and from a file named inside it, and names
 * lists the folder's entries in sorted order.
 */
#include "tests/window/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zolvane::testing {

TempFolder::TempFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("zolvane_window_" + std::to_string(random()));
        // create_directory returns false when the name already exists, so a name that another
        // folder has taken is passed over and the next random number is tried.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // The error_code overload of remove_all reports failures instead of throwing, so the
    // destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& contents) const
{
    std::ofstream out(path_ / name, std::ios::binary);
    out << contents;
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string TempFolder::read(const std::string& name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    // If the file cannot be opened, both iterators compare equal at once and the result is an
    // empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zolvane::testing
