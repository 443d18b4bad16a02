#include "carry/copy_no_replace_platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "carry/copy_no_replace_posix.h"
#include "carry/temporary_name.h"

namespace zolvane::carry_detail {

namespace {

int _write_all(int out, const char* data, std::size_t size)
{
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

// The bytes written so far, told to the watch after each chunk.
class Written {
public:
    explicit Written(ChunkWatch* watch) : _watch(watch) {}
    // 0, or ECANCELED when the watch stops the copy.
    int add(ssize_t n)
    {
        _bytes += static_cast<std::uint64_t>(n);
        return _watch == nullptr || _watch->go_on(_bytes) ? 0 : ECANCELED;
    }

private:
    ChunkWatch* _watch;
    std::uint64_t _bytes = 0;
};

int _copy_by_read_write(int in, int out, Written& written)
{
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
        if (const int e = written.add(n); e != 0) {
            return e;
        }
    }
}

// Both files use their own offsets, so after a refusal part-way read/write
// goes on from where copy_file_range stopped. A watched copy goes in chunks
// small enough that a stop or a progress report waits for at most one.
int _copy_contents(int in, int out, ContentWay way, ChunkWatch* watch)
{
    Written written(watch);
    if (way == ContentWay::copy_file_range) {
        const std::size_t chunk = watch == nullptr ? std::size_t{1} << 30 : std::size_t{8} << 20;
        bool copied_any = false;
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
            if (n > 0) {
                copied_any = true;
                if (const int e = written.add(n); e != 0) {
                    return e;
                }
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
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOTSUP) {
                return errno;
            }
            break;
        }
    }
    return _copy_by_read_write(in, out, written);
}

// Attributes this copy may not or cannot carry: a namespace the file system
// lacks, or one reserved to privileges the process does not hold (trusted.,
// security.). Anything else, such as a full disk, fails the copy.
bool _attribute_not_transferable(int e) { return e == ENOTSUP || e == EOPNOTSUPP || e == EPERM || e == EACCES; }

// Permission bits the file system cannot hold: it answers that it has no
// such call, or refuses any change of them.
bool _bits_not_kept(int e) { return e == ENOSYS || e == EPERM || e == EOPNOTSUPP || e == ENOTSUP; }

int _read_attribute(int fd, const char* name, std::vector<char>& value)
{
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

int _copy_attributes(int in, int out)
{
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

// Without CAP_DAC_READ_SEARCH the kernel refuses AT_EMPTY_PATH with ENOENT;
// the descriptor's entry under /proc links for every user.
int _link_unnamed(int fd, const std::filesystem::path& dst)
{
    if (::linkat(fd, "", AT_FDCWD, dst.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, dst.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

enum class Unnamed { done, failed, not_available };

// Fills a file that has no name yet, so that a kill or a failure at any
// moment leaves nothing behind, and gives it the final name only when it is
// complete. linkat refuses a taken name, a dangling link included.
Unnamed _copy_by_unnamed_file(int in, const struct stat& st, const std::filesystem::path& dst, const CopyFill& fill,
                              FileIdentity* identity, ChunkWatch* watch, int& e)
{
    base::OwnedHandle out(::open(folder_of(dst).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out.valid()) {
        e = errno;
        // A file system (or a kernel) that has no unnamed files.
        const bool refused = e == EOPNOTSUPP || e == ENOTSUP || e == EISDIR || e == EINVAL;
        return refused ? Unnamed::not_available : Unnamed::failed;
    }
    e = fill(in, out.get(), st);
    // The finished file's identity, before it has a name, for the journal:
    // linking changes neither its identity nor its contents' times.
    FileIdentity made;
    if (e == 0) {
        e = identify_descriptor(out.get(), made).value();
    }
    if (e != 0) {
        return Unnamed::failed;
    }
    if (watch != nullptr && !watch->publishing(made)) {
        e = ECANCELED;
        return Unnamed::failed;
    }
    e = _link_unnamed(out.get(), dst);
    if (e == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        return Unnamed::not_available;
    }
    if (e != 0) {
        return Unnamed::failed;
    }
    if (identity != nullptr) {
        // Taken again, since the link changed its change time; should that
        // fail, an undo finds the copy changed and keeps it.
        FileIdentity named;
        *identity = identify_descriptor(out.get(), named) ? made : named;
    }
    e = out.close().value();
    if (e != 0) {
        // A late write error (network file systems report some only here):
        // the name goes again, as long as it is still this copy's.
        EntryStatus now;
        if (!status_of(dst.c_str(), now) && now.identity.device == made.device && now.identity.file == made.file) {
            ::unlink(dst.c_str());
        }
        return Unnamed::failed;
    }
    return Unnamed::done;
}

int _fill_linux(int in, int out, const struct stat& st, ContentWay way, ChunkWatch* watch)
{
    int e = _copy_contents(in, out, way, watch);
    if (e == 0) {
        e = _copy_attributes(in, out);
    }
    // The source's bits only now, after the attributes, since an access list
    // among them would change them. A file system that holds no bits of its
    // own (FAT: vfat refuses, fusefat has no call for it) keeps its own, as
    // cp does; the contents are what the copy is for.
    if (e == 0 && ::fchmod(out, st.st_mode & 07777) != 0 && !_bits_not_kept(errno)) {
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

}  // namespace

std::error_code copy_no_replace_by(ContentWay way, PublishWay publish, const std::filesystem::path& src,
                                   const std::filesystem::path& dst, FileIdentity* made, ChunkWatch* watch)
{
    base::OwnedHandle in;
    struct stat st {};
    if (const int e = open_regular_source(src, in, st); e != 0) {
        return base::errno_error(e);
    }
    const CopyFill fill = [way, watch](int from, int to, const struct stat& source) {
        return _fill_linux(from, to, source, way, watch);
    };
    if (publish == PublishWay::unnamed_file) {
        int e = 0;
        const Unnamed outcome = _copy_by_unnamed_file(in.get(), st, dst, fill, made, watch, e);
        if (outcome != Unnamed::not_available) {
            return e == 0 ? std::error_code{} : base::errno_error(e);
        }
        // Start again from the first byte, the hidden way.
        if (::lseek(in.get(), 0, SEEK_SET) < 0) {
            return base::errno_error();
        }
    }
    const int e = copy_by_hidden_temporary(in.get(), st, dst, fill, made, watch);
    return e == 0 ? std::error_code{} : base::errno_error(e);
}

std::error_code platform_copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst,
                                         FileIdentity* made, ChunkWatch* watch)
{
    return copy_no_replace_by(ContentWay::copy_file_range, PublishWay::unnamed_file, src, dst, made, watch);
}

}  // namespace zolvane::carry_detail
