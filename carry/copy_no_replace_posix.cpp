#include "carry/copy_no_replace_posix.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "carry/move_no_replace.h"
#include "carry/temporary_name.h"

namespace zolvane::carry_detail {

void remove_temporary(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

int open_regular_source(const std::filesystem::path& src, base::OwnedHandle& in, struct stat& st)
{
    in.reset(::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid()) {
        return errno;
    }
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

int copy_by_hidden_temporary(int in, const struct stat& st, const std::filesystem::path& dst, const CopyFill& fill,
                             FileIdentity* made, ChunkWatch* watch)
{
    const std::filesystem::path folder = folder_of(dst);
    std::filesystem::path temp;
    base::OwnedHandle out;
    for (int attempt = 0; !out.valid(); ++attempt) {
        temp = folder / temporary_name();
        if (watch != nullptr && !watch->making_temporary(temp.filename())) {
            return ECANCELED;
        }
        out.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!out.valid() && (errno != EEXIST || attempt == 15)) {
            return errno;
        }
    }
    TemporaryGuard guard(temp);
    int e = fill(in, out.get(), st);
    FileIdentity identity;
    if (e == 0 && (made != nullptr || watch != nullptr)) {
        e = identify_descriptor(out.get(), identity).value();
    }
    // Closed now, so that a late write error still fails the copy.
    if (const int close_error = out.close().value(); e == 0) {
        e = close_error;
    }
    if (e != 0) {
        return e;
    }
    if (watch != nullptr && !watch->publishing(identity)) {
        return ECANCELED;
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

}  // namespace zolvane::carry_detail
