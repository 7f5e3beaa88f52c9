// Current-object movement, position, path and animation-step helpers.
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// The saved position is three floats at a fixed address, outside the object. The mode test and the
// path walks below both use it.
constexpr uint32_t saved = 0x80361468;
constexpr uint32_t path = 0x80204000;

// func_802A0050's contract: 1 when f <= the s16 cur+0x40 < f + n.
void frame_window(uint8_t* rdram, velkor_context* ctx) {
    const int32_t f = gpr_s(ctx, reg::a0);
    const int32_t n = gpr_s(ctx, reg::a1);
    const int32_t frame = lh(rdram, obj + 0x40);
    // The window is half open: with f = 10 and n = 3, frames 10, 11 and 12 give 1 and frame 13
    // gives 0. The sum is formed in 32 bits, so a width of 0x7FFF does not wrap.
    set_gpr(ctx, reg::v0, f <= frame && frame < f + n ? 1 : 0);
}

// A waypoint takes 8 bytes: an s16 tag followed by s16 x, y and z. The tests rely on this spacing
// when they name a waypoint as path + 8 or path + 16.
void waypoint(Harness& h, uint32_t at, int32_t tag, int32_t x, int32_t y, int32_t z) {
    half(h, at, tag);
    half(h, at + 2, x);
    half(h, at + 4, y);
    half(h, at + 6, z);
}

// Three waypoints 50 and 120 apart, then the end tag.
void plant_path(Harness& h) {
    // The first tag is negative without being -1, so a walk that took any negative tag for the end
    // would stop here at once.
    waypoint(h, path, -5, 0, 0, 0); // s16 tags and coordinates, below zero
    waypoint(h, path + 8, 6, -30, -40, 0);
    waypoint(h, path + 16, 7, -30, -40, -120);
    // The end mark needs its tag alone; no coordinates are planted behind it.
    half(h, path + 24, -1);
    h.rdram.write_words(obj + 0xFC, {path});
}

} // namespace

TEST(Group18_121, FlagBit0IsTheResult) {
    // 0xFFFE has all the other bits set and must give 0, and 0x8003 must give exactly 1, so the
    // result is the single bit and not the masked or whole halfword.
    for (const auto& [flags, v0] : {std::pair{0x0001, 1u}, std::pair{0xFFFE, 0u}, std::pair{0x8003, 1u}}) {
        Harness h;
        plant_objects(h);
        half(h, obj + 0x02, flags);
        h.sets({reg::v0});
        h.call(func_802F9730);
        EXPECT_EQ(h.v0(), v0) << flags;
    }
}

TEST(Group18_121, NegatedAngleOfSpeedAndVerticalVelocity) {
    // The negated angle is cut to s16. 0x2000 becomes 0xFFFFE000, while -0x8000 has no positive
    // s16 counterpart and comes back as itself.
    for (const auto& [angle, v0] : {std::pair{0x2000u, 0xFFFFE000u}, std::pair{0xFFFF8000u, 0xFFFF8000u},
                                   std::pair{0xFFFFF000u, 0x1000u}}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        h.rdram.write_f32(obj + 0xB0, -5.0f);
        Fake<fn::func_8037A9A8> atan(returns(angle));
        h.sets({reg::v0});
        h.call(func_802F9770);
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, 12.0f);
        EXPECT_EQ(atan.calls()[0].f14, -5.0f);
        EXPECT_EQ(h.v0(), v0) << angle;
    }
}

