// Object routines: timed spawners, circling, rocking and set-up.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

// Runs object routines one at a time on planted memory and compares positions, counters, states
// and the ordered list of calls they make. place_objects sets up the object and the primary
// object, fakes answer for spawns, random draws and sounds, and expect_calls then matches the
// whole call log, which is why the log is cleared before each run. Spawn fakes hand back fixed
// child addresses, so that what a routine writes into a new child can be read afterwards. The sine
// helpers recompute the values expected from the table that plant_sine puts in memory.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t parent = 0x80314000;
constexpr uint32_t child = 0x80318000;
constexpr uint32_t child2 = 0x80319000;
// The objects lie at least 0x1000 apart, so these ranges of 0x200 bytes never overlap, and the
// highest object offset checked here, 0x16C, falls inside them.
const Range object_bytes{obj, 0x200};
const Range child_bytes{child, 0x200};

// 4096 entries make one full turn. The sine is taken in double and narrowed once at the end,
// because the position checks compare floats exactly.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }
// The low four bits of the angle are dropped, so 0x2345 uses entry 0x234.
float table_sine(uint16_t a) { return entry(a >> 4); }
// A quarter turn is 1024 entries. The index can reach 5119, which is fine because entry computes
// its value and reads no array.
float table_cosine(uint16_t a) { return entry((a >> 4) + 1024u); }

// Lets negative values stand in braced lists of unsigned words, where a negative constant would
// not compile; -5631 becomes 0xFFFFEA01.
uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// Copies the stored x and z back and enters state 3, unless bit 0x8 of the argument is set or the
// state is already 2.
TEST(Group15_169, BackToTheStoredPoint) {
    struct Case {
        uint32_t flags;
        int32_t state;
        bool moved;
    };
    // 0xFFF7 sets every low bit except 0x8 and still moves the object, so no other bit in that
    // half blocks it.
    const Case cases[] = {{0xFFF7, 1, true}, {0x0008, 1, false}, {0x00010000, 0, true}, {0, 2, false}, {0x7, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.rdram.write_f32(obj + 0xA0, 1.0f);
        h.rdram.write_f32(obj + 0xA8, 3.0f);
        h.rdram.write_f32(obj + 0xF8, -11.5f);
        h.rdram.write_f32(obj + 0x100, 33.25f);
        h.args({c.flags}).call(func_802EB5C4, {object_bytes});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.moved ? -11.5f : 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.moved ? 33.25f : 3.0f);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.moved ? 3 : c.state);
    }
}

// Nothing follows the sinking call until it returns exactly 1; a 2 is treated like 0. After that
// the parameter at +0x144 chooses between the travel path and the launch path.
TEST(Group15_169, SunkAway) {
    struct Case {
        const char* name;
        uint32_t gone;
        int32_t parameter, mark;
        int32_t count_after;
        std::vector<Expected> calls;
    };
    const Expected sink{fn::func_802E5B18};
    const Expected puff{fn::func_802A37AC};
    // A non-zero parameter, negative included, gives the puff and then a travel call whose target
    // depends on the mark; only a mark other than 16 adds a spawn. With parameter 0 the launch
    // routine runs instead, and mark 1 also raises the parent's count from 4 to 5.
    const Case cases[] = {
        {"sinking", 0, 1, 16, 4, {sink}},
        {"result 2 is not gone", 2, 0, 1, 4, {sink}},
        {"gone, mark 16", 1, 1, 16, 4, {sink, puff, {fn::func_802F2B88, {skip, skip, bits(-4335.0f)}, {130.0f, 1600.0f}}}},
        {"gone, other mark", 1, -1, 1, 4,
         {sink, puff, {fn::func_802F2B88, {skip, skip, bits(-6800.0f)}, {0.0f, 2468.5f}},
          {fn::func_8029E9AC, {obj, 0, 0, 0x13000C64}, {}, {0, 154, word(-5631), 0, 0, 0}}}},
        {"parameter 0, mark 1", 1, 0, 1, 5, {sink, {fn::func_802EB7E0}}},
        {"parameter 0, mark 2", 1, 0, 2, 4, {sink, {fn::func_802EB7E0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802E5B18> sinking(gives(c.gone));
        Fake<fn::func_802A37AC> burst;
        Fake<fn::func_802F2B88> travel;
        Fake<fn::func_8029E9AC> spawn(gives(child));
        Fake<fn::func_802EB7E0> launch;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 100, 0, 0);
        // The parent is reached through this pointer, so it must be planted for the count to be
        // found.
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_words(obj + 0x144, {word(c.parameter)});
        h.rdram.write_words(obj + 0xF4, {word(c.mark)});
        h.rdram.write_words(parent + 0x104, {4});
        // An odd value planted where the routine reads its height, so the 2468.5 in the expected
        // call can only come from this word.
        h.rdram.write_f32(0x80338594, 2468.5f);
        h.call(func_802EB8B0, {{parent + 0x104, 4}});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, parent + 0x104), c.count_after);
    }
}

