/*
 * Runs shell commands for the disk tests and ties a loop device and a mount to object lifetimes:
 * `shell` returns a command's first output line, `LoopDevice` attaches an image and detaches it,
 * and `Mounted` detaches lazily unless `unmount` succeeded first.
 */
#include "disk_image.h"

#include <cstdio>

#include <sys/mount.h>

namespace zolvane::testing {

std::optional<std::string> shell(const std::string& command)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    // The rest of the output, so the command never blocks on a full pipe.
    char rest[512];
    while (std::fgets(rest, sizeof rest, pipe) != nullptr) {
    }
    // A nonzero exit makes the result empty even when output was read.
    if (::pclose(pipe) != 0) {
        return std::nullopt;
    }
    // A successful command with no output gives an empty string, not nullopt.
    std::string text = got ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

LoopDevice::LoopDevice(const std::filesystem::path& image)
{
    if (const std::optional<std::string> device = shell("losetup -f --show '" + image.string() + "'")) {
        _device = *device;
    }
}

LoopDevice::~LoopDevice()
{
    if (!_device.empty()) {
        (void)shell("losetup -d '" + _device + "'");
    }
}

Mounted::~Mounted()
{
    if (_mounted) {
        ::umount2(_point.c_str(), MNT_DETACH);
    }
}

bool Mounted::unmount()
{
    if (!_mounted) {
        return true;
    }
    // `_mounted` stays true when umount fails, so the destructor still detaches lazily.
    _mounted = ::umount(_point.c_str()) != 0;
    return !_mounted;
}

}  // namespace zolvane::testing