// The status from func_802A4BE4 is returned unchanged for all four values. For 2 the two further
// calls run in between, and the hand-over's fake returns 0, so the status has to be kept across
// them.
TEST(Group18_121, MessageStepReleasesTheHandOverOnStatus2) {
    for (const uint32_t status : {0u, 1u, 2u, 3u}) {
        Harness h;
        plant_objects(h);
        Fake<fn::func_802A4BE4> exchange(returns(status));
        Fake<fn::func_80257640> hand_over(returns(0));
        Fake<fn::func_802A5498> clear;
        h.args({0x0001FFFF}).sets({reg::v0});
        h.call(func_802F97BC);
        ASSERT_EQ(exchange.calls().size(), 1u);
        // The argument 0x0001FFFF arrives as 0xFFFFFFFF: its low half is sign-extended before it
        // is passed on.
        EXPECT_EQ(exchange.calls()[0].a, (std::array<uint32_t, 4>{2, 0x11, 0xA3, 0xFFFFFFFF}));
        if (status == 2) {
            EXPECT_EQ(callee_order(),
                      (std::vector<uint32_t>{fn::func_802A4BE4, fn::func_80257640, fn::func_802A5498}));
            EXPECT_EQ(hand_over.calls()[0].a[0], 0u);
        } else {
            EXPECT_EQ(callee_order(), std::vector<uint32_t>{fn::func_802A4BE4});
        }
        EXPECT_EQ(h.v0(), status);
    }
}

TEST(Group18_121, CircleAroundHomeAtTheHeading) {
    Harness h;
    plant_objects(h);
    // The sine and cosine are not a true pair, so swapping them would show. With radius 10 around
    // (100, 200), x is 100 + 10 * -0.5 = 95 and z is 200 + 10 * 1 = 210.
    sine_at(h, 0x4000, 1.0f, -0.5f);
    h.rdram.write_words(obj + 0xC8, {0x12344000});
    floats(h, obj + 0x164, {100.0f, 7.0f, 200.0f});
    h.rdram.write_f32(obj + 0xA4, 3.0f);
    h.float_args(10.0f);
    h.call(func_802F9820, {{obj + 0xA0, 4}, {obj + 0xA8, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 95.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 210.0f);
    // The height keeps its planted 3 although the home has a height of 7, since the circle is
    // horizontal.
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 3.0f);
}

TEST(Group18_121, NearAndFacingNeedsBothStrictTests) {
    struct Case {
        float range;
        uint32_t size;
        bool asked;
        uint32_t v0;
    };
    // Distance 50, limit 0x2000.
    const Case cases[] = {{100.0f, 0x1FFF, true, 1}, {100.0f, 0x2000, true, 0}, {50.0f, 0, false, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, 50.0f);
        h.rdram.write_words(obj + 0xC8, {0x00011000});
        h.rdram.write_words(obj + 0x160, {0x00003000});
        Fake<fn::func_802A11A8> size(returns(c.size));
        // The float range uses up the first argument slot under o32, so the limit arrives in a1
        // and is read as s16. The value in a0 is noise.
        h.float_args(c.range).args({0xAAAA0000, 0x12342000}).sets({reg::v0});
        h.call(func_802F9890);
        ASSERT_EQ(size.calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Heading and bearing are handed over as whole words, with 0x00011000 not narrowed,
            // unlike the limit.
            EXPECT_EQ(size.calls()[0].a[0], 0x00011000u);
            EXPECT_EQ(size.calls()[0].a[1], 0x00003000u);
        }
        EXPECT_EQ(h.v0(), c.v0) << c.range << " " << c.size;
    }
}

// Mode 0 copies the position to the saved one, mode 1 stores position minus saved, here (4, 5, 6),
// as the velocity, and mode 2 copies the saved one back. Calling 0 before a move and 1 after it
// thus yields the distance moved. Mode 3 changes nothing.
TEST(Group18_121, PositionSaveMoveAndRestoreByMode) {
    struct Case {
        uint32_t mode;
        uint32_t changed, size;
        uint32_t where;
        float x, y, z;
    };
    // Position (5, 7, 9), saved (1, 2, 3).
    const Case cases[] = {{0, saved, 12, saved, 5.0f, 7.0f, 9.0f},
                          {1, obj + 0xAC, 12, obj + 0xAC, 4.0f, 5.0f, 6.0f},
                          {2, obj + 0xA0, 12, obj + 0xA0, 1.0f, 2.0f, 3.0f},
                          {3, 0, 0, obj + 0xA0, 5.0f, 7.0f, 9.0f}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {5.0f, 7.0f, 9.0f});
        floats(h, saved, {1.0f, 2.0f, 3.0f});
        h.args({c.mode});
        h.call(func_802F9904, {{c.changed, c.size}});
        EXPECT_EQ(h.rdram.f32(c.where), c.x) << c.mode;
        EXPECT_EQ(h.rdram.f32(c.where + 4), c.y) << c.mode;
        EXPECT_EQ(h.rdram.f32(c.where + 8), c.z) << c.mode;
    }
}

