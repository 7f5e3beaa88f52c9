// Menu-segment view update, picking and render passes.
#include "../sub11/scene_test_support.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using scene_test::b;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t objects = 0x80301000, lights = 0x80302000, camera = 0x80303000;
constexpr uint32_t picked = 0x80304000, chosen = 0x80304100;
constexpr uint32_t view_routine = 0x80179500;
constexpr uint32_t dl_record = 0x80305000;
// The camera walk leaves its result in this word, and the pass reads the camera from it. Update
// lets the walk fake fill it, while the pass tests plant it by hand.
constexpr uint32_t pass_camera = 0x801A8288;
// Two bits matter in the cases below: without 0x80000000 there is no pick request, and without
// 0x10000000 a request is checked but no pick pass is drawn.
constexpr uint32_t pick_state = 0x801B9B88;
// Signed halfwords, read as groups: a count c, then a type, then c - 1 identifiers.
constexpr uint32_t hit_buffer = 0x801B9D98;

// The surroundings of a view update; the pass is faked here and checked on its own below.
struct Update {
    Harness h;
    // Zero stands for a walk that meets no camera.
    uint32_t found_camera = 0;
    uint32_t allow_pick = 1;
    int32_t hit_groups = 0;
    // Filled by the walk fake below, one entry for each identifier walk, in call order.
    std::vector<std::pair<uint32_t, uint32_t>> hit_walks; // mask, identifier
    uint32_t hit_for = 0xFFFFFFFF;                        // the identifier that chooses `chosen`
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    // One walker serves several purposes, so the fake tells them apart by the callback address in
    // a1. The camera walk stores its find in pass_camera. The identifier walk takes its identifier
    // from 0x801B9E60 and reports a match through 0x801B9E68, which is how the routine learns what
    // was hit.
    Fake<fn::func_8017E520> walk{[this](uint8_t* rdram, velkor_context* ctx) {
        if (gpr(ctx, reg::a1) == 0x8017B730) {
            sw(rdram, pass_camera, found_camera);
        }
        if (gpr(ctx, reg::a1) == 0x8017B654) {
            const uint32_t id = lw(rdram, 0x801B9E60);
            hit_walks.emplace_back(gpr(ctx, reg::a0), id);
            if (id == hit_for) {
                sw(rdram, 0x801B9E68, chosen);
            }
        }
        set_gpr(ctx, reg::v0, 1);
    }};
    Fake<fn::func_8018159C> timed_step;
    Fake<fn::func_801A4A30> border_view;
    Fake<fn::func_8019E9F4> open_record{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, dl_record); }};
    Fake<fn::func_801A2588> view_setup;
    Fake<fn::func_801A36B4> check_9;
    Fake<fn::func_801A2450> clear_first;
    // The value is read through `this` when the call is made, so a test can still change
    // allow_pick after construction.
    Fake<fn::func_801A371C> pick_check{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, allow_pick); }};
    Fake<fn::func_80180AB4> after_pick;
    Fake<fn::func_8017A010> pass;
    Fake<fn::func_801A3620> border;
    Fake<fn::func_8019EBAC> close;
    Fake<fn::func_801A5B14> hits_start;
    // The cast keeps the bits of a negative count: -1 reaches the routine as 0xFFFFFFFF.
    Fake<fn::func_801A5B8C> hits_count{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(hit_groups));
    }};
    IndirectFake routine{view_routine};

    explicit Update(uint32_t flags) {
        // Five consecutive words: the camera at +0x24, the object group at +0x28, the light group
        // at +0x2C, the current pick at +0x30 and the flags at +0x34. The camera slot starts with
        // junk, so a test can see that it is overwritten even when no camera is found.
        h.rdram.write_words(view + 0x24, {0xDDDD0000, objects, lights, 0, flags});
        h.rdram.write_words(view + 0x98, {view_routine});
        // Nonzero, so that clearing the two words shows.
        h.rdram.write_words(0x801B9E80, {7, 8});
        h.rdram.write_f32(0x801B5910, 1000.0f);
        // Both fractions are far from their truncated values, so rounding to nearest would give -4
        // and 13 where the pick must give -3 and 12.
        h.rdram.write_f32(0x801B9F18, -3.7f);
        h.rdram.write_f32(0x801B9F1C, 12.9f);
    }
    void run() {
        // Each pair is an address and a length that the call may change. For the picked and chosen
        // objects that is just the halfword at +0x12, the low half of the flag word at +0x10, so
        // their upper half has to survive.
        h.args({view}).call(func_8017B764, {{view, 0xA0},
                                            {0x801B9E80, 8},
                                            {pass_camera, 4},
                                            {0x801B9E74, 4},
                                            {0x801B9E60, 12},
                                            {0x801B9B68, 8},
                                            {camera + 0x18C, 4},
                                            {picked + 0x12, 2},
                                            {chosen + 0x12, 2}});
    }
    uint32_t flags() { return h.rdram.word(view + 0x34); }
};

