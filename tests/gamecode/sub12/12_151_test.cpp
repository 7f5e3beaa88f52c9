// Linked-segment objects and the streak record.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The object under test sits at cur and the object it links to at head. They lie 0x2000 apart, so
// two windows of `whole` bytes can't overlap.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t head = 0x80302000;
constexpr uint32_t whole = 0x260;

// Base fixture: the word at 0x80361160 points to cur, which is how a routine called without object
// arguments can reach it. Build a new one for each case, because runs change its memory.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        // Each word from +0x88 to +0x1C4 starts as 0x01000000 plus its own offset. A field the
        // routine leaves alone can then be recognised: +0xF0 still reads 0x010000F0 afterwards,
        // and no cleared or freshly set field looks like that.
        for (uint32_t off = 0x88; off < 0x1C8; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        // The link word at +0x68 lies below the filled range, so the loop doesn't touch it. Tests
        // that need an object linked to itself overwrite it with cur.
        rdram.write_words(cur + 0x68, {head});
    }
    // With two arguments these accessors write and with one they read; offsets count from cur.
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // Reads a full 32-bit word from head, despite the short name.
    uint32_t hword(uint32_t off) { return rdram.word(head + off); }
    // The third range covers the five words of the streak record: a pointer at 0x80361474, the
    // count at 0x80361478 and three floats from 0x8036147C, 0x14 bytes in all.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {head, whole}, {0x80361474, 0x14}}); }
};

} // namespace

// The state word starts as 0x0100014C, so reading 1 proves that the routine wrote it.
TEST(Group12_151, ReactionSetsStateOne) {
    Object h;
    h.run(func_802FF94C);
    EXPECT_EQ(h.word(0x14C), 1u);
}

namespace {

// Extends the base with a head at a known place and with fakes for the callees of func_802FDA28.
// Some fakes capture `this` and read `normal` and `reacted` when they are called, so a test may
// change these after construction, but a Segment must not be copied or moved.
struct Segment : Object {
    uint32_t normal = 1, reacted = 0;
    // A nonzero reply lets the routine go on; 0 makes it stop after this one call.
    Fake<fn::func_802FB87C> special{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, normal); }};
    Fake<fn::func_802A0568> release;
    Fake<fn::func_802A2320> step;
    Fake<fn::func_802FAD34> timer;
    // Adds 0.1 to the float that a0 points to and applies no limit, so tests can follow the
    // changed value into the calls and positions that come later.
    Fake<fn::func_802FA544> grow{[](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 0.1f);
    }};
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802FB518> react{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, reacted); }};
    Fake<fn::func_802A05B4> out;
    Fake<fn::func_802FB128> fall;
    Fake<fn::func_802A2348> ground;
    Segment() {
        // The base constructor has already run, so the writes below replace its fill pattern. The
        // expected positions are worked out with table_sine, so the table has to be in memory
        // before the run.
        plant_sine_table(*this);
        // This 3 is the factor of 2048 in the angle that the placement test computes.
        rdram.write_words(0x8032D5D4, {3});
        // The head's position: x, y and z at +0xA0, +0xA4 and +0xA8.
        rdram.plant_table<float>(head + 0xA0, {100.0f, 200.0f, 300.0f});
        rdram.write_words(head + 0x14C, {1});
        // On the head, +0xF4 is the mask of present segments and +0xF8 their count. The growth at
        // +0xFC and the hit flag at +0x100 follow.
        rdram.write_words(head + 0xF4, {0x0000000F, 5});
        rdram.write_f32(head + 0xFC, 0.5f);
        rdram.write_words(head + 0x100, {0});
        f32(0x30, 2.0f);
        f32(0xA4, 0.0f);
        // State 6 comes back as the second argument of `react`.
        word(0x14C, 6);
    }
};

} // namespace