TEST(Group18_121, HeadingTurnMirrorsTheTargetAtAWall) {
    // The second status has all bits set except 0x200, so the choice of the mirrored target must
    // depend on that bit alone.
    for (const uint32_t status : {0x200u, 0xFFFFFDFFu}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0xEC, {status});
        Fake<fn::func_802A3268> mirror(returns(0x1234));
        Fake<fn::func_8029E5EC> turn(returns(1));
        h.args({0x0000C000, 0x00010400}).sets({reg::v0});
        h.call(func_802FA158);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(mirror.calls().size(), status == 0x200 ? 1u : 0u);
        // Without the wall bit the target is the argument's low half, 0xC000, sign-extended. With
        // it, the mirror's result takes its place; the step 0x400 is narrowed in both cases.
        EXPECT_EQ(turn.calls()[0].a[0], status == 0x200 ? 0x1234u : 0xFFFFC000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x400u);
        EXPECT_EQ(h.v0(), 1u);
    }
}

TEST(Group18_121, HeightAboveHomeAngle) {
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(obj + 0xA4, 130.0f);
    h.rdram.write_f32(obj + 0x168, 100.0f);
    Fake<fn::func_8037A9A8> atan(returns(0x0C00));
    h.float_args(40.0f).sets({reg::v0});
    h.call(func_802FA1B0);
    ASSERT_EQ(atan.calls().size(), 1u);
    EXPECT_EQ(atan.calls()[0].f12, 40.0f);
    // The second argument is the object's height minus the home's, 130 - 100 = 30, so an object
    // above its home gives a positive value.
    EXPECT_EQ(atan.calls()[0].f14, 30.0f);
    EXPECT_EQ(h.v0(), 0x0C00u);
}

