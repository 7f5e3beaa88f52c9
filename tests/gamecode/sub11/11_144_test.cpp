// Body objects: creation, reset and per-frame update.
#include "scene_test_support.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

// Checks the routines that create, reset, place and step a body: a test plants words in emulated
// memory, calls a routine through the harness, then reads back memory and the call log. Fakes
// replace callees, so a test sees one routine's own writes and the order of its calls. The
// routines share state at fixed addresses: 0x801BAC80 holds the current body, and the sums from
// 0x801B9FA8 are cleared by func_80192668 and applied by func_801927E4. The word at body + 0x1EC
// is the mode, which selects the work in func_801936DC and gates two set-up routines. The last
// test runs the tree walk and the node steps for real.
constexpr uint32_t body = 0x80290000;
// The last word inside this range is the one at +0x21C, which creation clears.
constexpr Range body_range{body, 0x220};
// Ends at 0x801BE000, so it takes in the shared words, sums and constants that the tests plant at
// 0x801A81E8 and from 0x801B8718 to 0x801BAC88.
constexpr Range segment{0x801A8000, 0x16000};


// The walks a call made: mask, routine, group.
std::vector<std::array<uint32_t, 3>> walks() {
    // Keeps the order of the log, because callers compare the walks as a sequence. Tests that call
    // a routine twice and then expect no walks rely on the log holding just the latest harness
    // call.
    std::vector<std::array<uint32_t, 3>> out;
    for (const auto& c : call_log()) {
        if (c.callee == fn::func_8017E520) {
            out.push_back({c.a[0], c.a[1], c.a[2]});
        }
    }
    return out;
}

} // namespace

