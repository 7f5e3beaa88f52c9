#pragma once
// What the object-routine tests share: the current object in the first pool slot, its
// parent and the player's object in the next ones, and planted sines.
#include "game_test_kit.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace gvda::testing::objects {

constexpr uint32_t current_object = 0x80361160;
constexpr uint32_t player_object = 0x80361158;
constexpr uint32_t O = 0x8033D488;
constexpr uint32_t parent = O + 0x260;
constexpr uint32_t player = O + 2 * 0x260;
constexpr uint32_t child = O + 3 * 0x260;
constexpr Range object_pool{O, 4 * 0x260};

inline void returns(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
inline void returns_f32(velkor_context* c, float v) { set_f32(c, 0, v); }

/// The current object at O with its parent, and the player's object.
inline void setup(Harness& h) {
    h.rdram.write_words(current_object, {O});
    h.rdram.write_words(player_object, {player});
    h.rdram.write_words(O + 0x68, {parent});
}

inline void put_s16(Harness& h, uint32_t vram, int16_t v) {
    h.rdram.write(vram, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
}

/// Rows of s16 values, one after another from `at`.
template <size_t N>
inline void put_s16_rows(Harness& h, uint32_t at, std::initializer_list<std::array<int16_t, N>> rows) {
    for (const auto& row : rows) {
        for (int16_t v : row) {
            put_s16(h, at, v);
            at += 2;
        }
    }
}

/// sin(angle) = value (and the cosine of angle - 0x4000, the same entry).
inline void plant_sine(Harness& h, uint16_t angle, float value) {
    h.rdram.plant_table<float>(0x80386000 + 4 * (angle >> 4), {value});
}

/// Sets the action, sub-action and timer words +0x14C, +0x150, +0x154.
inline void action(Harness& h, uint32_t obj, int32_t act, int32_t timer) {
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(act), 0, static_cast<uint32_t>(timer)});
}

/// A random source faked from a list of values, in order.
struct Randoms {
    std::vector<float> values;
    size_t next = 0;
    Fake<fn::func_80383CB4> fake{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, values.at(next++)); }};
    explicit Randoms(std::vector<float> v) : values(std::move(v)) {}
};

/// func_802A2F14, as its callers use it: r x range - range / 2, r the next value.
struct Spreads {
    std::vector<float> values;
    size_t next = 0;
    Fake<fn::func_802A2F14> fake{[this](uint8_t*, velkor_context* c) {
        const float range = get_f32(c, 12);
        set_f32(c, 0, values.at(next++) * range - range * 0.5f);
    }};
    explicit Spreads(std::vector<float> v) : values(std::move(v)) {}
};

} // namespace gvda::testing::objects
