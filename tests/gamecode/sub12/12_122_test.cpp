// Camera shot steps (2): timed starts, slot points and view store and restore.
#include "camera_support.h"

#include <vector>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

constexpr uint32_t followed = 0x80327000;

struct Expected {
    fn::Id callee;
    std::array<uint32_t, 4> a;
};

// The call log is shared by the fakes, so this checks the order across different callees and
// rejects extra logged calls. A size mismatch leaves only this helper, not the test that called
// it.
void expect_calls(const std::vector<Expected>& expected) {
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].callee, expected[i].callee) << i;
        EXPECT_EQ(log[i].a, expected[i].a) << i;
    }
}

uint32_t f(float v) { return f32_to_bits(v); }

} // namespace

TEST(Group12_122, OscillationAndSmallRequests) {
    struct Case {
        velkor_func_t* routine;
        fn::Id callee;
        std::vector<uint32_t> args; // the leading arguments the callee takes
    };
    const Case cases[] = {
        {func_80292A4C, fn::func_8029A3B4, {768, 48, s16w(-32768)}},
        {func_802932F4, fn::func_8029A3B4, {384, 48, s16w(-32768)}},
        {func_80293488, fn::func_8029ABB0, {2}},
        {func_802936DC, fn::func_802903B8, {1}},
        {func_8029369C, fn::func_802893F4, {0x8033CA6C, f(0.0f), f(0.05f)}},
        {func_802935E0, fn::func_8028CBF0, {camera + 4, 0x8033CAAC, 0x8033CA64, 0x8033CAC4}},
    };
    for (const Case& c : cases) {
        // All five callees are faked in each pass, so a routine that calls another one of them is
        // caught by the log as well.
        Fake<fn::func_8029A3B4> oscillation;
        Fake<fn::func_8029ABB0> kind;
        Fake<fn::func_802903B8> shot([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 5); });
        Fake<fn::func_802893F4> approach;
        Fake<fn::func_8028CBF0> turn;
        CameraHarness h;
        h.args({camera}).call(c.routine);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].callee, c.callee);
        for (size_t k = 0; k < c.args.size(); ++k) {
            EXPECT_EQ(log[0].a[k], c.args[k]) << k;
        }
    }
}

TEST(Group12_122, StageSoundRequest) {
    struct Case {
        int16_t stage;
        uint32_t value;
    };
    // Stages 30 and 33 have values of their own; 34 and 1 share 93, on both sides of the special
    // stages.
    const Case cases[] = {{30, 67}, {33, 92}, {34, 93}, {1, 93}};
    for (const Case& c : cases) {
        Fake<fn::func_802D8C88> request;
        CameraHarness h;
        h.s16(0x8032DDF8, c.stage);
        h.args({camera}).call(func_802937E8);
        ASSERT_EQ(request.calls().size(), 1u);
        EXPECT_EQ(request.calls()[0].a[0], c.value) << c.stage;
    }
}

TEST(Group12_122, ShotEndsWhenTheRequestSlotIsFree) {
    struct Case {
        uint32_t slot; // v0 of func_802D8C6C
        int16_t timer_after;
    };
    // Only the low half of v0 decides: 0x0000FFFF counts as free just like 0xFFFFFFFF, and the
    // timer jumps to 0x7FFF, the largest value a signed halfword can hold. With 92 or 0 the timer
    // stays at 1.
    const Case cases[] = {{0xFFFFFFFF, 0x7FFF}, {0x0000FFFF, 0x7FFF}, {92, 1}, {0, 1}};
    for (const Case& c : cases) {
        // This fake has no body, so func_802937E8, whose address it receives, doesn't run here;
        // only the slot decides the result.
        Fake<fn::func_8029A2F8> timed;
        Fake<fn::func_802D8C6C> slot([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.slot); });
        CameraHarness h;
        h.s16(0x8033CA5C, 1);
        h.args({camera}).call(func_8029386C, {{0x8033CA5C, 2}});
        ASSERT_EQ(timed.calls().size(), 1u);
        EXPECT_EQ(timed.calls()[0].a, (std::array<uint32_t, 4>{0x802937E8, camera, 0, 0}));
        EXPECT_EQ(h.s16_at(0x8033CA5C), c.timer_after);
    }
}