TEST(Group11_144, CountersAreCleared) {
    Harness h;
    h.rdram.write_words(0x801BAB04, {1, 2, 3});
    // The same word that creation raises by one and stores in the new body at +0x38, so clearing
    // it restarts the numbering.
    h.rdram.write_words(0x801BAC88, {4});
    h.call(func_80192028, {segment});
    h.call(func_80193C50, {segment});
    EXPECT_EQ(h.rdram.read(0x801BAB04, 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(h.rdram.word(0x801BAC88), 0u);
}

TEST(Group11_144, TheBoxOfABodyIsScaled) {
    Harness h;
    // Gives the box a known start, three low corners and then three high ones, in the six floats
    // from 0x801B9F30. The walk fake does nothing, so the later values come from this start and
    // the scale alone.
    Fake<fn::func_8017BDF0> reset([](uint8_t* rdram, velkor_context*) {
        const float start[6] = {-1, -2, -3, 4, 5, 6};
        for (uint32_t i = 0; i < 6; ++i) {
            swc1(rdram, 0x801B9F30 + 4 * i, start[i]);
        }
    });
    Fake<fn::func_8017E520> walk;
    // Groups sit at +0x1C8 and +0x1D0, with a zero word between them. The expected walks show that
    // the group at +0x1D0 goes first.
    h.rdram.write_words(body + 0x1C8, {0x80297000, 0, 0x80298000});
    plant_vec3(h.rdram, body + 0x1AC, 2, 3, 0.5f);
    // The box is 6 floats, or 0x18 bytes: 0x801B9F30 + 0x18 is this address, and +0xBC + 0x18 is
    // +0xD4. A loop that ran one float too far would overwrite a marker.
    h.rdram.write_words(0x801B9F48, {0x11111111}); // past the box
    h.rdram.write_words(body + 0xD4, {0x22222222}); // past the body's copy
    h.args({body}).call(func_80192050, {body_range, segment});
    EXPECT_EQ(h.rdram.word(0x801B9F48), 0x11111111u);
    EXPECT_EQ(h.rdram.word(body + 0xD4), 0x22222222u);
    EXPECT_EQ(walks(), (std::vector<std::array<uint32_t, 3>>{{0xFFFFFF, 0x8017BE60, 0x80298000},
                                                             {0xFFFFFF, 0x8017BE60, 0x80297000}}));
    // Low and high corners are both multiplied by the scale (2, 3, 0.5) of their axis: -2 x 3 = -6
    // and 5 x 3 = 15 for y, -3 x 0.5 = -1.5 and 6 x 0.5 = 3 for z. The shared box and the body's
    // copy must both hold the scaled values.
    const std::array<float, 6> want = {-2, -6, -1.5f, 8, 15, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(h.rdram.f32(body + 0xBC + 4 * i), want[i]) << i;
        EXPECT_EQ(h.rdram.f32(0x801B9F30 + 4 * i), want[i]) << i;
    }
    // With null group words the routine must skip the walks rather than pass 0 as a group.
    h.rdram.write_words(body + 0x1C8, {0, 0, 0});
    h.args({body}).call(func_80192050, {body_range, segment});
    EXPECT_TRUE(walks().empty());
}

namespace {

// Fakes for the callees of func_80192204, which record their arguments and change no memory. The
// harness is declared first, so it is built before the fakes and destroyed after them.
struct Reset {
    Harness h;
    Fake<fn::func_80192050> box;
    Fake<fn::func_801970CC> report_a;
    Fake<fn::func_801970E8> report_b;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_80194360> rotate;
    Fake<fn::func_80194424> translate;
    Fake<fn::func_801964A0> copy;
    Fake<fn::func_8017E520> walk;
};

} // namespace

TEST(Group11_144, AResetPutsTheBodyAtItsStartAndResetsItsNodesAndLinks) {
    Reset r;
    // +0x20 is the start position, which the reset copies to the current position at +0x14. The
    // vectors at +0x50 and +0xA4 get nonzero values so that the zeros checked later must have been
    // written.
    plant_vec3(r.h.rdram, body + 0x20, 7, 8, 9);
    plant_vec3(r.h.rdram, body + 0x50, 1, 1, 1);
    plant_vec3(r.h.rdram, body + 0xA4, 1, 1, 1);
    r.h.rdram.write_words(0x801BAC84, {5});
    r.h.rdram.write_words(body + 0x1C8, {0x80297000});
    r.h.args({body}).call(func_80192204, {body_range, segment});
    EXPECT_EQ(vec3_at(r.h.rdram, body + 0x14), (std::array<float, 3>{7, 8, 9}));
    EXPECT_EQ(vec3_at(r.h.rdram, body + 0x50), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(vec3_at(r.h.rdram, body + 0xA4), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(r.h.rdram.word(0x801BAC80), body);
    EXPECT_EQ(r.h.rdram.word(0x801BAC84), 0u);
    // The number beside a callee is how many of its arguments are compared. The sequence matters:
    // the matrix at +0xE8 is set to identity, then rotated by +0x68, then moved by +0x14, and is
    // only then passed on with +0x128. The log holds addresses and not the values behind them.
    // Walks with mask 4 visit nodes and those with mask 2 visit links, nodes first.
    EXPECT_EQ(logged({{fn::func_80192050, 1}, {fn::func_801970CC, 2}, {fn::func_801970E8, 2}, {fn::func_801963C0, 1},
                      {fn::func_80194360, 2}, {fn::func_80194424, 2}, {fn::func_801964A0, 2}, {fn::func_8017E520, 3}}),
              (std::vector<Logged>{{fn::func_80192050, {body}},
                                   {fn::func_801970CC, {0x801B8740, body + 0x1AC}},
                                   {fn::func_801970E8, {0x801B874C, body + 0xBC}},
                                   {fn::func_801963C0, {body + 0x168}},
                                   {fn::func_801963C0, {body + 0xE8}},
                                   {fn::func_80194360, {body + 0xE8, body + 0x68}},
                                   {fn::func_80194424, {body + 0xE8, body + 0x14}},
                                   {fn::func_801964A0, {body + 0xE8, body + 0x128}},
                                   {fn::func_8017E520, {4, 0x80191744, 0x80297000}},
                                   {fn::func_8017E520, {4, 0x80191360, 0x80297000}},
                                   {fn::func_8017E520, {2, 0x8018FC98, 0x80297000}},
                                   {fn::func_8017E520, {2, 0x8018FBA8, 0x80297000}}}));
    // Without a group no node is touched.
    r.h.rdram.write_words(body + 0x1C8, {0});
    r.h.args({body}).call(func_80192204, {body_range, segment});
    EXPECT_TRUE(walks().empty());
}

TEST(Group11_144, ABodyIsCreatedAndReset) {
    Harness h;
    // Creation expects its new object in v0, so the fake hands back the planted address and the
    // later writes land in the body the test inspects.
    Fake<fn::func_8017C300> create([](uint8_t*, velkor_context* ctx) { returns(ctx, body); });
    Fake<fn::func_801963C0> identity;
    // Faking the reset leaves the fields as creation itself wrote them.
    Fake<fn::func_80192204> reset;
    h.rdram.write_words(0x801BAC88, {2});
    // Fills the body with a pattern that is neither 0 nor 1, so a field that creation forgot to
    // set cannot pass as a cleared one.
    for (uint32_t o = 0; o < 0x220; o += 4) {
        h.rdram.write_words(body + o, {0xEEEEEEEE});
    }
    // The second to fourth arguments end up at +0x1A8, +0x1C8 and +0x1CC. The fifth comes from the
    // stack and ends up at +0x1D0, the other group that the box routine walks.
    h.args({0x123, 0x80295000, 0x80296000, 0x77}).stack_args({0x80297000}).sets({reg::v0}).call(func_801924F4,
                                                                                                 {body_range, segment});
    EXPECT_EQ(h.v0(), body);
    // 32 is 0x20, the kind bit of a body: the passes over bodies walk with the same mask.
    EXPECT_EQ(create.calls()[0].a[0], 32u);
    EXPECT_EQ(identity.calls()[0].a[0], body + 0x128);
    EXPECT_EQ(vec3_at(h.rdram, body + 0x20), (std::array<float, 3>{0, 0, 0}));
    // The counter goes from 2 to 3 and the body takes the raised value, so after a cleared counter
    // the first body is number 1.
    EXPECT_EQ(h.rdram.word(body + 0x38), 3u);
    EXPECT_EQ(h.rdram.word(0x801BAC88), 3u);
    // A scale of 1 on each axis leaves the box as measured until someone sets another scale.
    EXPECT_EQ(vec3_at(h.rdram, body + 0x1AC), (std::array<float, 3>{1, 1, 1}));
    // The mode at +0x1EC starts at 0, which func_801936DC treats as fatal, so a mode from 1 to 7
    // must be stored before the body is stepped.
    const std::pair<uint32_t, uint32_t> words[] = {{0x1A8, 0x80295000}, {0x1C8, 0x80296000}, {0x1CC, 0x77},
                                                   {0x1D0, 0x80297000}, {0x1EC, 0},          {0x210, 0},
                                                   {0x21C, 0},          {0x3C, 1},           {0x40, 0},
                                                   {0x1C4, 0}};
    for (const auto& [at, want] : words) {
        EXPECT_EQ(h.rdram.word(body + at), want) << std::hex << at;
    }
    ASSERT_EQ(reset.calls().size(), 1u);
    EXPECT_EQ(reset.calls()[0].a[0], body);
}

TEST(Group11_144, TheMode4SetUpPublishesTheMatrix) {
    // Mode 3 stands for a mode this set-up ignores: it still makes the body current but must call
    // nothing and leave 0x801B9FC8 alone.
    for (const int32_t mode : {4, 3}) {
        Harness h;
        Fake<fn::func_801818A0> scaled;
        Fake<fn::func_8017E520> walk;
        h.rdram.write_words(body + 0x1EC, {static_cast<uint32_t>(mode)});
        h.rdram.write_words(body + 0x1A8, {0x80295000});
        // The scaled routine gets the word at +0x20 of the object that body + 0x1A8 points to, so
        // the test needs this second step of the pointer chain.
        h.rdram.write_words(0x80295020, {0x80296000});
        h.rdram.write_words(body + 0x1C8, {0x80297000});
        h.args({body}).call(func_8019243C, {segment});
        EXPECT_EQ(h.rdram.word(0x801BAC80), body);
        if (mode == 4) {
            // What is stored is the address of the body's matrix, not a copy, so later changes to
            // the matrix show through it.
            EXPECT_EQ(h.rdram.word(0x801B9FC8), body + 0x128);
            ASSERT_EQ(scaled.calls().size(), 1u);
            EXPECT_EQ(scaled.calls()[0].a[0], 0x80296000u);
            EXPECT_EQ(walks(), (std::vector<std::array<uint32_t, 3>>{{4, 0x80181CC8, 0x80297000}}));
        } else {
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(h.rdram.word(0x801B9FC8), 0u);
        }
    }
}

TEST(Group11_144, AFrameStartsWithClearedSumsAndGravity) {
    // The two flag words differ in whether gravity applies: with 1 the frame takes 4 off the
    // vertical speed, with 2 it leaves the speed alone.
    for (const uint32_t flags : {0x1u, 0x2u}) {
        Harness h;
        for (const uint32_t at : {0x44u, 0x74u, 0x80u, 0xD4u}) {
            plant_vec3(h.rdram, body + at, 3, 3, 3);
        }
        h.rdram.write_f32(body + 0xE0, 3);
        // Lies just past the cleared float at +0xE0 and must keep its 3, which marks where the
        // clearing ends.
        h.rdram.write_f32(body + 0xE4, 3);
        h.rdram.write_words(0x801B9F50, {9});
        for (uint32_t at = 0x801B9FA8; at < 0x801B9FC8; at += 4) {
            h.rdram.write_f32(at, 3);
        }
        h.rdram.write_words(body + 0x34, {flags});
        plant_vec3(h.rdram, body + 0x14, 10, 20, 30);
        plant_vec3(h.rdram, body + 0x50, 1, 2, 3);
        h.args({body}).call(func_80192668, {body_range, segment});
        for (const uint32_t at : {0x44u, 0x74u, 0x80u, 0xD4u}) {
            EXPECT_EQ(vec3_at(h.rdram, body + at), (std::array<float, 3>{0, 0, 0}));
        }
        EXPECT_EQ(h.rdram.f32(body + 0xE0), 0.0f);
        EXPECT_EQ(h.rdram.f32(body + 0xE4), 3.0f);
        EXPECT_EQ(h.rdram.word(0x801B9F50), 0u);
        // Eight floats are planted, and the one at 0x801B9FB4, between the two summed vectors,
        // must survive. Clearing the block as one run of 32 bytes would break this.
        for (uint32_t at = 0x801B9FA8; at < 0x801B9FC8; at += 4) {
            EXPECT_EQ(h.rdram.f32(at), at == 0x801B9FB4 ? 3.0f : 0.0f) << std::hex << at;
        }
        // Gravity is applied before the move: speed 2 - 4 = -2 takes y from 20 to 18 in the same
        // frame. Moving first would give 22. Without gravity 20 + 2 = 22 is right.
        const float vy = flags == 1 ? -2.0f : 2.0f;
        EXPECT_EQ(h.rdram.f32(body + 0x54), vy);
        EXPECT_EQ(vec3_at(h.rdram, body + 0x14), (std::array<float, 3>{11, 20 + vy, 33}));
    }
}

TEST(Group11_144, TheFramesSumsAreAveragedAndApplied) {
    struct Case {
        int32_t samples;
        float weight;
        std::array<float, 3> force;
        bool applied;
    };
    // Force (8, 4, -2), torque (6, 3, 0), over 2 samples.
    const Case cases[] = {{2, 0.5f, {8, 4, -2}, true}, {2, 0.0f, {4, 2, -1}, true}, {0, 0.5f, {8, 4, -2}, false}};
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_8017E6C4> force;
        Fake<fn::func_8017E978> torque;
        Fake<fn::func_8017EB2C> turn;
        h.rdram.write_words(0x801B9F54, {static_cast<uint32_t>(c.samples)});
        h.rdram.write_f32(0x801B9FC4, c.weight);
        plant_vec3(h.rdram, 0x801B9FB8, 8, 4, -2);
        plant_vec3(h.rdram, 0x801B9FA8, 6, 3, 0);
        h.rdram.write_f32(0x801B9FB4, 7.0f); // between the torque and the force: not averaged
        // Differs from the body passed as argument, so the check on a0 below proves that the
        // impulse routines receive the current body from this shared word.
        h.rdram.write_words(0x801BAC80, {0x80288000});
        plant_vec3(h.rdram, body + 0xA4, 1, 2, 4);
        plant_vec3(h.rdram, body + 0x80, 1, 1, 1);
        plant_vec3(h.rdram, body + 0x74, 0.5f, 0, -0.5f);
        plant_vec3(h.rdram, body + 0x50, 1, 1, 1);
        plant_vec3(h.rdram, body + 0x14, 10, 10, 10);
        // Three different factors show which constant serves which axis: the first damps x, the
        // second z and the third y.
        h.rdram.write_f64(0x801B8930, 0.5);
        h.rdram.write_f64(0x801B8938, 0.25);
        h.rdram.write_f64(0x801B8940, 2.0);
        h.args({body}).call(func_801927E4, {body_range, segment});
        EXPECT_EQ(vec3_at(h.rdram, 0x801B9FB8), c.force);
        EXPECT_EQ(h.rdram.f32(0x801B9FB4), 7.0f);
        EXPECT_EQ(h.rdram.f32(0x801B9FC4), c.weight); // the weight past the force is not averaged
        EXPECT_EQ(vec3_at(h.rdram, 0x801B9FA8), (c.applied ? std::array<float, 3>{3, 1.5f, 0} : std::array<float, 3>{6, 3, 0}));
        ASSERT_EQ(force.calls().size(), c.applied ? 1u : 0u);
        ASSERT_EQ(torque.calls().size(), c.applied ? 1u : 0u);
        // Both routines get the vector at 0x801B9FB8 in a1. The first takes the one at 0x801B9FA8
        // in a2.
        if (c.applied) {
            EXPECT_EQ(force.calls()[0].a[0], 0x80288000u);
            EXPECT_EQ(force.calls()[0].a[1], 0x801B9FB8u);
            EXPECT_EQ(force.calls()[0].a[2], 0x801B9FA8u);
            EXPECT_EQ(torque.calls()[0].a[1], 0x801B9FB8u);
        }
        // Angles (2, 3, 5) damped x 0.5, z x 0.25, y x 2.
        EXPECT_EQ(vec3_at(h.rdram, body + 0xA4), (std::array<float, 3>{1, 6, 1.25f}));
        // This part runs even when there were no samples. The change at +0x74 is added to the
        // velocity, 1 + 0.5 = 1.5, and also straight to the position, 10 + 0.5 = 10.5. The full
        // velocity is not added here, because the start of the frame has already moved the body by
        // it.
        EXPECT_EQ(vec3_at(h.rdram, body + 0x50), (std::array<float, 3>{1.5f, 1, 0.5f}));
        EXPECT_EQ(vec3_at(h.rdram, body + 0x14), (std::array<float, 3>{10.5f, 10, 9.5f}));
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], body);
    }
}

TEST(Group11_144, TheAppliedSumsReachTheVelocitiesBeforeTheyAreIntegrated) {
    Harness h;
    // The two impulse routines change the current body's velocity +0x74 and angular
    // velocity +0x80 (the torque clamped to 5.0).
    auto add_to = [](uint32_t field, float limit) {
        return [field, limit](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t to = gpr(ctx, reg::a0) + field, by = gpr(ctx, reg::a2);
            for (uint32_t i = 0; i < 12; i += 4) {
                swc1(rdram, to + i, lwc1(rdram, to + i) + std::fmin(lwc1(rdram, by + i), limit));
            }
        };
    };
    Fake<fn::func_8017E6C4> force(add_to(0x74, 1000.0f));
    Fake<fn::func_8017E978> torque(add_to(0x80, 5.0f));
    Fake<fn::func_8017EB2C> turn;
    // One sample makes the averaging a no-op, and damping factors of 1.0 do the same for the
    // angles, so the sums arrive in the results undivided.
    h.rdram.write_words(0x801B9F54, {1});
    h.rdram.write_f32(0x801B9FC4, 0.0f);
    plant_vec3(h.rdram, 0x801B9FB8, 8, 4, -2);
    plant_vec3(h.rdram, 0x801B9FA8, 6, 3, 0);
    // Here the current body is the argument itself, so what the fakes add is visible to the
    // integration that follows.
    h.rdram.write_words(0x801BAC80, {body});
    plant_vec3(h.rdram, body + 0xA4, 1, 2, 4);
    plant_vec3(h.rdram, body + 0x80, 1, 1, 1);
    plant_vec3(h.rdram, body + 0x74, 0.5f, 0, -0.5f);
    plant_vec3(h.rdram, body + 0x50, 1, 1, 1);
    plant_vec3(h.rdram, body + 0x14, 10, 10, 10);
    for (const uint32_t at : {0x801B8930u, 0x801B8938u, 0x801B8940u}) {
        h.rdram.write_f64(at, 1.0);
    }
    h.args({body}).call(func_801927E4, {body_range, segment});
    // The impulses come first and the turn is the third call. If the integration ran before the
    // impulses, the x angle would be 1 + 1 = 2 instead of 7 and the x velocity 1.5 instead of 7.5.
    ASSERT_EQ(call_log().size(), 3u);
    EXPECT_EQ(call_log()[0].callee, fn::func_8017E6C4);
    EXPECT_EQ(call_log()[1].callee, fn::func_8017E978);
    // Angles (1, 2, 4) + (1, 1, 1) + (5, 3, 0); velocity and position + (0.5, 0, -0.5) + (6, 3, 0).
    EXPECT_EQ(vec3_at(h.rdram, body + 0xA4), (std::array<float, 3>{7, 6, 5}));
    EXPECT_EQ(vec3_at(h.rdram, body + 0x50), (std::array<float, 3>{7.5f, 4, 0.5f}));
    EXPECT_EQ(vec3_at(h.rdram, body + 0x14), (std::array<float, 3>{16.5f, 13, 9.5f}));
}

TEST(Group11_144, ABodyIsPlacedOnItsCarrier) {
    Harness h;
    // Changes the vector in place through a0, as the routine does for its callers. Doubling x
    // makes a skipped transform visible, where an identity matrix would hide it.
    Fake<fn::func_80196570> transform([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        swc1(rdram, p, lwc1(rdram, p) * 2.0f); // the carrier's matrix doubles x
    });
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_80191FC8> steps;
    constexpr uint32_t carrier = 0x80295000;
    h.rdram.write_words(body + 0x1C8, {0x80297000});
    h.rdram.write_words(body + 0x1F0, {carrier});
    plant_vec3(h.rdram, body + 0x1F4, 3, 4, 5);
    h.rdram.write_words(body + 0x20C, {0x80298000});
    plant_vec3(h.rdram, carrier + 0x14, 100, 200, 300);
    h.args({body}).call(func_80192C10, {body_range});
    // The offset (3, 4, 5) at +0x1F4 becomes (6, 4, 5) and is then added to the carrier's
    // position. Adding before the transform would double the 100 as well.
    EXPECT_EQ(vec3_at(h.rdram, body + 0x14), (std::array<float, 3>{106, 204, 305}));
    // Nothing was planted at +0x200, so the routine writes this vector itself before sending it
    // through the transform, where the doubling leaves its x at 0.
    EXPECT_EQ(vec3_at(h.rdram, body + 0x200), (std::array<float, 3>{0, 10, -4}));
    ASSERT_EQ(transform.calls().size(), 2u);
    EXPECT_EQ(transform.calls()[0].a[1], carrier + 0x128);
    EXPECT_EQ(transform.calls()[1].a[0], body + 0x200);
    EXPECT_EQ(walks(), (std::vector<std::array<uint32_t, 3>>{{4, 0x80191964, 0x80297000}, {2, 0x8018F468, 0x80298000}}));
    ASSERT_EQ(steps.calls().size(), 1u);
    EXPECT_EQ(steps.calls()[0].a[0], 0x80297000u);
    // Without a node group the routine leaves before the transforms, so a body with no nodes is
    // not carried along, even with a carrier set.
    h.rdram.write_words(body + 0x1C8, {0});
    h.args({body}).call(func_80192C10, {body_range});
    EXPECT_TRUE(call_log().empty());
}

TEST(Group11_144, TheModeDispatch) {
    struct Case {
        int32_t mode;
        fn::Id work;
        uint32_t timer;
    };
    // fn::count stands for no callee, so modes 1 and 6 only make the body current. A timer of 0
    // means the work is not timed; modes 2 and 4 must start and stop theirs with the same argument
    // around the work.
    const Case cases[] = {{1, fn::count, 0},
                          {2, fn::func_8018197C, 0x801B8798},
                          {3, fn::func_80193610, 0},
                          {4, fn::func_80192D9C, 0x801B8780},
                          {5, fn::func_801824E0, 0},
                          {6, fn::count, 0},
                          {7, fn::func_80192E0C, 0}};
    for (const Case& c : cases) {
        Harness h;
        // The work routines of all modes are faked at once, so a dispatch to the wrong one appears
        // in the log as an extra or different entry.
        Fake<fn::func_8018CF70> start;
        Fake<fn::func_8018D02C> stop;
        Fake<fn::func_8018197C> m2;
        Fake<fn::func_80193610> m3;
        Fake<fn::func_80192D9C> m4;
        Fake<fn::func_801824E0> m5;
        Fake<fn::func_80192E0C> m7;
        h.rdram.write_words(body + 0x1EC, {static_cast<uint32_t>(c.mode)});
        h.args({body}).call(func_801936DC, {segment});
        EXPECT_EQ(h.rdram.word(0x801BAC80), body);
        std::vector<Logged> want;
        if (c.timer != 0) {
            want.push_back({fn::func_8018CF70, {c.timer}});
        }
        if (c.work != fn::count) {
            want.push_back({c.work, {body}});
        }
        if (c.timer != 0) {
            want.push_back({fn::func_8018D02C, {c.timer}});
        }
        EXPECT_EQ(logged({{fn::func_8018CF70, 1}, {fn::func_8018D02C, 1}, {fn::func_8018197C, 1}, {fn::func_80193610, 1},
                          {fn::func_80192D9C, 1}, {fn::func_801824E0, 1}, {fn::func_80192E0C, 1}}),
                  want)
            << c.mode;
    }
    // Values just below and just above the range 1 to 7, and a negative one, which is stored as
    // 0xFFFFFFFF and must not be taken for a table index.
    for (const int32_t mode : {0, 8, -1}) {
        Harness h;
        FatalTrap trap;
        h.rdram.write_words(body + 0x38, {12});
        h.rdram.write_words(body + 0x1EC, {static_cast<uint32_t>(mode)});
        h.args({body});
        const auto report = menu_test::fatal_of([&] { h.call(func_801936DC, {segment}); });
        ASSERT_TRUE(report.has_value());
        // The report names the body by its number from +0x38 and gives the mode, so a stopped run
        // tells which body was wrong.
        EXPECT_EQ(report->format, 0x801B87B0u);
        EXPECT_EQ(report->a1, 12u);
        EXPECT_EQ(report->a2, static_cast<uint32_t>(mode));
    }
}

TEST(Group11_144, Mode4PushesTheNodesWithTheSwitchMatrixReset) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8017E520> walk;
    h.rdram.write_words(body + 0x1C8, {0x80297000});
    h.args({body}).call(func_80192D9C);
    // The matrix at 0x801B9F58 must be reset before the walk, and the walk must lie between push
    // and pop. The pop is missing from the argument table, so it is logged with an empty argument
    // list.
    EXPECT_EQ(logged({{fn::func_8018D560, 1}, {fn::func_801963C0, 1}, {fn::func_8017E520, 3}}),
              (std::vector<Logged>{{fn::func_8018D560, {0x801B8770}},
                                   {fn::func_801963C0, {0x801B9F58}},
                                   {fn::func_8017E520, {4, 0x80191500, 0x80297000}},
                                   {fn::func_8018D5F0, {}}}));
}