// Checks renumbering, growth and placement together, since the later steps use the results of the
// earlier ones.
TEST(Group12_151, SegmentKeepsPlaceAndClosesGaps) {
    struct Case {
        int32_t number;
        uint32_t mask;
        int32_t count;
        float growth;
        int32_t number_after;
        uint32_t mask_after;
        bool grows;
    };
    // The top segment has the number count - 1, here 4. In the row with mask 0x13, binary 10011,
    // segment 3 finds bit 2 clear: it moves down, sets bit 2 and leaves bit 3 clear, which gives
    // 10111, or 0x17. The last row shows that bit positions are taken modulo 32.
    const Case cases[] = {
        {1, 0x0, 5, 0.5f, 1, 0x0, false},          // below 2: no mask test
        {4, 0x1F, 5, 0.5f, 4, 0x1F, true},         // the top segment grows the head
        {4, 0x1F, 5, 1.0f, 4, 0x1F, false},        // grown
        {3, 0x1F, 5, 0.5f, 3, 0x1F, false},        // not the top
        {3, 0x13, 5, 0.5f, 2, 0x17, false},        // bit 2 missing: takes number 2, clears bit 3
        {33, 0x2, 5, 0.5f, 32, 0x1, false},        // bit index wraps: tests bit 0, clears bit 1
    };
    for (const Case& c : cases) {
        Segment h;
        h.rdram.write_words(head + 0xF4, {c.mask, static_cast<uint32_t>(c.count)});
        h.rdram.write_f32(head + 0xFC, c.growth);
        h.word(0x144, static_cast<uint32_t>(c.number));
        h.run(func_802FDA28);
        const std::string tag = std::to_string(c.number) + "/" + std::to_string(c.mask);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x144)), c.number_after) << tag;
        EXPECT_EQ(h.hword(0xF4), c.mask_after) << tag;
        EXPECT_EQ(h.grow.calls().size(), c.grows ? 1u : 0u) << tag;
        if (c.grows) {
            // The fourth argument is compared with itself, so just the first three count: the
            // address of the head's growth, the limit 1.0 and the step 0.1, both passed as raw
            // float bits.
            EXPECT_EQ(h.grow.calls()[0].a, (std::array<uint32_t, 4>{head + 0xFC, f32_to_bits(1.0f), f32_to_bits(0.1f),
                                                                    h.grow.calls()[0].a[3]}));
            // The scale uses the growth after the fake has raised it, (0.5 + 0.1) * 3, so scaling
            // must follow growing.
            EXPECT_EQ(h.scale.calls()[0].f12, (c.growth + 0.1f) * 3.0f);
        }
        // Placement uses the number after any renumbering, so a segment that closes a gap moves to
        // its new place in the same run.
        const int32_t n = c.number_after;
        // Each number adds 16384, a quarter of the 65536 units in a turn. Number 4 gives 6144 +
        // 65536, which the mask brings back to 6144, so segments four apart share an angle.
        // Shifting right by 4 gives a table index, and adding 1024 moves it a quarter turn on, to
        // the cosine.
        const uint32_t a = (3u * 2048u + static_cast<uint32_t>(n) * 16384u) & 0xFFFF;
        EXPECT_EQ(h.f32(0xA0), 100.0f + table_sine((a >> 4) + 1024) * 6.0f) << tag;
        EXPECT_EQ(h.f32(0xA8), 300.0f + table_sine(a >> 4) * 6.0f) << tag;
        const float growth = c.grows ? c.growth + 0.1f : c.growth;
        // For number 4 of 5 with growth 0.6 this is 200 + (120 - 240) + 72 = 152. The comparison
        // is exact, so keep the grouping: another order of float additions could round
        // differently.
        const float y = (200.0f + static_cast<float>((c.count - n) * 120 - 240)) + growth * 120.0f;
        // The height started at 0 and may only rise. Number 32 has a target of -3220, so it stays
        // at 0.
        EXPECT_EQ(h.f32(0xA4), y > 0.0f ? y : 0.0f) << tag;
        EXPECT_EQ(h.word(0x198), n == 0 ? 1u : 0u);
        // With nothing hit, the segment's own countdown is set from its number: 36 for number 4,
        // so lower segments have shorter waits.
        EXPECT_EQ(h.word(0xF8), static_cast<uint32_t>(n * 4 + 20)) << tag;
        EXPECT_EQ(h.f32(0xDC), 44.0f);
        ASSERT_EQ(h.timer.calls().size(), 1u);
        EXPECT_EQ(h.timer.calls()[0].a, (std::array<uint32_t, 4>{cur + 0x110, 30, 60, 4}));
        ASSERT_EQ(h.react.calls().size(), 1u);
        EXPECT_EQ(h.react.calls()[0].a[0], 0x80332880u);
        EXPECT_EQ(h.react.calls()[0].a[1], 6u);
        EXPECT_EQ(h.react.calls()[0].a[2], 0x80332890u);
        // This is -78 as a signed 32-bit word.
        EXPECT_EQ(h.ground.calls()[0].a[0], 0xFFFFFFB2u);
    }
}

