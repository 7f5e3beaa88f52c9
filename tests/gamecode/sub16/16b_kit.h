// Callee bodies and the step recorder that the view and object tests of this unit share.
#pragma once
#include "game_test_kit.h"
#include "sub16_support.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace sub16b {

using namespace gvda;

/// A sub-step a sequence script asked for: its routine and frame range.
struct Step {
    uint32_t routine;
    int16_t first, last;
};
inline bool operator==(const Step& a, const Step& b) { return a.routine == b.routine && a.first == b.first && a.last == b.last; }
inline std::ostream& operator<<(std::ostream& o, const Step& s) {
    return o << std::hex << s.routine << std::dec << " " << s.first << ".." << s.last;
}

/// Records what a script asks of func_8029A2F8 (its steps, each with argument `expected_arg`)
/// and of func_8029A37C (its events).
struct ScriptRecorder {
    uint32_t expected_arg;
    std::vector<Step> steps;
    std::vector<std::pair<uint32_t, int16_t>> events;
    std::vector<uint16_t> view_flags_at_steps; // view_flags as each step is run
    gvda::testing::Fake<fn::func_8029A2F8> run{[this](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a1), expected_arg);
        view_flags_at_steps.push_back(lhu(r, 0x8033C84A));
        steps.push_back({gpr(c, reg::a0), static_cast<int16_t>(gpr(c, reg::a2)), static_cast<int16_t>(gpr(c, reg::a3))});
        sub16::returns_v0(c, 0);
    }};
    gvda::testing::Fake<fn::func_8029A37C> event{[this](uint8_t*, velkor_context* c) {
        events.push_back({gpr(c, reg::a0), static_cast<int16_t>(gpr(c, reg::a1))});
        sub16::returns_v0(c, 0);
    }};
    explicit ScriptRecorder(uint32_t arg) : expected_arg(arg) {}
};

/// func_80378800: copies the vec3f a1 to a0; v0 = a0.
inline void copy_vec3(uint8_t* r, velkor_context* c) {
    for (uint32_t i = 0; i < 12; i += 4) sw(r, gpr(c, reg::a0) + i, lw(r, gpr(c, reg::a1) + i));
    sub16::returns_v0(c, gpr(c, reg::a0));
}

/// func_80287DE8: a0 -= a1, component by component.
inline void subtract_vec3(uint8_t* r, velkor_context* c) {
    for (uint32_t i = 0; i < 12; i += 4) swc1(r, gpr(c, reg::a0) + i, lwc1(r, gpr(c, reg::a0) + i) - lwc1(r, gpr(c, reg::a1) + i));
}

/// func_802893F4: value += min(fraction, 1) * (target - value).
inline void ease_fraction(uint8_t* r, velkor_context* c) {
    const uint32_t at = gpr(c, reg::a0);
    const float v = lwc1(r, at), goal = bits_to_f32(gpr(c, reg::a1));
    swc1(r, at, v + std::min(bits_to_f32(gpr(c, reg::a2)), 1.0f) * (goal - v));
    sub16::returns_v0(c, v != goal);
}

/// func_802899CC: moves the f32 at a0 toward a1 by at most |a2|.
inline void step_toward(uint8_t* r, velkor_context* c) {
    const uint32_t at = gpr(c, reg::a0);
    const float v = lwc1(r, at), goal = bits_to_f32(gpr(c, reg::a1)), s = std::fabs(bits_to_f32(gpr(c, reg::a2)));
    const float next = std::fabs(goal - v) <= s ? goal : (v < goal ? v + s : v - s);
    swc1(r, at, next);
    sub16::returns_v0(c, next != goal);
}

/// func_8028976C: the s16 at a0 toward a1 by |a2| the shorter way.
inline void approach_angle(uint8_t* r, velkor_context* c) {
    const uint32_t at = gpr(c, reg::a0);
    const int16_t value = lh(r, at), goal = static_cast<int16_t>(gpr(c, reg::a1));
    const int32_t step = std::abs(static_cast<int32_t>(static_cast<int16_t>(gpr(c, reg::a2))));
    const int16_t diff = static_cast<int16_t>(goal - value);
    int16_t next = goal;
    if (diff > step) next = static_cast<int16_t>(value + step);
    if (diff < -step) next = static_cast<int16_t>(value - step);
    sh(r, at, static_cast<uint16_t>(next));
    sub16::returns_v0(c, next != goal);
}

/// func_8037A8B4: f0 = f12 moved toward f14 by a2 up or a3 down.
inline void approach_value(uint8_t*, velkor_context* c) {
    const float v = get_f32(c, 12), goal = get_f32(c, 14);
    const float up = bits_to_f32(gpr(c, reg::a2)), down = bits_to_f32(gpr(c, reg::a3));
    set_f32(c, 0, v < goal ? std::min(v + up, goal) : std::max(v - down, goal));
}

} // namespace sub16b
