// Particle field update and triangle display lists.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Plants particle slots, random values and faked callees in emulated memory, runs one routine at a
// time and checks the words it leaves behind. Slots are 56-byte records that the routines reach
// through the pointer word at 0x80361400, so a test that uses particles must store entries there
// before the call. Tests of movement and respawning come first, then the rotation of corner
// offsets, and finally the turning of slots and offsets into vertices and a display list.
constexpr uint32_t entries = 0x80300000;
constexpr uint32_t entry_size = 56;
// Three words, x, y and z. func_802DE888 measures its step as the difference between these words
// and its arguments, then overwrites them.
constexpr uint32_t anchor = 0x80361408;
constexpr uint32_t buffer = 0x80310000;

uint32_t slot(uint32_t i) { return entries + entry_size * i; }

// Fills a live byte at +0, a signed halfword frame at +2 and the signed words x, y and z at +4, +8
// and +12. The slot's bytes from +16 on are not written.
void plant_slot(Harness& h, uint32_t i, uint8_t live, int16_t frame, int32_t x, int32_t y, int32_t z) {
    h.rdram.write(slot(i), {live, 0, static_cast<uint8_t>(static_cast<uint16_t>(frame) >> 8), static_cast<uint8_t>(frame)});
    h.rdram.write_words(slot(i) + 4, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
}

int32_t word_s(Harness& h, uint32_t vram) { return static_cast<int32_t>(h.rdram.word(vram)); }

} // namespace

// The range fake, not the planted live byte, picks the branch: slot 0 starts with live 0 and
// drifts, slot 1 starts with live 1 and is placed afresh. Both end with live 1.
TEST(Group14_170, DriftingParticles) {
    // Slot 0 lives on, slot 1 is respawned. Anchor moves from (100, 200, 300) to (500, 100, 0):
    // dx = 400, dy = -100, dz = -300. D0 = 8, D1 = 0.5, D2 = 4 (planted).
    Fake<fn::func_802DE360> in_range([](uint8_t*, velkor_context* c) { returns(c, gpr(c, reg::a0) == 0 ? 1 : 0); });
    // The order of draws matters. Slot 0 takes the first two values, which become +0.5 on x and
    // -0.5 on z; slot 1 takes the next three for x, z and y in that order.
    Randoms random({0.75f, 0.25f, 0.5f, 0.25f, 0.75f});
    Harness h;
    h.rdram.write_words(0x80361400, {entries});
    put_s16(h, 0x80361414, 2);
    h.rdram.write_words(anchor, {100, 200, 300});
    h.rdram.write_f64(0x803382A0, 8.0);
    h.rdram.write_f64(0x803382A8, 0.5);
    h.rdram.write_f64(0x803382B0, 4.0);
    plant_slot(h, 0, 0, 0, 1000, 2000, 3000);
    plant_slot(h, 1, 1, 0, 7, 7, 7);
    h.args({500, 100, 0}).call(func_802DE888, {{entries, 2 * entry_size}, {anchor, 12}});
    // Slot 0: x += 50 + 0.5 + 20 (truncated sum), y += -50 - 5, z += -75 + (-0.5).
    EXPECT_EQ(word_s(h, slot(0) + 4), 1070);
    EXPECT_EQ(word_s(h, slot(0) + 8), 1945);
    EXPECT_EQ(word_s(h, slot(0) + 12), 2924); // 3000 - 75.5 truncated
    EXPECT_EQ(h.rdram.byte(slot(0)), 1u);
    // Slot 1: x = 0.5 x 400 - 200 + 500 + 800; z = 0.25 x 400 - 200 + 0 - 600; y = 0.75 x 400 - 200 + 100.
    EXPECT_EQ(word_s(h, slot(1) + 4), 1300);
    // The 800 and -600 in these sums are twice the anchor's step on x and z, so a new particle
    // appears ahead of the movement. The height gets no such term.
    EXPECT_EQ(word_s(h, slot(1) + 12), -700);
    EXPECT_EQ(word_s(h, slot(1) + 8), 200);
    EXPECT_EQ(h.rdram.byte(slot(1)), 1u);
    EXPECT_EQ(h.rdram.word(anchor), 500u);
    EXPECT_EQ(h.rdram.word(anchor + 4), 100u);
    EXPECT_EQ(h.rdram.word(anchor + 8), 0u);
    ASSERT_EQ(in_range.calls().size(), 2u);
    EXPECT_EQ(in_range.calls()[1].a, (std::array<uint32_t, 4>{1, 500, 100, 0}));
}