// For segment 1 the target is 200 + 240 + 60 = 500. Starting at 1000 keeps both the height and the
// -7 at +0xB0; starting at -1000 lifts the height to 500 and clears +0xB0.
TEST(Group12_151, SegmentHeightOnlyRises) {
    for (float y : {1000.0f, -1000.0f}) {
        Segment h;
        h.word(0x144, 1);
        h.f32(0xA4, y);
        h.f32(0xB0, -7.0f);
        h.run(func_802FDA28);
        const float target = (200.0f + static_cast<float>((5 - 1) * 120 - 240)) + 0.5f * 120.0f;
        EXPECT_EQ(h.f32(0xA4), y > target ? y : target);
        EXPECT_EQ(h.f32(0xB0), y > target ? -7.0f : 0.0f);
    }
}

// Separates a segment's own hit from the effect of a hit on segment 0, which reaches the others
// through the head's flag at +0x100.
TEST(Group12_151, SegmentHitAndCountdowns) {
    struct Case {
        std::string name;
        int32_t number;
        uint32_t reacted, head_hit;
        int32_t own_count;
        int32_t head_count_after;
        uint32_t head_hit_after, mask_after;
        int32_t own_count_after, flag_198;
        bool fell;
    };
    // A hit takes one from the head's count and clears the segment's mask bit: 0x0F becomes 0x07
    // for number 3. Segment 0 also raises the head's flag. Once that is up, the others count down
    // and fall on passing below 0, so a count of 1 survives this run and a count of 0 doesn't. The
    // quiet row resets its countdown to 2 * 4 + 20 = 28.
    const Case cases[] = {
        {"hit", 3, 1, 0, 9, 4, 0, 0x07, 9, 0, false},
        {"hit segment 0", 0, 1, 0, 9, 4, 1, 0x0E, 9, -1, false},
        {"after segment 0, counting", 2, 0, 1, 1, 5, 1, 0x0F, 0, 0, false},
        {"after segment 0, passes 0", 2, 0, 1, 0, 4, 1, 0x0F, -1, 0, true},
        {"quiet", 2, 0, 0, 0, 5, 0, 0x0F, 28, 0, false},
    };
    for (const Case& c : cases) {
        Segment h;
        h.reacted = c.reacted;
        h.rdram.write_words(head + 0x100, {c.head_hit});
        h.word(0x144, static_cast<uint32_t>(c.number));
        h.word(0xF8, static_cast<uint32_t>(c.own_count));
        h.run(func_802FDA28);
        const std::string& tag = c.name;
        // The offset 0xF8 serves two purposes: on the head it is the number of segments, on the
        // segment its own countdown.
        EXPECT_EQ(static_cast<int32_t>(h.hword(0xF8)), c.head_count_after) << tag;
        EXPECT_EQ(h.hword(0x100), c.head_hit_after) << tag;
        EXPECT_EQ(h.hword(0xF4), c.mask_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF8)), c.own_count_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x198)), c.flag_198) << tag;
        EXPECT_EQ(h.fall.calls().size(), c.fell ? 1u : 0u) << tag;
        // `out` is expected when the head's flag was up before the run and the segment itself
        // didn't react.
        EXPECT_EQ(h.out.calls().size(), c.head_hit != 0 && c.reacted == 0 ? 1u : 0u) << tag;
    }
}