TEST(Group18_121, SpeedSplitsByThePitch) {
    Harness h;
    plant_objects(h);
    // For speed 8 the horizontal part is 8 * 0.25 = 2 and the vertical part -(8 * 0.5) = -4: a
    // positive pitch points down. The pitch is looked up by the low half of its word.
    sine_at(h, 0x2000, 0.5f, 0.25f);
    h.rdram.write_words(obj + 0xC4, {0xFFFF2000});
    h.float_args(8.0f);
    h.call(func_802FA1F8, {{obj + 0xB8, 4}, {obj + 0xB0, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 2.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), -4.0f);
}

// The first three helpers select the animation and then test or hold it, so the test sees the new
// selection. func_802FA3DC works the other way round: it asks whether the current one is at its
// end and selects the next only if so.
TEST(Group18_121, AnimationStepHelpersSelectThenTest) {
    struct Case {
        velkor_func_t* func;
        uint32_t at_end; // func_8029FFA4's result
        std::vector<uint32_t> order;
        bool sets_v0;
        uint32_t v0;
    };
    const Case cases[] = {
        {func_802FA32C, 0, {fn::func_8029F4B4, fn::func_8029FEA4}, false, 0},
        {func_802FA360, 0, {fn::func_8029F4B4, fn::func_8029FF04}, true, 0x61},
        {func_802FA39C, 0, {fn::func_8029F4B4, fn::func_802A0008}, true, 0x62},
        {func_802FA3DC, 1, {fn::func_8029FFA4, fn::func_8029F4B4}, true, 1},
        {func_802FA3DC, 0, {fn::func_8029FFA4}, true, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_8029FF04> ended(returns(0x61));
        Fake<fn::func_802A0008> frame(returns(0x62));
        Fake<fn::func_8029FFA4> last(returns(c.at_end));
        h.args({4, 35});
        // func_802FA32C is the one helper without a checked result, so its row does not declare v0
        // as set.
        if (c.sets_v0) {
            h.sets({reg::v0});
        }
        h.call(c.func);
        EXPECT_EQ(callee_order(), c.order);
        if (!select.calls().empty()) {
            EXPECT_EQ(select.calls()[0].a[0], 4u);
        }
        if (!frame.calls().empty()) {
            EXPECT_EQ(frame.calls()[0].a[0], 35u);
        }
        if (c.sets_v0) {
            EXPECT_EQ(h.v0(), c.v0);
        }
    }
}

TEST(Group18_121, FrameWindowSoundUsesTheFrameStepAsWidth) {
    struct Case {
        uint32_t step;
        int32_t frame;
        uint32_t a0, a1;
        std::vector<std::pair<uint32_t, uint32_t>> windows;
        bool played;
    };
    // The width is the high half of the step word, raised to 1 when it is zero or negative:
    // 0x0000FFFF and 0x80030000 both give 1. The frames come from the low bytes of a0 and a1 as
    // signed values, so 0x10A is 10 and 0xFC is -4.
    const Case cases[] = {
        {0x00030000, 12, 0x0000010A, 0x000000FC, {{10, 3}}, true},
        {0x0000FFFF, 12, 0x0000010A, 0x000000FC, {{10, 1}, {0xFFFFFFFC, 1}}, false},
        {0x80030000, 10, 0x0000010A, 0x000000FC, {{10, 1}}, true},
        {0x00030000, 12, 0x00000114, 0x1234560B, {{20, 3}, {11, 3}}, true},
        {0x7FFF0000, 30000, 0x0000000A, 0x00000000, {{10, 0x7FFF}}, true},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0x48, {c.step});
        half(h, obj + 0x40, c.frame);
        Fake<fn::func_802A0050> window(frame_window);
        Fake<fn::func_802CA1E0> sound;
        h.args({c.a0, c.a1, 0x50200081}).sets({reg::v0});
        h.call(func_802FA428);
        // The second window is asked for only when the first misses. Frame 12 lies in 10 to 12 in
        // the first row, which ends the search, but not in 20 to 22 in the fourth, so the window
        // from 11 is tried and hits.
        ASSERT_EQ(window.calls().size(), c.windows.size()) << std::hex << c.step;
        for (size_t i = 0; i < c.windows.size(); ++i) {
            EXPECT_EQ(window.calls()[i].a[0], c.windows[i].first);
            EXPECT_EQ(window.calls()[i].a[1], c.windows[i].second);
        }
        ASSERT_EQ(sound.calls().size(), c.played ? 1u : 0u);
        if (c.played) {
            // The sound is passed on as given in a2, at most once per call, whichever window was
            // hit.
            EXPECT_EQ(sound.calls()[0].a[0], 0x50200081u);
        }
        EXPECT_EQ(h.v0(), c.played ? 1u : 0u);
    }
}

TEST(Group18_121, PitchTowardTheReferenceFromBelowTheObject) {
    for (const auto& [turned, v0] : {std::pair{0x00012345u, 0x2345u}, std::pair{0x0000C000u, 0xFFFFC000u}}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        float y_seen = 0.0f;
        Fake<fn::func_8029E714> turn([&](uint8_t* rdram, velkor_context* ctx) {
            // The height is read while the callee runs, because the change does not outlast the
            // call: 100 is lowered by 30 to 70 for the angle, and 100 must be back afterwards.
            y_seen = lwc1(rdram, obj + 0xA4);
            set_gpr(ctx, reg::v0, turned);
        });
        h.float_args(30.0f).args({0xDEAD0000, 0xFFFF0200}).sets({reg::v0});
        h.call(func_802FA4C4, {{obj + 0xA4, 4}});
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, peer, 15, 0x200}));
        EXPECT_EQ(y_seen, 70.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 100.0f);
        // The callee's result is cut to s16 on return: 0x00012345 gives 0x2345 and 0x0000C000
        // gives 0xFFFFC000.
        EXPECT_EQ(h.v0(), v0);
    }
}

