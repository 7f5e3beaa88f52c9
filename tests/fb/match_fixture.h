#pragma once
// Batches of workloads read from a small JSON form, and the queue's way of matching them: each
// batch is grouped on one of two states and matched against the other.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qeld/fb/matching.h"

namespace QELD::test {

/// Loads `object` into `w` after a reset. Lists that the object names replace the reset's entries.
void loadWorkload(const nlohmann::json& object, Workload& w);

struct MatchRun {
    Workload ring[4];
    WorkloadMatchState states[2];
    uint32_t current = 0;
    std::vector<MatchingResult> results;

    WorkloadMatchState& state() { return states[current]; }
    /// Loads and matches every batch of the document in turn.
    void run(const nlohmann::json& document);
    /// Loads the batch's workloads into their slots, groups and matches them.
    MatchingResult runBatch(const nlohmann::json& batch);
};

nlohmann::json readFixture(const std::string& name);

/// Every field of a match state, in order, as bytes.
std::vector<uint8_t> serialize(const WorkloadMatchState& state);

mat4 matrixFromJson(const nlohmann::json& value);

} // namespace QELD::test
