#include "carry/file_identity.h"

namespace zolvane {

namespace {

bool _both_know(const FileIdentity& a, const FileIdentity& b, FileIdentity::Detail detail)
{
    return (a.details & b.details & detail) != 0;
}

// The file system's id where both have one, else the device number.
bool _same_disk(const FileIdentity& a, const FileIdentity& b)
{
    return a.volume != 0 && b.volume != 0 ? a.volume == b.volume : a.device == b.device;
}

bool _fleeting(const FileIdentity& a, const FileIdentity& b)
{
    return ((a.details | b.details) & FileIdentity::fleeting_id) != 0;
}

}  // namespace

bool same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    // The numbers there change from mount to mount, and the device with
    // them; not even the modification time holds, since fusefat stamps a
    // renamed file with the time it writes its new entry. What is left is
    // the size, under the name the run gave it in a folder checked to be
    // the run's: moving such a file back never replaces anything, and a
    // copy goes only with its original's bytes.
    if (_fleeting(a, b)) {
        return (a.volume == 0 || b.volume == 0 || a.volume == b.volume) && a.size == b.size;
    }
    if (!_same_disk(a, b) || a.file != b.file || a.file_high != b.file_high) {
        return false;
    }
#ifdef _WIN32
    // Where the volume never gives an id to another file, the id decides on
    // its own; Wine, for one, moves the creation time with every write.
    if (_both_know(a, b, FileIdentity::lasting_id)) {
        return true;
    }
#endif
    if (_both_know(a, b, FileIdentity::birth_time) &&
        (a.born_seconds != b.born_seconds || a.born_nanoseconds != b.born_nanoseconds)) {
        return false;
    }
    return !_both_know(a, b, FileIdentity::generation_number) || a.generation == b.generation;
}

bool surely_same_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (!same_file(a, b)) {
        return false;
    }
#ifdef _WIN32
    // Windows gives a file made under the name of one deleted moments before
    // the deleted one's creation time (tunnelling), so there that time can
    // tell files apart but never prove them the same.
    return _both_know(a, b, FileIdentity::lasting_id) || _both_know(a, b, FileIdentity::generation_number);
#else
    return _both_know(a, b, FileIdentity::birth_time) || _both_know(a, b, FileIdentity::generation_number);
#endif
}

bool same_folder(const FolderIdentity& recorded, const FolderIdentity& now) noexcept
{
    if (!recorded.known) {
        return true;
    }
    if (!now.known || recorded.file_system != now.file_system) {
        return false;
    }
    const FileIdentity& a = recorded.identity;
    const FileIdentity& b = now.identity;
    if (_fleeting(a, b)) {
        return a.volume == 0 || b.volume == 0 || a.volume == b.volume;
    }
    return same_file(a, b);
}

bool unchanged_but_moved(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (_fleeting(a, b)) {
        return same_file(a, b);
    }
    return same_file(a, b) && a.size == b.size && a.modified_seconds == b.modified_seconds &&
           a.modified_nanoseconds == b.modified_nanoseconds;
}

bool unchanged_file(const FileIdentity& a, const FileIdentity& b) noexcept
{
    if (!unchanged_but_moved(a, b)) {
        return false;
    }
    // Those disks keep no change time: their drivers report the
    // modification time for it.
    return _fleeting(a, b) || !_both_know(a, b, FileIdentity::change_time) ||
           (a.changed_seconds == b.changed_seconds && a.changed_nanoseconds == b.changed_nanoseconds);
}

}  // namespace zolvane