// The speed at obj+0xB8 is the distance to cover in one call. The walk starts at the coordinates
// in the arguments, takes whole segments off that budget and places the object part of the way
// along the one where it runs out.
TEST(Group18_121, PathWalkMovesTheObjectByItsSpeedAlongTheWaypoints) {
    struct Case {
        float speed;
        uint32_t current, parameters;
        float start_x, start_y, start_z;
        float x, y, z; // where the object ends
        // The current waypoint advances when a segment is used up with budget left, and the tag
        // kept is that of the waypoint left behind, -5 in the first row. If no waypoint is passed
        // the tag becomes 0.
        uint32_t current_after;
        int32_t tag_after;
        std::vector<float> lengths_squared;
    };
    const Case cases[] = {
        // 50 then 120 with a budget of 80: 30 into the second segment.
        {80.0f, path, 0, 0.0f, 0.0f, 0.0f, -30.0f, -40.0f, -30.0f, path + 8, -5, {2500.0f, 14400.0f}},
        // The budget ends exactly on the first waypoint: f = 0, still on the first segment.
        {50.0f, path, 0, 0.0f, 0.0f, 0.0f, -30.0f, -40.0f, 0.0f, path, 0, {2500.0f}},
        // From the last waypoint the looping path starts over: 10 of 50 back toward the first.
        {10.0f, path + 16, 0x01000000, -30.0f, -40.0f, 0.0f, -24.0f, -32.0f, 0.0f, path + 16, -1, {2500.0f}},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        plant_path(h);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_words(obj + 0x100, {c.current});
        // The planted 77 is none of the expected tags, so the 0 of the second row has to be
        // written by the walk.
        h.rdram.write_words(obj + 0x104, {77});
        h.rdram.write_words(obj + 0x188, {c.parameters});
        // The object stands away from the start coordinates on purpose: this place is what gets
        // saved and later subtracted, while the walk itself begins at the arguments.
        floats(h, obj + 0xA0, {1.0f, 1.0f, 1.0f});
        Fake<fn::func_80323A50> sqrt_fake(root);
        int calls = 0;
        // The returned angle grows with each call, 0x111 and then 0x222, so the two stored words
        // show which call each of them came from.
        Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x111 * ++calls); });
        h.args({0, bits(c.start_x), bits(c.start_y), bits(c.start_z)});
        // The first range covers position and velocity, the second the current waypoint, the tag
        // and the two angles, the third the saved position.
        h.call(func_802F9A28, {{obj + 0xA0, 24}, {obj + 0x100, 16}, {saved, 12}});
        ASSERT_EQ(sqrt_fake.calls().size(), c.lengths_squared.size()) << c.speed;
        for (size_t i = 0; i < c.lengths_squared.size(); ++i) {
            // The squared lengths show which segments were measured. In the looping row 2500 is 30
            // * 30 + 40 * 40, taken from the start argument with z = 0 and not from the last
            // waypoint's own z of -120.
            EXPECT_EQ(sqrt_fake.calls()[i].f12, c.lengths_squared[i]);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x) << c.speed;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y) << c.speed;
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z) << c.speed;
        EXPECT_EQ(h.rdram.word(obj + 0x100), c.current_after) << c.speed;
        EXPECT_EQ(s32_at(h, obj + 0x104), c.tag_after) << c.speed;
        // The move from the saved position (1, 1, 1) becomes the velocity, and its angles are kept.
        const float vx = c.x - 1.0f, vy = c.y - 1.0f, vz = c.z - 1.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), vx);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), vy);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), vz);
        ASSERT_EQ(atan.calls().size(), 2u);
        // The pitch is taken from the horizontal length and the negated vertical speed, the
        // heading from z and x in that order.
        EXPECT_EQ(atan.calls()[0].f12, std::sqrt(vx * vx + vz * vz));
        EXPECT_EQ(atan.calls()[0].f14, -vy);
        EXPECT_EQ(atan.calls()[1].f12, vz);
        EXPECT_EQ(atan.calls()[1].f14, vx);
        EXPECT_EQ(h.rdram.word(obj + 0x108), 0x111u);
        EXPECT_EQ(h.rdram.word(obj + 0x10C), 0x222u);
    }
}

