#include "window/carry/carry_out.h"

#include "window/carry/carry_ways.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <copyfile.h>
#else
#include <sys/xattr.h>
#endif
#endif

namespace zolvane {

#ifdef _WIN32

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst) {
    // CopyFileExW brings times, attributes and alternate streams along, and
    // deletes a target it could not finish unless asked to keep it for a restart.
    if (CopyFileExW(src.c_str(), dst.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

#else

namespace {

std::error_code _errno_code(int e) { return {e, std::generic_category()}; }

class FileHandle {
public:
    explicit FileHandle(int fd) : _fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    [[nodiscard]] int get() const { return _fd; }
    // Closes now, so that a late write error (network file systems report
    // some only here) still fails the copy; 0 or the errno.
    int close() {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int _fd;
};

#if !defined(__APPLE__)

int _write_all(int out, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(out, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int _copy_by_read_write(int in, int out) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (const int e = _write_all(out, buffer.data(), static_cast<std::size_t>(n)); e != 0) {
            return e;
        }
    }
}

// Both files use their own offsets, so after a refusal part-way read/write
// goes on from where copy_file_range stopped.
int _copy_contents(int in, int out, carry_detail::ContentWay way) {
    if (way == carry_detail::ContentWay::copy_file_range) {
        bool copied_any = false;
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
            if (n > 0) {
                copied_any = true;
                continue;
            }
            if (n == 0) {
                // Some kernels answer 0 at once for files whose size they do
                // not know (procfs, sysfs); read/write then finds the truth.
                if (copied_any) {
                    return 0;
                }
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
                errno != ENOTSUP) {
                return errno;
            }
            break;
        }
    }
    return _copy_by_read_write(in, out);
}

// Attributes this copy may not or cannot carry: a namespace the file system
// lacks, or one reserved to privileges the process does not hold (trusted.,
// security.). Anything else, such as a full disk, fails the copy.
bool _attribute_not_transferable(int e) {
    return e == ENOTSUP || e == EOPNOTSUPP || e == EPERM || e == EACCES;
}

int _read_attribute(int fd, const char* name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) {
            return errno;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) {  // ERANGE: it grew between the two calls
            return errno;
        }
    }
}

int _copy_attributes(int in, int out) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(in, nullptr, 0);
        if (size <= 0) {
            return size == 0 || _attribute_not_transferable(errno) ? 0 : errno;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(in, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return _attribute_not_transferable(errno) ? 0 : errno;
        }
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        int e = _read_attribute(in, name, value);
        if (e == ENODATA) {
            continue;  // removed since the listing
        }
        if (e == 0 && ::fsetxattr(out, name, value.data(), value.size(), 0) != 0) {
            e = errno;
        }
        if (e != 0 && !_attribute_not_transferable(e)) {
            return e;
        }
    }
    return 0;
}

#endif

// Opens the source, creates the target exclusively, and lets `fill` copy
// contents and metadata across; removes the target again if anything fails.
template <typename Fill>
std::error_code _copy_posix(const std::filesystem::path& src, const std::filesystem::path& dst,
                            Fill fill) {
    FileHandle in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        return _errno_code(errno);
    }
    // Taken before reading, so the copy gets the access time the source had.
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return _errno_code(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return _errno_code(EISDIR);
    }

    // O_EXCL refuses every existing entry, a link (dangling or not) included,
    // in the same call that creates the target: from here on the target is ours.
    // Owner read and write only until the end: the half-written file stays
    // private, and user. attributes can only be set on a file its owner may
    // write, which a copy of a read-only source would otherwise not be.
    FileHandle out(::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (out.get() < 0) {
        return _errno_code(errno);
    }
    int e = fill(in.get(), out.get(), st);
    if (const int close_error = out.close(); e == 0) {
        e = close_error;
    }
    if (e != 0) {
        // A half-written file must not stay behind looking like a finished copy.
        ::unlink(dst.c_str());
        return _errno_code(e);
    }
    return {};
}

#if !defined(__APPLE__)

int _fill_linux(int in, int out, const struct stat& st, carry_detail::ContentWay way) {
    int e = _copy_contents(in, out, way);
    if (e == 0) {
        e = _copy_attributes(in, out);
    }
    // The source's bits only now, after the attributes, since an access list
    // among them would change them.
    if (e == 0 && ::fchmod(out, st.st_mode & 07777) != 0) {
        e = errno;
    }
    if (e == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0) {
            e = errno;
        }
    }
    return e;
}

#endif

}  // namespace

#if !defined(__APPLE__)

namespace carry_detail {

std::error_code copy_no_replace_by(ContentWay way, const std::filesystem::path& src,
                                   const std::filesystem::path& dst) {
    return _copy_posix(src, dst, [way](int in, int out, const struct stat& st) {
        return _fill_linux(in, out, st, way);
    });
}

}  // namespace carry_detail

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst) {
    return carry_detail::copy_no_replace_by(carry_detail::ContentWay::copy_file_range, src, dst);
}

#else

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst) {
    // fcopyfile on a target this code created itself, rather than copyfile
    // with COPYFILE_EXCL creating it, so that a failure part-way removes only
    // a file known to be ours.
    return _copy_posix(src, dst, [](int in, int out, const struct stat&) {
        return ::fcopyfile(in, out, nullptr, COPYFILE_ALL) == 0 ? 0 : errno;
    });
}

#endif

#endif

}  // namespace zolvane
