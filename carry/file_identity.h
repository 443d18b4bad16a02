#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/system_call.h"

namespace zolvane {

// Which file an entry is, and the size and modification time it had when
// taken: enough to tell, later, whether a name still holds the very file a
// run made. File systems hand a freed inode number to the next file made,
// often at once, so device and number alone are not enough: where the system
// gives them, the birth time and the inode generation tell a newcomer apart.
// A disk is named by what survives its coming back elsewhere: the file
// system's own id (`volume`) where it gives one, since the device number
// changes when a stick comes back through another port or a subvolume is
// mounted in another order; where that id only follows the device number
// (XFS), the file system's UUID folded into 64 bits. On overlayfs a rename
// copies the file up, which gives it a new birth time: there the birth time
// is left out. On Windows `device` and `volume` are both the
// volume serial number, `file` and `file_high` the 128-bit file id (or the
// 64-bit file index where the volume has no other), the birth time is the
// creation time and the change time the ChangeTime of its basic information.
struct FileIdentity {
    // Which of the optional details below were taken.
    enum Detail : std::uint8_t {
        birth_time = 1,
        generation_number = 2,
        lasting_id = 4,  // Windows: the volume never gives a file's id to another
        change_time = 8,
        // The disk hands its file numbers out afresh at each mount (FAT,
        // exFAT, FUSE and network file systems): there a file is known by
        // its name and size only.
        fleeting_id = 16,
    };

    std::uint64_t device = 0;
    std::uint64_t volume = 0;  // the file system's id; zero where it gives none
    std::uint64_t file = 0;
    std::uint64_t file_high = 0;
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    std::int64_t born_seconds = 0;
    std::int64_t born_nanoseconds = 0;
    // The status-change time: a tag editor that puts the modification time
    // back after writing cannot put this one back.
    std::int64_t changed_seconds = 0;
    std::int64_t changed_nanoseconds = 0;
    std::uint64_t generation = 0;
    std::uint8_t details = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing known of both tells them apart: same device and number, and the
// same birth time and generation wherever both have one. Contents, size and
// times may have changed since; but where either was taken on a disk of
// fleeting ids, only the same size says so.
[[nodiscard]] bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The same file, proven by a detail that a newcomer under a reused number
// would not share; without one, same_file cannot tell such a newcomer apart.
[[nodiscard]] bool surely_same_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The same file with the same size and modification time, and the same
// change time where both have one: nothing was written to it since, not even
// by someone who put its modification time back.
[[nodiscard]] bool unchanged_file(const FileIdentity& a, const FileIdentity& b) noexcept;

// The same file with the same size and modification time, whatever its
// change time: a move changes that, so a file moved since it was recorded is
// judged by this.
[[nodiscard]] bool unchanged_but_moved(const FileIdentity& a, const FileIdentity& b) noexcept;

using LinkWay = base::LinkWay;

// The entry at `path`, with every detail the system gives.
[[nodiscard]] std::error_code identify(const std::filesystem::path& path, FileIdentity& identity,
                                       LinkWay links = LinkWay::entry);

// A folder of a run, as the run found it: which file system holds it and
// which folder it is there, so that an empty folder left where a disk was
// mounted is not taken for the disk.
struct FolderIdentity {
    bool known = false;             // false: the folder could not be read then
    std::uint64_t file_system = 0;  // the file system's kind (statfs f_type); 0 on Windows
    FileIdentity identity;

    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// The folder at `path`, links followed.
[[nodiscard]] std::error_code identify_folder(const std::filesystem::path& path, FolderIdentity& folder);

// Whether `now` is the folder `recorded` names: the same kind of file system
// and the same folder on it (on a disk of fleeting ids, the kind and the
// file system's id where it has one). An unknown recording accepts any.
[[nodiscard]] bool same_folder(const FolderIdentity& recorded, const FolderIdentity& now) noexcept;

#if !defined(_WIN32)
namespace carry_detail {

// What a status read found, and whether it is a symbolic link.
struct EntryStatus {
    FileIdentity identity;
    bool is_link = false;
    bool is_regular = false;
};

// One status read of the entry at `path`, as cheap as a plain lstat where
// the file system reports a birth time; the generation is taken only where it
// does not, since that needs the file opened. The volume is left out: a run
// names it once per disk (VolumeNames).
[[nodiscard]] std::error_code status_of(const char* path, EntryStatus& status);

// What a run needs to know of a disk besides its files: its name, and
// which details of its files' identities it can vouch for.
struct DiskFacts {
    std::uint64_t volume = 0;
    std::uint64_t file_system = 0;  // statfs f_type
    bool fleeting_ids = false;
    bool no_birth_time = false;
};

// The file system ids of the disks a run meets, asked once per device.
class VolumeNames {
public:
    // Fills in `identity.volume` for an identity just read at `path`, and
    // marks what the disk cannot vouch for.
    void name(FileIdentity& identity, const char* path);

private:
    std::uint64_t _device = 0;
    DiskFacts _facts;
    bool _known = false;
};

#if defined(__linux__)
// The ways a disk's UUID is asked for where its f_fsid only follows the
// device number; the first that answers names it. Forced here for tests.
enum class UuidWay {
    ioctl,  // FS_IOC_GETFSUUID, on an open file or folder of the disk
    blkid,  // libblkid, reading the device's superblock
};

// The UUID of the file system that holds `path` (a file or folder), folded
// into 64 bits; zero where the way gives none.
[[nodiscard]] std::uint64_t file_system_uuid(const char* path, UuidWay way);
#endif

// The open file itself, whatever name it has or has not, with every detail.
[[nodiscard]] std::error_code identify_descriptor(int fd, FileIdentity& identity);

}  // namespace carry_detail
#endif

}  // namespace zolvane