// Covers the two early exits. Both still set +0xDC, and the exact callee lists prove that no later
// step ran.
TEST(Group12_151, SegmentSpecialStateAndFallenHead) {
    {
        Segment h;
        h.normal = 0;
        h.run(func_802FDA28);
        EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802FB87C});
        EXPECT_EQ(h.special.calls()[0].f12, 3.0f);
        EXPECT_EQ(h.word(0xF0), 1u);
        EXPECT_EQ(h.f32(0xDC), 44.0f);
    }
    {
        Segment h;
        h.rdram.write_words(head + 0x14C, {2});
        h.run(func_802FDA28);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802FB87C, fn::func_802A0568}));
        EXPECT_EQ(h.release.calls()[0].a[0], cur);
        // The fill pattern is still there, so this exit doesn't write the 1 that the first one
        // does.
        EXPECT_EQ(h.word(0xF0), 0x010000F0u);
        EXPECT_EQ(h.f32(0xDC), 44.0f);
    }
}

// The animation rate is factor * (speed / count), raised to 1 when it comes out lower. The third
// row gives 0.5 * (3 / 2) = 0.75 and so expects 1.
TEST(Group12_151, WalkerScalesAndAnimatesBySpeed) {
    struct Case {
        int32_t state;
        uint32_t link, link_state, bits;
        float speed;
        uint32_t reacted;
        float k;
        bool released;
        std::vector<fn::Id> tail;
        // Rows that leave these out get 0.5 and 2; the last row sets both to tell the two orders
        // of arithmetic apart.
        float factor = 0.5f, count = 2.0f; // the speed factor at 0x80338A88, +0xF8
    };
    // The first row links to a head in state 0 and is released, yet its remaining calls are still
    // expected. The third row links to itself, so the head's state 0 doesn't matter there. State 3
    // has no routine of its own.
    const Case cases[] = {
        {0, head, 0, 0x0, 0.0f, 0, 1.0f, true, {fn::func_802FF600}},
        {1, head, 1, 0x1, 8.0f, 1, 0.5f * 8.0f / 2.0f, false, {fn::func_802FF868}},
        {2, cur, 0, 0x0, 3.0f, 0, 1.0f, false, {fn::func_802FF8E8}},
        {3, head, 1, 0x3, 20.0f, 0, 5.0f, false, {}},
        // 0.7 x (7 / 3) is 0x3FD11110; (0.7 x 7) / 3 would be 0x3FD11111.
        {3, head, 1, 0x0, 7.0f, 0, bits_to_f32(0x3FD11110), false, {}, 0.7f, 3.0f},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802FB87C> special{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 1); }};
        Fake<fn::func_802A0568> release;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802FAD34> timer;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_8029F514> animate;
        Fake<fn::func_802FF600> s0;
        Fake<fn::func_802FF868> s1;
        Fake<fn::func_802FF8E8> s2;
        Fake<fn::func_802FB518> react{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.reacted); }};
        Fake<fn::func_802FF584> reacted;
        Fake<fn::func_802A2348> ground;
        h.rdram.write_f32(0x80338A88, c.factor);
        h.word(0x68, c.link);
        // Written to the head even when the object links to itself.
        h.rdram.write_words(head + 0x14C, {c.link_state});
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0xF4, c.bits);
        h.f32(0xF8, c.count);
        h.f32(0xB8, c.speed);
        h.run(func_802FF96C);
        const std::string tag = std::to_string(c.state);
        EXPECT_EQ(special.calls()[0].f12, c.count);
        EXPECT_EQ(release.calls().size(), c.released ? 1u : 0u) << tag;
        EXPECT_EQ(scale.calls()[0].f12, c.count);
        EXPECT_EQ(timer.calls()[0].a, (std::array<uint32_t, 4>{cur + 0x104, 30, 50, 5}));
        EXPECT_EQ(animate.calls()[0].a[0], 0u);
        // Compares raw bits, so a difference in the last place fails.
        EXPECT_EQ(animate.calls()[0].a[1], f32_to_bits(c.k)) << tag;
        EXPECT_EQ(react.calls()[0].a[0], 0x803328C0u);
        EXPECT_EQ(react.calls()[0].a[1], 1u);
        // Bit 0 of +0xF4 picks one of two tables that lie 6 bytes apart.
        EXPECT_EQ(react.calls()[0].a[2], (c.bits & 1) != 0 ? 0x803328FAu : 0x803328F4u) << tag;
        EXPECT_EQ(reacted.calls().size(), c.reacted ? 1u : 0u);
        EXPECT_EQ(s0.calls().size() + s1.calls().size() + s2.calls().size(), c.tail.size());
        EXPECT_EQ(ground.calls()[0].a[0], 0xFFFFFFB2u);
    }
    // With a reply of 0 the routine makes no further call and writes 1 to +0xF0.
    Object h;
    Fake<fn::func_802FB87C> special{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0); }};
    h.f32(0xF8, 1.5f);
    h.run(func_802FF96C);
    EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802FB87C});
    EXPECT_EQ(h.word(0xF0), 1u);
}

