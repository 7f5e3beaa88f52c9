// Scene set-up, lights, collision planes and frame-range animation.
#include "scene_test_support.h"

#include <set>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x20000};
constexpr Range segment{0x801A8000, 0x16000};

} // namespace

// The first routine only wraps its two arguments in a group and returns it. The second makes a
// group with a count of 0 and also stores it at 0x801B9D48.
TEST(Group11_155, GroupsOfTwoAndTheTopGroup) {
    Harness h;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    h.args({0x11, 0x22}).sets({reg::v0}).call(func_80199F84);
    EXPECT_EQ(h.v0(), 0x80390000u);
    EXPECT_EQ(group.calls()[0].a, (std::array<uint32_t, 4>{2, 0x11, 0x22, group.calls()[0].a[3]}));
    h.sets({reg::v0}).call(func_8019B004, {segment});
    EXPECT_EQ(h.v0(), 0x80390000u);
    EXPECT_EQ(h.rdram.word(0x801B9D48), 0x80390000u);
    // The fake keeps its calls across both uses of the harness, so the second routine's group is
    // at index 1.
    EXPECT_EQ(group.calls()[1].a[0], 0u);
}

// The model's faces are walked and each one gets a plane. The planes are then collected from the
// first one on, and that group goes into the body together with the model.
TEST(Group11_155, EachFaceOfAModelGetsAPlaneAndTheModelABody) {
    Harness h;
    FatalTrap trap;
    std::vector<uint32_t> planes = {0x80310000, 0x80310100};
    size_t n = 0;
    Fake<fn::func_8017CF7C> plane([&](uint8_t*, velkor_context* ctx) { returns(ctx, planes[n++]); });
    // Runs the real routine for a face twice, as a walk over two faces would, so that the globals
    // for the first and the latest plane end up different.
    Fake<fn::func_8017E520> walk([](uint8_t* rdram, velkor_context* ctx) {
        for (const uint32_t face : {0x80320000u, 0x80320100u}) {
            set_gpr(ctx, reg::a0, face);
            func_80199FC8(rdram, ctx);
        }
    });
    Fake<fn::func_8017D76C> collect([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80330000); });
    Fake<fn::func_801924F4> body([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80340000); });
    constexpr uint32_t model = memory;
    h.rdram.write_words(model + 0x1C, {0x80350000, 0x80360000});
    // A leftover from an earlier model. If it still counted as the first plane, the collecting
    // below would start at 0x1234 and not at planes[0].
    h.rdram.write_words(0x801BAE08, {0x1234});
    h.args({model}).sets({reg::v0}).call(func_8019A024, {segment, {0x80340000, 0x200}});
    EXPECT_EQ(h.v0(), 0x80340000u);
    EXPECT_EQ(walk.calls()[0].a[0], 0x80u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x80199FC8u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80350000u);
    EXPECT_EQ(plane.calls()[1].a[0], 0u);
    EXPECT_EQ(plane.calls()[1].a[1], 0x80320100u);
    // This word keeps the first plane and the one at 0x801BAE04 is overwritten with each new
    // plane, so after two faces they hold planes[0] and planes[1].
    EXPECT_EQ(h.rdram.word(0x801BAE08), planes[0]);
    EXPECT_EQ(h.rdram.word(0x801BAE04), planes[1]);
    // Collecting starts at the first plane, so planes that were made before this model stay out of
    // its group.
    EXPECT_EQ(collect.calls()[0].a[0], 0x40u);
    EXPECT_EQ(collect.calls()[0].a[1], planes[0]);
    EXPECT_EQ(h.rdram.word(0x801BAE98), 0x80330000u);
    EXPECT_EQ(body.calls()[0].a[1], model);
    EXPECT_EQ(body.calls()[0].a[2], 0x80330000u);
    // The fourth argument is the model's word at +0x20, planted above beside the face chain at
    // +0x1C.
    EXPECT_EQ(body.calls()[0].a[3], 0x80360000u);
    EXPECT_EQ(h.rdram.word(0x80340000 + 0x1EC), 1u);
    // A null model ends in the fatal trap with the message at 0x801B8D10 and makes no body.
    h.args({0});
    EXPECT_FATAL(h.call(func_8019A024), 0x801B8D10);
}