// Reduces the call log to the order of callees. A call through a function pointer, such as the
// view's own routine, appears as fn::count.
std::vector<fn::Id> callees() {
    std::vector<fn::Id> out;
    for (const auto& c : call_log()) {
        out.push_back(c.callee);
    }
    return out;
}

} // namespace

TEST(Group12_178, AnInactiveViewOnlyLosesItsActiveMark) {
    // Bit 0x800 makes a view active. With it clear, the update drops 0x100000 and keeps the rest,
    // 0x00FFF7FF becoming 0x00EFF7FF, and it still zeroes the two words at 0x801B9E80. No callee
    // runs, not even the timer push.
    Update u(0x00FFF7FF); // every flag but 0x800
    u.run();
    EXPECT_EQ(u.flags(), 0x00EFF7FFu);
    EXPECT_EQ(u.h.rdram.word(0x801B9E80), 0u);
    EXPECT_EQ(u.h.rdram.word(0x801B9E84), 0u);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group12_178, AnActiveViewRunsItsRoutineCameraTimedStepAndBorder) {
    Update u(0x800 | 0x40000 | 0x80000);
    u.h.rdram.write_words(view + 0x28, {0}); // no object group: no camera walk, no pass
    u.run();
    ASSERT_EQ(u.routine.calls().size(), 1u);
    EXPECT_EQ(u.routine.calls()[0].a[0], view);
    // The update adds 0x100000 to an active view, the same bit that an inactive one loses.
    EXPECT_EQ(u.flags(), 0x800u | 0x40000 | 0x80000 | 0x100000);
    // The junk planted in the camera slot is gone although no walk ran, so a camera from an
    // earlier update can't linger.
    EXPECT_EQ(u.h.rdram.word(view + 0x24), 0u);
    // The full order is fixed here: the view's own routine comes first after the push, each stop
    // is followed by the next start, the border is drawn before the close, and the pop comes last.
    const std::vector<fn::Id> expected = {
        fn::func_8018D560, fn::count,         fn::func_8018D02C, fn::func_8018CF70, fn::func_8018159C,
        fn::func_8018D02C, fn::func_8018CF70, fn::func_801A4A30, fn::func_8019E9F4, fn::func_801A2588,
        fn::func_801A36B4, fn::func_801A3620, fn::func_8019EBAC, fn::func_8018D5F0};
    EXPECT_EQ(callees(), expected);
    // The number beside each callee says how many of its arguments to compare. Callees left out of
    // the map are logged with an empty argument list.
    EXPECT_EQ(logged({{fn::func_8018D560, 1}, {fn::func_8018D02C, 1}, {fn::func_8018CF70, 1}, {fn::func_8018159C, 1},
                      {fn::func_801A4A30, 1}, {fn::func_8019E9F4, 1}, {fn::func_801A2588, 1}, {fn::func_801A36B4, 1}}),
              (std::vector<Logged>{{fn::func_8018D560, {0x801B5844}},
                                   {fn::count, {}},
                                   {fn::func_8018D02C, {0x801B5854}},
                                   {fn::func_8018CF70, {0x801B585C}},
                                   {fn::func_8018159C, {view}},
                                   {fn::func_8018D02C, {0x801B5868}},
                                   {fn::func_8018CF70, {0x801B5874}},
                                   {fn::func_801A4A30, {view}},
                                   {fn::func_8019E9F4, {8}},
                                   {fn::func_801A2588, {view}},
                                   {fn::func_801A36B4, {9}},
                                   {fn::func_801A3620, {}},
                                   {fn::func_8019EBAC, {}},
                                   {fn::func_8018D5F0, {}}}));
    // The pass finds its view through this word and not through an argument, so the update has to
    // set it before drawing.
    EXPECT_EQ(u.h.rdram.word(0x801B9E74), view);
    EXPECT_EQ(u.h.rdram.word(view + 0x70), dl_record);
}