// A respawned particle's height is (r x 400 - 200) + anchor y, summed in that order: r = 0x3D1999A6 and y = -281
// give -466.0 (r x 400 - (200 - y) would give -465.99997, truncated -465).
TEST(Group14_170, RespawnedHeightSumsInOrder) {
    Fake<fn::func_802DE360> in_range([](uint8_t*, velkor_context* c) { returns(c, 0); });
    Randoms random({0.5f, 0.5f, bits_to_f32(0x3D1999A6)}); // x, z, then y
    Harness h;
    h.rdram.write_words(0x80361400, {entries});
    put_s16(h, 0x80361414, 1);
    plant_slot(h, 0, 1, 0, 7, 7, 7);
    // Near 466 neighbouring floats are about 0.00003 apart, and truncation turns that small
    // difference into a whole unit.
    h.args({0, static_cast<uint32_t>(-281), 0}).call(func_802DE888, {{entries, entry_size}, {anchor, 12}});
    EXPECT_EQ(word_s(h, slot(0) + 8), -466);
}

// The particle count at 0x80361414 is not planted here. The anchor must still be stored, or the
// next step would be measured from a stale position.
TEST(Group14_170, NoParticlesStillMovesTheAnchor) {
    Harness h;
    h.rdram.write_words(0x80361400, {entries});
    h.rdram.write_words(anchor, {1, 2, 3});
    h.args({4, 5, 6}).call(func_802DE888, {{anchor, 12}});
    EXPECT_EQ(h.rdram.word(anchor + 8), 6u);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group14_170, GroundParticles) {
    // Counter 8 is a multiple of 4 and 9 is not, so near particles advance a frame in the first
    // pass only. The fakes are rebuilt in each pass, which restarts the offsets at the first
    // entry.
    for (uint32_t counter : {8u, 9u}) {
        // Slot 0 near and at frame 5, slot 1 near at frame 4 (5 is the last), slot 2 far (respawned).
        Fake<fn::func_802DFD50> near([](uint8_t*, velkor_context* c) { returns(c, gpr(c, reg::a0) < 2 ? 1 : 0); });
        int32_t offsets[] = {-1500, 1200};
        int next = 0;
        Fake<fn::func_802DFE00> offset([&](uint8_t*, velkor_context* c) { returns(c, static_cast<uint32_t>(offsets[next++])); });
        Fake<fn::func_803814B8> floor([](uint8_t*, velkor_context* c) { returns_f32(c, -321.75f); });
        // Used for the respawned slot's frame, which comes out as 4 in both passes. A respawned
        // particle is therefore not advanced in the same call, even at counter 8.
        Randoms random({0.99f});
        Harness h;
        h.rdram.write_words(0x80361400, {entries});
        h.rdram.write_words(0x8036143C, {3});
        h.rdram.write_words(0x8032D5D4, {counter});
        h.rdram.write_f32(0x803382C0, 20000.0f);
        plant_slot(h, 0, 0, 5, 0, 0, 0);
        plant_slot(h, 1, 0, 4, 0, 0, 0);
        plant_slot(h, 2, 0, 3, 0, 0, 0);
        constexpr uint32_t point = 0x80320000;
        h.rdram.write(point, {0xFC, 0x18, 0x00, 0x00, 0xF8, 0x30}); // (-1000, 0, -2000)
        h.args({point}).call(func_802DFE80, {{entries, 3 * entry_size}});
        const bool step = counter % 4 == 0;
        EXPECT_EQ(h.rdram.half(slot(0) + 2), step ? 0u : 5u);
        EXPECT_EQ(h.rdram.half(slot(1) + 2), step ? 5u : 4u);
        EXPECT_EQ(near.calls()[0].a, (std::array<uint32_t, 4>{0, 0xFFFFFC18, 0xFFFFF830, 3000}));
        EXPECT_EQ(word_s(h, slot(2) + 4), -1000 - 1500);
        EXPECT_EQ(word_s(h, slot(2) + 12), -2000 + 1200);
        EXPECT_EQ(word_s(h, slot(2) + 8), -321);
        EXPECT_EQ(h.rdram.half(slot(2) + 2), 4u);
        EXPECT_EQ(h.rdram.byte(slot(2)), 1u);
        // The floor is looked up at the new place, -1000 - 1500 = -2500 and -2000 + 1200 = -800,
        // so both offsets must be applied before the height is known.
        EXPECT_EQ(floor.calls()[0].f12, -2500.0f);
        EXPECT_EQ(floor.calls()[0].f14, 20000.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-800.0f));
    }
}