// An object linked to itself is a streak head and sets up the shared record; one linked elsewhere
// just runs its own countdown.
TEST(Group12_151, StreakStartAndCountdown) {
    {
        Object h;
        Fake<fn::func_803041A0> find{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x80305000); }};
        h.word(0x68, cur);
        h.word(0xF4, 3);
        // No pointer is stored yet, and an old count of 5 has to be cleared.
        h.rdram.write_words(0x80361474, {0, 5});
        h.run(func_803043F8);
        EXPECT_EQ(find.calls()[0].a[0], 0x13004A58u);
        EXPECT_EQ(h.rdram.word(0x80361474), 0x80305000u);
        EXPECT_EQ(h.rdram.word(0x80361478), 0u);
        EXPECT_EQ(h.word(0xF4), 3u); // a head's own count is not counted down
    }
    // The countdown stops at 0 and leaves negative values as they are: 1 becomes 0, while 0 and -3
    // stay. The record's count of 5 must survive, as it belongs to the head.
    for (int32_t count : {1, 0, -3}) {
        Object h;
        Fake<fn::func_803041A0> find;
        h.word(0xF4, static_cast<uint32_t>(count));
        h.rdram.write_words(0x80361478, {5});
        h.run(func_803043F8);
        EXPECT_TRUE(find.calls().empty());
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF4)), count > 0 ? count - 1 : count);
        EXPECT_EQ(h.rdram.word(0x80361478), 5u);
    }
}

// A streak grows while each reaction happens near the place of the last one, and starts again at 1
// otherwise.
TEST(Group12_151, StreakHeadCountsReactionsInPlace) {
    struct Case {
        std::string name;
        uint32_t reacted, count;
        float dx, distance;
        uint32_t count_after;
        bool rewards, measured;
    };
    // The current position is (3 + dx, 4, 12) from the stored one: d = 13 for dx = 0.
    const Case cases[] = {
        {"no reaction", 0, 3, 0.0f, 50.0f, 3, false, false},
        {"first", 1, 0, 500.0f, 50.0f, 1, false, false},
        {"near", 1, 3, 0.0f, 50.0f, 4, false, true},
        {"seventh near", 1, 7, 0.0f, 13.5f, 8, true, true},
        {"seventh at the distance", 1, 7, 0.0f, 13.0f, 1, false, true}, // not nearer than 13
        {"far", 1, 4, 100.0f, 50.0f, 1, false, true},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_803044DC> s0;
        Fake<fn::func_802FB938> react{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.reacted); }};
        Fake<fn::func_80323A50> root{sqrt_f12};
        Fake<fn::func_803220F0> jingle;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_80304A14> after;
        Fake<fn::func_802A2348> ground;
        h.rdram.write_f32(0x80338B5C, c.distance);
        h.word(0x14C, 0);
        h.rdram.plant_table<float>(cur + 0xA0, {10.0f + 3.0f + c.dx, 20.0f + 4.0f, 30.0f + 12.0f});
        h.f32(0xE8, 4.0f);
        h.rdram.write_words(0x80361478, {c.count});
        h.rdram.plant_table<float>(0x8036147C, {10.0f, 20.0f, 30.0f});
        // A marker: a reaction clears +0x6C, and otherwise it must still read 0x1234.
        h.word(0x6C, 0x1234);
        h.run(func_80304BA8);
        const std::string& tag = c.name;
        EXPECT_EQ(h.word(0x1C4), 0x50244081u);
        EXPECT_EQ(h.f32(0xF8), 20.0f);
        EXPECT_EQ(s0.calls().size(), 1u);
        EXPECT_EQ(react.calls()[0].a[0], 0x80332998u);
        EXPECT_EQ(react.calls()[0].a[1], 0u);
        EXPECT_EQ(h.rdram.word(0x80361478), c.count_after) << tag;
        EXPECT_EQ(root.calls().size(), c.measured ? 1u : 0u) << tag;
        if (c.measured) {
            const float dx = 3.0f + c.dx;
            // The squared distance, 144 + (16 + 9) = 169 for dx = 0. The grouping follows the
            // order in which the float sum is expected.
            EXPECT_EQ(root.calls()[0].f12, 144.0f + (16.0f + dx * dx)) << tag;
        }
        EXPECT_EQ(jingle.calls().size(), c.rewards ? 1u : 0u) << tag;
        ASSERT_EQ(spawn.calls().size(), c.rewards ? 1u : 0u) << tag;
        if (c.rewards) {
            EXPECT_EQ(spawn.calls()[0].a[1], 212u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003FDCu);
        }
        EXPECT_EQ(after.calls().size(), c.reacted ? 1u : 0u);
        EXPECT_EQ(h.word(0x6C), c.reacted ? 0u : 0x1234u) << tag;
        // Any reaction stores the current position, including one that breaks the streak, so the
        // next distance is measured from the latest place.
        EXPECT_EQ(h.rdram.f32(0x8036147C), c.reacted ? 13.0f + c.dx : 10.0f) << tag;
        EXPECT_EQ(ground.calls()[0].a[0], 78u);
    }
}