TEST(Group12_178, TheCameraIsTheFirstType512MemberAndThePassesFollowThePickState) {
    struct Case {
        uint32_t flags;
        uint32_t state;
        uint32_t allow;
        // `checks` expects the permission check and the routine after it to run; `picks` expects
        // the extra pass with identifier 27.
        bool checks, picks;
    };
    // 0x7FFFFFFF has every bit but the request bit, and 0xEFFFFFFF every bit but 0x10000000, so a
    // test of the wrong bit would fail. 0x90000000 has just these two. The last row also starts
    // with 0x100000 set, which must stay set.
    const std::vector<Case> cases = {
        {0x800 | 0x80000 | 0x2000, 0x7FFFFFFF, 1, false, false}, // no pick request: the old pick is cleared
        {0x800 | 0x80000 | 0x4000, 0xEFFFFFFF, 1, true, false},  // requested, not allowed
        {0x800 | 0x80000, 0x90000000, 0, true, false},           // the check refuses
        {0x800 | 0x80000 | 0x100000, 0x90000000, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Update u(c.flags);
        u.found_camera = camera;
        u.allow_pick = c.allow;
        u.h.rdram.write_words(pick_state, {c.state});
        u.h.rdram.write_words(view + 0x30, {picked});
        // All low bits are set, so clearing the pick marks 0x14 shows exactly: 0xFFFF becomes
        // 0xFFEB, and the upper half 0x0001 stays.
        u.h.rdram.write_words(picked + 0x10, {0x0001FFFF});
        u.run();
        EXPECT_EQ(u.h.rdram.word(view + 0x24), camera);
        EXPECT_EQ(u.h.rdram.word(camera + 0x18C), view);
        ASSERT_GE(u.walk.calls().size(), 1u);
        // The mask 0x200 is type 512. This walk has to come before any drawing, since the pass
        // reads what it finds.
        EXPECT_EQ(u.walk.calls()[0].a[0], 0x200u);
        EXPECT_EQ(u.walk.calls()[0].a[1], 0x8017B730u);
        EXPECT_EQ(u.walk.calls()[0].a[2], objects);
        // Either of the bits 0x2000 and 0x4000 is enough for this call; the first two rows set one
        // each.
        EXPECT_EQ(u.clear_first.calls().size(), (c.flags & 0x6000) != 0 ? 1u : 0u);
        EXPECT_EQ(u.pick_check.calls().size(), c.checks ? 1u : 0u);
        if (c.checks) {
            EXPECT_EQ(u.pick_check.calls()[0].a[0], 3u);
            EXPECT_EQ(u.pick_check.calls()[0].a[1], 0u);
        }
        // This call follows the check whatever the answer: it is also expected where the check
        // refuses and where 0x10000000 is clear.
        ASSERT_EQ(u.after_pick.calls().size(), c.checks ? 1u : 0u);
        if (c.checks) {
            EXPECT_EQ(u.after_pick.calls()[0].a[0], objects);
        }
        // The old pick: cleared without a request, kept with one.
        EXPECT_EQ(u.h.rdram.word(view + 0x30), c.checks ? picked : 0u);
        EXPECT_EQ(u.h.rdram.word(picked + 0x10), c.checks ? 0x0001FFFFu : 0x0001FFEBu);
        // The pick pass comes before the normal one, which is why the normal pass is taken from
        // the back of the list.
        ASSERT_EQ(u.pass.calls().size(), c.picks ? 2u : 1u);
        const auto& normal = u.pass.calls().back();
        EXPECT_EQ(normal.a[0], 26u);
        EXPECT_EQ(normal.a[1], objects);
        EXPECT_EQ(normal.a[2], lights);
        if (c.picks) {
            EXPECT_EQ(u.pass.calls()[0].a[0], 27u);
            EXPECT_EQ(u.pass.calls()[0].a[1], objects);
            // The pick pass gets no light group, and func_8017A010 skips its light walk for a zero
            // group.
            EXPECT_EQ(u.pass.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(u.flags() & 0x100000, 0x100000u);
    }
}

TEST(Group12_178, ThePickMatchesEachHitIdentifierAndMarksTheChosenObject) {
    struct Case {
        std::vector<int16_t> buffer;
        // How many groups the count routine reports. The first two rows share a buffer, and
        // raising this from 3 to 4 is what makes the last group, type 0x100 with identifier 13,
        // readable.
        int32_t groups;
        std::vector<std::pair<uint32_t, uint32_t>> walks;
        uint32_t hit_for;
    };
    // The two halfword kinds widen differently. The type is zero-extended, so 0x8000 gives the
    // mask 0x8000 and not 0xFFFF8000, while the identifier is sign-extended, so -12 arrives as
    // 0xFFFFFFF4.
    const std::vector<Case> cases = {
        // c = 0 ends a group at once; c = 1 carries a type and no identifier.
        {{0, 1, 0x80, 3, 0x80, 11, -12, 2, 0x100, 13}, 3, {{0x80, 11}, {0x80, 0xFFFFFFF4}}, 11},
        {{0, 1, 0x80, 3, 0x80, 11, -12, 2, 0x100, 13}, 4, {{0x80, 11}, {0x80, 0xFFFFFFF4}, {0x100, 13}}, 13},
        {{2, static_cast<int16_t>(0x8000), 5}, 1, {{0x8000, 5}}, 99}, // nothing chosen
        {{}, 0, {}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        Update u(0x800 | 0x80000);
        u.h.rdram.write_words(pick_state, {0x90000000});
        // The pass is faked and fills nothing in, so the hits are planted before the update runs.
        u.h.rdram.plant_table<int16_t>(hit_buffer, std::span<const int16_t>(c.buffer));
        u.h.rdram.write_words(chosen + 0x10, {0x00050100});
        u.hit_groups = c.groups;
        u.hit_for = c.hit_for;
        u.run();
        ASSERT_EQ(u.hits_start.calls().size(), 1u);
        EXPECT_EQ(u.hits_start.calls()[0].a[0], hit_buffer);
        // The size is given in halfwords, and the reading loop has to respect the same limit.
        EXPECT_EQ(u.hits_start.calls()[0].a[1], 100u);
        ASSERT_EQ(u.hits_count.calls().size(), 1u);
        EXPECT_EQ(u.hits_count.calls()[0].a[0], hit_buffer);
        EXPECT_EQ(u.hit_walks, c.walks);
        // The camera walk is in the same list and is skipped; only identifier walks are tested
        // here.
        for (const auto& w : u.walk.calls()) {
            if (w.a[1] == 0x8017B654) {
                EXPECT_EQ(w.a[2], objects);
            }
        }
        // Parsed as (hit_for is 11 and groups > 0) ? true : (hit_for is 13 and groups is 4).
        // Identifier 11 sits in the third group, and 13 is reached only when the fourth is
        // counted. Identifier 99 matches nothing.
        const bool found = c.hit_for == 11 && c.groups > 0 ? true : c.hit_for == 13 && c.groups == 4;
        EXPECT_EQ(u.h.rdram.word(0x801B9E68), found ? chosen : 0u);
        EXPECT_EQ(u.h.rdram.word(view + 0x30), found ? chosen : 0u);
        // The chosen object gains the marks 0x14, the same bits that an abandoned pick loses;
        // 0x0100 and the upper half stay.
        EXPECT_EQ(u.h.rdram.word(chosen + 0x10), found ? 0x00050114u : 0x00050100u);
        EXPECT_EQ(u.h.rdram.word(0x801B9B68), found ? 0xFFFFFFFDu : 0u); // -3.7 toward zero
        EXPECT_EQ(u.h.rdram.word(0x801B9B6C), found ? 12u : 0u);
        // Holds in every row, even with no groups at all, so the start value is stored whether or
        // not something is hit.
        EXPECT_EQ(u.h.rdram.word(0x801B9E64), b(1000.0f)); // started from the planted float
    }
}

// The first group claims 120 entries, more than the 100 halfwords that the buffer holds. Entry 0
// is the count and entry 1 the type, which leaves entries 2 to 99, or 98 identifiers. The last is
// 1000 + 97 = 1097, although the planted data runs on to 1117.
TEST(Group12_178, ThePickReadsNoFurtherThanTheHitBuffer) {
    Update u(0x800 | 0x80000);
    u.h.rdram.write_words(pick_state, {0x90000000});
    std::vector<int16_t> buffer = {120, 0x80};
    for (int16_t i = 0; i < 118; ++i) {
        buffer.push_back(static_cast<int16_t>(1000 + i));
    }
    u.h.rdram.plant_table<int16_t>(hit_buffer, std::span<const int16_t>(buffer));
    u.hit_groups = 2;
    u.run();
    ASSERT_EQ(u.hit_walks.size(), 98u);
    EXPECT_EQ(u.hit_walks.back().second, 1097u);
}

TEST(Group12_178, ANegativeHitCountStopsTheGame) {
    FatalTrap trap;
    Update u(0x800 | 0x80000);
    u.h.rdram.write_words(pick_state, {0x90000000});
    // Zero groups is an ordinary result, as the matching test shows; a count below zero ends in
    // the fatal report instead.
    u.hit_groups = -1;
    EXPECT_FATAL(u.run(), 0x801B587C);
}

namespace {

// Runs the real pass, func_8017A010, with its callees faked. The constructor plants what a view
// update would have left behind, and each test still has to write pass_camera itself.
struct Pass {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    Fake<fn::func_801A18F0> light_mode;
    Fake<fn::func_801A3DCC> perspective;
    Fake<fn::func_801A3C30> orthographic;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_801799AC> camera_routine;
    Fake<fn::func_8019F224> translate;
    Fake<fn::func_80178280> parameters;
    Fake<fn::func_8019F16C> matrix;
    Fake<fn::func_801A3788> parameter;
    Fake<fn::func_8019F1D8> end_word;
    Pass(int32_t projection, float width, float height, uint32_t flags) {
        h.rdram.write_words(0x801B9E74, {view});
        // The projection kind sits at +0x38, directly after the flags.
        h.rdram.write_words(view + 0x34, {flags, static_cast<uint32_t>(projection)});
        h.rdram.write_f32(view + 0x54, width);
        h.rdram.write_f32(view + 0x58, height);
        // 0.5 and 900 end up as the last two arguments of either projection call; 45 is used by
        // the perspective one alone.
        h.rdram.write_words(view + 0x60, {b(0.5f), b(900.0f), b(45.0f)});
        // The address of a third group, which the pass takes from memory. It is walked in every
        // case, between the lights and the objects.
        h.rdram.write_words(0x801B9D48, {0x80306000});
        // Nonzero leftovers, so that the reset of this word and of 0x801B9E78 shows.
        h.rdram.write_words(0x801A8290, {5});
        h.rdram.write_words(0x801B9E78, {6});
    }
    void run(uint32_t id, uint32_t light_group) {
        // Of the view only the flag word may change. The word pass_camera is not listed either, so
        // the pass must leave the camera in place for a second pass of the same update.
        h.args({id, objects, light_group})
            .call(func_8017A010, {{0x801A8290, 4}, {0x801B9E78, 4}, {0x801B9D90, 4}, {0x801B9F10, 4}, {view + 0x34, 4}});
    }
};

} // namespace

TEST(Group12_178, APassSetsTheProjectionCameraAndDrawsTheGroupsInOrder) {
    struct Case {
        uint32_t id;
        int32_t projection;
        // These members hide the constants of the same name inside Case only; the initializers
        // below still use the addresses.
        uint32_t lights, camera;
    };
    // Only kind 1 is perspective; 0, 2 and -1 all fall to the orthographic branch. The rows also
    // cover the four combinations of lights and camera, each present or absent.
    const std::vector<Case> cases = {{26, 1, lights, camera}, {27, 0, 0, 0}, {26, 2, 0, camera}, {27, -1, lights, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.projection);
        Pass p(c.projection, 320.0f, 240.0f, 0x00FFFFFF);
        p.h.rdram.write_words(pass_camera, {c.camera});
        p.run(c.id, c.lights);
        EXPECT_EQ(p.h.rdram.word(0x801A8290), 0u);
        EXPECT_EQ(p.h.rdram.word(0x801B9E78), 0u);
        EXPECT_EQ(p.h.rdram.word(0x801B9D90), c.id);
        EXPECT_EQ(p.h.rdram.word(0x801B9F10), 1u);
        // Bit 0x200000 is the one cleared: 0x00FFFFFF becomes 0x00DFFFFF.
        EXPECT_EQ(p.h.rdram.word(view + 0x34), 0x00DFFFFFu); // the one-shot request is consumed
        if (c.projection == 1) {
            ASSERT_EQ(p.perspective.calls().size(), 1u);
            EXPECT_TRUE(p.orthographic.calls().empty());
            const auto& q = p.perspective.calls()[0];
            EXPECT_EQ(b(q.f12), b(45.0f));
            EXPECT_EQ(b(q.f14), b(320.0f / 240.0f));
            EXPECT_EQ(q.a[2], b(0.5f));
            EXPECT_EQ(q.a[3], b(900.0f));
        } else {
            ASSERT_EQ(p.orthographic.calls().size(), 1u);
            EXPECT_TRUE(p.perspective.calls().empty());
            const auto& q = p.orthographic.calls()[0];
            // The orthographic box is centred on the origin, so 320 by 240 gives -160 to 160 and
            // -120 to 120.
            EXPECT_EQ(b(q.f12), b(-160.0f));
            EXPECT_EQ(b(q.f14), b(160.0f));
            EXPECT_EQ(q.a[2], b(-120.0f));
            EXPECT_EQ(q.a[3], b(120.0f));
            // By the calling convention four arguments travel in registers, so the fifth and sixth
            // are found on the stack.
            EXPECT_EQ(q.stack[0], b(0.5f));
            EXPECT_EQ(q.stack[1], b(900.0f));
        }
        if (c.camera != 0) {
            ASSERT_EQ(p.camera_routine.calls().size(), 1u);
            EXPECT_EQ(p.camera_routine.calls()[0].a[0], camera);
            EXPECT_TRUE(p.translate.calls().empty());
        } else {
            // Without a camera the scene is moved by a fixed -1000 along z, and the camera routine
            // is not called.
            ASSERT_EQ(p.translate.calls().size(), 1u);
            EXPECT_EQ(b(p.translate.calls()[0].f12), b(0.0f));
            EXPECT_EQ(b(p.translate.calls()[0].f14), b(0.0f));
            EXPECT_EQ(p.translate.calls()[0].a[2], b(-1000.0f));
        }
        std::vector<Logged> walks;
        for (const auto& w : p.walk.calls()) {
            walks.push_back({fn::func_8017E520, {w.a[0], w.a[1], w.a[2]}});
        }
        // Lights come first and only if there is a group, then the group from 0x801B9D48, then the
        // objects twice. The pick pass 27 differs in the first object walk alone: it takes the
        // mask 0xFFFFFF and another callback. The closing 0x8000 walk is the same for both.
        std::vector<Logged> expected;
        if (c.lights != 0) {
            expected.push_back({fn::func_8017E520, {0x80008, 0x8017A9E0, lights}});
        }
        expected.push_back({fn::func_8017E520, {0x80000, 0x8017AA5C, 0x80306000}});
        expected.push_back({fn::func_8017E520, c.id == 27 ? std::vector<uint32_t>{0xFFFFFF, 0x80179E08, objects}
                                                          : std::vector<uint32_t>{0x82028, 0x8017A9E0, objects}});
        expected.push_back({fn::func_8017E520, {0x8000, 0x8017A9E0, objects}});
        EXPECT_EQ(walks, expected);
        std::vector<uint32_t> modes;
        for (const auto& m : p.light_mode.calls()) {
            modes.push_back(m.a[0]);
        }
        // Modes 5 and 6 come as a pair, and the light walk adds a pair of its own.
        EXPECT_EQ(modes, (c.lights != 0 ? std::vector<uint32_t>{5, 6, 5, 6} : std::vector<uint32_t>{5, 6}));
        ASSERT_EQ(p.parameter.calls().size(), 2u);
        EXPECT_EQ(p.parameter.calls()[0].a, (std::array<uint32_t, 4>{11, 0, 0, 0}));
        // 0x3F800000 is 1.0f, so parameter 11 is set to zero and later back to one.
        EXPECT_EQ(p.parameter.calls()[1].a, (std::array<uint32_t, 4>{11, 0x3F800000, 0, 0}));
        EXPECT_EQ(p.parameters.calls().size(), 1u);
        EXPECT_EQ(p.matrix.calls().size(), 1u);
        EXPECT_EQ(p.end_word.calls().size(), 1u);
        // Collects the labels of pushes, starts and stops in one sequence. All eight are expected
        // in each case, so the timers stay balanced even when the light walk is skipped.
        std::vector<uint32_t> timers;
        for (const auto& t : call_log()) {
            if (t.callee == fn::func_8018CF70 || t.callee == fn::func_8018D02C || t.callee == fn::func_8018D560) {
                timers.push_back(t.a[0]);
            }
        }
        EXPECT_EQ(timers, (std::vector<uint32_t>{0x801B56F0, 0x801B56FC, 0x801B570C, 0x801B5714, 0x801B571C, 0x801B5724,
                                                 0x801B5734, 0x801B573C}));
        EXPECT_EQ(p.pop.calls().size(), 2u);
        EXPECT_EQ(call_log().back().callee, fn::func_8018D02C);
    }
}

TEST(Group12_178, TheOneShotRequestOnlyGoesWhenSet) {
    // Every flag but 0x200000 is set, so toggling or subtracting the bit instead of masking it
    // would show. The sizes 321 and 1 have halves of 160.5 and 0.5, which integer division would
    // lose.
    Pass p(0, 321.0f, 1.0f, 0xFFDFFFFF);
    p.h.rdram.write_words(pass_camera, {0});
    p.run(26, 0);
    EXPECT_EQ(p.h.rdram.word(view + 0x34), 0xFFDFFFFFu);
    ASSERT_EQ(p.orthographic.calls().size(), 1u);
    EXPECT_EQ(b(p.orthographic.calls()[0].f12), b(-160.5f));
    EXPECT_EQ(p.orthographic.calls()[0].a[3], b(0.5f));
}

TEST(Group12_178, TheBorderIsDrawnForAViewWithFlag0x400) {
    // The first value has the border bit alone and the second every bit but that one, so no other
    // flag can switch the border on or off.
    for (const uint32_t flags : {0x400u, 0xFFFFFBFFu}) {
        Harness h;
        // The border finds its view through 0x801A8868, not through the word 0x801B9E74 that the
        // pass uses.
        h.rdram.write_words(0x801A8868, {view});
        h.rdram.write_words(view + 0x34, {flags});
        h.rdram.write_f32(view + 0x54, 320.0f);
        h.rdram.write_f32(view + 0x58, 0.5f);
        Fake<fn::func_80178ED8> colour{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x801A8200); }};
        Fake<fn::func_8019E438> set_colour;
        Fake<fn::func_8019D848> outline;
        h.call(func_801A3620);
        if (flags != 0x400) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        ASSERT_EQ(colour.calls().size(), 1u);
        EXPECT_EQ(colour.calls()[0].a[0], 1u);
        ASSERT_EQ(set_colour.calls().size(), 1u);
        EXPECT_EQ(set_colour.calls()[0].a[0], 0x801A8200u);
        ASSERT_EQ(outline.calls().size(), 1u);
        EXPECT_EQ(b(outline.calls()[0].f12), b(0.0f));
        EXPECT_EQ(b(outline.calls()[0].f14), b(0.0f));
        EXPECT_EQ(outline.calls()[0].a[2], b(319.0f));
        // The far corner is size minus one: 320 gives 319, and 0.5 gives -0.5. The result is not
        // clamped at zero.
        EXPECT_EQ(outline.calls()[0].a[3], b(-0.5f));
    }
}

namespace {

constexpr uint32_t face = 0x80310000, material = 0x80311000;
constexpr uint32_t points[3] = {0x80312000, 0x80312100, 0x80312200};

struct FaceDraw {
    Harness h;
    uint32_t handle_of_point1 = 0;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_801A01B0> flush;
    Fake<fn::func_801A0588> apply;
    Fake<fn::func_8019FB18> begin;
    Fake<fn::func_801A1728> face_normal;
    Fake<fn::func_801A1804> vertex_normal;
    Fake<fn::func_8019FBA0> vertex{[this](uint8_t*, velkor_context* ctx) {
        // A handle for every vertex but the one whose word says none.
        const uint32_t word = gpr(ctx, reg::a3);
        set_gpr(ctx, reg::v0, word == 0x222 ? 0 : 0x80320000 + word);
    }};
    // Adding one keeps the chained value apart from the plain handle, so a test can tell which of
    // the two was stored.
    Fake<fn::func_8017CA00> chain{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a1) + 1); }};
    Fake<fn::func_801A0030> end;
    // Mode 0 uses the single normal of the face; mode 1 uses one normal per vertex.
    FaceDraw(uint32_t normal_mode) {
        h.rdram.write_words(0x801A81EC, {normal_mode});
        // The vertex count at +0x30 is followed directly by the vertex addresses.
        h.rdram.write_words(face + 0x30, {3, points[0], points[1], points[2]});
        for (uint32_t i = 0; i < 3; ++i) {
            menu_test::plant_vec3(h.rdram, points[i] + 0x20, 1.0f + i, -2.0f - i, 0.5f * i);
            // The word at +0x40 goes along with the vertex, and +0x44 is the head of its chain.
            // Point 1 gets 0x222, the word for which the vertex fake gives no handle.
            h.rdram.write_words(points[i] + 0x40, {0x111 * (i + 1), 0x70000000 + i});
        }
    }
    void run() {
        h.args({face}).call(func_80179120, {{0x801B9E7C, 4}, {points[0] + 0x44, 4}, {points[1] + 0x44, 4}, {points[2] + 0x44, 4}});
    }
};

} // namespace