namespace {

struct Mode7 {
    Harness h;
    Fake<fn::func_8017E3F8> root;
    Fake<fn::func_801963C0> identity;
    std::vector<float> turns;
    // The angle arrives as float bits in an integer register, hence the conversion. The callback
    // holds this object's address, so a Mode7 must not be copied or moved.
    Fake<fn::func_80196334> rotation{[this](uint8_t* rdram, velkor_context* ctx) {
        turns.push_back(bits_to_f32(gpr(ctx, reg::a2)));
        EXPECT_EQ(lwc1(rdram, gpr(ctx, reg::a1)), 0.25f); // the body's first row
    }};
    Fake<fn::func_80196754> multiply;
    Fake<fn::func_80192668> frame;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_801927E4> sums;
    Mode7() {
        // Marks the body's matrix, so the rotation fake can tell by value that it was given that
        // matrix, whether directly or through a copy.
        h.rdram.write_f32(body + 0x128, 0.25f);
        h.rdram.write_words(body + 0x1C8, {0x80297000});
        plant_vec3(h.rdram, body + 0xA4, 5, 5, 5);
    }
};

} // namespace

TEST(Group11_144, Mode7TurnsByItsSwitchesThenMoves) {
    Mode7 m;
    // With all three switch words set, the routine makes two opposite turns of 4 and one call to
    // the root routine.
    m.h.rdram.write_words(0x801B9AD8, {1, 1, 1});
    m.h.args({body}).call(func_80192E0C, {body_range});
    EXPECT_EQ(m.root.calls().size(), 1u);
    EXPECT_EQ(m.turns, (std::vector<float>{4.0f, -4.0f}));
    EXPECT_EQ(vec3_at(m.h.rdram, body + 0xA4), (std::array<float, 3>{0, 0, 0}));
    const uint32_t g = 0x80297000;
    EXPECT_EQ(walks(), (std::vector<std::array<uint32_t, 3>>{{4, 0x80191360, g},
                                                             {4, 0x80191530, g},
                                                             {4, 0x80191638, g},
                                                             {4, 0x801912E8, g},
                                                             {4, 0x80191500, g},
                                                             {2, 0x8018FBA8, g}}));
    // One multiply for each of the two turns gathers them in the matrix at 0x801B9F58, and the
    // last one applies the result to the body's matrix. With no turns only that last multiply
    // remains, as the next test shows.
    ASSERT_EQ(m.multiply.calls().size(), 3u);
    EXPECT_EQ(m.multiply.calls()[0].a[1], 0x801B9F58u); // R x switch
    EXPECT_EQ(m.multiply.calls()[0].a[2], 0x801B9F58u);
    // The fourth argument is compared with itself: the array needs four entries, and this leaves
    // that one unchecked.
    EXPECT_EQ(m.multiply.calls()[2].a, (std::array<uint32_t, 4>{body + 0x128, 0x801B9F58, body + 0x128,
                                                               m.multiply.calls()[2].a[3]}));
    EXPECT_EQ(m.frame.calls()[0].a[0], body);
    EXPECT_EQ(m.sums.calls()[0].a[0], body);
    EXPECT_EQ(m.identity.calls()[0].a[0], 0x801B9F58u);
}

