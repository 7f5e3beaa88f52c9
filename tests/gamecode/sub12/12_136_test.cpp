// Object behaviour routines, second group.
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
using gvda::testing::Call;
using gvda::testing::Harness;

namespace {

constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t parent = 0x80302000;
constexpr uint32_t carrier = 0x80303000;
constexpr uint32_t whole = 0x260;

// Sets up the current object, the reference object and the parent link, and fills the fields from
// +0x88 to +0x1B0 with 0x01000000 plus their offset. Tests below rely on that fill to prove that a
// field was left alone.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        rdram.write_words(cur + 0x68, {parent});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The parent's range is listed beside the current object's because a routine in this group can
    // store into its parent, at +0x88.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {parent, whole}}); }
};

// The fill value for offset 0x14C; a case that expects it says no state was stored.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

TEST(Group12_136, HoversOverTheRegionHeight) {
    for (int32_t parent_state : {1, 2}) {
        Object h;
        // The fake's height is negative and fractional, so the stored copy at +0xF4 also shows
        // that sign and fraction are kept.
        Fake<fn::func_80381BA0> region{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -42.5f); }};
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A3E30> table;
        Fake<fn::func_802A2644> motion;
        Fake<fn::func_802A0568> release;
        h.f32(0xA0, 7.0f);
        h.f32(0xA8, 9.0f);
        h.f32(0xFC, 12.5f);
        h.rdram.write_f32(ref + 0xA4, 100.0f);
        h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(parent_state)});
        h.run(func_802C1204);
        EXPECT_EQ(region.calls()[0].f12, 7.0f);
        EXPECT_EQ(region.calls()[0].f14, 9.0f);
        EXPECT_EQ(h.f32(0xF4), -42.5f);
        // The target height is the reference object's height plus the offset at +0xFC: 100 + 12.5
        // = 112.5. The region height does not enter into it.
        EXPECT_EQ(h.f32(0xF8), 112.5f);
        EXPECT_EQ(h.f32(0x128), 30.0f);
        EXPECT_EQ(table.calls()[0].a[0], 0x80330B84u);
        // The order matters: the region height is fetched before the state table runs, and the
        // release comes last, after the motion. The parent's state adds the release without
        // changing the earlier calls.
        std::vector<fn::Id> expected = {fn::func_80381BA0, fn::func_802A2320, fn::func_802A3E30, fn::func_802A2644};
        if (parent_state == 2) {
            expected.push_back(fn::func_802A0568);
        }
        EXPECT_EQ(callees(), expected);
    }
}

TEST(Group12_136, StateFromTheParameter) {
    struct Case {
        int32_t parameter;
        uint32_t flags, mask, word188;
        uint32_t f0;
        int32_t state;
        bool asks;
    };
    // Parameters above 2 are held to 3 at +0xF0, take state 2 and do not ask for the flags. Lower
    // ones get state 2 if the flags share a bit with their mask or if +0x188 has a bit set in its
    // top byte: 0x01000000 is enough, 0x00FFFFFF is not. Otherwise they get state 1.
    const Case cases[] = {
        {3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 3, 2, false}, {7, 0, 0, 0, 3, 2, false},
        {2, 0x0110, 0x0100, 0, 2, 2, true},   {1, 0x0110, 0x0001, 0, 1, 1, true},
        {1, 0, 0xFFFFFFFF, 0x01000000, 1, 2, true}, {0, 0, 0, 0x00FFFFFF, 0, 1, true},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8027A16C> flags{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.flags); }};
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        h.word(0x188, c.word188);
        // One mask word per parameter, so parameter 2 reads from 0x80330028.
        h.rdram.write_words(0x80330020 + 4 * static_cast<uint32_t>(c.parameter), {c.mask});
        h.run(func_802C1308);
        EXPECT_EQ(h.word(0xF0), c.f0) << c.parameter;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.parameter << " " << c.word188;
        EXPECT_EQ(flags.calls().size(), c.asks ? 1u : 0u);
    }
}

