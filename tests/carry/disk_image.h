#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

// Disks for the carrier's tests, made and mounted by the system's own tools
// (mkfs, losetup, the FUSE drivers); all of it needs root, as CI has.
namespace zolvane::testing {

// Runs a shell command; its first line of output, or none when it failed.
[[nodiscard]] std::optional<std::string> shell(const std::string& command);

// A loop device for `image`, detached when the object goes; its device is
// empty when the kernel gives none.
class LoopDevice {
public:
    explicit LoopDevice(const std::filesystem::path& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    [[nodiscard]] const std::string& device() const { return _device; }

private:
    std::string _device;
};

// A mount point unmounted when the object goes, lazily, so that a test that
// failed half-way leaves no mount behind.
class Mounted {
public:
    explicit Mounted(std::filesystem::path point) : _point(std::move(point)) {}
    ~Mounted();
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    [[nodiscard]] const std::filesystem::path& point() const { return _point; }
    // Unmounts now; false when the system refused.
    bool unmount();

private:
    std::filesystem::path _point;
    bool _mounted = true;
};

}  // namespace zolvane::testing