TEST(Group12_178, AFaceAppliesAChangedMaterialOnce) {
    struct Case {
        uint32_t skip;
        int32_t index;
        uint32_t record;
        uint32_t value, last;
        bool applies;
    };
    // The first row meets every condition for applying: skip word zero, index not negative, record
    // and value nonzero, value different from the last one. Each other row breaks a single
    // condition.
    const std::vector<Case> cases = {
        {0, 0, material, 0x55, 0x44, true},  {0, 7, material, 0x55, 0x55, false},   {1, 0, material, 0x55, 0x44, false},
        {0, -1, material, 0x55, 0x44, false}, {0, 0, 0, 0x55, 0x44, false},         {0, 0, material, 0, 0x44, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + c.skip * 10 + static_cast<uint32_t>(c.index));
        FaceDraw f(0);
        f.h.rdram.write_words(0x801B9D94, {c.skip});
        f.h.rdram.write_words(0x801B9E7C, {c.last});
        f.h.rdram.write_words(face + 0x44, {static_cast<uint32_t>(c.index), c.record});
        f.h.rdram.write_words(material + 0x5C, {c.value});
        f.run();
        EXPECT_EQ(f.flush.calls().size(), c.applies ? 1u : 0u);
        ASSERT_EQ(f.apply.calls().size(), c.applies ? 1u : 0u);
        // The applied value is remembered, so the next face with the same material causes no
        // flush; a refused one leaves the memory alone.
        EXPECT_EQ(f.h.rdram.word(0x801B9E7C), c.applies ? c.value : c.last);
        if (c.applies) {
            EXPECT_EQ(f.apply.calls()[0].a[0], c.value);
            // The flush has to come directly before the apply: vertices already queued still
            // belong to the old material.
            EXPECT_EQ(call_log()[1].callee, fn::func_801A01B0);
            EXPECT_EQ(call_log()[2].callee, fn::func_801A0588);
        }
    }
}