TEST(Group12_136, BreaksOpenThenEndsOrWaits) {
    // The parameters 2 and 3 lie on either side of the limit that separates waiting from release.
    for (int32_t parameter : {2, 3}) {
        Object h;
        Fake<fn::func_802C17BC> children;
        Fake<fn::func_802AAE8C> shake;
        Fake<fn::func_802AE0CC> debris;
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_802A0568> release;
        Fake<fn::func_8029F6BC> mark;
        h.word(0x144, static_cast<uint32_t>(parameter));
        // A marker, expected again as the last debris argument, which shows that the value is
        // passed on from this field.
        h.word(0xF0, 0x1234);
        h.run(func_802C18D0);
        std::vector<fn::Id> expected = {fn::func_802C17BC, fn::func_802AAE8C, fn::func_802AE0CC, fn::func_802CA144};
        // The first four calls are the same for both parameters. Above 2 the object is then
        // released and its state stays untouched; otherwise the other callee runs and state 5 is
        // stored.
        expected.push_back(parameter > 2 ? fn::func_802A0568 : fn::func_8029F6BC);
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(children.calls()[0].a[0], 0x80330BA0u);
        EXPECT_EQ(children.calls()[0].a[1], static_cast<uint32_t>(parameter));
        EXPECT_EQ(shake.calls()[0].a[0], 0u);
        EXPECT_EQ(shake.calls()[0].a[1], 0u);
        // Two integer arguments come first, so under o32 the float goes in a2 as raw bits.
        EXPECT_EQ(shake.calls()[0].a[2], f32_to_bits(46.0f));
        EXPECT_EQ(debris.calls()[0].a, (std::array<uint32_t, 4>{20, 139, 0x3E99999A, 0x1234}));
        EXPECT_EQ(sound.calls()[0].a[0], 0x3041C081u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), parameter > 2 ? untouched_state : 5);
    }
}

TEST(Group12_136, ScaledStateRoutineAndTheEmptyRoutine) {
    Object h;
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802A3E30> table;
    h.run(func_802C19C0);
    // The scale has to be set before the state table runs, since a state routine called from the
    // table would otherwise have its own scale overwritten.
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029F430, fn::func_802A3E30}));
    EXPECT_EQ(scale.calls()[0].f12, 2.0f);
    EXPECT_EQ(table.calls()[0].a[0], 0x80330C20u);
    h.call(func_802C1A80);
    // The run above recorded two calls, so an empty list here depends on the record covering just
    // the latest call.
    EXPECT_TRUE(callees().empty());
}

namespace {

// Bundles the fakes for the carrier routine with the answers they give. A test sets the fields
// before the run. Several fakes capture this, so a Rider has to stay where it was built: a copy's
// fakes would still read the original's fields.
struct Rider : Object {
    // Stored through the pointer that the floor search gets in a3. Zero stands for no floor found.
    uint32_t floor_found = 0x80320000;
    uint32_t contact = 0;
    // The search's answer. Zero stands for no carrier.
    uint32_t nearest = carrier;
    Fake<fn::func_80379440> build;
    // The fake turns the offset by a quarter turn about y: (x, y, z) -> (z, y, -x).
    Fake<fn::func_8029F200> turn{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t out = gpr(ctx, reg::a1), in = gpr(ctx, reg::a2);
        // The callee moves the vectors with word loads and stores: both must be word-aligned.
        EXPECT_EQ(out & 3u, 0u);
        EXPECT_EQ(in & 3u, 0u);
        // The three components are read before the first store, so the result is right even if
        // input and output are the same vector.
        const float x = lwc1(rdram, in), y = lwc1(rdram, in + 4), z = lwc1(rdram, in + 8);
        swc1(rdram, out, z);
        swc1(rdram, out + 4, y);
        swc1(rdram, out + 8, -x);
    }};
    Fake<fn::func_8029F95C> search{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, nearest); }};
    Fake<fn::func_80381900> floor{[this](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), floor_found);
        set_f32(ctx, 0, 0.0f);
    }};
    Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); }};
    Fake<fn::func_802CA190> sound;
    Fake<fn::func_802A34A4> surface;
    Fake<fn::func_802A05D4> in;
    Fake<fn::func_802A1424> touch{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, contact); }};
    Fake<fn::func_802A05B4> out;
    Rider() {
        plant_sine_table(*this);
        rdram.plant_table<float>(carrier + 0xA0, {100.0f, 200.0f, 300.0f});
        // The low halves are the three angles. The upper halves hold unrelated bits, so taking the
        // wrong half of a word gives a visibly different angle.
        rdram.write_words(carrier + 0xD0, {0x7FFF8123, 0x00004567, 0xFFFF0089});
        f32(0xA0, 10.0f);
        f32(0xA4, 20.0f);
        f32(0xA8, 30.0f);
        rdram.plant_table<float>(cur + 0x138, {1.0f, 2.0f, 3.0f});
        word(0xF8, 0x00007F00); // +0xFA angle 0x7F00; +0xF8 + 256 = 0x8000: low 15 bits 0
        // A marker for the cases in which the carrier's angle must not be copied.
        word(0xD0, 0x11111111);
    }
};

} // namespace

