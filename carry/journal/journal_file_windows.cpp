/*
 * Implements JournalFile and the journal helpers on Win32 handles, opened by full path under the
 * state folder. Every handle comes from `_create_file`, with read, write and delete sharing, and
 * with a reparse point opened as itself so that `open` can detect and refuse it. Locks are
 * byte-range locks on a single byte far beyond the data, which keeps the contents readable to
 * others while locked. `append` and `read` each move the shared file pointer themselves, to the
 * end and to the start, so they may be called in any order.
 */
#include "carry/journal/journal_file.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <windows.h>

namespace zolvane::carry_detail {

namespace fs = std::filesystem;

namespace {

// Past any size a journal may reach: Windows' locks bar others from reading
// the bytes they cover, and a journal must stay readable while locked.
constexpr DWORD lock_offset_high = 0x40000000;

base::OwnedHandle _create_file(const fs::path& path, DWORD disposition)
{
    // Deleting stays possible while it is open, so that keeping the newest
    // ten never waits for a window that holds an old one. A reparse point
    // (a link) is opened as itself, and refused by open().
    return base::OwnedHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

std::error_code JournalFile::create(const StateFolder& folder, const Name& name)
{
    _file.reset();
    const fs::path path = folder.path() / name;
    // CREATE_NEW refuses any entry already there, a link included.
    base::OwnedHandle file = _create_file(path, CREATE_NEW);
    if (!file.valid()) {
        const std::error_code ec = base::last_error();
        // Either code can mean that an entry is already there; both become file_exists, the code
        // the POSIX create reports.
        return ec.value() == ERROR_FILE_EXISTS || ec.value() == ERROR_ALREADY_EXISTS
                   ? std::make_error_code(std::errc::file_exists)
                   : ec;
    }
    _file = std::move(file);
    _path = path;
    return {};
}

std::error_code JournalFile::open(const StateFolder& folder, const Name& name)
{
    _file.reset();
    const fs::path path = folder.path() / name;
    base::OwnedHandle file = _create_file(path, OPEN_EXISTING);
    if (!file.valid()) {
        return base::last_error();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // If the information call fails, the handle is kept. Only a confirmed reparse point is
    // refused, and returning closes its handle.
    if (GetFileInformationByHandle(file.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    _file = std::move(file);
    _path = path;
    return {};
}

std::error_code JournalFile::facts(Facts& facts) const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(_file.get(), &info)) {
        return base::last_error();
    }
    // A folder or a reparse point counts as not regular, as S_ISREG would judge it on POSIX.
    facts.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // Below %LOCALAPPDATA%, which only its user may enter.
    facts.owned = true;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return {};
}

std::error_code JournalFile::lock(Lock kind, Wait wait)
{
    OVERLAPPED at{};
    // OffsetHigh 0x40000000 puts the locked byte at 0x40000000 × 2^32 = 2^62, and the length below
    // is one byte (low 1, high 0).
    at.OffsetHigh = lock_offset_high;
    const DWORD flags =
        (kind == Lock::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait == Wait::no ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    if (LockFileEx(_file.get(), flags, 0, 1, 0, &at)) {
        return {};
    }
    const std::error_code ec = base::last_error();
    // ERROR_LOCK_VIOLATION is what LOCKFILE_FAIL_IMMEDIATELY gives when another handle holds a
    // conflicting lock. It maps to the same code as EWOULDBLOCK on POSIX.
    return ec.value() == ERROR_LOCK_VIOLATION ? std::make_error_code(std::errc::resource_unavailable_try_again) : ec;
}

void JournalFile::unlock() noexcept
{
    if (_file.valid()) {
        OVERLAPPED at{};
        at.OffsetHigh = lock_offset_high;
        // UnlockFileEx must name the same offset and length as the lock it releases, so it repeats
        // the byte that lock() took.
        UnlockFileEx(_file.get(), 0, 1, 0, &at);
    }
}

std::error_code JournalFile::append(std::string_view bytes)
{
    LARGE_INTEGER none{};
    // The handle has no append mode, so the pointer is moved to the end before the first write;
    // truncate and read leave it elsewhere.
    if (!SetFilePointerEx(_file.get(), none, nullptr, FILE_END)) {
        return base::last_error();
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so each call is capped at 2^30 bytes; a 3 GiB buffer
        // goes out in three calls.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        if (!WriteFile(_file.get(), bytes.data(), chunk, &written, nullptr)) {
            return base::last_error();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code JournalFile::sync() { return FlushFileBuffers(_file.get()) ? std::error_code{} : base::last_error(); }

std::error_code JournalFile::truncate(std::uint64_t size)
{
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the current pointer, so the pointer is placed at
    // `size` first and stays there afterwards.
    if (!SetFilePointerEx(_file.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(_file.get())) {
        return base::last_error();
    }
    return {};
}

std::error_code JournalFile::read(std::uint64_t size, std::string& bytes) const
{
    LARGE_INTEGER start{};
    // Reading must begin at offset zero, and the shared pointer may sit anywhere, for example at
    // the end after append, so it is reset first.
    if (!SetFilePointerEx(_file.get(), start, nullptr, FILE_BEGIN)) {
        return base::last_error();
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        // ReadFile also takes a DWORD length, so requests are split into pieces of at most 2^30
        // bytes; a zero-byte read marks the end of the file.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
        if (!ReadFile(_file.get(), bytes.data() + done, chunk, &got, nullptr)) {
            return base::last_error();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    return {};
}

std::vector<JournalFile::Name> journal_names_newest_first(const StateFolder& folder)
{
    std::vector<JournalFile::Name> found;
    std::error_code ec;
    // An error opening or advancing the iterator ends the listing, and whatever names were found
    // so far are still sorted and returned.
    for (fs::directory_iterator it(folder.path(), ec), end; !ec && it != end; it.increment(ec)) {
        JournalFile::Name name = it->path().filename().native();
        if (journal_sequence(name)) {
            found.push_back(std::move(name));
        }
    }
    sort_newest_first(found);
    return found;
}

void remove_journal_entry(const StateFolder& folder, const JournalFile::Name& name)
{
    // A link is deleted as itself and never its target, and the result is discarded.
    DeleteFileW((folder.path() / name).c_str());
}

std::error_code sync_folder(const StateFolder&)
{
    // NTFS makes a new entry lasting together with the file's own flush.
    return {};
}

}  // namespace zolvane::carry_detail