// The answer is 1 only when the horizontal check passes and the slot's y is at most 1500 above the
// centre: -100 + 1500 = 1400 passes, 1401 fails. The third case has a fitting height but fails the
// horizontal check.
TEST(Group14_170, SlotNearTheCentre) {
    struct Case {
        uint32_t near;
        int32_t y;
        uint32_t want;
    };
    for (const Case& c : {Case{1, 1400, 1}, Case{1, 1401, 0}, Case{0, 0, 0}}) { // the centre's y -100, + 1500
        Fake<fn::func_802DFD50> near([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Harness h;
        h.rdram.write_words(0x80361400, {entries});
        put_s16(h, 0x80361422, -10);
        put_s16(h, 0x80361424, -100);
        put_s16(h, 0x80361426, -20);
        plant_slot(h, 4, 1, 0, 0, c.y, 0);
        h.args({4}).sets({reg::v0}).call(func_802E0E24);
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(near.calls()[0].a, (std::array<uint32_t, 4>{4, 0xFFFFFFF6, 0xFFFFFFEC, 1000}));
    }
}

TEST(Group14_170, OffsetRotationAgainstAFloatReference) {
    struct Case {
        uint16_t p, q;
    };
    // No turn must return the vectors unchanged. A quarter turn of p alone sends (0, 100, 0) to
    // (0, 0, -100), and the last case mixes both angles.
    for (const Case& c : {Case{0, 0}, Case{0x4000, 0}, Case{0x1000, 0x2000}}) {
        Harness h;
        // A full sine table from the host's sin, planted by the test.
        std::vector<float> table(5120);
        // 4096 entries make a full turn and 1024 more repeat the first quarter, so a cosine is
        // read 1024 entries past the sine without wrapping. The highest possible index is 4095 +
        // 1024 = 5119.
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::sin(static_cast<double>(i) * 2.0 * M_PI / 4096.0));
        }
        h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
        const int16_t in[3][3] = {{100, 0, 0}, {0, 100, 0}, {-30, -40, -50}};
        const uint32_t at[3] = {0x80320000, 0x80320010, 0x80320020};
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 3; ++k) {
                put_s16(h, at[v] + 2 * k, in[v][k]);
            }
        }
        h.args({at[0], at[1], at[2], c.p}).stack_args({c.q}).call(func_802DEF2C, {{0x80320000, 0x30}});
        const auto sn = [&](uint32_t a) { return table[static_cast<uint16_t>(a) >> 4]; };
        const auto cs = [&](uint32_t a) { return table[(static_cast<uint16_t>(a) >> 4) + 1024]; };
        // The reference uses q negated: for q = 0x2000 the cast to uint16_t turns -0x2000 into
        // 0xE000, index 3584.
        const float cp = cs(c.p), sp = sn(c.p), cq = cs(-c.q), sq = sn(-c.q);
        for (int v = 0; v < 3; ++v) {
            const float x = in[v][0], y = in[v][1], z = in[v][2];
            const int16_t want[3] = {static_cast<int16_t>(std::trunc(x * cq + y * (sp * sq) - z * (cp * sq))),
                                     static_cast<int16_t>(std::trunc(y * cp + z * sp)),
                                     static_cast<int16_t>(std::trunc(x * sq - y * (sp * cq) + z * (cp * cq)))};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at[v] + 2 * k)), want[k]) << c.p << " " << v << k;
            }
            if (c.p == 0 && c.q == 0) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at[v] + 2 * k)), in[v][k]);
                }
            }
        }
    }
}

// x' = (x cq + y (sp sq)) - z (cp sq) and z' = (x sq - y (sp cq)) + z (cp cq), left to right: with these planted
// sines the other groupings truncate to 226 (not 227) and -118 (not -117).
TEST(Group14_170, OffsetRotationSumsLeftToRight) {
    struct Case {
        float cp, sp, cq, sq;
        int16_t x, y, z;
        int k; // the component the grouping tells
        int16_t want;
    };
    // In decimals the first case sums to 233.792 - 3.881152 - 2.910864 = 226.999984, and float
    // rounding along the tested order lifts it to 227.
    const Case cases[] = {{0.074f, -0.296f, 0.832f, 0.298f, 281, 44, 132, 0, 227},
                          {-0.271f, -0.525f, 0.2f, -0.907f, 92, -262, 130, 2, -117}};
    for (const Case& c : cases) {
        Harness h;
        // A cosine is the sine entry 0x4000 further on, hence 0x5000 and 0x6000. The four values
        // need not form real pairs, since the routine only multiplies and adds them.
        plant_sine(h, 0x1000, c.sp); // p = 0x1000
        plant_sine(h, 0x5000, c.cp);
        plant_sine(h, 0x2000, c.sq); // q = 0x2000, passed as -0x2000
        plant_sine(h, 0x6000, c.cq);
        const uint32_t at = 0x80320000;
        put_s16(h, at, c.x);
        put_s16(h, at + 2, c.y);
        put_s16(h, at + 4, c.z);
        h.args({at, at + 0x10, at + 0x20, 0x1000}).stack_args({static_cast<uint32_t>(-0x2000)})
            .call(func_802DEF2C, {{0x80320000, 0x30}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at + 2 * c.k)), c.want) << c.k;
    }
}

