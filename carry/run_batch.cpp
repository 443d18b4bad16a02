#include "carry/run_batch.h"

namespace zolvane::carry_detail {

namespace {

namespace fs = std::filesystem;

// Which file a copy's source is, so that an undo removes the copy only while
// its original is still there; none where it cannot be read. Taken just
// before the copy, or before its batch.
std::optional<FileIdentity> _original(const fs::path& src)
{
    FileIdentity original;
    return identify(src, original, LinkWay::followed) ? std::nullopt : std::optional(original);
}

}  // namespace

RunBatch::RunBatch(RunRecorder* recorder) noexcept
    : _recorder(recorder != nullptr ? recorder : &_no_record),
      _ahead(recorder != nullptr ? AheadRecord::journal : AheadRecord::none)
{
}

std::size_t RunBatch::begin(const RenamePlan& plan, std::size_t first, VolumeNames& volumes)
{
    const std::size_t last = _recorder->batch_end(first);
    _first = first;
    _statuses.clear();
    _identities.clear();
    for (std::size_t k = first; k < last; ++k) {
        _src = plan.folder(plan.src_folder_id(k));
        _src += plan.src_name(k);
        std::optional<FileIdentity>& identity = _identities.emplace_back();
        if (plan.op(k) == Op::rename) {
            _statuses.push_back(source_status(_src, _ahead, volumes, identity));
        } else {
            _statuses.emplace_back();
            identity = _original(fs::path(_src));
        }
    }
    _recorder->before_items(first, _identities);
    return last;
}

}  // namespace zolvane::carry_detail
