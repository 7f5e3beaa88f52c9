/*
 * Rewrites a fragment module for dual-source blending: the output at Location 1 becomes Location
 * 0, Index 1, the second blend source. outputLocations() walks the module twice, first gathering
 * output variables and then their decorations, and patchDualSourceOutput() uses that list to check
 * the module before it edits. Every check precedes the first write, so a refused module is left as
 * it was.
 */
#include "shaders/spirv_dual_source.h"

#include <unordered_set>

namespace QELD {

namespace {

constexpr uint32_t SpirvMagic = 0x07230203;
constexpr uint32_t HeaderWords = 5;
constexpr uint32_t OpVariable = 59;
constexpr uint32_t OpDecorate = 71;
constexpr uint32_t StorageClassOutput = 3;
constexpr uint32_t DecorationLocation = 30;
constexpr uint32_t DecorationIndex = 32;

/// Calls `visit(wordIndex, opcode, wordCount)` per instruction; false when the module is not
/// well formed (no header, or an instruction of no words or past the end).
template <typename Visit> bool forEachInstruction(const uint32_t* words, size_t wordCount, Visit visit) {
    if (wordCount < HeaderWords || words[0] != SpirvMagic) return false;
    for (size_t i = HeaderWords; i < wordCount;) {
        // The first word packs the length in its high half and the opcode in its low half:
        // 0x0004003B is a four-word OpVariable.
        const uint32_t count = words[i] >> 16;
        if (count == 0 || i + count > wordCount) return false;
        visit(i, words[i] & 0xFFFF, count);
        i += count;
    }
    return true;
}

// Collected in a pass of its own because SPIR-V places decorations ahead of the variables they
// name. In OpVariable, word 2 is the result ID and word 3 the storage class.
std::unordered_set<uint32_t> outputVariables(const uint32_t* words, size_t wordCount, bool& wellFormed) {
    std::unordered_set<uint32_t> outputs;
    wellFormed = forEachInstruction(words, wordCount, [&](size_t i, uint32_t opcode, uint32_t count) {
        if (opcode == OpVariable && count >= 4 && words[i + 3] == StorageClassOutput) outputs.insert(words[i + 2]);
    });
    return outputs;
}

} // namespace

std::vector<OutputLocation> outputLocations(const uint32_t* words, size_t wordCount) {
    bool wellFormed = false;
    const std::unordered_set<uint32_t> outputs = outputVariables(words, wordCount, wellFormed);
    std::vector<OutputLocation> result;
    if (!wellFormed) return result;
    forEachInstruction(words, wordCount, [&](size_t i, uint32_t opcode, uint32_t count) {
        if (opcode != OpDecorate || count < 4 || outputs.count(words[i + 1]) == 0) return;
        const uint32_t decoration = words[i + 2];
        if (decoration != DecorationLocation && decoration != DecorationIndex) return;
        OutputLocation* entry = nullptr;
        for (OutputLocation& existing : result) {
            if (existing.variableId == words[i + 1]) entry = &existing;
        }
        if (entry == nullptr) {
            // Location and Index arrive as separate decorations in either order, so the first one
            // creates the entry and the other fills it in; a missing one stays 0.
            result.push_back({words[i + 1], 0, 0});
            entry = &result.back();
        }
        (decoration == DecorationLocation ? entry->location : entry->index) = words[i + 3];
    });
    return result;
}

bool patchDualSourceOutput(std::vector<uint32_t>& words, std::string& error) {
    const std::vector<OutputLocation> locations = outputLocations(words.data(), words.size());
    if (locations.empty()) {
        error = "the module is not well formed or has no decorated outputs";
        return false;
    }
    // Zero can mean "none yet" because it is not a valid SPIR-V ID.
    uint32_t variable = 0;
    for (const OutputLocation& location : locations) {
        if (location.index != 0) {
            error = "an output already has an Index decoration";
            return false;
        }
        if (location.location == 1) {
            if (variable != 0) {
                error = "more than one output is at Location 1";
                return false;
            }
            variable = location.variableId;
        }
    }
    if (variable == 0) {
        error = "no output is at Location 1";
        return false;
    }
    size_t decorationAt = 0;
    forEachInstruction(words.data(), words.size(), [&](size_t i, uint32_t opcode, uint32_t count) {
        if (opcode == OpDecorate && count >= 4 && words[i + 1] == variable && words[i + 2] == DecorationLocation) {
            decorationAt = i;
        }
    });
    words[decorationAt + 3] = 0;
    // For a Location decoration at words 40 to 43, the new four-word instruction goes in at word
    // 44, straight after it.
    const uint32_t indexDecoration[4] = {(4u << 16) | OpDecorate, variable, DecorationIndex, 1};
    words.insert(words.begin() + ptrdiff_t(decorationAt + 4), indexDecoration, indexDecoration + 4);
    return true;
}

} // namespace QELD