// Without the loop bit 0x01000000 there is no segment after the last waypoint. The tag becomes -1,
// the object stays where it was rather than moving to the start argument, and no length is
// measured.
TEST(Group18_121, PathWalkAtTheEndWithoutLoopMarksTheTagAndStays) {
    Harness h;
    plant_objects(h);
    plant_path(h);
    h.rdram.write_f32(obj + 0xB8, 10.0f);
    h.rdram.write_words(obj + 0x100, {path + 16});
    floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
    Fake<fn::func_80323A50> sqrt_fake(root);
    h.args({0, bits(-30.0f), bits(-40.0f), bits(-120.0f)});
    h.call(func_802F9A28, {{obj + 0x104, 4}, {saved, 12}});
    EXPECT_EQ(s32_at(h, obj + 0x104), -1);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f);
    EXPECT_TRUE(sqrt_fake.calls().empty());
}

TEST(Group18_121, PathWalkWithACountSpawnsAChildAlongThePath) {
    struct Case {
        uint32_t parameters;
        uint32_t child;
        bool spawned;
    };
    // The bit 0x00800000 decides whether a child is created, and without it the call does nothing.
    // A spawn that returns 0 must leave the third object's planted 9s alone.
    const Case cases[] = {{0x01800000, third, true}, {0x01800000, 0, true}, {0x01000000, third, false}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        plant_path(h);
        h.rdram.write_words(obj + 0x100, {path});
        h.rdram.write_words(obj + 0x188, {c.parameters});
        h.rdram.write_words(obj + 0x88, {10});
        h.rdram.write_words(obj + 0x104, {77});
        floats(h, third + 0xA0, {9.0f, 9.0f, 9.0f});
        Fake<fn::func_80323A50> sqrt_fake(root);
        Fake<fn::func_8029EF64> spawn(returns(c.child));
        // k = 1: a budget of 300 runs 50 + 120 to the end, wraps and ends 130 on, on the first waypoint.
        h.args({1, bits(0.0f), bits(0.0f), bits(0.0f)});
        h.call(func_802F9A28, {{third + 0xA0, 12}});
        ASSERT_EQ(spawn.calls().size(), c.spawned ? 1u : 0u);
        if (!c.spawned) {
            EXPECT_TRUE(sqrt_fake.calls().empty());
            continue;
        }
        // The first argument is the 10 planted at obj+0x88 plus 1.
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{11, 0, 0, 0}));
        EXPECT_EQ(spawn.calls()[0].stack[0], obj);
        EXPECT_EQ(spawn.calls()[0].stack[1], 225u);
        EXPECT_EQ(spawn.calls()[0].stack[2], 0x13004AF4u);
        const float child_x = c.child != 0 ? 0.0f : 9.0f;
        // The child is placed on the first waypoint: 300 - 50 - 120 leaves 130, which is just the
        // length from (-30, -40, -120) back to the origin.
        EXPECT_EQ(h.rdram.f32(third + 0xA0), child_x);
        EXPECT_EQ(h.rdram.f32(third + 0xA8), c.child != 0 ? 0.0f : 9.0f);
        // Placing a child leaves the object's own tag at 77; the position of the child is the only
        // memory the call is expected to change.
        EXPECT_EQ(s32_at(h, obj + 0x104), 77);
    }
}

// With one waypoint on a looping path the next point is the same one, so the length is 0 and the
// budget of 10 is never used up. The call must still return, with the object left in its place.
TEST(Group18_121, PathWalkOnALoopOfZeroLengthEndsAtTheBound) {
    Harness h;
    plant_objects(h);
    waypoint(h, path, 1, 5, 5, 5);
    half(h, path + 8, -1);
    h.rdram.write_words(obj + 0xFC, {path});
    h.rdram.write_words(obj + 0x100, {path});
    h.rdram.write_words(obj + 0x188, {0x01000000});
    h.rdram.write_f32(obj + 0xB8, 10.0f);
    floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
    // A plain slot function: a fake would record every one of the bounded steps.
    velkor_func_t* const saved_slot = callee_slots[fn::func_80323A50];
    // The same square root that the other tests wrap in a fake is put straight into the slot.
    callee_slots[fn::func_80323A50] = root;
    h.args({0, bits(5.0f), bits(5.0f), bits(5.0f)});
    h.call(func_802F9A28, {{obj + 0x104, 4}, {saved, 12}});
    // The former function goes back as soon as the call is done, so that later tests find the slot
    // as it was.
    callee_slots[fn::func_80323A50] = saved_slot;
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f);
}