TEST(Group11_144, Mode7HeldOrWithoutGroup) {
    Mode7 held;
    // A nonzero word here stops the mode early: no turn, no frame start, and the vector at +0xA4
    // keeps its 5s instead of being cleared.
    held.h.rdram.write_words(0x801B9B04, {1});
    held.h.args({body}).call(func_80192E0C, {body_range});
    EXPECT_TRUE(held.turns.empty());
    EXPECT_TRUE(held.root.calls().empty());
    EXPECT_TRUE(held.frame.calls().empty());
    EXPECT_EQ(vec3_at(held.h.rdram, body + 0xA4), (std::array<float, 3>{5, 5, 5}));
    Mode7 bare;
    // A missing group drops only the walks; the sums and the final multiply still happen.
    bare.h.rdram.write_words(body + 0x1C8, {0});
    bare.h.args({body}).call(func_80192E0C, {body_range});
    EXPECT_TRUE(walks().empty());
    EXPECT_EQ(bare.sums.calls().size(), 1u);
    EXPECT_EQ(bare.multiply.calls().size(), 1u);
}

TEST(Group11_144, ThePassesWalkTheBodies) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    Fake<fn::func_8017E520> walk;
    const uint32_t g = 0x80297000;
    h.args({g}).call(func_80193804);
    // The first walk runs 0x801923D4 over all bodies before the second runs the mode dispatch,
    // 0x801936DC, so no body is stepped until the first routine has seen every one of them.
    EXPECT_EQ(logged({{fn::func_8018D560, 1}, {fn::func_8018CF70, 1}, {fn::func_8017E520, 3}, {fn::func_8018D02C, 1}}),
              (std::vector<Logged>{{fn::func_8018D560, {0x801B87D8}},
                                   {fn::func_8018CF70, {0x801B87E4}},
                                   {fn::func_8017E520, {32, 0x801923D4, g}},
                                   {fn::func_8017E520, {32, 0x801936DC, g}},
                                   {fn::func_8018D02C, {0x801B87F0}},
                                   {fn::func_8018D5F0, {}}}));
    // The set-up pass resets each body first and then runs the mode 4 and mode 2 set-ups, which do
    // nothing for bodies in other modes.
    h.args({g}).call(func_80193988);
    EXPECT_EQ(walks(), (std::vector<std::array<uint32_t, 3>>{
                           {32, 0x80192204, g}, {32, 0x801923D4, g}, {32, 0x8019243C, g}, {32, 0x8019387C, g}}));
}