TEST(Group12_136, RidesTheCarrierAtATurnedOffset) {
    Rider h;
    // With a carrier already stored, the routine goes straight to building the matrix and does not
    // search.
    h.word(0xF4, carrier);
    h.word(0xF8, 0x00004000);
    h.rdram.write_f32(ref + 0xA4, 1000.5f);
    h.run(func_802C1E10);
    ASSERT_EQ(h.build.calls().size(), 1u);
    const Call& b = h.build.calls()[0];
    EXPECT_EQ(b.a[1], cur + 0x138);
    // The angles are passed as three consecutive half words, so the second and third sit 2 and 4
    // bytes after the first.
    EXPECT_EQ(h.rdram.half(b.a[2]), 0x8123u);
    EXPECT_EQ(h.rdram.half(b.a[2] + 2), 0x4567u);
    EXPECT_EQ(h.rdram.half(b.a[2] + 4), 0x0089u);
    ASSERT_EQ(h.turn.calls().size(), 1u);
    // The turn has to use the matrix that the build call has just filled, so both calls must get
    // the same address.
    EXPECT_EQ(h.turn.calls()[0].a[0], b.a[0]);
    EXPECT_EQ(h.turn.calls()[0].a[2], cur + 0x138);
    // The offset (1, 2, 3) turns into (3, 2, -1), and adding the carrier's position (100, 200,
    // 300) gives (103, 202, 299).
    EXPECT_EQ(h.f32(0xA0), 103.0f);
    EXPECT_EQ(h.f32(0xA4), 202.0f);
    EXPECT_EQ(h.f32(0xA8), 299.0f);
    EXPECT_TRUE(h.search.calls().empty());
    EXPECT_EQ(h.word(0xD0), 0xFFFF8123u); // the carrier's angle, sign-extended
    const float sway = table_sine(0x4000 >> 4) * 20.0f;
    EXPECT_EQ(h.f32(0xFC), sway);
    EXPECT_EQ(h.word(0xF8), 0x4100u);
    // The sway goes into the stored offset after the position has been worked out. The position
    // above still comes from the plain 3, so this frame's sway can be felt on the next frame at
    // the earliest.
    EXPECT_EQ(h.f32(0x140), 3.0f + sway);
    ASSERT_EQ(h.sound.calls().size(), 1u);
    EXPECT_EQ(h.sound.calls()[0].a[0], 0x60050001u);
    EXPECT_EQ(h.surface.calls()[0].a[1], 0x80330C38u);
    EXPECT_TRUE(h.in.calls().empty());
    EXPECT_TRUE(h.out.calls().empty());
    ASSERT_EQ(h.touch.calls().size(), 1u); // the rider's contact with the reference object
    EXPECT_EQ(h.touch.calls()[0].a[0], cur);
    EXPECT_EQ(h.touch.calls()[0].a[1], ref);
}