TEST(Group12_122, TimedStartsWithSmoothApproach) {
    // The word at 0x8033CBC8 ends the shot: 0 leaves the timer at 3, 1 moves it to 0x7FFF.
    for (uint32_t end : {0u, 1u}) {
        Fake<fn::func_8029A2F8> timed;
        CameraHarness h;
        h.s16(0x8033CA5C, 3);
        h.rdram.write_words(0x8033CBC8, {end});
        // Bit 15 starts set and must remain when bit 0 is added, giving 0x8001.
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0x8000});
        h.args({camera}).call(func_80293C2C, {{0x8033CA5C, 2}, {0x8033C84A, 2}});
        ASSERT_EQ(timed.calls().size(), 2u);
        EXPECT_EQ(timed.calls()[0].a, (std::array<uint32_t, 4>{0x80293ABC, camera, 0, 0}));
        EXPECT_EQ(timed.calls()[1].a, (std::array<uint32_t, 4>{0x80293AE8, camera, 0, 0xFFFFFFFF}));
        EXPECT_EQ(h.rdram.half(0x8033C84A), 0x8001u);
        EXPECT_EQ(h.s16_at(0x8033CA5C), end ? 0x7FFF : 3);
    }
    Fake<fn::func_80378840> set;
    Fake<fn::func_8029A2F8> timed;
    Fake<fn::func_80288888> wobble;
    CameraHarness h;
    // The stored point is the subject's with 20 added to y: 2 becomes 22, while x and z pass
    // through.
    h.subject_at(1.0f, 2.0f, 3.0f);
    h.args({camera}).call(func_80294FEC, {{0x8033C84A, 2}});
    // Arguments filled in from wobble's own record leave those registers open; only the 4 is
    // fixed.
    expect_calls({
        {fn::func_80378840, {0x8033CAD0, f(1.0f), f(22.0f), f(3.0f)}},
        {fn::func_8029A2F8, {0x80294F58, camera, 0, 0}},
        {fn::func_8029A2F8, {0x80294F94, camera, 0, 0xFFFFFFFF}},
        {fn::func_80288888, {4, wobble.calls()[0].a[1], wobble.calls()[0].a[2], wobble.calls()[0].a[3]}},
    });
    EXPECT_EQ(h.rdram.half(0x8033C84A), 1u);
}

TEST(Group12_122, SlotPointsFromTheFollowedObject) {
    Fake<fn::func_80287E28> object_position;
    Fake<fn::func_80290864> store;
    CameraHarness h;
    h.rdram.write_words(0x8032DF24, {followed});
    h.rdram.write_f32(0x8033C5A4, 77.5f);
    h.args({camera}).call(func_80293FCC, {{0x8033CAB4, 4}});
    // The followed object's position is requested for 0x8033CA88 before func_80290864 is called.
    expect_calls({{fn::func_80287E28, {0x8033CA88, followed, object_position.calls()[0].a[2], object_position.calls()[0].a[3]}},
                  {fn::func_80290864, {camera, store.calls()[0].a[1], store.calls()[0].a[2], store.calls()[0].a[3]}}});
    EXPECT_EQ(h.rdram.f32(0x8033CAB4), 77.5f);

    CameraHarness g;
    g.rdram.write_words(0x8032DF24, {followed});
    g.rdram.write_f32(followed + 0xA4, 300.0f);
    g.rdram.write_f32(0x8033CA8C, 100.0f);
    g.rdram.write_f32(0x803373F8, 0.3f);
    g.args({camera}).call(func_802940CC, {{camera + 8, 4}});
    // The new height starts from the y of the point at 0x8033CA88, not from the camera's own y:
    // 100 + 0.3 * 200 = 160.
    EXPECT_EQ(g.rdram.f32(camera + 8), 100.0f + 0.3f * (300.0f - 100.0f));
}

