#include "carry/carry_out.h"

#include <cstdint>
#include <utility>

#include "carry/carry_ways.h"
#include "carry/temporary_name.h"

#ifdef _WIN32
#include <windows.h>

#include "base/windows_path.h"
#else
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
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

namespace {

std::error_code _last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Removes the dot-name copy unless it was published, however the copy ends,
// an exception included.
class TemporaryGuard {
public:
    explicit TemporaryGuard(std::filesystem::path path) : _path(std::move(path)) {}
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
    ~TemporaryGuard()
    {
        if (!_path.empty()) {
            // The copy carries the source's read-only attribute, which DeleteFileW refuses.
            SetFileAttributesW(_path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(_path.c_str());
        }
    }
    void published() noexcept { _path = std::filesystem::path(); }

private:
    std::filesystem::path _path;
};

// The watch answers between the chunks CopyFileExW reports; a stop makes it
// cancel, and it removes the part it wrote itself.
DWORD CALLBACK _chunk_done(LARGE_INTEGER, LARGE_INTEGER written, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                           HANDLE, LPVOID watch)
{
    const auto bytes = static_cast<std::uint64_t>(written.QuadPart);
    return static_cast<carry_detail::ChunkWatch*>(watch)->go_on(bytes) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

std::error_code _copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst, FileIdentity* made,
                                 carry_detail::ChunkWatch* watch = nullptr)
{
    if (!planning::windows_can_hold(dst.filename().native())) {
        return {ERROR_INVALID_NAME, std::system_category()};
    }
    // CopyFileExW brings times, attributes and alternate streams along, but
    // writes under the name it is given; so it fills a dot-name beside the
    // target (dot-names are never listed), and only the finished file moves
    // onto the final name. Without MOVEFILE_REPLACE_EXISTING that move
    // refuses a taken name.
    const std::filesystem::path folder = carry_detail::folder_of(dst);
    std::error_code ec;
    const std::wstring from = planning::system_path(src);
    std::wstring temp;
    for (int attempt = 0;; ++attempt) {
        temp = planning::system_path(folder / carry_detail::temporary_name());
        if (CopyFileExW(from.c_str(), temp.c_str(), watch == nullptr ? nullptr : _chunk_done, watch, nullptr,
                        COPY_FILE_FAIL_IF_EXISTS)) {
            break;
        }
        ec = _last_error();
        if (ec.value() == ERROR_REQUEST_ABORTED) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        if ((ec.value() != ERROR_FILE_EXISTS && ec.value() != ERROR_ALREADY_EXISTS) || attempt == 15) {
            return ec;
        }
    }
    TemporaryGuard guard(temp);
    if (watch != nullptr) {
        FileIdentity ahead;
        if (identify(temp, ahead)) {
            ahead = {};
        }
        watch->publishing(ahead);
    }
    if (!MoveFileExW(temp.c_str(), planning::system_path(dst).c_str(), 0)) {
        return _last_error();
    }
    guard.published();
    // Taken under the final name, since FAT and exFAT derive the file index
    // from the directory entry. Should that fail, the copy is still done, and
    // an undo, matching no file, keeps it.
    if (made != nullptr && identify(dst, *made)) {
        *made = {};
    }
    return {};
}

}  // namespace

#else

namespace {

std::error_code _errno_code(int e) { return {e, std::generic_category()}; }

class FileHandle {
public:
    explicit FileHandle(int fd) : _fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    [[nodiscard]] int get() const { return _fd; }
    void reset(int fd)
    {
        if (_fd >= 0) {
            ::close(_fd);
        }
        _fd = fd;
    }
    // Closes now, so that a late write error (network file systems report
    // some only here) still fails the copy; 0 or the errno.
    int close()
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int _fd;
};

#if !defined(__APPLE__)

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
    explicit Written(carry_detail::ChunkWatch* watch) : _watch(watch) {}
    // 0, or ECANCELED when the watch stops the copy.
    int add(ssize_t n)
    {
        _bytes += static_cast<std::uint64_t>(n);
        return _watch == nullptr || _watch->go_on(_bytes) ? 0 : ECANCELED;
    }

private:
    carry_detail::ChunkWatch* _watch;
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
int _copy_contents(int in, int out, carry_detail::ContentWay way, carry_detail::ChunkWatch* watch)
{
    Written written(watch);
    if (way == carry_detail::ContentWay::copy_file_range) {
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

#endif

// Opens the source without waiting: a FIFO put in its place since the plan
// was made would otherwise hold the run until a writer came. Only a regular
// file is copied; a device such as /dev/zero would fill the disk.
int _open_regular_source(const std::filesystem::path& src, FileHandle& in, struct stat& st)
{
    in.reset(::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) {
        return errno;
    }
    // Taken before reading, so the copy gets the access time the source had.
    if (::fstat(in.get(), &st) != 0) {
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(st.st_mode)) {
        return EOPNOTSUPP;
    }
    // Of the flags F_SETFL changes, only O_NONBLOCK was asked for above, so
    // setting none clears it without reading them first.
    if (::fcntl(in.get(), F_SETFL, 0) != 0) {
        return errno;
    }
    return 0;
}

// `fill` copies contents and metadata from one open file to another and
// answers 0 or an errno. The new file is for its owner only until `fill`
// gives it the source's bits: the half-written file stays private, and user.
// attributes can only be set on a file its owner may write, which a copy of
// a read-only source would otherwise not be.
using Fill = std::function<int(int in, int out, const struct stat& st)>;

// Removes the dot-name copy unless it was published, however the copy ends,
// an exception included.
class TemporaryGuard {
public:
    explicit TemporaryGuard(std::filesystem::path path) : _path(std::move(path)) {}
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
    ~TemporaryGuard()
    {
        if (!_path.empty()) {
            ::unlink(_path.c_str());
        }
    }
    void published() noexcept { _path = std::filesystem::path(); }

private:
    std::filesystem::path _path;
};

// Fills a dot-name beside the target (the listing never shows one, so a
// leftover after a kill is not planned over) and moves the finished file onto
// the final name, refusing a taken one. The temporary goes on any failure.
int _copy_by_hidden_temporary(int in, const struct stat& st, const std::filesystem::path& dst, const Fill& fill,
                              FileIdentity* made, carry_detail::ChunkWatch* watch)
{
    const std::filesystem::path folder = carry_detail::folder_of(dst);
    std::filesystem::path temp;
    FileHandle out(-1);
    for (int attempt = 0; out.get() < 0; ++attempt) {
        temp = folder / carry_detail::temporary_name();
        out.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (out.get() < 0 && (errno != EEXIST || attempt == 15)) {
            return errno;
        }
    }
    TemporaryGuard guard(temp);
    int e = fill(in, out.get(), st);
    FileIdentity identity;
    if (e == 0 && (made != nullptr || watch != nullptr)) {
        e = carry_detail::identify_descriptor(out.get(), identity).value();
    }
    if (const int close_error = out.close(); e == 0) {
        e = close_error;
    }
    if (e != 0) {
        return e;
    }
    if (watch != nullptr) {
        watch->publishing(identity);
    }
    e = move_no_replace(temp, dst).value();
    if (e != 0) {
        return e;
    }
    guard.published();
    if (made != nullptr) {
        // Taken again under its name, since the move changed its change
        // time; should that fail, an undo finds the copy changed and keeps it.
        FileIdentity named;
        *made = !identify(dst, named) && same_file(named, identity) ? named : identity;
    }
    return 0;
}

#if !defined(__APPLE__)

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
Unnamed _copy_by_unnamed_file(int in, const struct stat& st, const std::filesystem::path& dst, const Fill& fill,
                              FileIdentity* identity, carry_detail::ChunkWatch* watch, int& e)
{
    FileHandle out(::open(carry_detail::folder_of(dst).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (out.get() < 0) {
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
        e = carry_detail::identify_descriptor(out.get(), made).value();
    }
    if (e != 0) {
        return Unnamed::failed;
    }
    if (watch != nullptr) {
        watch->publishing(made);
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
        *identity = carry_detail::identify_descriptor(out.get(), named) ? made : named;
    }
    e = out.close();
    if (e != 0) {
        // A late write error (network file systems report some only here):
        // the name goes again, as long as it is still this copy's.
        carry_detail::EntryStatus now;
        if (!carry_detail::status_of(dst.c_str(), now) && now.identity.device == made.device &&
            now.identity.file == made.file) {
            ::unlink(dst.c_str());
        }
        return Unnamed::failed;
    }
    return Unnamed::done;
}

int _fill_linux(int in, int out, const struct stat& st, carry_detail::ContentWay way, carry_detail::ChunkWatch* watch)
{
    int e = _copy_contents(in, out, way, watch);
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

std::error_code copy_no_replace_by(ContentWay way, PublishWay publish, const std::filesystem::path& src,
                                   const std::filesystem::path& dst, FileIdentity* made, ChunkWatch* watch)
{
    FileHandle in(-1);
    struct stat st {};
    if (const int e = _open_regular_source(src, in, st); e != 0) {
        return _errno_code(e);
    }
    const Fill fill = [way, watch](int from, int to, const struct stat& source) {
        return _fill_linux(from, to, source, way, watch);
    };
    if (publish == PublishWay::unnamed_file) {
        int e = 0;
        const Unnamed outcome = _copy_by_unnamed_file(in.get(), st, dst, fill, made, watch, e);
        if (outcome != Unnamed::not_available) {
            return e == 0 ? std::error_code{} : _errno_code(e);
        }
        // Start again from the first byte, the hidden way.
        if (::lseek(in.get(), 0, SEEK_SET) < 0) {
            return _errno_code(errno);
        }
    }
    const int e = _copy_by_hidden_temporary(in.get(), st, dst, fill, made, watch);
    return e == 0 ? std::error_code{} : _errno_code(e);
}

}  // namespace carry_detail

namespace {

std::error_code _copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst, FileIdentity* made,
                                 carry_detail::ChunkWatch* watch = nullptr)
{
    return carry_detail::copy_no_replace_by(carry_detail::ContentWay::copy_file_range,
                                            carry_detail::PublishWay::unnamed_file, src, dst, made, watch);
}

}  // namespace

#else

namespace {

// fcopyfile copies in one call; a stop waits for the file in hand.
std::error_code _copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst, FileIdentity* made,
                                 carry_detail::ChunkWatch* watch = nullptr)
{
    FileHandle in(-1);
    struct stat st {};
    if (const int e = _open_regular_source(src, in, st); e != 0) {
        return _errno_code(e);
    }
    // fcopyfile between two open files, rather than copyfile creating the
    // target, so that the temporary it fills is known to be this copy's.
    const int e = _copy_by_hidden_temporary(
        in.get(), st, dst,
        [](int from, int to, const struct stat&) {
            return ::fcopyfile(from, to, nullptr, COPYFILE_ALL) == 0 ? 0 : errno;
        },
        made, watch);
    return e == 0 ? std::error_code{} : _errno_code(e);
}

}  // namespace

#endif

#endif

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    return _copy_no_replace(src, dst, nullptr);
}

std::error_code copy_no_replace(const std::filesystem::path& src, const std::filesystem::path& dst, FileIdentity& made)
{
    return _copy_no_replace(src, dst, &made);
}

std::error_code carry_detail::copy_watched(const std::filesystem::path& src, const std::filesystem::path& dst,
                                           FileIdentity& made, ChunkWatch& watch)
{
    return _copy_no_replace(src, dst, &made, &watch);
}

}  // namespace zolvane