TEST(Group12_136, RiderFindsItsCarrierAndTheSwayConditions) {
    struct Case {
        uint32_t nearest, floor;
        float ref_y;
        uint32_t phase; // +0xF8 before
        uint32_t contact;
        uint32_t d0_after;
        bool sound, overlap_on;
    };
    // The sound needs both a sway and a reference height above 1000: 1000.5 passes, 1000.0 does
    // not. The angle at +0xD0 is copied when there is both a floor and a carrier; losing either
    // one keeps the old value.
    const Case cases[] = {
        {carrier, 0x80320000, 1000.5f, 0x00004000, 0, 0xFFFF8123u, true, false},  // sine 1: sway 20
        {carrier, 0, 1000.5f, 0x00004000, 1, 0x11111111u, true, false},           // no floor: +0xD0 kept
        {0, 0x80320000, 1000.5f, 0x00004000, 0, 0x11111111u, true, false},        // no carrier found
        {carrier, 0x80320000, 1000.0f, 0x00004000, 0, 0xFFFF8123u, false, false}, // reference not high enough
        {carrier, 0x80320000, 2000.0f, 0x00000000, 0, 0xFFFF8123u, false, false}, // sway 0
        {carrier, 0x80320000, 2000.0f, 0x0000FF00, 0, 0xFFFF8123u, false, true},  // +0xF8 reaches 0x10000
    };
    for (const Case& c : cases) {
        Rider h;
        h.nearest = c.nearest;
        h.floor_found = c.floor;
        h.contact = c.contact;
        // Zero means that no carrier is stored yet, which sends the routine to the search instead
        // of the matrix.
        h.word(0xF4, 0);
        h.word(0xF8, c.phase);
        h.word(0x134, 0x8000);
        h.rdram.write_f32(ref + 0xA4, c.ref_y);
        h.run(func_802C1E10);
        const std::string tag = std::to_string(c.nearest) + "/" + std::to_string(c.phase);
        EXPECT_TRUE(h.build.calls().empty());
        ASSERT_EQ(h.search.calls().size(), 1u);
        EXPECT_EQ(h.search.calls()[0].a[0], 0x130023ECu);
        // The search result is stored even when it is zero, so the object is still without a
        // carrier for its next frame.
        EXPECT_EQ(h.word(0xF4), c.nearest) << tag;
        const float sway = table_sine((c.phase & 0xFFFF) >> 4) * 20.0f;
        if (c.nearest != 0) {
            // A new carrier fixes the offset as own position minus carrier position: 10 - 100 =
            // -90, 20 - 200 = -180 and 30 - 300 = -270. The sway is then added to the third one.
            EXPECT_EQ(h.f32(0x138), -90.0f) << tag;
            EXPECT_EQ(h.f32(0x13C), -180.0f) << tag;
            EXPECT_EQ(h.f32(0x140), -270.0f + sway) << tag;
        } else {
            // Without a carrier there is nothing to measure from, so the old offset stays, yet the
            // sway is still added to it.
            EXPECT_EQ(h.f32(0x138), 1.0f) << tag;
            EXPECT_EQ(h.f32(0x140), 3.0f + sway) << tag;
        }
        EXPECT_EQ(h.word(0xD0), c.d0_after) << tag;
        EXPECT_EQ(h.sound.calls().size(), c.sound ? 1u : 0u) << tag;
        EXPECT_EQ(h.in.calls().size(), c.overlap_on ? 1u : 0u) << tag;
        // The contact answer is 0 or 1 in these cases, so it doubles as the expected number of
        // calls. On contact the word at +0x134 is cleared as well.
        EXPECT_EQ(h.out.calls().size(), c.contact) << tag;
        EXPECT_EQ(h.word(0x134), c.contact != 0 ? 0u : 0x8000u) << tag;
        const Call& f = h.floor.calls()[0];
        // The floor is searched at the planted position (10, 20, 30): the frame that finds a
        // carrier records the offset but does not move the object.
        EXPECT_EQ(f.f12, 10.0f);
        EXPECT_EQ(f.f14, 20.0f);
        EXPECT_EQ(f.a[2], f32_to_bits(30.0f));
    }
}

TEST(Group12_136, GrowsAndVanishes) {
    struct Case {
        int32_t timer;
        bool first, ends;
    };
    // The end test passes at 5 and not at 4, so the object lives through timers 0 to 4 and is
    // released on the sixth frame.
    const Case cases[] = {{0, true, false}, {4, false, false}, {5, false, true}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A308C> nudge;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A2644> motion;
        Fake<fn::func_802A0568> release;
        // The base scale is loaded from this address, so it has to be planted for the sum below to
        // hold.
        h.rdram.write_f32(0x80337D18, 0.3f);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xA4, 1.0f);
        h.run(func_802C2190);
        EXPECT_EQ(nudge.calls().size(), c.first ? 1u : 0u);
        if (c.first) {
            EXPECT_EQ(nudge.calls()[0].a[0], cur);
            EXPECT_EQ(nudge.calls()[0].a[1], f32_to_bits(40.0f));
        }
        // The height rises by 30 once, on timer 0, from 1 to 31. Later frames leave it alone.
        EXPECT_EQ(h.f32(0xA4), c.first ? 31.0f : 1.0f);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The scale is computed afresh from the timer and not accumulated: timer 4 gives 0.3 + 2.0
        // = 2.3.
        EXPECT_EQ(scale.calls()[0].f12, 0.3f + 0.5f * static_cast<float>(c.timer));
        EXPECT_EQ(h.word(0x17C), 50u);
        EXPECT_EQ(motion.calls().size(), 1u);
        EXPECT_EQ(release.calls().size(), c.ends ? 1u : 0u) << c.timer;
    }
}