TEST(Group12_122, SlotPointsFromTheSubjectAndTheCamera) {
    for (int16_t stage : {int16_t{5}, int16_t{6}, int16_t{7}}) {
        Fake<fn::func_80378800> copy;
        Fake<fn::func_80378840> set;
        CameraHarness h;
        h.s16(0x8032DDF8, stage);
        h.args({camera}).call(func_80295310);
        std::vector<Expected> expected = {{fn::func_80378800, {0x8033CAD0, subject + 4, copy.calls()[0].a[2], copy.calls()[0].a[3]}}};
        // The fixed points of stages 6 and 7 go to the same address as the copy of the subject's
        // point, so they have to come after it. Stage 5 keeps the copy.
        if (stage == 6) {
            expected.push_back({fn::func_80378840, {0x8033CAD0, f(2485.0f), f(-1589.0f), f(-2659.0f)}});
        } else if (stage == 7) {
            expected.push_back({fn::func_80378840, {0x8033CAD0, f(3350.0f), f(-4589.0f), f(4800.0f)}});
        }
        // back() is the second copy, the camera's own point, made after the stage choice.
        expected.push_back({fn::func_80378800, {0x8033CA64, camera + 4, copy.calls().back().a[2], copy.calls().back().a[3]}});
        expect_calls(expected);
    }
    {
        Fake<fn::func_8029051C> clear;
        Fake<fn::func_80290784> store;
        Fake<fn::func_80378800> copy;
        Fake<fn::func_80378840> set;
        CameraHarness h;
        // The two floats at camera + 0x28 become x and z of the point, with y fixed at 1280. The
        // values differ in size and sign, so a swap would show.
        h.rdram.plant_table<float>(camera + 0x28, {-5.5f, 6.5f});
        h.args({camera}).call(func_80295480);
        expect_calls({{fn::func_8029051C, {camera, clear.calls()[0].a[1], clear.calls()[0].a[2], clear.calls()[0].a[3]}},
                      {fn::func_80290784, {camera, store.calls()[0].a[1], store.calls()[0].a[2], store.calls()[0].a[3]}},
                      {fn::func_80378800, {0x8033CA88, camera + 4, copy.calls()[0].a[2], copy.calls()[0].a[3]}},
                      {fn::func_80378840, {0x8033CAD0, f(-5.5f), f(1280.0f), f(6.5f)}}});
    }
    {
        // func_802958D4 sets the same point as func_80295480, but copies camera + 4 to 0x8033CA64
        // instead of 0x8033CA88.
        Fake<fn::func_80378800> copy;
        Fake<fn::func_80378840> set;
        CameraHarness h;
        h.rdram.plant_table<float>(camera + 0x28, {-5.5f, 6.5f});
        h.args({camera}).call(func_802958D4);
        expect_calls({{fn::func_80378800, {0x8033CA64, camera + 4, copy.calls()[0].a[2], copy.calls()[0].a[3]}},
                      {fn::func_80378840, {0x8033CAD0, f(-5.5f), f(1280.0f), f(6.5f)}}});
    }
    {
        Fake<fn::func_80293708> shot;
        Fake<fn::func_80290104> restore;
        Fake<fn::func_8028603C> transition;
        CameraHarness h;
        h.args({camera}).call(func_80295894);
        // The shot step runs first, then the view is restored, and the transition of 30 frames is
        // asked for last.
        expect_calls({{fn::func_80293708, {camera, shot.calls()[0].a[1], shot.calls()[0].a[2], shot.calls()[0].a[3]}},
                      {fn::func_80290104, {camera, restore.calls()[0].a[1], restore.calls()[0].a[2], restore.calls()[0].a[3]}},
                      {fn::func_8028603C, {camera, 30, transition.calls()[0].a[2], transition.calls()[0].a[3]}}});
    }
}