// Spawns at the given point, marks the child and returns its address in v0.
TEST(Group15_169, SpawnsAMarkedChild) {
    struct Case {
        uint32_t x, y, z, angle, yaw;
    };
    // Only the low half of the angle is used, and it is sign-extended: 0x0001C000 arrives as
    // 0xFFFFC000, while 0x7FFF stays positive.
    const Case cases[] = {{4454, 307, word(-5426), 0, 0}, {3840, 307, word(-6041), 0x0001C000, 0xFFFFC000}, {1, 2, 3, 0x7FFF, 0x7FFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Fake<fn::func_8029E9AC> spawn(gives(child));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        // Non-zero leftovers, so a missing write to either word would be noticed.
        h.rdram.write_words(child + 0xF4, {7});
        h.rdram.write_words(child + 0x144, {9});
        h.sets({reg::v0}).args({c.x, c.y, c.z, c.angle}).call(func_802EBB74, {child_bytes});
        expect_calls({{fn::func_8029E9AC, {obj, 0, 86, 0x1300362C}, {}, {c.x, c.y, c.z, 0, c.yaw, 0}}});
        EXPECT_EQ(h.v0(), child);
        EXPECT_EQ(h.rdram.word(child + 0xF4), 1u);
        EXPECT_EQ(h.rdram.word(child + 0x144), 0u);
    }
}

// The scale grows with the timer as t / 14 * 9 + 1, which gives 19 at t = 28, where the object
// also ends.
TEST(Group15_169, GrowingBurst) {
    struct Case {
        int32_t t;
        float scale;
        bool spawns;
        int32_t counter_after;
        int16_t active_after;
    };
    // Among these timers the counter goes up on even values only, and a child is spawned on
    // multiples of 4 up to 16. So 2 counts without spawning, 3 does neither, and 20 is too late to
    // spawn.
    const Case cases[] = {
        {0, 1.0f, true, 6, 1},
        {4, static_cast<float>(static_cast<double>(4.0f / 14.0f) * 9.0 + 1.0), true, 6, 1},
        {16, static_cast<float>(static_cast<double>(16.0f / 14.0f) * 9.0 + 1.0), true, 6, 1},
        {20, static_cast<float>(static_cast<double>(20.0f / 14.0f) * 9.0 + 1.0), false, 6, 1},
        {2, static_cast<float>(static_cast<double>(2.0f / 14.0f) * 9.0 + 1.0), false, 6, 1},
        {3, static_cast<float>(static_cast<double>(3.0f / 14.0f) * 9.0 + 1.0), false, 5, 1},
        {28, 19.0f, false, 6, 0},
        {-60, -37.57142639160156f, true, 6, 1}, // the quotient in f32 (in double it gives -37.57143)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Three different draws, so that using one twice would shift the child differently.
        const float draws[] = {0.5f, 0.25f, 0.75f};
        int drawn = 0;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029EDCC> spawn(gives(child));
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[drawn++ % 3]); });
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 0, 0, c.t);
        h.rdram.write_words(obj + 0xF0, {5});
        half(h, obj + 0x74, 1);
        h.rdram.write_f32(child + 0xA0, 10.0f);
        h.rdram.write_f32(child + 0xA4, 20.0f);
        h.rdram.write_f32(child + 0xA8, 30.0f);
        h.rdram.write_f32(child + 0xB0, 1.0f);
        h.call(func_802ECD0C, {object_bytes, child_bytes});
        // The scale call comes first in every case, and a spawn is followed by exactly three
        // random draws.
        std::vector<Expected> calls = {{fn::func_8029F430, {}, {c.scale}}};
        if (c.spawns) {
            calls.push_back({fn::func_8029EDCC, {obj, 102, 0x13003840}});
            for (int i = 0; i < 3; ++i) {
                calls.push_back({fn::func_80383CB4});
            }
        }
        expect_calls(calls);
        // The child moves by -100 in x and -250 in z from where it was spawned, and its y is left
        // alone.
        EXPECT_EQ(h.rdram.f32(child + 0xA0), c.spawns ? -90.0f : 10.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 20.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xA8), c.spawns ? -220.0f : 30.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), c.spawns ? 8.5f : 1.0f);
        EXPECT_EQ(word_s(h, obj + 0xF0), c.counter_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x74)), c.active_after);
    }
}