TEST(Group11_144, TheMode2SetUpCollectsMovingVertices) {
    Harness h;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80299000); });
    Fake<fn::func_8017DC14> add;
    constexpr uint32_t shape = 0x80295000, all = 0x80296000, v1 = 0x80296100, v2 = 0x80296200, v3 = 0x80296300;
    h.rdram.write_words(body + 0x1EC, {2});
    h.rdram.write_words(body + 0x1A8, {shape});
    h.rdram.write_words(shape + 0x20, {all});
    // A group points to its first entry at +0x1C, and an entry is previous, next, member, with 0
    // at either end. The list runs v1, v2, v3.
    h.rdram.write_words(all + 0x1C, {all + 0x40});
    h.rdram.write_words(all + 0x40, {0, all + 0x50, v1});
    h.rdram.write_words(all + 0x50, {all + 0x40, all + 0x60, v2});
    h.rdram.write_words(all + 0x60, {all + 0x50, 0, v3});
    // The float at +0x3C is compared with exactly 1.0: v1 is left out, while 0.5 and the nearest
    // float above 1 both count as moving, so there is no tolerance.
    h.rdram.write_f32(v1 + 0x3C, 1.0f);
    h.rdram.write_f32(v2 + 0x3C, 0.5f);
    h.rdram.write_f32(v3 + 0x3C, 1.0000001f);
    h.args({body}).call(func_8019387C, {{shape, 0x40}});
    EXPECT_EQ(h.rdram.word(shape + 0x24), 0x80299000u);
    EXPECT_EQ(logged({{fn::func_8017DC14, 2}}),
              (std::vector<Logged>{{fn::func_8017DA04, {}}, {fn::func_8017DC14, {0x80299000, v2}}, {fn::func_8017DC14, {0x80299000, v3}}}));
    // Either a different mode or a null shape is enough to stop the set-up before it makes a
    // group.
    for (const auto& [mode, shape_word] : {std::pair{3u, shape}, {2u, 0u}}) {
        h.rdram.write_words(body + 0x1EC, {mode});
        h.rdram.write_words(body + 0x1A8, {shape_word});
        h.args({body}).call(func_8019387C, {{shape, 0x40}});
        EXPECT_TRUE(call_log().empty());
    }
}