namespace {

// Bundles the fakes for the chaser with the answers they give. The fields stand for the hit
// result, the distance from home, the wall answer and the angle difference, and a test sets them
// before the run. The fakes read them through this, so a Chaser must not be copied or moved.
struct Chaser : Object {
    uint32_t event = 0, far_home = 0, locked = 0;
    int32_t gap = 0;
    Fake<fn::func_802A2320> step;
    Fake<fn::func_802A4360> hit{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, event); }};
    Fake<fn::func_802CA1E0> sound;
    // The two distances lie on either side of the limit: 1000.5 counts as far from home, and
    // exactly 1000.0 does not.
    Fake<fn::func_802A15AC> home{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, far_home ? 1000.5f : 1000.0f); }};
    Fake<fn::func_802A2748> home_heading{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x3333); }};
    // The angle comes back sign-extended, and the cases expect the whole word 0xFFFF9999 to be
    // stored at +0x160.
    Fake<fn::func_8029E694> toward{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFF9999u); }};
    Fake<fn::func_802A11A8> diff{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, static_cast<uint32_t>(gap)); }};
    // func_802C6538 on its bit-0x200 path: the object's +0x1B4 goes to *a0 and v0 = 1.
    Fake<fn::func_802C6538> wall{[this](uint8_t* rdram, velkor_context* ctx) {
        if (locked != 0) {
            sw(rdram, gpr(ctx, reg::a0), lw(rdram, lw(rdram, 0x80361160) + 0x1B4));
        }
        set_v0(ctx, locked);
    }};
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_8029F514> animate;
    Fake<fn::func_802BECB0> step_sound;
    uint32_t mark = 0;
    Fake<fn::func_802A46CC> marked{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, mark); }};
    // The fake also zeroes the half word at +0x74, so code that runs after the release sees a
    // changed object. The fall-out test plants 1 there beforehand to make that change visible.
    Fake<fn::func_802A0568> release{[](uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }};
    Fake<fn::func_802A2348> ground;
    // An object that is its own parent has nobody to tell, so these runs skip the marked test as
    // well.
    Chaser() { rdram.write_words(cur + 0x68, {cur}); } // its own parent unless a test says otherwise
};

} // namespace