// Takes its centre from the primary object and faces the opposite way. Levels 30 and 33 get the
// near set-up, while 29 and 31 do not.
TEST(Group15_169, SetUpBehindThePrimaryObject) {
    struct Case {
        int16_t level, angle;
        bool near;
        int32_t heading;
    };
    // The heading is the signed angle plus 0x8000: -0x7000 gives 0x1000, and 0x7FFF gives 0xFFFF
    // without wrapping.
    const Case cases[] = {{30, 0x1000, true, 0x9000}, {33, -0x7000, true, 0x1000}, {31, 0, false, 0x8000}, {29, 0x7FFF, false, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Fake<fn::func_8029F430> scale;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        // The models are reached through a pointer to a table of words; entry 204 serves the near
        // set-up and entry 122 the other.
        h.rdram.write_words(0x8032DDC4, {0x80320000});
        h.rdram.write_words(0x80320000 + 4 * 122, {0x06001220});
        h.rdram.write_words(0x80320000 + 4 * 204, {0x06002040});
        half(h, 0x8032DDF8, c.level);
        h.rdram.write_f32(primary + 0x20, 100.5f);
        h.rdram.write_f32(primary + 0x24, 200.25f);
        h.rdram.write_f32(primary + 0x28, -300.75f);
        half(h, primary + 0x1C, c.angle);
        h.rdram.write_f32(0x80338604, 1.5f);
        h.rdram.write_f32(0x80338608, 0.625f);
        // Three different words show that the first is cleared, the middle one is kept and the
        // last is always rewritten.
        h.rdram.write_words(obj + 0xD0, {0x11, 0x22, 0x33});
        h.call(func_802ECFAC, {object_bytes});
        expect_calls({{fn::func_8029F430, {}, {c.near ? 1.5f : 0.625f}}});
        EXPECT_EQ(h.rdram.f32(obj + 0x164), 100.5f);
        // The height is 30 above the primary object: 200.25 + 30 = 230.25.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 230.25f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), -300.75f);
        EXPECT_EQ(word_s(h, obj + 0xC8), c.heading);
        EXPECT_EQ(word_s(h, obj + 0x108), 100);
        EXPECT_EQ(h.rdram.word(obj + 0x14), c.near ? 0x06002040u : 0x06001220u);
        EXPECT_EQ(h.rdram.word(obj + 0xD0), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x22u);
        EXPECT_EQ(h.rdram.word(obj + 0xD8), c.near ? 0xC000u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.near ? 1u : 0u);
    }
}

// Circles the centre at +0x164 and +0x16C. Up to timer 34 the radius grows by 1 and a child is
// spawned on each call; from 35 on it shrinks by 20 with no spawn.
TEST(Group15_169, Circling) {
    struct Case {
        int32_t timer, radius, state_after, radius_after;
        float r;
        bool spawns;
    };
    // The distance used is half the radius before its update, truncated toward zero: 101 gives 50
    // and -101 gives -50. State 1 is entered at timer 40 exactly, not at 39 or 41.
    const Case cases[] = {
        {34, 101, 0, 102, 50.0f, true},
        {0, -101, 0, -100, -50.0f, true},
        {35, 101, 0, 81, 50.0f, false},
        {39, 60, 0, 40, 30.0f, false},
        {40, 60, 1, 40, 30.0f, false},
        {41, 60, 0, 40, 30.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_8029EDCC> spawn(gives(child));
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary, 0, 0, c.timer);
        h.rdram.write_words(obj + 0x108, {word(c.radius)});
        h.rdram.write_words(obj + 0xC8, {0x00012345});
        h.rdram.write_words(obj + 0xD4, {0x0000F800});
        h.rdram.write_f32(obj + 0xA4, 7.5f);
        h.rdram.write_f32(obj + 0x164, 1000.0f);
        h.rdram.write_f32(obj + 0x16C, -2000.0f);
        h.call(func_802ED10C, {object_bytes});
        if (c.spawns) {
            expect_calls({{fn::func_8029EDCC, {obj, 149, 0x13003888}}});
        } else {
            expect_calls({});
        }
        // The position uses the heading from before this call's step, and only its low 16 bits.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), table_sine(0x2345) * c.r + 1000.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), table_cosine(0x2345) * c.r + -2000.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 12.5f);
        // Both angles advance as full words with no wrap: 0xF800 + 0x1000 is stored as 0x10800.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x00010800u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x00014345u);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(word_s(h, obj + 0x108), c.radius_after);
    }
}

// Spawns two children 640 to either side of the object, the second with its heading turned by
// 0x8000, and then ends the object.
TEST(Group15_169, PairOnEitherSide) {
    // 0x2000 as before, and 0x1000, whose sine and cosine differ
    for (const uint32_t a : {0x2000u, 0x1000u}) {
        SCOPED_TRACE(a);
        int made = 0;
        Fake<fn::func_8029EDCC> spawn([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t c = made++ == 0 ? child : child2;
            // Gives the new child its maker's position, because the offsets checked below are
            // measured from there.
            for (uint32_t i = 0; i < 12; i += 4) {
                sw(rdram, c + 0xA0 + i, lw(rdram, gpr(ctx, reg::a0) + 0xA0 + i));
            }
            set_gpr(ctx, reg::v0, c);
        });
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0xC8, {0x00010000 + a});
        h.rdram.write_f32(obj + 0xA0, 10.0f);
        h.rdram.write_f32(obj + 0xA4, 20.0f);
        h.rdram.write_f32(obj + 0xA8, 30.0f);
        half(h, obj + 0x74, 1);
        h.call(func_802ED498, {object_bytes, child_bytes, {child2, 0x200}});
        expect_calls({{fn::func_8029EDCC, {obj, 56, 0x130038E8}}, {fn::func_8029EDCC, {obj, 56, 0x130038E8}}});
        EXPECT_EQ(h.rdram.word(child + 0xC8), 0x00010000u + a);
        EXPECT_EQ(h.rdram.word(child2 + 0xC8), 0x00018000u + a);
        EXPECT_EQ(h.rdram.f32(child + 0xA0), 10.0f + table_cosine(a) * 640.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xA8), 30.0f + table_sine(a) * 640.0f);
        // A negated distance puts the second child opposite the first along the same line.
        EXPECT_EQ(h.rdram.f32(child2 + 0xA0), 10.0f + table_cosine(a) * -640.0f);
        EXPECT_EQ(h.rdram.f32(child2 + 0xA8), 30.0f + table_sine(a) * -640.0f);
        EXPECT_EQ(h.rdram.f32(child2 + 0xA4), 20.0f);
        EXPECT_EQ(h.rdram.half(obj + 0x74), 0u);
    }
}

