#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/table_memory.h"

namespace zolvane {

// What an item does with its source: moves it within its folder, or copies
// it to the output folder.
enum class Op : std::uint8_t { rename, copy };

// "rename" or "copy", where the operation is shown or written as text.
[[nodiscard]] constexpr std::string_view op_text(Op op) noexcept { return op == Op::copy ? "copy" : "rename"; }

// One planned operation.
struct RenamePlanItem {
    std::filesystem::path src;
    std::filesystem::path dst;
    Op op = Op::rename;

    friend bool operator==(const RenamePlanItem&, const RenamePlanItem&) = default;
};

// The ordered items of one plan. A std::filesystem::path keeps its text split
// into components on the heap, several hundred bytes each, and a plan of a
// million files would hold two per item; so the plan keeps each folder once
// and the names as one text, and hands out each item as a RenamePlanItem
// value, built when asked for.
class RenamePlan {
public:
    using value_type = RenamePlanItem;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = RenamePlanItem;
    using const_reference = RenamePlanItem;
    using native_view = std::basic_string_view<std::filesystem::path::value_type>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = RenamePlanItem;
        using difference_type = std::ptrdiff_t;
        using reference = RenamePlanItem;
        struct pointer {
            RenamePlanItem item;
            const RenamePlanItem* operator->() const noexcept { return &item; }
        };

        const_iterator() = default;
        const_iterator(const RenamePlan* plan, std::size_t at) : _plan(plan), _at(at) {}

        RenamePlanItem operator*() const { return (*_plan)[_at]; }
        pointer operator->() const { return {(*_plan)[_at]}; }
        RenamePlanItem operator[](difference_type n) const { return (*_plan)[_at + n]; }
        const_iterator& operator++()
        {
            ++_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto old = *this;
            ++_at;
            return old;
        }
        const_iterator& operator--()
        {
            --_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            auto old = *this;
            --_at;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            _at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            _at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a._at) - static_cast<difference_type>(b._at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a._at == b._at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a._at <=> b._at; }

    private:
        const RenamePlan* _plan = nullptr;
        std::size_t _at = 0;
    };
    using iterator = const_iterator;

    RenamePlan() = default;
    RenamePlan(std::initializer_list<RenamePlanItem> items);
    template <typename It>
    RenamePlan(It first, It last)
    {
        for (; first != last; ++first) push_back(*first);
    }

    [[nodiscard]] std::size_t size() const noexcept { return _items.size(); }
    [[nodiscard]] bool empty() const noexcept { return _items.empty(); }
    void clear() noexcept;
    void reserve(std::size_t items, std::size_t name_chars = 0);

    void push_back(const RenamePlanItem& item);

    [[nodiscard]] RenamePlanItem operator[](std::size_t k) const;
    [[nodiscard]] RenamePlanItem at(std::size_t k) const;
    [[nodiscard]] RenamePlanItem front() const { return (*this)[0]; }
    [[nodiscard]] RenamePlanItem back() const { return (*this)[size() - 1]; }
    [[nodiscard]] const_iterator begin() const noexcept { return {this, 0}; }
    [[nodiscard]] const_iterator end() const noexcept { return {this, size()}; }

    // The last components of an item's paths, as the system's text, without
    // building the paths; and its operation.
    [[nodiscard]] native_view src_name(std::size_t k) const noexcept;
    [[nodiscard]] native_view dst_name(std::size_t k) const noexcept;
    [[nodiscard]] Op op(std::size_t k) const noexcept { return _items[k].op; }
    // The folder texts an item's paths begin with (each ending where a name
    // begins), by number: a plan keeps each folder once.
    [[nodiscard]] std::uint32_t src_folder_id(std::size_t k) const noexcept { return _items[k].src_folder; }
    [[nodiscard]] std::uint32_t dst_folder_id(std::size_t k) const noexcept { return _items[k].dst_folder; }
    [[nodiscard]] std::size_t folder_count() const noexcept { return _folders.size(); }
    [[nodiscard]] const std::filesystem::path::string_type& folder(std::uint32_t id) const noexcept
    {
        return _folders[id];
    }

    // The planner's way in: the folder texts (each ending where a name
    // begins, as `folder / ""` gives it) are registered once, then each item
    // is two names and its operation.
    [[nodiscard]] std::uint32_t folder_id(std::filesystem::path::string_type head);
    void push_names(std::uint32_t src_folder, native_view src_name, std::uint32_t dst_folder, native_view dst_name,
                    Op op);

    // How many files of the folder already bear the name the plan would give
    // them and so have no item: they keep their names.
    [[nodiscard]] std::size_t unchanged() const noexcept { return _unchanged; }
    void set_unchanged(std::size_t count) noexcept { _unchanged = count; }

