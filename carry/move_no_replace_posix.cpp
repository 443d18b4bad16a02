#include "carry/move_no_replace.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/system_call.h"
#include "base/text.h"
#include "base/unicode_case.h"
#include "carry/carry_ways.h"
#include "carry/move_aside.h"

namespace zolvane {

using base::errno_error;

namespace {

int _exclusive_rename(const char* src, const char* dst)
{
#if defined(__APPLE__)
    return renamex_np(src, dst, RENAME_EXCL);
#elif defined(RENAME_NOREPLACE)
    return renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE);
#else
    // C libraries older than glibc 2.28 have the system call but no wrapper.
    constexpr unsigned rename_noreplace = 1U;
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, src, AT_FDCWD, dst, rename_noreplace));
#endif
}

// The kernel or the file system does not know the no-replace flag.
bool _flag_refused(const std::error_code& ec)
{
    const int e = ec.value();
    return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP;
}

// The file system (or the source) cannot take a second hard link.
bool _links_impossible(const std::error_code& ec)
{
    const int e = ec.value();
    return e == EPERM || e == EOPNOTSUPP || e == ENOTSUP || e == EXDEV || e == EMLINK;
}

// For file systems that know neither the no-replace flag nor hard links
// (FAT, some FUSE and network ones): an exclusive create reserves the name
// with an empty placeholder, so that no one else's entry can be there when
// the plain rename replaces it. What remains open is someone removing the
// placeholder and putting their own entry there in the instant before the
// rename; nothing this side of the file system can close that.
std::error_code _reserve_then_rename(const char* from, const char* to)
{
    base::OwnedHandle reserved(open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!reserved.valid()) {
        return base::errno_error();
    }
    struct stat placeholder {};
    if (fstat(reserved.get(), &placeholder) != 0) {
        const int e = errno;
        reserved.reset();
        unlink(to);
        return base::errno_error(e);
    }
    // Closed before the rename replaces it.
    reserved.reset();
    if (std::rename(from, to) == 0) {
        return {};
    }
    const int e = errno;
    // Only the very placeholder made above goes, and only while it is empty.
    struct stat now {};
    if (lstat(to, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == placeholder.st_dev &&
        now.st_ino == placeholder.st_ino && now.st_size == 0) {
        unlink(to);
    }
    return base::errno_error(e);
}

}  // namespace

namespace carry_detail {

std::error_code move_no_replace_by(MoveWay way, const std::filesystem::path& src, const std::filesystem::path& dst)
{
    const char* from = src.c_str();
    const char* to = dst.c_str();
    switch (way) {
    case MoveWay::exclusive_rename: return _exclusive_rename(from, to) == 0 ? std::error_code{} : base::errno_error();
    case MoveWay::link_then_unlink:
        // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, as
        // rename would move it.
        if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0) {
            return base::errno_error();
        }
        if (unlink(from) != 0) {
            const int e = errno;
            unlink(to);  // the link just made, so the file keeps one name
            return base::errno_error(e);
        }
        return {};
    case MoveWay::reserve_then_rename: return _reserve_then_rename(from, to);
    }
    return base::errno_error(EINVAL);
}

}  // namespace carry_detail

namespace {

std::error_code _move_any_way(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    using carry_detail::MoveWay;
    std::error_code ec = carry_detail::move_no_replace_by(MoveWay::exclusive_rename, src, dst);
    if (!ec || !_flag_refused(ec)) {
        return ec;
    }
    ec = carry_detail::move_no_replace_by(MoveWay::link_then_unlink, src, dst);
    if (!ec || !_links_impossible(ec)) {
        return ec;
    }
    return carry_detail::move_no_replace_by(MoveWay::reserve_then_rename, src, dst);
}

// Two names that differ, but only in the case of their letters.
bool _case_variants(const std::string& a, const std::string& b)
{
    if (a == b) {
        return false;
    }
    std::u32string x = base::decode_text(a);
    std::u32string y = base::decode_text(b);
    for (char32_t& c : x) c = base::simple_lower(c);
    for (char32_t& c : y) c = base::simple_lower(c);
    return x == y;
}

}  // namespace

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                const BeforeAside& before_aside)
{
    const std::error_code ec = _move_any_way(src, dst);
    if (ec != std::errc::file_exists || !_case_variants(src.filename().native(), dst.filename().native())) {
        return ec;
    }
    // A folder that holds names without regard to case finds the file itself
    // under its new name, and no exclusive call renames it in place; a plain
    // rename may do nothing at all (FUSE sees one file under both names).
    return carry_detail::move_by_way_of_aside(src, dst, before_aside, _move_any_way);
}

}  // namespace zolvane
