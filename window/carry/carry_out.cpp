#include "window/carry/carry_out.h"

#include <new>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zolvane {

namespace {

namespace fs = std::filesystem;

// The target normally does not exist yet, so only its folder can be resolved.
// Its own name is deliberately not followed: a link planted there, even one
// pointing back at the source, is an entry that must make the move fail.
fs::path _resolved_target(const fs::path& dst, std::error_code& ec) {
    const fs::path absolute = fs::absolute(dst, ec);
    if (ec) {
        return {};
    }
    const fs::path folder = fs::canonical(absolute.parent_path(), ec);
    if (ec) {
        return {};
    }
    return folder / absolute.filename();
}

#ifdef _WIN32
std::wstring _lowered(const std::wstring& text) {
    if (text.empty()) {
        return text;
    }
    const int size = static_cast<int>(text.size());
    const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.c_str(), size,
                                     nullptr, 0, nullptr, nullptr, 0);
    std::wstring lowered(static_cast<std::size_t>(needed), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.c_str(), size, lowered.data(),
                  needed, nullptr, nullptr, 0);
    return lowered;
}
#endif

bool _same_path(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    return _lowered(a.native()) == _lowered(b.native());
#else
    return a.native() == b.native();
#endif
}

ItemResult _result_of(const std::error_code& ec) {
    if (ec) {
        return {ItemOutcome::failed, ec};
    }
    return {ItemOutcome::done, {}};
}

ItemResult _rename(const RenamePlanItem& item) {
    std::error_code ec;
    const fs::path from = fs::canonical(item.src, ec);
    if (ec) {
        return _result_of(ec);
    }
    const fs::path to = _resolved_target(item.dst, ec);
    if (ec) {
        return _result_of(ec);
    }
    if (_same_path(from, to)) {
        return {ItemOutcome::skipped, {}};
    }
    return _result_of(move_no_replace(item.src, item.dst));
}

}  // namespace

ItemResult carry_out_item(const RenamePlanItem& item) {
    try {
        if (item.op == "rename") {
            return _rename(item);
        }
        if (item.op == "copy") {
            return _result_of(copy_no_replace(item.src, item.dst));
        }
        return _result_of(std::make_error_code(std::errc::invalid_argument));
    } catch (const fs::filesystem_error& e) {
        return _result_of(e.code());
    } catch (const std::bad_alloc&) {
        return _result_of(std::make_error_code(std::errc::not_enough_memory));
    }
}

RunReport carry_out_plan(const RenamePlan& plan) {
    RunReport report;
    for (const RenamePlanItem& item : plan) {
        const ItemResult result = carry_out_item(item);
        switch (result.outcome) {
        case ItemOutcome::done:
            ++report.applied;
            break;
        case ItemOutcome::skipped:
            break;
        case ItemOutcome::failed:
            report.failures.push_back({item.src, item.dst, result.error.message()});
            break;
        }
    }
    return report;
}

}  // namespace zolvane