TEST(Group12_178, AFaceFeedsItsVerticesWithFaceOrVertexNormals) {
    for (const uint32_t mode : {0u, 1u}) {
        FaceDraw f(mode);
        // A nonzero skip word keeps the material step out of this test's call log.
        f.h.rdram.write_words(0x801B9D94, {1});
        f.run();
        ASSERT_EQ(f.begin.calls().size(), 1u);
        EXPECT_EQ(f.begin.calls()[0].a[0], 3u);
        ASSERT_EQ(f.face_normal.calls().size(), mode == 0 ? 1u : 0u);
        if (mode == 0) {
            EXPECT_EQ(f.face_normal.calls()[0].a[0], face + 0x24);
        }
        ASSERT_EQ(f.vertex_normal.calls().size(), mode == 0 ? 0u : 3u);
        ASSERT_EQ(f.vertex.calls().size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            if (mode != 0) {
                EXPECT_EQ(f.vertex_normal.calls()[i].a[0], points[i] + 0x2C);
            }
            const auto& v = f.vertex.calls()[i];
            EXPECT_EQ(b(v.f12), b(1.0f + i));
            EXPECT_EQ(b(v.f14), b(-2.0f - i));
            EXPECT_EQ(v.a[2], b(0.5f * i));
            EXPECT_EQ(v.a[3], 0x111 * (i + 1));
        }
        // The second vertex got no handle: its chain stays.
        ASSERT_EQ(f.chain.calls().size(), 2u);
        // The chain routine receives the old head and the new handle. Its result becomes the new
        // head: point 0 goes from 0x70000000 through handle 0x80320111 to 0x80320112.
        EXPECT_EQ(f.chain.calls()[0].a[0], 0x70000000u);
        EXPECT_EQ(f.chain.calls()[0].a[1], 0x80320111u);
        EXPECT_EQ(f.h.rdram.word(points[0] + 0x44), 0x80320112u);
        EXPECT_EQ(f.h.rdram.word(points[1] + 0x44), 0x70000001u);
        EXPECT_EQ(f.h.rdram.word(points[2] + 0x44), 0x80320334u);
        ASSERT_EQ(f.push.calls().size(), 1u);
        EXPECT_EQ(f.push.calls()[0].a[0], 0x801B56A4u);
        EXPECT_EQ(call_log()[call_log().size() - 2].callee, fn::func_801A0030);
        EXPECT_EQ(call_log().back().callee, fn::func_8018D5F0);
    }
}