TEST(Group12_136, ChaserSubStates) {
    struct Case {
        std::string name;
        int32_t sub;
        uint32_t contact, event, far_home, locked;
        int32_t gap;
        uint32_t f8, fc;
        float y, home_y;
        // after
        int32_t sub_after;
        float speed, vy;
        uint32_t f8_after, fc_after, flags_after, angle_after;
        std::vector<uint32_t> sounds;
        uint32_t turn_step;
    };
    // The fill values of +0xB0 and +0xB8 read as floats are tiny numbers. Using them as the
    // expected speeds shows that the routine did not store one.
    const float vy0 = bits_to_f32(0x010000B0);
    const uint32_t f8c = 0x0100008C, a160 = 0x01000160;
    // Outside sub-state 1 the step at +0xF8 ends up 0, whatever it was before; inside it a step
    // such as 2 is kept. In sub-state 0 the hit answer has no effect, because the hit test is not
    // asked there.
    const Case cases[] = {
        {"waits", 0, 0, 1, 0, 0, 0, 5, 6, 0, 0, 0, bits_to_f32(0x010000B8), vy0, 0, 6, f8c, a160, {}, 0},
        {"touched on the floor", 0, 0x1, 0, 0, 0, 0, 5, 6, 5.5f, 0, 1, bits_to_f32(0x010000B8), vy0, 0, 6, f8c, a160, {0x502F0081}, 0},
        {"touched on the wall", 0, 0x2, 0, 0, 0, 0, 5, 6, -7.5f, 0, 1, bits_to_f32(0x010000B8), vy0, 0, 6, f8c, a160, {}, 0},
        {"far from home", 1, 0, 0, 1, 0, 0, 0, 6, 0, 0, 1, 5.0f, vy0, 0, 6, f8c, 0x3333, {}, 512},
        {"lines up", 1, 0, 0, 0, 0, 2047, 0, 6, 0, 0, 1, 5.0f, 20.0f, 1, 0, f8c, 0xFFFF9999u, {0x90444081}, 512},
        {"not lined up", 1, 0, 0, 0, 0, 2048, 0, 6, 0, 0, 1, 5.0f, vy0, 0, 0, f8c, 0xFFFF9999u, {}, 512},
        {"charges", 1, 0, 0, 0, 0, 0, 1, 49, 0, 0, 1, 15.0f, vy0, 1, 50, f8c, a160, {}, 512},
        {"charge ends", 1, 0, 0, 0, 0, 0, 1, 50, 0, 0, 1, 15.0f, vy0, 0, 51, f8c, a160, {}, 512},
        {"other step", 1, 0, 0, 0, 0, 0, 2, 51, 0, 0, 1, 5.0f, vy0, 2, 51, f8c, a160, {}, 512},
        {"wall ahead", 1, 0, 0, 1, 1, 0, 0, 6, 0, 0, 2, 5.0f, vy0, 0, 6, f8c, 0x2468, {}, 512}, // turns to the wall's angle
        {"hit while chasing", 1, 0, 1, 0, 0, 0, 0, 6, 0, 0, 4, -10.0f, 30.0f, 0, 6, f8c & ~0x8u, a160, {0x90444081}, 0},
        {"turning back", 2, 0, 0, 0, 0, 0, 9, 6, 0, 0, 2, 5.0f, vy0, 0, 6, f8c, a160, {}, 1024},
        {"pushed back, lands", 4, 0x1, 0, 0, 0, 0, 9, 6, 0, 0, 5, -10.0f, 0.0f, 0, 0, f8c | 0x8u, a160, {}, 0},
        {"pushed back", 4, 0x2, 0, 0, 0, 0, 9, 6, 0, 0, 4, -10.0f, vy0, 0, 6, f8c, a160, {}, 0},
        {"rests", 5, 0, 0, 0, 0, 0, 9, 29, 0, 0, 5, 2.0f, vy0, 0, 30, f8c, a160, {}, 0},
        {"rest ends", 5, 0, 0, 0, 0, 0, 9, 30, 0, 0, 0, 2.0f, vy0, 0, 31, f8c, a160, {}, 0},
        {"unknown", 6, 0, 0, 0, 0, 0, 9, 30, 0, 0, 6, bits_to_f32(0x010000B8), vy0, 0, 30, f8c, a160, {}, 0},
    };
    for (const Case& c : cases) {
        Chaser h;
        h.event = c.event;
        h.far_home = c.far_home;
        h.locked = c.locked;
        h.gap = c.gap;
        h.word(0x150, static_cast<uint32_t>(c.sub));
        h.word(0xEC, c.contact);
        h.word(0xF8, c.f8);
        h.word(0xFC, c.fc);
        // A marker that must reach the hit test as its third argument.
        h.word(0xF4, 0x5555);
        h.word(0x1B4, 0x2468);
        h.f32(0xA4, c.y);
        h.f32(0x168, c.home_y);
        h.word(0x134, 0x8000);
        h.run(func_802C65C0);
        const std::string& tag = c.name;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x150)), c.sub_after) << tag;
        // The speeds are compared as bits, so an untouched fill value has to match exactly.
        EXPECT_EQ(f32_to_bits(h.f32(0xB8)), f32_to_bits(c.speed)) << tag;
        EXPECT_EQ(f32_to_bits(h.f32(0xB0)), f32_to_bits(c.vy)) << tag;
        EXPECT_EQ(h.word(0xF8), c.f8_after) << tag;
        EXPECT_EQ(h.word(0xFC), c.fc_after) << tag;
        EXPECT_EQ(h.word(0x8C), c.flags_after) << tag;
        EXPECT_EQ(h.word(0x160), c.angle_after) << tag;
        ASSERT_EQ(h.sound.calls().size(), c.sounds.size()) << tag;
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(h.sound.calls()[i].a[0], c.sounds[i]) << tag;
        }
        ASSERT_EQ(h.turn.calls().size(), c.turn_step != 0 ? 1u : 0u) << tag;
        if (c.turn_step != 0) {
            EXPECT_EQ(h.turn.calls()[0].a[1], c.turn_step) << tag;
            // The turn uses the target angle as it stands after the wall test, so a wall found in
            // this frame already steers it.
            EXPECT_EQ(h.turn.calls()[0].a[0], c.angle_after) << tag;
        }
        // The hit test runs in the nonzero sub-states, including the unknown one, and before the
        // sub-state's own step, since a hit changes what that step does.
        ASSERT_EQ(h.hit.calls().size(), c.sub != 0 ? 1u : 0u) << tag;
        if (c.sub != 0) {
            EXPECT_EQ(h.hit.calls()[0].a, (std::array<uint32_t, 4>{0x80330CD4, 0x50244081, 0x5555, h.hit.calls()[0].a[3]}));
        }
        // The first contact stores the current position as home. The distance and fall checks of
        // later frames measure from there.
        if (c.sub == 0 && c.contact != 0) {
            EXPECT_EQ(h.word(0x164), h.word(0xA0)) << tag;
            EXPECT_EQ(h.f32(0x168), c.y) << tag;
        }
        for (const auto& w : h.wall.calls()) {
            // The wall test gets the address of the target angle and not its value, because it
            // writes the new angle there itself.
            EXPECT_EQ(w.a[0], cur + 0x160);
        }
        for (const auto& d : h.diff.calls()) {
            EXPECT_EQ(d.a[0], 0xFFFF9999u);
            EXPECT_EQ(d.a[1], 0x010000C8u);
        }
        for (const auto& t : h.toward.calls()) { // the angle from the chaser toward the reference object
            EXPECT_EQ(t.a[0], cur) << tag;
            EXPECT_EQ(t.a[1], ref) << tag;
        }
        ASSERT_EQ(h.animate.calls().size(), 1u);
        EXPECT_EQ(h.animate.calls()[0].a[0], 0u);
        const float speed = c.speed;
        // The limit is on the signed speed, so moving backwards at -10 keeps the slow rate 1.0,
        // while the charge at 15 takes 3.0.
        EXPECT_EQ(h.animate.calls()[0].a[1], f32_to_bits(speed < 10.0f ? 1.0f : 3.0f)) << tag;
        // Either contact bit, floor or wall, is enough for the step sounds.
        EXPECT_EQ(h.step_sound.calls().size(), (c.contact & 0x3) != 0 ? 1u : 0u) << tag;
        for (const auto& st : h.step_sound.calls()) { // the step sound at animation frames 1 and 23
            EXPECT_EQ(st.a[0], 1u) << tag;
            EXPECT_EQ(st.a[1], 23u) << tag;
            EXPECT_EQ(st.a[2], 0x90434081u) << tag;
        }
        EXPECT_TRUE(h.marked.calls().empty());
        // The word at +0x134 keeps its planted value except on landing, so it is not cleared as a
        // matter of routine.
        EXPECT_EQ(h.word(0x134), c.name == "pushed back, lands" ? 0u : 0x8000u) << tag;
        EXPECT_EQ(h.ground.calls()[0].a[0], 0xFFFFFFCEu);
    }
}

