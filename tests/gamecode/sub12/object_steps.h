// What the tests of the object behaviour steps share: the callee order of a call and the
// entries of the planted sine table.
#pragma once
#include "sub12_support.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace object_steps {

/// The callees of the last call, in the order the fakes saw them.
inline std::vector<gvda::fn::Id> callees() {
    std::vector<gvda::fn::Id> out;
    for (const auto& c : gvda::testing::call_log()) {
        out.push_back(c.callee);
    }
    return out;
}

inline void set_v0(velkor_context* ctx, uint32_t v) { gvda::set_gpr(ctx, gvda::reg::v0, v); }

/// Entry i of the table that sub12::plant_sine_table plants (the cosine is entry i + 1024).
inline float table_sine(uint32_t i) {
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 4096.0));
}

} // namespace object_steps
