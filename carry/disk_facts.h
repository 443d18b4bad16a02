#pragma once

#include <cstdint>

#include "carry/file_identity.h"

namespace zolvane::carry_detail {

// What the disk that holds `path`, or the open file `fd`, is named by and
// which details of its files' identities it vouches for; `device` is the
// device number just read there. Empty where the disk cannot be asked.
[[nodiscard]] DiskFacts disk_facts_of(const char* path, std::uint64_t device);
[[nodiscard]] DiskFacts disk_facts_of(int fd, std::uint64_t device);

}  // namespace zolvane::carry_detail