TEST(Group12_136, ChaserFallsOutBelowHomeAndTellsItsParent) {
    struct Case {
        float y;
        uint32_t marked;
        bool own_parent;
        size_t releases;
        uint32_t parent_88;
    };
    // The object falls out when it is more than 200 below home: -201 is released, exactly -200 is
    // not. Being marked also releases it, at home height too, but that is asked just when the
    // parent is another object. The parent then gets 1 at +0x88.
    const Case cases[] = {
        {-201.0f, 0, true, 1, 0x77},   // too far below home: released, own parent
        {-200.0f, 0, true, 0, 0x77},
        {-201.0f, 0, false, 1, 1},     // released and told
        {0.0f, 1, false, 1, 1},        // marked: released and told
        {0.0f, 0, false, 0, 0x77},
    };
    for (const Case& c : cases) {
        Chaser h;
        if (!c.own_parent) {
            h.rdram.write_words(cur + 0x68, {parent});
        }
        h.mark = c.marked;
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        // The 0x77 shows whether the parent was written to: it stays unless the object was
        // released and has a parent of its own.
        h.rdram.write_words(parent + 0x88, {0x77});
        h.word(0x150, 2);
        h.f32(0xA4, c.y);
        h.f32(0x168, 0.0f);
        h.run(func_802C65C0);
        EXPECT_EQ(h.release.calls().size(), c.releases) << c.y << " " << c.marked;
        EXPECT_EQ(h.marked.calls().size(), c.own_parent ? 0u : 1u);
        EXPECT_EQ(h.rdram.word(parent + 0x88), c.parent_88) << c.y << " " << c.marked;
    }
    // Turning back ends when the target angle, read signed, equals the heading: both 0x9000.
    Chaser h;
    h.word(0x150, 2);
    // Big-endian order puts the low half of the word at +0x160 in +0x162, and likewise +0xCA for
    // +0xC8. With bit 15 set, widening one angle as signed and the other as unsigned would make
    // equal angles look different.
    h.rdram.plant_table<uint16_t>(cur + 0x162, {0x9000});
    h.rdram.plant_table<uint16_t>(cur + 0xCA, {0x9000});
    h.f32(0xA4, 0.0f);
    h.f32(0x168, 0.0f);
    h.run(func_802C65C0);
    EXPECT_EQ(h.word(0x150), 1u);
}

