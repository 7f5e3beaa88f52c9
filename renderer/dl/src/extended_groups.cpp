// Extended groups: a run of draw calls the workload records by its first place and its count.
#include "qeld/dl/state.h"

namespace QELD {

void State::beginExtendedGroup() {
    flush();
    std::vector<RecordBytes<16>>& groups = workload().drawData.extendedGroups;
    extendedGroup = int32_t(groups.size());
    groups.emplace_back();
    writeRecord(groups.back(), ExtendedGroupRecord());
}

void State::beginBackgroundGroup(uint64_t) { beginExtendedGroup(); }

void State::endBackgroundGroup() {
    flush();
    extendedGroup = -1;
}

} // namespace QELD