    friend bool operator==(const RenamePlan& a, const RenamePlan& b);

private:
    struct Item {
        std::uint64_t at;  // src name, directly followed by dst name, in _names
        std::uint32_t src_len;
        std::uint32_t dst_len;
        std::uint32_t src_folder;
        std::uint32_t dst_folder;
        Op op;
    };

    std::vector<std::filesystem::path::string_type> _folders;
    TableText<std::filesystem::path::value_type> _names;
    TableVector<Item> _items;
    std::size_t _unchanged = 0;
};

// Defined here, inline: items are made and read in the innermost loops of
// the planner and the carrier.

namespace plan_detail {

using string_type = std::filesystem::path::string_type;

inline bool is_separator(std::filesystem::path::value_type c)
{
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

// Where the last component of a path's text begins.
inline std::size_t name_start(const string_type& text)
{
    std::size_t at = text.size();
    while (at > 0 && !is_separator(text[at - 1])) --at;
    return at;
}

}  // namespace plan_detail

inline RenamePlan::RenamePlan(std::initializer_list<RenamePlanItem> items)
{
    reserve(items.size());
    for (const RenamePlanItem& item : items) push_back(item);
}

inline void RenamePlan::clear() noexcept
{
    // Gives the memory back too: a cleared preview may have held a million items.
    *this = RenamePlan();
}

inline void RenamePlan::reserve(std::size_t items, std::size_t name_chars)
{
    _items.reserve(items);
    if (name_chars != 0) _names.reserve(name_chars);
}

inline std::uint32_t RenamePlan::folder_id(std::filesystem::path::string_type head)
{
    // A plan names one or two folders; the last ones are looked at first.
    for (std::size_t k = _folders.size(); k-- > 0;) {
        if (_folders[k] == head) return static_cast<std::uint32_t>(k);
    }
    _folders.push_back(std::move(head));
    return static_cast<std::uint32_t>(_folders.size() - 1);
}

inline void RenamePlan::push_names(std::uint32_t src_folder, native_view src_name, std::uint32_t dst_folder,
                                   native_view dst_name, Op op)
{
    const std::uint64_t at = _names.size();
    _names.append(src_name.data(), src_name.size()).append(dst_name.data(), dst_name.size());
    _items.push_back({at, static_cast<std::uint32_t>(src_name.size()), static_cast<std::uint32_t>(dst_name.size()),
                      src_folder, dst_folder, op});
}

inline void RenamePlan::push_back(const RenamePlanItem& item)
{
    // Split where the last component begins, so head and name together give
    // back exactly the text the item came with.
    const std::filesystem::path::string_type& src = item.src.native();
    const std::filesystem::path::string_type& dst = item.dst.native();
    const std::size_t src_at = plan_detail::name_start(src);
    const std::size_t dst_at = plan_detail::name_start(dst);
    const std::uint32_t src_folder = folder_id(src.substr(0, src_at));
    const std::uint32_t dst_folder = folder_id(dst.substr(0, dst_at));
    push_names(src_folder, native_view(src).substr(src_at), dst_folder, native_view(dst).substr(dst_at), item.op);
}

inline RenamePlan::native_view RenamePlan::src_name(std::size_t k) const noexcept
{
    const Item& item = _items[k];
    return native_view(_names).substr(item.at, item.src_len);
}

inline RenamePlan::native_view RenamePlan::dst_name(std::size_t k) const noexcept
{
    const Item& item = _items[k];
    return native_view(_names).substr(item.at + item.src_len, item.dst_len);
}

inline RenamePlanItem RenamePlan::operator[](std::size_t k) const
{
    const Item& item = _items[k];
    std::filesystem::path::string_type src = _folders[item.src_folder];
    src.append(src_name(k));
    std::filesystem::path::string_type dst = _folders[item.dst_folder];
    dst.append(dst_name(k));
    return RenamePlanItem{std::filesystem::path(std::move(src)), std::filesystem::path(std::move(dst)), item.op};
}

inline RenamePlanItem RenamePlan::at(std::size_t k) const
{
    if (k >= size()) throw std::out_of_range("RenamePlan::at");
    return (*this)[k];
}

inline bool operator==(const RenamePlan& a, const RenamePlan& b)
{
    if (a.size() != b.size() || a.unchanged() != b.unchanged()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!(a[k] == b[k])) return false;
    }
    return true;
}

// The folder a plan's files are in, which is what a Run of it touches and
// what its question names; empty for a plan with nothing in it.
[[nodiscard]] inline std::filesystem::path source_folder(const RenamePlan& plan)
{
    // The plan keeps a folder's text as it runs into a name: with its
    // separator at the end.
    return plan.empty() ? std::filesystem::path()
                        : std::filesystem::path(plan.folder(plan.src_folder_id(0))).parent_path();
}

}  // namespace zolvane
