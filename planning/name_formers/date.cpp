#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "planning/listing_order.h"
#include "planning/mode_table.h"
#include "planning/name_parts.h"

namespace zolvane::planning {
namespace {

// The order the names are handed on in. The first of equal names is given
// the name itself and the others its numbered forms, so shots of one burst
// must come in the order they were taken, which the date in the name is too
// coarse to tell: among the files of one name, the one taken first takes the
// place of the first listed, and so on, ties in the listing's order. Every
// other file keeps its place.
std::vector<std::size_t> _shot_order(const std::vector<std::string>& names, const std::vector<base::TakenTime>& moments)
{
    const std::size_t count = names.size();
    std::vector<std::size_t> by_name(count);
    std::iota(by_name.begin(), by_name.end(), std::size_t{0});
    std::sort(by_name.begin(), by_name.end(),
              [&](std::size_t a, std::size_t b) { return names[a] != names[b] ? names[a] < names[b] : a < b; });
    std::vector<std::size_t> order(count);
    std::vector<std::size_t> shots;
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && names[by_name[end]] == names[by_name[begin]]) ++end;
        shots.assign(by_name.begin() + static_cast<std::ptrdiff_t>(begin),
                     by_name.begin() + static_cast<std::ptrdiff_t>(end));
        std::stable_sort(shots.begin(), shots.end(),
                         [&](std::size_t a, std::size_t b) { return taken_earlier(moments[a], moments[b]); });
        for (std::size_t i = 0; i < shots.size(); ++i) order[by_name[begin + i]] = shots[i];
        begin = end;
    }
    return order;
}

}  // namespace

// The new name, as typed, followed by the moment taken as the date format
// writes it; the stem goes, the extension stays.
void form_date(const NameJob& job, NameSink& sink)
{
    const std::string_view new_name = job.settings.new_name;
    std::vector<std::string> names(job.files.size());
    for (std::size_t k = 0; k < job.files.size(); ++k) {
        std::string& name = names[k];
        name.assign(new_name);
        job.date_format.append(name, job.moments[k]);
        name.append(split_stem_ext_bytes(job.files.name(k)).second).append(job.formats.of(k));
    }
    for (const std::size_t k : _shot_order(names, job.moments)) sink.add(job.files.name(k), names[k]);
}

}  // namespace zolvane::planning
