#include "window/carry/carry_out.h"

#include "window/carry/carry_ways.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zolvane {

#ifdef _WIN32

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst) {
    // Without MOVEFILE_REPLACE_EXISTING the call itself refuses a taken name.
    if (MoveFileExW(src.c_str(), dst.c_str(), 0)) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

#else

namespace {

std::error_code _errno_code(int e) { return {e, std::generic_category()}; }

int _exclusive_rename(const char* src, const char* dst) {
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
bool _flag_refused(const std::error_code& ec) {
    const int e = ec.value();
    return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP;
}

// The file system (or the source) cannot take a second hard link.
bool _links_impossible(const std::error_code& ec) {
    const int e = ec.value();
    return e == EPERM || e == EOPNOTSUPP || e == ENOTSUP || e == EXDEV || e == EMLINK;
}

}  // namespace

namespace carry_detail {

std::error_code move_no_replace_by(MoveWay way, const std::filesystem::path& src,
                                   const std::filesystem::path& dst) {
    const char* from = src.c_str();
    const char* to = dst.c_str();
    switch (way) {
    case MoveWay::exclusive_rename:
        return _exclusive_rename(from, to) == 0 ? std::error_code{} : _errno_code(errno);
    case MoveWay::link_then_unlink:
        // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, as
        // rename would move it.
        if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0) {
            return _errno_code(errno);
        }
        if (unlink(from) != 0) {
            const int e = errno;
            unlink(to);  // the link just made, so the file keeps one name
            return _errno_code(e);
        }
        return {};
    case MoveWay::check_then_rename: {
        // lstat, so that a dangling link also counts as taken.
        struct stat st {};
        if (lstat(to, &st) == 0) {
            return _errno_code(EEXIST);
        }
        if (errno != ENOENT) {
            return _errno_code(errno);
        }
        return std::rename(from, to) == 0 ? std::error_code{} : _errno_code(errno);
    }
    }
    return _errno_code(EINVAL);
}

}  // namespace carry_detail

std::error_code move_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst) {
    using carry_detail::MoveWay;
    std::error_code ec = carry_detail::move_no_replace_by(MoveWay::exclusive_rename, src, dst);
    if (!ec || !_flag_refused(ec)) {
        return ec;
    }
    ec = carry_detail::move_no_replace_by(MoveWay::link_then_unlink, src, dst);
    if (!ec || !_links_impossible(ec)) {
        return ec;
    }
    return carry_detail::move_no_replace_by(MoveWay::check_then_rename, src, dst);
}

#endif

}  // namespace zolvane
