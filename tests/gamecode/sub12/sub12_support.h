// Planted tables and callee bodies that the tests of several groups share.
#pragma once
#include "game_test_kit.h"
#include "gvda/records.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace sub12 {

using gvda::testing::Harness;

/// A sine table of 4096 entries per turn, 5120 in all (the cosine reads 1024 on).
inline void plant_sine_table(Harness& h) {
    std::vector<float> table(gvda::records::sine_table_entries);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 4096.0));
    }
    h.rdram.plant_table<float>(gvda::records::sine_table, table);
}

/// The square root routine's entry: f0 = sqrt(f12).
inline void sqrt_f12(uint8_t*, velkor_context* ctx) { gvda::set_f32(ctx, 0, std::sqrt(gvda::get_f32(ctx, 12))); }

/// The angle routine's entry: v0 = the angle of (x = f12, y = f14) from +x toward +y in
/// 16-bit units, sign-extended.
inline void angle_of(uint8_t*, velkor_context* ctx) {
    const double turn = std::atan2(gvda::get_f32(ctx, 14), gvda::get_f32(ctx, 12)) / (2.0 * std::numbers::pi);
    gvda::set_gpr(ctx, gvda::reg::v0, static_cast<uint32_t>(static_cast<int16_t>(std::lround(turn * 65536.0))));
}

constexpr uint32_t player = 0x8033B170; // the player state record
constexpr uint32_t body = 0x80300000;   // the player's object record in these tests

/// A harness whose player state record names its object record (+0x88).
struct PlayerHarness : Harness {
    PlayerHarness() { rdram.write_words(player + 0x88, {body}); }
    void input(uint16_t bits) { rdram.plant_table<uint16_t>(player + 2, {bits}); }
    void action(uint32_t word) { rdram.write_words(player + 0x0C, {word}); }
};

inline void returns_one(uint8_t*, velkor_context* ctx) { gvda::set_gpr(ctx, gvda::reg::v0, 1); }
inline void returns_zero(uint8_t*, velkor_context* ctx) { gvda::set_gpr(ctx, gvda::reg::v0, 0); }

} // namespace sub12