// The word 0x801B9D94 is the skip word that the face drawing tests. A holder with bit 0x10 loses
// that bit and leaves the word at 7, so materials stay as they are; a holder without it zeroes the
// word, so they may change. The face is drawn either way.
TEST(Group12_178, AFaceHolderClearsItsOnceMarkOrLetsMaterialsChange) {
    for (const uint16_t flags : {uint16_t{0x0010}, uint16_t{0xFFFF}, uint16_t{0xFFEF}, uint16_t{0}}) {
        Harness h;
        const uint32_t holder = 0x80330000;
        h.rdram.write_words(holder + 0x10, {0x00090000u | flags});
        h.rdram.write_words(holder + 0x40, {face});
        h.rdram.write_words(0x801B9D94, {7});
        Fake<fn::func_80179120> draw;
        h.args({holder}).call(func_8017A958, {{holder + 0x12, 2}, {0x801B9D94, 4}});
        const bool once = (flags & 0x10) != 0;
        EXPECT_EQ(h.rdram.word(holder + 0x10), 0x00090000u | (once ? flags & 0xFFEF : flags));
        EXPECT_EQ(h.rdram.word(0x801B9D94), once ? 7u : 0u);
        ASSERT_EQ(draw.calls().size(), 1u);
        EXPECT_EQ(draw.calls()[0].a[0], face);
    }
}