// The offset applies while the speed is zero, and the second row shows that -0.0 counts as zero.
// That row has the same angles as the first but status bit 0x80 set, and it gives a different
// place.
TEST(Group18_121, RotatedOffsetPlacesTheObjectAroundItsHome) {
    struct Case {
        float speed;
        uint32_t status;
        uint32_t d0, d8;
        float x, offset, z;
    };
    // Planted: angle 0x1000 sin 0.5 cos 0.75; 0xE000 sin -0.25 cos 0.5; 0x2000 sin 0.125 cos 2.
    const Case cases[] = {
        {0.0f, 0x00, 0x00001000, 0xFFFFE000, 104.5625f, 1.5f, 200.71875f},
        {-0.0f, 0x80, 0x00001000, 0xFFFFE000, 78.125f, 31.25f, 151.171875f},
        {0.0f, 0x00, 0x00000000, 0x00000000, 100.0f, 0.0f, 200.0f}, // angles 0: neither side
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        // Angle 0 gets a sine of 0.5 although its true sine is 0. The row with all angles 0 must
        // still leave the object at home, so the zero words themselves have to switch the offset
        // off.
        sine_at(h, 0, 0.5f, 0.75f);
        sine_at(h, 0x1000, 0.5f, 0.75f);
        sine_at(h, 0xE000, -0.25f, 0.5f);
        sine_at(h, 0x2000, 0.125f, 2.0f);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_words(obj + 0xD0, {c.d0, 0x00002000, c.d8});
        floats(h, obj + 0x164, {100.0f, 0.0f, 200.0f});
        h.float_args(2.0f, 4.0f);
        h.call(func_802F9E28, {{obj + 0xA0, 4}, {obj + 0xA8, 4}, {obj + 0xDC, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x) << c.status;
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), c.offset) << c.status;
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z) << c.status;
    }
}

TEST(Group18_121, RotatedOffsetAddsToTheHomeInItsOwnOrder) {
    // Angles 0 (sine 0, cosine 1): X = 1, Z = -1 give U = V = -1 and P = W = 1 about a home of 2^24.
    // x = (home - V) + U: 2^24 + 1 rounds to 2^24, then 2^24 - 1; home + (U - V) would stay 2^24.
    // z = (W + home) - P: 2^24 again, then 2^24 - 1; home + (W - P) would stay 2^24.
    Harness h;
    plant_objects(h);
    sine_at(h, 0, 0.0f, 1.0f);
    h.rdram.write_f32(obj + 0xB8, 0.0f);
    h.rdram.write_words(obj + 0xEC, {0});
    // These words are above and below zero, but their low halves are 0. The sign of the whole word
    // picks the side, while the low half looks up the sine, so a side is chosen here even though
    // the angle is 0.
    h.rdram.write_words(obj + 0xD0, {0x00010000, 0, 0xFFFF0000});
    floats(h, obj + 0x164, {16777216.0f, 0.0f, 16777216.0f});
    h.float_args(1.0f, 1.0f);
    h.call(func_802F9E28, {{obj + 0xA0, 4}, {obj + 0xA8, 4}, {obj + 0xDC, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 16777215.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 16777215.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xDC), 0.0f);
}

// At a speed of 0.5 the call must change nothing, so no ranges are listed, although the angles and
// the home would otherwise give an offset.
TEST(Group18_121, RotatedOffsetWaitsWhileTheObjectMoves) {
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(obj + 0xB8, 0.5f);
    h.rdram.write_words(obj + 0xD0, {0x00001000, 0, 0x00001000});
    floats(h, obj + 0x164, {100.0f, 0.0f, 200.0f});
    h.float_args(2.0f, 4.0f);
    h.call(func_802F9E28);
}
