#pragma once

#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include "carry/carry_ways.h"
#include "carry/file_identity.h"
#include "base/system_call.h"

// The parts of a copy that Linux and macOS share; each answers 0 or an errno.
namespace zolvane::carry_detail {

// Opens the source without waiting: a FIFO put in its place since the plan
// was made would otherwise hold the run until a writer came. Only a regular
// file is copied; a device such as /dev/zero would fill the disk. `st` is
// taken before any reading, so the copy gets the access time the source had.
[[nodiscard]] int open_regular_source(const std::filesystem::path& src, base::OwnedHandle& in, struct stat& st);

// Copies contents and metadata from one open file to another and answers 0
// or an errno. The new file is for its owner only until the fill gives it the
// source's bits: the half-written file stays private, and user. attributes
// can only be set on a file its owner may write, which a copy of a read-only
// source would otherwise not be.
using CopyFill = std::function<int(int in, int out, const struct stat& st)>;

// Fills a dot-name beside the target (the listing never shows one, so a
// leftover after a kill is not planned over) and moves the finished file onto
// the final name, refusing a taken one. The temporary goes on any failure.
[[nodiscard]] int copy_by_hidden_temporary(int in, const struct stat& st, const std::filesystem::path& dst,
                                           const CopyFill& fill, FileIdentity* made, ChunkWatch* watch);

}  // namespace zolvane::carry_detail