namespace {

// Group functions and the tree walk for a small planted scene; the maths of the landed
// matrix and vector files runs for real on the sine, cosine and root of their services.
struct Scene {
    Harness h;
    menu_test::MathsFakes maths;
    Fake<fn::func_8019B49C> root{[](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sqrt(get_f64(ctx, 12))); }};
    uint32_t next = 0x80300000;
    // Hands out addresses upwards and never reuses them, so planted objects cannot overlap as long
    // as the size asked for covers the offsets written.
    uint32_t take(uint32_t n) {
        const uint32_t at = next;
        next += n;
        return at;
    }
    // Builds the same entry list as the game's groups. A member's kind word at +0x0C must be
    // written before it is grouped, because the kinds are combined here and not updated later.
    uint32_t group(std::vector<uint32_t> members) {
        const uint32_t g = take(0x80);
        h.rdram.write_words(g + 0x0C, {1});
        uint32_t previous = 0, kinds = 0;
        for (const uint32_t m : members) {
            const uint32_t e = take(0x10);
            h.rdram.write_words(e, {previous, 0, m});
            // The first entry becomes the group's head; a later one is written into the next
            // field, at +4, of the entry before it.
            h.rdram.write_words(previous == 0 ? g + 0x1C : previous + 4, {e});
            previous = e;
            kinds |= h.rdram.word(m + 0x0C);
        }
        // For two nodes and a link the kinds give 4 | 4 | 2 = 6 and the count is 3.
        h.rdram.write_words(g + 0x24, {kinds, static_cast<uint32_t>(members.size())});
        return g;
    }
    uint32_t node(uint32_t flags, float x, float y, float z) {
        const uint32_t n = take(0x240);
        h.rdram.write_words(n + 0x0C, {4});
        h.rdram.write_words(n + 0x1BC, {flags});
        // The same point goes into five fields, so the node starts at rest with no difference
        // between them to be read as movement.
        for (const uint32_t at : {0x14u, 0x30u, 0x3Cu, 0x54u, 0x158u}) {
            plant_vec3(h.rdram, n + at, x, y, z);
        }
        // Puts the node at the front of the list headed at 0x801BA014. The old head must be read
        // before it is replaced, or the node would point to itself.
        h.rdram.write_words(n + 0x28, {h.rdram.word(0x801BA014)});
        h.rdram.write_words(0x801BA014, {n});
        return n;
    }
};

} // namespace