TEST(Group12_136, CountDownThenLeave) {
    struct Case {
        int32_t sub, d0, parameter, timer;
        uint32_t action;
        int32_t sub_after, d0_after, state, spin_x;
        std::vector<fn::Id> calls;
    };
    // In sub-state 10, +0xD0 drops by 512, and the state changes in a frame that begins at 0 or
    // below: to 2 with a nonzero parameter, to 1 with zero. The frame that brings it from 512 to 0
    // therefore still keeps the state.
    const Case cases[] = {
        {10, 512, 1, 0, 0, 10, 0, untouched_state, -512, {}},
        {10, 0, 1, 0, 0, 10, 0, 2, 0, {}},
        {10, -3, 0, 0, 0, 10, 0, 1, 0, {}},
        {3, 77, 1, 100, 0, 3, 77, untouched_state, 0, {fn::func_802C7428}},
        {3, 77, 0, 101, 0, 10, 77, untouched_state, 0, {fn::func_802C75FC}},
        {3, 77, 0, 31, 0x00020339, 10, 77, untouched_state, 0, {fn::func_802C75FC}},
        {3, 77, 0, 30, 0x00020339, 3, 77, untouched_state, 0, {fn::func_802C75FC}},
        {3, 77, 0, 31, 0x00020338, 3, 77, untouched_state, 0, {fn::func_802C75FC}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802C7428> with;
        Fake<fn::func_802C75FC> without;
        // The action is read through a pointer: this word leads to a block whose entry at +0xC
        // holds it, so both have to be planted.
        h.rdram.write_words(0x8032D93C, {0x80330000});
        h.rdram.write_words(0x80330000 + 0xC, {c.action});
        h.word(0x150, static_cast<uint32_t>(c.sub));
        h.word(0xD0, static_cast<uint32_t>(c.d0));
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xB8, 3.0f);
        h.run(func_802C76D4);
        const std::string tag = std::to_string(c.sub) + "/" + std::to_string(c.d0) + "/" + std::to_string(c.timer);
        EXPECT_EQ(callees(), c.calls) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x150)), c.sub_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD0)), c.d0_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << tag;
        // The spin matches the amount taken off the countdown, -512, and is 0 once the countdown
        // has run out.
        EXPECT_EQ(static_cast<int32_t>(h.word(0x114)), c.spin_x) << tag;
        // Before sub-state 10 the forward speed and the other two spin words are zeroed. In
        // sub-state 10 the speed of 3 has to survive.
        if (c.sub != 10) {
            EXPECT_EQ(h.f32(0xB8), 0.0f);
            EXPECT_EQ(h.word(0x118), 0u);
            EXPECT_EQ(h.word(0x11C), 0u);
        } else {
            EXPECT_EQ(h.f32(0xB8), 3.0f);
        }
    }
}

TEST(Group12_136, SitsAboveTheRegionHeight) {
    Object h;
    Fake<fn::func_80381BA0> region{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -7.25f); }};
    Fake<fn::func_8029F3D0> scale;
    h.f32(0xA0, 4.0f);
    h.f32(0xA8, 8.0f);
    h.run(func_802C7D90);
    EXPECT_EQ(region.calls()[0].f12, 4.0f);
    EXPECT_EQ(region.calls()[0].f14, 8.0f);
    EXPECT_EQ(scale.calls()[0].a,
              (std::array<uint32_t, 4>{cur, f32_to_bits(0.5f), f32_to_bits(1.0f), f32_to_bits(0.5f)}));
    // The object sits 5 above the region height: -7.25 + 5 = -2.25. Its previous height plays no
    // part.
    EXPECT_EQ(h.f32(0xA4), -2.25f);
}
