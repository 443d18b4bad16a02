/*
 * Implements JournalFile and the journal helpers with POSIX calls made relative to the state
 * folder's descriptor, so every name is resolved inside that folder. `create` and `open` each drop
 * any handle held before, then record the new handle and its path. `facts`, `lock`, `append`,
 * `sync`, `truncate` and `read` act on that handle, so one of the two must have succeeded first.
 * Locks are whole-file flock locks, and reads use pread from offset zero, which leaves the append
 * position untouched.
 */
#include "carry/journal/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvane::carry_detail {

std::error_code JournalFile::create(const StateFolder& folder, const Name& name)
{
    // Dropping the old handle first means a failed create leaves the object closed rather than
    // holding the previous file.
    _file.reset();
    // O_EXCL with O_CREAT refuses any entry already there, a link included, and mode 0600 leaves
    // the file to its owner.
    base::OwnedHandle file(
        ::openat(folder.fd(), name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        return base::errno_error();
    }
    _file = std::move(file);
    _path = folder.path() / name;
    return {};
}

std::error_code JournalFile::open(const StateFolder& folder, const Name& name)
{
    _file.reset();
    // Without waiting, should a FIFO stand there.
    base::OwnedHandle file(
        ::openat(folder.fd(), name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return base::errno_error();
    }
    _file = std::move(file);
    _path = folder.path() / name;
    return {};
}

std::error_code JournalFile::facts(Facts& facts) const
{
    struct stat st {};
    if (::fstat(_file.get(), &st) != 0) {
        return base::errno_error();
    }
    facts.regular = S_ISREG(st.st_mode);
    facts.owned = st.st_uid == ::geteuid();
    facts.size = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::error_code JournalFile::lock(Lock kind, Wait wait)
{
    // With LOCK_NB, a conflicting lock makes flock fail with EWOULDBLOCK, which is reported as
    // resource_unavailable_try_again; an EINTR while waiting simply retries.
    const int operation = (kind == Lock::exclusive ? LOCK_EX : LOCK_SH) | (wait == Wait::no ? LOCK_NB : 0);
    while (::flock(_file.get(), operation) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                        : base::errno_error();
        }
    }
    return {};
}

void JournalFile::unlock() noexcept
{
    if (_file.valid()) {
        ::flock(_file.get(), LOCK_UN);
    }
}

std::error_code JournalFile::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        // O_APPEND places every write at the end. A short write loops over what remains, and a
        // write of zero bytes, which would otherwise loop forever, is turned into EIO.
        const ssize_t n = ::write(_file.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return base::errno_error();
        }
        if (n == 0) {
            return base::errno_error(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code JournalFile::sync()
{
#if defined(__APPLE__)
    const int result = ::fsync(_file.get());
#else
    const int result = ::fdatasync(_file.get());
#endif
    return result == 0 ? std::error_code{} : base::errno_error();
}

std::error_code JournalFile::truncate(std::uint64_t size)
{
    return ::ftruncate(_file.get(), static_cast<off_t>(size)) == 0 ? std::error_code{} : base::errno_error();
}

std::error_code JournalFile::read(std::uint64_t size, std::string& bytes) const
{
    // The buffer is sized to the request and then cut to what was read, so asking for 100 bytes of
    // a 60-byte file yields 60 without error.
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(_file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return base::errno_error();
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return {};
}

std::vector<JournalFile::Name> journal_names_newest_first(const StateFolder& folder)
{
    std::vector<JournalFile::Name> found;
    // A descriptor of its own, since closedir closes the one it reads.
    base::OwnedHandle listed(::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid()) {
        return found;
    }
    DIR* dir = ::fdopendir(listed.get());
    if (dir == nullptr) {
        return found;
    }
    (void)listed.release();  // closedir closes it now
    // readdir returns every entry, "." and ".." included; journal_sequence keeps only names shaped
    // like a journal's.
    while (const dirent* entry = ::readdir(dir)) {
        JournalFile::Name name = entry->d_name;
        if (journal_sequence(name)) {
            found.push_back(std::move(name));
        }
    }
    ::closedir(dir);
    sort_newest_first(found);
    return found;
}

void remove_journal_entry(const StateFolder& folder, const JournalFile::Name& name)
{
    ::unlinkat(folder.fd(), name.c_str(), 0);
}

std::error_code sync_folder(const StateFolder& folder)
{
    return ::fsync(folder.fd()) == 0 ? std::error_code{} : base::errno_error();
}

}  // namespace zolvane::carry_detail
