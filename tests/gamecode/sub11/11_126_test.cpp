// Matrix row normalising, scaled copies and tracked points.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::plant_group;

namespace {

// Start of a 64 KiB scratch area. Groups, members and targets are planted inside it, so the scene
// range covers them all.
constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x10000};
constexpr Range segment{0x801A8000, 0x16000};


} // namespace

// The rows are 16 bytes apart, so the step is four floats. A fourth row at +0x30 must not be
// passed on.
TEST(Group11_126, TheThreeRowsAreNormalised) {
    Harness h;
    Fake<fn::func_80194D34> normalise;
    h.args({0x80280000}).call(func_80181720);
    ASSERT_EQ(normalise.calls().size(), 3u);
    EXPECT_EQ(normalise.calls()[0].a[0], 0x80280000u);
    EXPECT_EQ(normalise.calls()[1].a[0], 0x80280010u);
    EXPECT_EQ(normalise.calls()[2].a[0], 0x80280020u);
}

// A member's vector at +0x20 is recomputed as the one at +0x14 times the factor at +0x3C. The 9s
// planted in +0x20 must vanish, which shows that the result replaces the old value and is not
// added to it.
TEST(Group11_126, ScaledMembersTakeTheirFactor) {
    Harness h;
    const uint32_t g = memory, m1 = memory + 0x400, m2 = memory + 0x500;
    plant_group(h.rdram, g, {m1, m2});
    for (const uint32_t m : {m1, m2}) {
        plant_vec3(h.rdram, m + 0x14, 2, -4, 8);
        plant_vec3(h.rdram, m + 0x20, 9, 9, 9);
    }
    h.rdram.write_f32(m1 + 0x3C, 0.25f);
    h.rdram.write_f32(m2 + 0x3C, 0.0f);
    h.args({g}).call(func_801818A0, {scene});
    EXPECT_EQ(vec3_at(h.rdram, m1 + 0x20), (std::array<float, 3>{0.5f, -1, 2}));
    // -4 times 0 gives -0, which still compares equal to 0.
    EXPECT_EQ(vec3_at(h.rdram, m2 + 0x20), (std::array<float, 3>{0, 0, 0}));
    // From here only the caller matters: func_8018197C follows +0x1A8 to a record and passes on
    // the group at the record's +0x24. With no record it makes no call, so the count stays at 1.
    Fake<fn::func_801818A0> scaled;
    const uint32_t o = memory + 0x800, record = memory + 0x900;
    h.rdram.write_words(o + 0x1A8, {record});
    h.rdram.write_words(record + 0x24, {g});
    h.args({o}).call(func_8018197C);
    ASSERT_EQ(scaled.calls().size(), 1u);
    EXPECT_EQ(scaled.calls()[0].a[0], g);
    h.rdram.write_words(o + 0x1A8, {0});
    h.args({o}).call(func_8018197C);
    EXPECT_EQ(scaled.calls().size(), 1u);
}

// Members with a positive weight at +0x38 push the target named at +0x3C. All three share one
// target, so a push from the member of weight 0 or -1 would show in the sum.
TEST(Group11_126, WeightedMembersPushTheirTargets) {
    Harness h;
    // The transform works in place on the vector in a0. Adding 100 to x makes its place in the
    // sequence visible.
    Fake<fn::func_80196570> transform([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 100.0f);
    });
    const uint32_t o = memory, g = memory + 0x300, target = memory + 0x800;
    const uint32_t m1 = memory + 0x400, m2 = memory + 0x500, m3 = memory + 0x600;
    h.rdram.write_words(o + 0x1F4, {g});
    plant_group(h.rdram, g, {m1, m2, m3});
    const float weights[3] = {0.5f, 0.0f, -1.0f};
    const uint32_t ms[3] = {m1, m2, m3};
    for (uint32_t i = 0; i < 3; ++i) {
        plant_vec3(h.rdram, ms[i] + 0x20, 2, 4, 6);
        h.rdram.write_f32(ms[i] + 0x38, weights[i]);
        h.rdram.write_words(ms[i] + 0x3C, {target});
    }
    plant_vec3(h.rdram, target + 0x20, 1, 1, 1);
    h.args({o}).call(func_801819D4, {scene});
    // The transform comes before the weight: (102, 4, 6) times 0.5 is (51, 2, 3), plus (1, 1, 1)
    // gives (52, 3, 4). Weighting first would give an x of 102.
    EXPECT_EQ(vec3_at(h.rdram, target + 0x20), (std::array<float, 3>{52, 3, 4}));
    // The member's own vector is unchanged, so the transform must have been given a copy.
    EXPECT_EQ(vec3_at(h.rdram, m1 + 0x20), (std::array<float, 3>{2, 4, 6}));
    ASSERT_EQ(transform.calls().size(), 1u);
    EXPECT_EQ(transform.calls()[0].a[1], o + 0xE8);
}