// The angle moves by 256 per call, up in states 0 and 2, down in states 1 and 3, and is held
// between a low limit and 0. States 0 and 1 swap when a limit is reached.
TEST(Group15_169, Rocking) {
    struct Case {
        const char* name;
        int32_t state;
        uint32_t angle;
        int32_t timer;
        uint32_t frame;
        uint32_t angle_after;
        int32_t state_after;
        uint32_t sound; // 0: none
    };
    // Going down, -7933 gives -8189, which is kept, but -7934 gives -8190, which is replaced by
    // 0xDFFF with the upper half clear. Going up, -256 reaches 0 and can turn, while -257 stops at
    // -1. A turn also needs a timer above 50 and a suitable frame: 8 and 16 pass, while 9, 12 and
    // 17 do not. The angle is clamped even when the turn is refused.
    const Case cases[] = {
        {"rocking down", 0, word(-8000), 99, 8, word(-7744), 0, 0},
        {"past the low limit, turns", 1, word(-8000), 51, 8, 0xDFFF, 0, 0x30344081},
        {"at the low limit", 1, word(-7933), 51, 8, word(-8189), 1, 0},
        {"past it, too early", 1, word(-7934), 50, 8, 0xDFFF, 1, 0},
        {"past it, frame bits set", 1, word(-7934), 51, 9, 0xDFFF, 1, 0},
        {"the clamp repeats", 1, 0xDFFF, 51, 12, 0xDFFF, 1, 0},
        {"the low half only", 3, 0x0001E000, 0, 8, 0xDFFF, 3, 0},
        {"back at 0, turns", 0, word(-256), 51, 16, 0, 1, 0x30354081},
        {"back at 0, frame bits set", 0, word(-256), 51, 17, 0, 0, 0},
        {"just below 0", 0, word(-257), 51, 16, word(-1), 0, 0},
        {"other state above 0", 2, 0x00010005, 10, 16, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA1E0> sound;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, c.timer);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(obj + 0xD8, {c.angle});
        h.call(func_802ED62C, {object_bytes});
        EXPECT_EQ(h.rdram.word(obj + 0xD8), c.angle_after);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        if (c.sound) {
            expect_calls({{fn::func_802CA1E0, {c.sound}}});
        } else {
            expect_calls({});
        }
    }
}

// Sets a random starting timer and keeps the current x at +0x100.
TEST(Group15_169, RandomStartSetUp) {
    // The timer is draw * 100 with the fraction dropped, so the draws give 50, 99 and 0; even the
    // largest draw stays below 100.
    for (const float draw : {0.5f, 65535.0f / 65536.0f, 0.0f}) {
        SCOPED_TRACE(draw);
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draw); });
        Harness h;
        // 77 matches none of the three expected timers, so a skipped write could not pass.
        place_objects(h, obj, primary, 0, 0, 77);
        h.rdram.write_words(obj + 0xD4, {0x00001000});
        h.rdram.write_f32(obj + 0xA0, -45.5f);
        h.call(func_802ED78C, {object_bytes});
        // 0x1000 - 0x4000 goes below zero and is stored sign-extended, as a full word.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0xFFFFD000u);
        EXPECT_EQ(h.rdram.f32(obj + 0x100), -45.5f);
        EXPECT_EQ(word_s(h, obj + 0x154), static_cast<int32_t>(draw * 100.0f));
    }
}