TEST(Group11_144, APlantedBodyIsPlacedAndSteppedThroughItsNodesAndLinks) {
    Scene s;
    // Anchor A follows the body; free node N hangs 100 above the floor (at 0 + 30).
    const uint32_t a = s.node(0x1, 0, 0, 0), n = s.node(0x0, 0, 100, 0);
    const uint32_t link = s.take(0x120);
    s.h.rdram.write_words(link + 0x0C, {2});
    s.h.rdram.write_words(link + 0x10C, {s.group({a, n})});
    s.h.rdram.write_words(a + 0x1C4, {s.group({link})});
    s.h.rdram.write_words(n + 0x1C4, {s.group({link})});
    const uint32_t nodes = s.group({a, n, link});
    const uint32_t links = s.group({link});
    const uint32_t carrier = s.take(0x200);
    s.h.rdram.write_words(carrier + 0x0C, {0x20});
    menu_test::plant_matrix(s.h.rdram, carrier + 0x128, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    plant_vec3(s.h.rdram, carrier + 0x14, 0, 50, 0);
    s.h.rdram.write_words(body + 0x0C, {0x20});
    s.h.rdram.write_words(body + 0x1C8, {nodes});
    s.h.rdram.write_words(body + 0x1F0, {carrier});
    plant_vec3(s.h.rdram, body + 0x1F4, 0, 10, 0);
    s.h.rdram.write_words(body + 0x20C, {links});
    // The mode dispatch normally sets the current body, but this test calls the placement routine
    // directly.
    s.h.rdram.write_words(0x801BAC80, {body});
    // Height 0 of the floor; the free node at 100 stays well above it.
    s.h.rdram.write_f32(0x801A81E8, 0.0f);
    for (const uint32_t k : {0x801B8718u, 0x801B8720u, 0x801B8728u}) {
        s.h.rdram.write_f64(k, 0.5);
    }
    // The tree walk reaches the node steps by their game addresses.
    using gvda::testing::IndirectFake;
    // These wrappers forward to the real routines and count the calls, so the walk's choice of
    // members can be checked as well as the result.
    IndirectFake anchor_step(0x80191964, [](uint8_t* r, velkor_context* c) { func_80191964(r, c); });
    IndirectFake gravity(0x80191D38, [](uint8_t* r, velkor_context* c) { func_80191D38(r, c); });
    IndirectFake damping(0x80191EA0, [](uint8_t* r, velkor_context* c) { func_80191EA0(r, c); });
    IndirectFake working(0x80191F94, [](uint8_t* r, velkor_context* c) { func_80191F94(r, c); });
    IndirectFake link_frame(0x8018F468, [](uint8_t* r, velkor_context* c) { func_8018F468(r, c); });
    s.h.args({body}).call(func_80192C10, {{0x80300000, 0x10000}, body_range, segment});
    // Gravity runs for the anchor as well as the free node, since the walk selects by kind and not
    // by the flags at +0x1BC.
    EXPECT_EQ(gravity.calls().size(), 2u);
    EXPECT_EQ(link_frame.calls().size(), 1u);
    // The body sits 10 above its carrier; the anchor takes the body's position.
    EXPECT_EQ(vec3_at(s.h.rdram, body + 0x14), (std::array<float, 3>{0, 60, 0}));
    EXPECT_EQ(vec3_at(s.h.rdram, a + 0x14), (std::array<float, 3>{0, 60, 0}));
    // The free node falls by gravity: working 98, velocity (98 - 100) x 0.5, position 99.
    EXPECT_EQ(s.h.rdram.f32(n + 0x7C), -1.0f);
    EXPECT_EQ(vec3_at(s.h.rdram, n + 0x14), (std::array<float, 3>{0, 99, 0}));
    EXPECT_EQ(vec3_at(s.h.rdram, n + 0x3C), (std::array<float, 3>{0, 99, 0}));
    // The anchor's propagation end: nothing was left to pass on.
    EXPECT_EQ(vec3_at(s.h.rdram, a + 0x90), (std::array<float, 3>{0, 0, 0}));
    // The link's midpoint and direction follow: A (0, 60 - 2 x 0.5 ...) is an anchor, so it
    // ends where the body is.
    EXPECT_EQ(vec3_at(s.h.rdram, link + 0x14), (std::array<float, 3>{0, 79.5f, 0}));
    // The difference from anchor to node is (0, 39, 0), divided by its length 39.
    EXPECT_EQ(vec3_at(s.h.rdram, link + 0x58), (std::array<float, 3>{0, 1, 0}));
}
