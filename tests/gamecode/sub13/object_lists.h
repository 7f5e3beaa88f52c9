// Object records and circular object lists planted in a test's RDRAM.
#pragma once
#include "game_test_kit.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sub13 {

constexpr uint32_t current_object = 0x80361160;
constexpr uint32_t reference_object = 0x80361158;
constexpr uint32_t list_heads_pointer = 0x803610E8;
constexpr uint32_t list_heads = 0x80360000; // where the tests put the head array
constexpr uint32_t pool = 0x8033D488;
constexpr uint32_t object_size = 0x260;

constexpr uint32_t object_at(uint32_t slot) { return pool + object_size * slot; }
constexpr uint32_t list_head(uint32_t list) { return list_heads + 0x68 * list; }

/// Makes `obj` the current object and `ref` the reference one, `obj` in `state` with `timer`
/// (+0x14C, +0x154).
inline void plant_current(gvda::testing::Harness& h, uint32_t obj, uint32_t ref, uint32_t state, int32_t timer) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(reference_object, {ref});
    h.rdram.write_words(obj + 0x14C, {state, 0, static_cast<uint32_t>(timer)});
}

/// Links `objects` after the head of `list` through +0x60/+0x64, in order.
inline void link_list(gvda::testing::Harness& h, uint32_t list, std::initializer_list<uint32_t> objects) {
    h.rdram.write_words(list_heads_pointer, {list_heads});
    const uint32_t head = list_head(list);
    std::vector<uint32_t> ring = {head};
    ring.insert(ring.end(), objects.begin(), objects.end());
    for (size_t i = 0; i < ring.size(); ++i) {
        const uint32_t next = ring[(i + 1) % ring.size()];
        const uint32_t previous = ring[(i + ring.size() - 1) % ring.size()];
        h.rdram.write_words(ring[i] + 0x60, {next, previous});
    }
}

/// Plants a sine table whose entries are the true sine of i * 16 angle units.
inline void plant_sine_table(gvda::testing::Harness& h) {
    std::vector<float> table(5120);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(static_cast<double>(i) * 16.0 * 2.0 * M_PI / 65536.0));
    }
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
}

/// The callees of the last call, in order.
inline std::vector<gvda::fn::Id> callees() {
    std::vector<gvda::fn::Id> ids;
    for (const auto& call : gvda::testing::call_log()) {
        ids.push_back(call.callee);
    }
    return ids;
}

/// A fake's result in v0.
inline void returns(velkor_context* ctx, uint32_t value) { gvda::set_gpr(ctx, gvda::reg::v0, value); }

/// Fake bodies that return 1 or 0 in v0.
inline void one(uint8_t*, velkor_context* ctx) { returns(ctx, 1); }
inline void zero(uint8_t*, velkor_context* ctx) { returns(ctx, 0); }

/// The actions (a1) of the recorded calls of a fake.
template <typename F>
std::vector<uint32_t> actions_set(const F& set_action) {
    std::vector<uint32_t> out;
    for (const auto& call : set_action.calls()) {
        out.push_back(call.a[1]);
    }
    return out;
}

/// The first three argument registers of a recorded call.
inline std::array<uint32_t, 3> a3(const gvda::testing::Call& call) { return {call.a[0], call.a[1], call.a[2]}; }

inline void write_s16(gvda::testing::Harness& h, uint32_t at, int16_t value) {
    h.rdram.write(at, {static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8), static_cast<uint8_t>(value)});
}

} // namespace sub13