// func_80181CC8 has the owner's matrix put at 0x801BA038 and the owner itself at 0x801BA078, then
// walks the group at +0x1F4. The step it names, func_80181C20, transforms through that kept
// matrix, so it has to be in place before the walk.
TEST(Group11_126, TheOwnerKeepsItsMatrixForItsTrackers) {
    Harness h;
    Fake<fn::func_80194FBC> keep;
    Fake<fn::func_8017E520> walk;
    const uint32_t o = memory;
    h.rdram.write_words(o + 0x1F4, {0x80290000});
    h.args({o}).call(func_80181CC8, {segment});
    EXPECT_EQ(keep.calls()[0].a[0], o + 0xE8);
    EXPECT_EQ(keep.calls()[0].a[1], 0x801BA038u);
    EXPECT_EQ(h.rdram.word(0x801BA078), o);
    EXPECT_EQ(walk.calls()[0].a[0], 0x1000u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x80181C20u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80290000u);
}

namespace {

// The tracker's candidate walk over planted candidates, with the real candidate step.
struct Tracking {
    Harness h;
    FatalTrap trap;
    static constexpr uint32_t t = memory, body = memory + 0x100, g = memory + 0x200;
    std::vector<uint32_t> candidates;
    // The walk captures this and reads candidates when it runs, so the fixture has to stay where
    // it was built.
    Fake<fn::func_8017E520> walk{[this](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x100u);
        EXPECT_EQ(gpr(ctx, reg::a1), 0x80181B10u);
        EXPECT_EQ(gpr(ctx, reg::a2), g);
        for (const uint32_t c : candidates) {
            set_gpr(ctx, reg::a0, c);
            // The real step runs for each candidate in list order, as an ordinal only has meaning
            // if the order is fixed.
            func_80181B10(rdram, ctx);
        }
    }};
    Fake<fn::func_80196570> transform{[](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0) + 8, -lwc1(rdram, gpr(ctx, reg::a0) + 8));
    }};
    explicit Tracking(uint32_t n) {
        // The tracker finds its candidates through a global: 0x801BAC80 holds the body, and the
        // body's +0x1C4 holds the group.
        h.rdram.write_words(0x801BAC80, {body});
        h.rdram.write_words(body + 0x1C4, {g});
        h.rdram.write_f32(t + 0x38, 0.25f);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = memory + 0x1000 + 0x100 * i;
            // Each candidate's x is its own ordinal, so the copied position tells which one was
            // taken.
            plant_vec3(h.rdram, c + 0x20, static_cast<float>(i), 2, 3);
            h.rdram.write_f32(c + 0x3C, 1.0f);
            candidates.push_back(c);
        }
    }
};

} // namespace

TEST(Group11_126, ATrackerFollowsTheCandidateOfItsOrdinal) {
    for (const uint32_t ordinal : {0u, 2u}) {
        Tracking k(3);
        k.h.rdram.write_words(Tracking::t + 0x1C, {ordinal});
        k.h.args({Tracking::t}).call(func_80181C20, {scene, segment});
        const uint32_t chosen = k.candidates[ordinal];
        EXPECT_EQ(k.h.rdram.word(Tracking::t + 0x3C), chosen);
        EXPECT_EQ(vec3_at(k.h.rdram, Tracking::t + 0x20), (std::array<float, 3>{static_cast<float>(ordinal), 2, -3}));
        // The tracker's 0.25 at +0x38 is taken off the chosen candidate: 1 - 0.25 = 0.75.
        EXPECT_EQ(k.h.rdram.f32(chosen + 0x3C), 0.75f);
        // The index picks a candidate that was not chosen: 1 for ordinal 0, and 0 for ordinal 2.
        EXPECT_EQ(k.h.rdram.f32(k.candidates[1 - ordinal / 2] + 0x3C), 1.0f);
        // The count reaches 3 even for ordinal 0, so counting goes on after the match.
        EXPECT_EQ(k.h.rdram.word(0x801BAAF0), 3u);
        EXPECT_EQ(k.h.rdram.word(0x801BA030), Tracking::t);
        EXPECT_EQ(k.transform.calls()[0].a[1], 0x801BA038u);
    }
    // An ordinal at the number of candidates is fatal with the ordinal.
    Tracking past(3);
    // With three candidates the valid ordinals are 0 to 2, so 3 is the first one past the end.
    past.h.rdram.write_words(Tracking::t + 0x1C, {3});
    past.h.args({Tracking::t});
    const auto report = menu_test::fatal_of([&] { past.h.call(func_80181C20, {scene, segment}); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B5F0Cu);
    EXPECT_EQ(report->a1, 3u);
    // No candidate group is fatal too.
    Tracking none(0);
    // A missing group has its own message, so it can be told from an ordinal that is too large.
    none.h.rdram.write_words(Tracking::body + 0x1C4, {0});
    none.h.args({Tracking::t});
    EXPECT_FATAL(none.h.call(func_80181C20, {scene, segment}), 0x801B5EE0);
}
