#pragma once
// The second colour output of a fragment module for dual-source blending: the compiler here
// drops the HLSL index attribute, so the build moves the output at Location 1 to Location 0,
// Index 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QELD {

/// Where an output variable of a module is decorated.
struct OutputLocation {
    uint32_t variableId = 0;
    uint32_t location = 0;
    /// The Index decoration, or 0 when there is none.
    uint32_t index = 0;
};

/// The Location (and Index) of every output variable of the module, in decoration order; empty
/// when the module is not well formed.
std::vector<OutputLocation> outputLocations(const uint32_t* words, size_t wordCount);

/// Redecorates the single output at Location 1 as Location 0, Index 1. False, with `error` set,
/// when the module is not well formed, has no such output or already has an Index decoration.
bool patchDualSourceOutput(std::vector<uint32_t>& words, std::string& error);

} // namespace QELD