// One call turns five particles, starting at the index in a1, into 15 vertices of 16 bytes, the
// 240 bytes requested. The second pass makes the allocation fail.
TEST(Group14_170, FifteenVertices) {
    for (uint32_t room : {240u, 0u}) {
        Fake<fn::func_80278F2C> alloc([&](uint8_t*, velkor_context* c) { returns(c, room ? buffer : 0); });
        Harness h;
        h.rdram.write_words(0x80361400, {entries});
        for (uint32_t i = 0; i < 7; ++i) {
            plant_slot(h, i, 1, 0, 1000 * static_cast<int32_t>(i), -5, 70000 + static_cast<int32_t>(i));
        }
        for (uint32_t t = 0; t < 3; ++t) {
            // The second word is half position, half flag: z replaces the upper 0xAAAA while the
            // lower half, equal to t, must survive. The first word is overwritten in full and the
            // last two are copied.
            h.rdram.write_words(0x80331758 + 16 * t, {0x11111111 * (t + 1), 0xAAAA0000 + t, 0x12345678, 0xFF00FF00 + t});
        }
        const uint32_t offsets[3] = {0x80320000, 0x80320010, 0x80320020};
        for (uint32_t k = 0; k < 3; ++k) {
            put_s16(h, offsets[k], static_cast<int16_t>(10 * (k + 1)));
            put_s16(h, offsets[k] + 2, static_cast<int16_t>(-1));
            put_s16(h, offsets[k] + 4, 2);
        }
        constexpr uint32_t command = 0x80330000;
        h.rdram.write_words(command, {0xCCCCCCCC, 0xCCCCCCCC});
        h.args({command, 2, offsets[0], offsets[1]}).stack_args({offsets[2]}).call(func_802DF334, {{buffer, 240}, {command, 8}});
        EXPECT_EQ(alloc.calls()[0].a[0], 240u);
        if (room == 0) {
            EXPECT_EQ(h.rdram.word(command), 0xCCCCCCCCu);
            continue;
        }
        EXPECT_EQ(h.rdram.word(command), 0x04E000F0u);
        EXPECT_EQ(h.rdram.word(command + 4), buffer & 0x1FFFFFFF);
        for (uint32_t v = 0; v < 15; ++v) {
            const uint32_t vertex = buffer + 16 * v;
            // Three vertices share a particle: v = 4 is corner 1 of particle 3, with x = 3000 + 20
            // = 3020.
            const uint32_t particle = 2 + v / 3, corner = v % 3;
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(vertex)), static_cast<int16_t>(1000 * particle + 10 * (corner + 1))) << v;
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(vertex + 2)), -6) << v;
            EXPECT_EQ(h.rdram.half(vertex + 4), static_cast<uint16_t>(70000 + particle + 2)) << v; // low 16 bits
            EXPECT_EQ(h.rdram.half(vertex + 6), corner) << v; // the template's flag
            EXPECT_EQ(h.rdram.word(vertex + 8), 0x12345678u);
            EXPECT_EQ(h.rdram.word(vertex + 12), 0xFF00FF00u + corner);
        }
    }
}

