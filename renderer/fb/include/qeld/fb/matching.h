#pragma once
// Matching of a workload against the previous one for frame interpolation. Stand-in: a state
// lists the workloads to draw and nothing is matched or interpolated.
#include <cstdint>
#include <vector>

namespace QELD {

struct MatchingState {
    /// Ring indices of the workloads this state draws.
    std::vector<uint32_t> workloadIndices;
    /// Set when this state holds data to interpolate from.
    bool flagged = false;

    /// Starts matching the listed workloads.
    void begin(const std::vector<uint32_t>& indices) { workloadIndices.assign(indices.begin(), indices.end()); }
    /// True when a frame between this and the previous state would differ from either.
    bool hasInterpolation() const { return false; }
};

struct MatchingResult {
    bool flags[3] = {false, false, false};
};

/// Matches `current` against `previous`.
inline MatchingResult matchWorkloads(MatchingState& /*current*/, MatchingState& /*previous*/) { return {}; }

} // namespace QELD
