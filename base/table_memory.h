#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zolvane {

// Memory for the planner's large tables (names, items, the hash of targets
// given out), which a plan of a million files reads out of order. On Linux
// such tables sit in huge pages where the system gives them, so a read
// costs at most one miss of the cache instead of a walk through the page
// tables as well; elsewhere, and for small tables, plain memory.
template <typename T>
struct TableAllocator {
    using value_type = T;
    static constexpr std::size_t huge_page = std::size_t{2} << 20;

    TableAllocator() = default;
    template <typename U>
    TableAllocator(const TableAllocator<U>&) noexcept
    {
    }

    [[nodiscard]] T* allocate(std::size_t n)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= huge_page) {
            const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
            void* p = std::aligned_alloc(huge_page, rounded);
            if (p == nullptr) throw std::bad_alloc();
            ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, the memory serves as it is
            return static_cast<T*>(p);
        }
#endif
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (n * sizeof(T) >= huge_page) {
            std::free(p);
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }

    friend bool operator==(const TableAllocator&, const TableAllocator&) noexcept { return true; }
};

template <typename T>
using TableVector = std::vector<T, TableAllocator<T>>;

template <typename Char>
using TableText = std::basic_string<Char, std::char_traits<Char>, TableAllocator<Char>>;

}  // namespace zolvane
