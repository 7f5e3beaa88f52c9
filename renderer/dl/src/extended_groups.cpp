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

// A background is also an S2D command of the workload: its group's draw calls and the hash of
// the replacement found for the whole image (0 for none).
void State::beginBackgroundGroup(uint64_t replacementHash) {
    beginExtendedGroup();
    S2DCommand command;
    command.textureHash = replacementHash;
    std::vector<S2DCommand>& commands = workload().s2dCommands;
    backgroundCommand = int32_t(commands.size());
    commands.push_back(command);
}

void State::endBackgroundGroup() {
    flush();
    Workload& w = workload();
    const std::vector<RecordBytes<16>>& groups = w.drawData.extendedGroups;
    // A background drawn without a group (no fast path) ends here too, and fills no command.
    if (backgroundCommand >= 0 && size_t(backgroundCommand) < w.s2dCommands.size() && extendedGroup >= 0 &&
        size_t(extendedGroup) < groups.size()) {
        const ExtendedGroupRecord group = readRecord<ExtendedGroupRecord>(groups[size_t(extendedGroup)]);
        S2DCommand& command = w.s2dCommands[size_t(backgroundCommand)];
        command.pairIndex = group.pairIndex;
        command.projectionIndex = group.projectionIndex;
        command.callIndex = group.drawCallIndex;
        command.callCount = group.count;
    }
    backgroundCommand = -1;
    extendedGroup = -1;
}

} // namespace QELD