// Seven particles need two groups of five, starting at 0 and 5. The corner offsets are shaped and
// rotated once, then reused by both groups, which each add a colour, vertices and triangles.
TEST(Group14_170, ParticleDisplayList) {
    constexpr uint32_t cursor = 0x80361434;
    Fake<fn::func_80278F2C> alloc([](uint8_t*, velkor_context* c) { returns(c, buffer); });
    Fake<fn::func_802DE114> angles([](uint8_t* r, velkor_context* c) {
        sh(r, gpr(c, reg::a2), 0x1111);
        sh(r, gpr(c, reg::a3), 0x2222);
        sh(r, stack_arg(r, c, 0), 0x3333);
    });
    Fake<fn::func_802E1414> shape;
    Fake<fn::func_802DEF2C> rotate;
    // One colour command per group.
    Fake<fn::func_802E1A20> colour([](uint8_t* r, velkor_context* c) {
        // This callee emits through the shared cursor, so func_802E1BB8 must store its position
        // there before the call and read it back afterwards, or these two words would be
        // overwritten.
        const uint32_t at = lw(r, 0x80361434);
        sw(r, at, 0xFA000000);
        sw(r, at + 4, gpr(c, reg::a1));
        sw(r, 0x80361434, at + 8);
    });
    // By contrast, this callee gets the command's address in a0 and leaves the cursor alone, so
    // the caller has to step over the 8 bytes itself.
    Fake<fn::func_802E1618> vertices([](uint8_t* r, velkor_context* c) {
        sw(r, gpr(c, reg::a0), 0x04E000F0);
        sw(r, gpr(c, reg::a0) + 4, 0x100 + gpr(c, reg::a1));
    });
    Harness h;
    h.rdram.write_words(0x8036143C, {7});
    h.args({11, 0xA1, 0xA2, 0xA3}).sets({reg::v0}).call(func_802E1BB8, {{buffer, 160}, {cursor, 4}});
    EXPECT_EQ(h.v0(), buffer);
    EXPECT_EQ(alloc.calls()[0].a[0], 160u);
    EXPECT_EQ(angles.calls()[0].a[0], 0xA3u);
    EXPECT_EQ(angles.calls()[0].a[1], 0xA2u);
    EXPECT_GT(angles.calls()[0].a[2], angles.calls()[0].a[3]); // the first angle at the highest address
    EXPECT_EQ(shape.calls()[0].a[0], 11u);
    EXPECT_EQ(shape.calls()[0].a[1], 0xA3u);
    ASSERT_EQ(rotate.calls().size(), 1u);
    // The rotation gets the same buffers as the shape call, then the second angle in a3 and the
    // third on the stack, where only the low 16 bits count.
    EXPECT_EQ(rotate.calls()[0].a[0], shape.calls()[0].a[2]);
    EXPECT_EQ(rotate.calls()[0].a[1], shape.calls()[0].a[3]);
    EXPECT_EQ(rotate.calls()[0].stack[0] & 0xFFFF, 0x3333u);
    EXPECT_EQ(rotate.calls()[0].a[3], 0x2222u);
    ASSERT_EQ(vertices.calls().size(), 2u);
    EXPECT_EQ(vertices.calls()[1].a[1], 5u);
    EXPECT_EQ(vertices.calls()[1].stack[1], 0x803317A8u);
    EXPECT_EQ(colour.calls()[1].a, (std::array<uint32_t, 4>{11, 5, colour.calls()[1].a[2], colour.calls()[1].a[3]}));
    // Two opening words, 16 for each group and four closing ones make 38 words, 152 of the 160
    // bytes requested, and the cursor must end right behind them.
    std::vector<uint32_t> want = {0x06000000, 0x0B006D38};
    for (uint32_t group : {0u, 5u}) {
        for (uint32_t w : {0xE7000000u, 0u, 0xFA000000u, group, 0x04E000F0u, 0x100u + group, 0xBF000000u, 0x000A14u,
                           0xBF000000u, 0x1E2832u, 0xBF000000u, 0x3C4650u, 0xBF000000u, 0x5A646Eu, 0xBF000000u,
                           0x788C96u}) {
            want.push_back(w);
        }
    }
    for (uint32_t w : {0x06000000u, 0x0B006AB0u, 0xB8000000u, 0u}) {
        want.push_back(w);
    }
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(h.rdram.word(buffer + 4 * static_cast<uint32_t>(i)), want[i]) << i;
    }
    EXPECT_EQ(h.rdram.word(cursor), buffer + 4 * static_cast<uint32_t>(want.size()));
}

// A failed allocation must be noticed before anything else happens: the result is 0, the cursor
// keeps its planted value and the log holds the allocation alone.
TEST(Group14_170, ParticleDisplayListWithoutMemory) {
    Fake<fn::func_80278F2C> alloc([](uint8_t*, velkor_context* c) { returns(c, 0); });
    Harness h;
    h.rdram.write_words(0x8036143C, {7});
    h.rdram.write_words(0x80361434, {0x12345678});
    h.args({11, 0, 0, 0}).sets({reg::v0}).call(func_802E1BB8);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(0x80361434), 0x12345678u);
    EXPECT_EQ(call_log().size(), 1u);
}
