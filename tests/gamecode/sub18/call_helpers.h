#pragma once
// What the subsystem's tests read from recorded calls: the first argument registers and the callee's id.
#include "game_test_kit.h"

#include <cstdint>
#include <vector>

namespace sub18 {

/// a0 .. a(n-1) of a recorded call.
inline std::vector<uint32_t> call_args(const gvda::testing::Call& c, size_t n) { return {c.a.begin(), c.a.begin() + n}; }
/// The callee's id as the call order lists it.
inline uint32_t callee_id(gvda::fn::Id f) { return static_cast<uint32_t>(f); }

} // namespace sub18