namespace {

// Each light gets a handle of its own, 0x100 bytes above the last, so the tests know the addresses
// in advance: the first light is at memory and the second at memory + 0x100.
struct Lights {
    Harness h;
    uint32_t next = memory;
    Fake<fn::func_8017D2D4> make{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, next);
        next += 0x100;
    }};
    Fake<fn::func_8017D76C> collect{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); }};
};

} // namespace

TEST(Group11_155, TheTwoLightRig) {
    Lights l;
    // These two floats are read from the data segment at run time and end up at +0x68 and +0x6C of
    // the first light. The second light's +0x68 stays 0.
    l.h.rdram.write_words(0x801B8E20, {b(0.25f), b(0.75f)});
    l.h.sets({reg::v0}).call(func_8019ACD8, {scene, segment});
    EXPECT_EQ(l.h.v0(), 0x80390000u);
    EXPECT_EQ(l.h.rdram.word(0x801B9D48), 0x80390000u);
    ASSERT_EQ(l.make.calls().size(), 2u);
    // The maker is given three zeros. The fourth register isn't an argument, so it is compared
    // with itself.
    EXPECT_EQ(l.make.calls()[0].a, (std::array<uint32_t, 4>{0, 0, 0, l.make.calls()[0].a[3]}));
    const uint32_t a = memory, c = memory + 0x100;
    EXPECT_EQ(vec3_at(l.h.rdram, a + 0x74), (std::array<float, 3>{100, 200, 300}));
    EXPECT_EQ(vec3_at(l.h.rdram, a + 0x50), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(l.h.rdram.f32(a + 0x30), 1.0f);
    EXPECT_EQ(l.h.rdram.f32(a + 0x68), 0.25f);
    EXPECT_EQ(l.h.rdram.f32(a + 0x6C), 0.75f);
    EXPECT_EQ(vec3_at(l.h.rdram, a + 0x80), (std::array<float, 3>{4, 4, 2}));
    // The two lights differ in colour and in the vector at +0x80, so writing the second one's
    // values into the first would show.
    EXPECT_EQ(vec3_at(l.h.rdram, c + 0x50), (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(vec3_at(l.h.rdram, c + 0x80), (std::array<float, 3>{-4, 4, -2}));
    EXPECT_EQ(l.h.rdram.word(c + 0x68), 0u);
    EXPECT_EQ(l.collect.calls()[0].a[0], 0x80000u);
    // Collecting starts at the first light with no end object, which takes in the second light,
    // made after it.
    EXPECT_EQ(l.collect.calls()[0].a[1], a);
    EXPECT_EQ(l.collect.calls()[0].a[2], 0u);
}

TEST(Group11_155, TheOneLightRig) {
    Lights l;
    // The group comes back from the same collecting step as in the rig of two, but only one light
    // is made, so memory is the sole record to look at.
    l.h.sets({reg::v0}).call(func_8019AF04, {scene, segment});
    EXPECT_EQ(l.h.v0(), 0x80390000u);
    EXPECT_EQ(vec3_at(l.h.rdram, memory + 0x74), (std::array<float, 3>{0, -500, 0}));
    EXPECT_EQ(vec3_at(l.h.rdram, memory + 0x50), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(l.h.rdram.f32(memory + 0x30), 1.0f);
    EXPECT_EQ(l.collect.calls()[0].a[1], memory);
}

// The first range counts frames from 1 to 165 and then puts the looping stepper in its place, in
// stage 4 at frame 69.
TEST(Group11_155, TheFirstRangeHandsOverAfter165Steps) {
    Harness h;
    constexpr uint32_t o = memory;
    h.args({o}).call(func_8019A0E0, {scene});
    // The record starts as zeros, which is stage 0: the first call sets frame 1 and moves on to
    // stage 1.
    EXPECT_EQ(h.rdram.f32(o + 0x28), 1.0f);
    EXPECT_EQ(h.rdram.word(o + 0x20), 1u);
    EXPECT_EQ(h.rdram.word(o + 0x4C), 1u);
    // The call above already gave frame 1, so 164 more steps bring it to 165, the last frame that
    // still belongs to this range.
    for (int i = 0; i < 164; ++i) {
        h.args({o}).call(func_8019A0E0, {scene});
    }
    EXPECT_EQ(h.rdram.f32(o + 0x28), 165.0f);
    EXPECT_EQ(h.rdram.word(o + 0x4C), 1u);
    h.args({o}).call(func_8019A0E0, {scene});
    EXPECT_EQ(h.rdram.f32(o + 0x28), 69.0f);
    EXPECT_EQ(h.rdram.word(o + 0x4C), 4u);
    // The object's own routine pointer now names the looping stepper, so later updates go there.
    EXPECT_EQ(h.rdram.word(o + 0x48), 0x8019A1A8u);
    EXPECT_EQ(h.rdram.f32(o + 0x20), 0.0f);
    // In stage 4 this routine has nothing left to do: a further call leaves the frame at 69.
    h.args({o}).call(func_8019A0E0, {scene});
    EXPECT_EQ(h.rdram.f32(o + 0x28), 69.0f);
}

namespace {

// One animated object with its stage at +0x4C, the loops left at +0x50 and the hold counter at
// +0x54. The constructor sets it at a chosen point, so a test can start right before a change
// without running through whole ranges.
struct Looping {
    Harness h;
    static constexpr uint32_t o = memory;
    Looping(int32_t stage, float frame) {
        h.rdram.write_words(o + 0x4C, {static_cast<uint32_t>(stage), 5, 0});
        h.rdram.write_f32(o + 0x28, frame);
        // The three marks of the loop: stage 2 turns at 100 and goes back to 70, and the long
        // range re-enters the loop at 90. Three different values show which mark was used.
        h.rdram.write_f32(0x801B8E14, 100.0f);
        h.rdram.write_f32(0x801B8E18, 70.0f);
        h.rdram.write_f32(0x801B8E1C, 90.0f);
    }
    // Only the top bit of the word is set for holding.
    void hold(bool on) { h.rdram.write_words(0x801B9B88, {on ? 0x80000000u : 0u}); }
    void step() { h.args({o}).call(func_8019A1A8, {scene}); }
    int32_t stage() { return static_cast<int32_t>(h.rdram.word(o + 0x4C)); }
    float frame() { return h.rdram.f32(o + 0x28); }
};

} // namespace

TEST(Group11_155, TheLoopingStepperRunsItsRanges) {
    Looping l(0, 33.0f);
    // Stage 0 doesn't advance the planted frame 33. It restarts at frame 1, fills the loop count
    // with 5 and goes to stage 2.
    l.step();
    EXPECT_EQ(l.stage(), 2);
    EXPECT_EQ(l.frame(), 1.0f);
    EXPECT_EQ(l.h.rdram.word(Looping::o + 0x50), 5u);
    // Stage 2 loops five times from the first mark back to the second.
    l.h.rdram.write_f32(Looping::o + 0x28, 99.0f);
    for (int loop = 4; loop >= 1; --loop) {
        // Frame 99 advances to 100 and reaches the first mark, so one loop is used up and the
        // frame returns to 70.
        l.step();
        EXPECT_EQ(l.frame(), 70.0f);
        EXPECT_EQ(l.h.rdram.word(Looping::o + 0x50), static_cast<uint32_t>(loop));
        EXPECT_EQ(l.stage(), 2);
        // Back to just before the mark; otherwise each loop would take 30 steps.
        l.h.rdram.write_f32(Looping::o + 0x28, 99.0f);
    }
    // Four loops have brought the count from 5 to 1. The fifth arrival at the mark uses up the
    // last one and leaves for stage 3.
    l.step();
    EXPECT_EQ(l.stage(), 3);
    // Stage 3 runs to 820, then stage 4 from 69 to 660, which goes on at the third mark.
    l.h.rdram.write_f32(Looping::o + 0x28, 819.0f);
    // 819 advances to 820, the end of stage 3, and the same step already sets stage 4 to its first
    // frame, 69.
    l.step();
    EXPECT_EQ(l.frame(), 69.0f);
    EXPECT_EQ(l.stage(), 4);
    l.h.rdram.write_f32(Looping::o + 0x28, 659.0f);
    // At 660 the frame goes back to 90 and not to 70, and the loop count is filled up to 5 again.
    l.step();
    EXPECT_EQ(l.frame(), 90.0f);
    EXPECT_EQ(l.stage(), 2);
    EXPECT_EQ(l.h.rdram.word(Looping::o + 0x50), 5u);
}

TEST(Group11_155, HoldingMovesToThePoseAndKeepsIt) {
    Looping l(2, 10.0f);
    l.hold(true);
    // The change to stage 5 doesn't cost a step: the frame still moves from 10 to 11 in the same
    // call.
    l.step();
    EXPECT_EQ(l.stage(), 5);
    EXPECT_EQ(l.frame(), 11.0f);
    // From 662: two steps to 660 and a third into stage 7.
    l.h.rdram.write_f32(Looping::o + 0x28, 662.0f);
    // Stage 5 steps one frame at a time towards 660 from either side; from 662 that means down.
    l.step();
    EXPECT_EQ(l.frame(), 661.0f);
    l.step();
    EXPECT_EQ(l.frame(), 660.0f);
    EXPECT_EQ(l.stage(), 5);
    // The step that reaches 660 stays in stage 5. Only the next one finds the frame already there
    // and changes the stage, with the first 150 on the counter.
    l.step();
    EXPECT_EQ(l.stage(), 7);
    EXPECT_EQ(l.h.rdram.word(Looping::o + 0x54), 150u);
    // While the hold lasts, each step adds another 150 to the counter, so a longer hold also takes
    // longer to run out.
    l.step();
    EXPECT_EQ(l.h.rdram.word(Looping::o + 0x54), 300u);
    EXPECT_EQ(l.frame(), 660.0f);
    // Let go: the counter runs down, then stage 6 restarts the loop.
    l.hold(false);
    // A count of 2 replaces the 300, so the run-down takes two steps: after the first the stage is
    // still 7, after the second it is 6.
    l.h.rdram.write_words(Looping::o + 0x54, {2});
    l.step();
    EXPECT_EQ(l.stage(), 7);
    l.step();
    EXPECT_EQ(l.stage(), 6);
    l.step();
    EXPECT_EQ(l.stage(), 2);
    // A frame below 660 in stage 5 moves up.
    Looping up(5, 650.0f);
    up.step();
    EXPECT_EQ(up.frame(), 651.0f);
    // These stages have no work in the stepper, so both the stage and the frame have to come out
    // unchanged.
    for (const int32_t idle : {1, 8, 9}) {
        Looping i(idle, 5.0f);
        i.step();
        EXPECT_EQ(i.stage(), idle);
        EXPECT_EQ(i.frame(), 5.0f);
    }
}

TEST(Group11_155, TheSetUpResetsTheChainAndScalesItsObjects) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_80183AB0> reset_names;
    Fake<fn::func_801973C0> reset_chain;
    Fake<fn::func_8019797C> model([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80310000); });
    uint32_t made = 0x80320000;
    // The address is raised before it is returned, so the first object is at 0x80320100 and the
    // second at 0x80320200.
    Fake<fn::func_801A7074> object([&made](uint8_t*, velkor_context* ctx) { returns(ctx, made += 0x100); });
    Fake<fn::func_8019848C> scale;
    Fake<fn::func_8017D76C> collect([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80330000); });
    Fake<fn::func_8017B168> shapes;
    h.call(func_8019ABF8, {segment});
    EXPECT_EQ(push.calls()[0].a[0], 0x801B8DDCu);
    EXPECT_EQ(model.calls()[0].a[0], 0u);
    EXPECT_EQ(model.calls()[0].a[1], 0x801B8DECu);
    EXPECT_EQ(h.rdram.word(0x801BACCC), 0x80310000u);
    EXPECT_EQ(h.rdram.word(0x801A8474), 0x80320100u);
    EXPECT_EQ(h.rdram.word(0x801A8478), 0x80320200u);
    ASSERT_EQ(scale.calls().size(), 2u);
    // The second object is scaled by 1 on all axes, which leaves its size as it is; the call is
    // still made.
    EXPECT_EQ(scale.calls()[1].a, (std::array<uint32_t, 4>{0x80320200, b(1), b(1), b(1)}));
    ASSERT_EQ(collect.calls().size(), 1u);
    // The models (kind 0x10, what the shape walk draws) are collected; the collecting group is the
    // newest object of the chain, so a mask with kind 1 would make it a member of itself and the
    // shape walk would descend into it without end.
    EXPECT_NE(collect.calls()[0].a[0] & 0x10, 0u);
    EXPECT_EQ(collect.calls()[0].a[0] & 0x1, 0u);
    // Collecting starts at the model, the first object made after the chain was reset, and has no
    // end object.
    EXPECT_EQ(collect.calls()[0].a[1], 0x80310000u);
    EXPECT_EQ(collect.calls()[0].a[2], 0u);
    EXPECT_EQ(h.rdram.word(0x801BACBC), 0x80330000u);
    EXPECT_EQ(shapes.calls()[0].a[0], 0x80330000u);
    // Entry 0 is the push. Both resets have to come before the first maker, because func_801973C0
    // clears the chain words and would otherwise do so with objects already made.
    EXPECT_EQ(call_log()[1].callee, fn::func_80183AB0);
    EXPECT_EQ(call_log()[2].callee, fn::func_801973C0);
    EXPECT_EQ(call_log().back().callee, fn::func_8018D5F0);
}

// The loader builds from the list at its a0, a segment address of the data segment (0x04000000 up to
// its 0x32780 bytes): each of the three set-up calls names a list of its own there.
TEST(Group11_155, TheSetUpsNameTheirBuildListsInTheDataSegment) {
    Harness h;
    uint32_t made = memory;
    // Each fake gets its own copy of this lambda, but the copies share made by reference, so no
    // two makers hand out the same address.
    auto maker = [&made](uint8_t*, velkor_context* ctx) { returns(ctx, made += 0x100); };
    Fake<fn::func_801A7074> load(maker);
    Fake<fn::func_8019797C> model(maker);
    Fake<fn::func_8017D76C> collect(maker);
    Fake<fn::func_80184BF8> build(maker);
    Fake<fn::func_8018F388> spring(maker);
    Fake<fn::func_80182630> point(maker);
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_80183AB0> reset_names;
    Fake<fn::func_801973C0> reset_chain;
    Fake<fn::func_8019848C> scale;
    Fake<fn::func_8017B168> shapes;
    Fake<fn::func_8018C44C> timer;
    Fake<fn::func_80187794> place;
    Fake<fn::func_8017DC14> add;
    Fake<fn::func_8017DD00> done;
    // Two of the loads come from this set-up and one from the scene build after it. The fake
    // counts across both calls, which gives the three expected.
    h.call(func_8019ABF8, {segment, scene});
    h.args({0x8019A1A8}).call(func_8019A4B8, {scene, segment});
    ASSERT_EQ(load.calls().size(), 3u);
    std::set<uint32_t> lists;
    for (const auto& call : load.calls()) {
        EXPECT_GE(call.a[0], 0x04000000u);
        EXPECT_LT(call.a[0], 0x04032780u);
        // A set drops duplicates, so a size of 3 below means that no list is used twice.
        lists.insert(call.a[0]);
    }
    EXPECT_EQ(lists.size(), 3u);
}

TEST(Group11_155, TheSceneBuildMakesItsObjectsAndEndsWithTheHandOver) {
    Harness h;
    uint32_t made = memory;
    auto maker = [&made](uint8_t*, velkor_context* ctx) {
        made += 0x100;
        returns(ctx, made);
    };
    // The maker's objects with their kinds, each made current as its registration does.
    auto build_maker = [&made](uint8_t* rdram, velkor_context* ctx) {
        made += 0x100;
        // Only the makers 18 and 14 get kinds of their own, 0x1 and 0x10000, and the rest become
        // 0x200. The check on placed kinds depends on this, since neither of those two may be
        // current when a position is set.
        const uint32_t kind = gpr(ctx, reg::a0) == 18 ? 0x1 : gpr(ctx, reg::a0) == 14 ? 0x10000 : 0x200;
        velkor::store_u32(rdram, made + 0x0C, kind);
        // The position setter is given no object and works on the current one, so the maker has to
        // leave its new object here.
        velkor::store_u32(rdram, 0x801A83E4, made);
        returns(ctx, made);
    };
    Fake<fn::func_8018C44C> timer;
    Fake<fn::func_80184BF8> build(build_maker);
    Fake<fn::func_801A7074> object(maker);
    Fake<fn::func_8019848C> scale;
    // The position setter serves nodes, points, vertices, labels, cameras and bodies.
    std::vector<uint32_t> placed_kinds;
    Fake<fn::func_80187794> place([&placed_kinds](uint8_t* rdram, velkor_context*) {
        // Looks up the kind at the moment of the call, because the current object changes with the
        // next build.
        placed_kinds.push_back(velkor::load_u32(rdram, velkor::load_u32(rdram, 0x801A83E4) + 0x0C));
    });
    Fake<fn::func_8017DC14> add;
    Fake<fn::func_8018F388> spring(maker);
    Fake<fn::func_80182630> point(maker);
    Fake<fn::func_8017DD00> done;
    h.args({0x8019A1A8}).call(func_8019A4B8, {scene, segment, {0x801A83E4, 4}});
    EXPECT_EQ(timer.calls()[0].a[0], 0x801B8D34u);
    EXPECT_EQ(build.calls()[0].a[1], 0x801B8D40u);
    // The addresses follow the order of making, as all makers share one counter: first the stage,
    // then the loaded object, then the animator at memory + 0x300.
    const uint32_t stage = memory + 0x100, obj = memory + 0x200;
    EXPECT_EQ(h.rdram.word(0x801A8470), obj);
    EXPECT_EQ(scale.calls()[0].a[0], obj);
    // The stepper is the routine of the animator the build makes (maker 14), which its update runs.
    ASSERT_GE(build.calls().size(), 2u);
    EXPECT_EQ(build.calls()[1].a[0], 14u);
    const uint32_t animator = memory + 0x300;
    EXPECT_EQ(h.rdram.word(animator + 0x48), 0x8019A1A8u);
    // The loaded object must not get the stepper; the routine belongs to the animator alone.
    EXPECT_EQ(h.rdram.word(obj + 0x48), 0u);
    for (const uint32_t kind : placed_kinds) {
        EXPECT_TRUE(kind == 0x4 || kind == 0x8 || kind == 0x100 || kind == 0x8000 || kind == 0x200 || kind == 0x20)
            << "the position setter was handed a current object of kind 0x" << std::hex << kind;
    }
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].f12, 500.0f);
    EXPECT_EQ(place.calls()[0].f14, 0.0f);
    EXPECT_EQ(place.calls()[0].a[2], b(-150));
    EXPECT_EQ(spring.calls()[1].a[0], 2000u);
    EXPECT_EQ(spring.calls()[1].a[2], b(250));
    EXPECT_EQ(spring.calls()[1].stack[0], b(300));
    ASSERT_EQ(point.calls().size(), 2u);
    // The second point is the last object made, so the counter still holds its address, and the
    // first point lies 0x100 below it. Making anything after the points would shift both.
    const uint32_t p2 = made;
    EXPECT_EQ(h.rdram.word(p2 + 0x60), 3u);
    EXPECT_EQ(h.rdram.word(p2 + 0x64), 2u);
    EXPECT_EQ(h.rdram.word(p2 - 0x100 + 0x64), 3u);
    EXPECT_EQ(add.calls().size(), 6u);
    EXPECT_EQ(add.calls()[0].a[0], stage);
    // The animator is the first member added to the stage, so it is the stage that carries the
    // stepper.
    EXPECT_EQ(add.calls()[0].a[1], animator);
    // The build ends by putting the stage into the scene group shown (an entry in front of its
    // members): a group, not a leftover register, is the entry's member.
    ASSERT_EQ(done.calls().size(), 1u);
    EXPECT_EQ(done.calls()[0].a[0], obj);
    EXPECT_EQ(done.calls()[0].a[1], stage);
    EXPECT_EQ(call_log().back().callee, fn::func_8017DD00);
}