// States 0 to 7 each call one routine, after the step and before the reaction check. All eight are
// faked, so a wrong choice would show up in the callee list.
TEST(Group12_151, StreakHeadStateTable) {
    struct Case {
        int32_t state;
        fn::Id routine;
    };
    const Case cases[] = {{0, fn::func_803044DC}, {1, fn::func_80304710}, {2, fn::func_803047AC},
                          {3, fn::func_80304864}, {4, fn::func_803048EC}, {5, fn::func_80304958},
                          {6, fn::func_80304A70}, {7, fn::func_80304AE0}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_803044DC> s0;
        Fake<fn::func_80304710> s1;
        Fake<fn::func_803047AC> s2;
        Fake<fn::func_80304864> s3;
        Fake<fn::func_803048EC> s4;
        Fake<fn::func_80304958> s5;
        Fake<fn::func_80304A70> s6;
        Fake<fn::func_80304AE0> s7;
        Fake<fn::func_802FB938> react{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0); }};
        Fake<fn::func_802A2348> ground;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.run(func_80304BA8);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A2320, c.routine, fn::func_802FB938, fn::func_802A2348}))
            << c.state;
    }
    // States just outside the table, on either side, skip the state routine but still run the
    // three common calls.
    for (int32_t state : {8, -1}) {
        Object h;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802FB938> react{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0); }};
        Fake<fn::func_802A2348> ground;
        h.word(0x14C, static_cast<uint32_t>(state));
        h.run(func_80304BA8);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A2320, fn::func_802FB938, fn::func_802A2348})) << state;
    }
}

// The object stays while its number is 2 to 6 above the link's, compared in 16 bits.
TEST(Group12_151, NumberWindowAgainstTheLink) {
    struct Case {
        int16_t own, link;
        bool gone;
    };
    // In the sixth row -32768 - 32766 is -65534, which wraps to 2 and keeps the object; one more
    // on the link gives 1, which is outside the window.
    const Case cases[] = {{6, 0, false}, {7, 0, true}, {2, 0, false}, {1, 0, true}, {0, 0, true},
                          {-32768, 32766, false}, {-32768, 32767, true}}; // d wraps to 1 and to 0
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A0568> release;
        // The low half of the word at +0x144.
        h.rdram.plant_table<int16_t>(cur + 0x146, {c.own});
        h.rdram.plant_table<int16_t>(head + 0x8A, {c.link});
        h.run(func_80305BB0);
        EXPECT_EQ(release.calls().size(), c.gone ? 1u : 0u) << c.own << " " << c.link;
    }
}
