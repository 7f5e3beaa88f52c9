// Pre-check and a speed-table handler of a second action group.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Runs func_80275F0C and func_80275328 on memory planted at m, with the routines they call
// replaced by fakes, and checks which fake ran, its arguments and the result in v0. PreCheck
// covers the first function. The other two tests cover the second, first where it hands over to
// another routine and then over ten frames where it stays in the action. Those two read a call log
// shared by the fakes and clear it before a call, so that positions in it count from that call.
constexpr uint32_t m = 0x80330000;
constexpr uint32_t speed_table = 0x8032DD40;

// func_80251708, the speed word only.
void set_speed(uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::a0) + 0x54, gpr(ctx, reg::a1)); }

} // namespace

TEST(Group15_114, PreCheck) {
    struct Case {
        const char* name;
        float height;
        uint16_t input;
        int16_t value;
        fn::Id how;
        uint32_t action;
        // Last and defaulted, so rows may leave it out. The height is compared with this value
        // less 100: 200 gives a limit of 100, -200 a limit of -300.
        int16_t reference = 200;
    };
    // The rows also fix the order of the checks. The first has input 0x40 and value 0 set, yet the
    // height wins; in the fifth, input 0x40 wins over a value below 256. 0xFFBF has all bits but
    // 0x40.
    const Case cases[] = {
        {"below the reference level", 99.5f, 0x40, 0, fn::func_80253488, 0},
        {"a negative reference level", -250.0f, 0, 256, fn::count, 0, -200},
        {"below a negative reference level", -300.5f, 0, 256, fn::func_80253488, 0, -200},
        {"at the reference level", 100.0f, 0xFFBF, 256, fn::count, 0},
        {"input 0x40", 100.0f, 0x40, 0, fn::func_80253178, 0x00020339},
        {"weak", 100.0f, 0xFFBF, 255, fn::func_80253178, 0x00021311},
        {"negative is weak", 100.0f, 0, -1, fn::func_80253178, 0x00021311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80253488> drown(gives(1));
        Fake<fn::func_80253178> change_releasing(gives(1));
        Harness h;
        half(h, m + 0x02, static_cast<int16_t>(c.input));
        half(h, m + 0x76, c.reference);
        half(h, m + 0xAE, c.value);
        h.rdram.write_f32(m + 0x40, c.height);
        h.sets({reg::v0}).args({m}).call(func_80275F0C);
        ASSERT_EQ(drown.calls().size(), c.how == fn::func_80253488 ? 1u : 0u);
        if (c.how == fn::func_80253488) {
            EXPECT_EQ(drown.calls()[0].a[0], m);
        }
        ASSERT_EQ(change_releasing.calls().size(), c.how == fn::func_80253178 ? 1u : 0u);
        if (c.how == fn::func_80253178) {
            EXPECT_EQ(change_releasing.calls()[0].a[0], m);
            EXPECT_EQ(change_releasing.calls()[0].a[1], c.action);
            EXPECT_EQ(change_releasing.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(h.v0(), c.how == fn::count ? 0u : 1u);
    }
}

TEST(Group15_114, LeavesTheAction) {
    struct Case {
        const char* name;
        uint16_t input, state;
        fn::Id how;
        uint32_t action;
    };
    // Rows with several bits set fix the priority: 0x0400 wins out of 0xFFFF, and 0x0001 wins over
    // 0x0080 in 0x0081.
    const Case cases[] = {
        {"input 0x0400", 0xFFFF, 0, fn::func_80253178, 0x00020226},
        {"input 0x0001", 0x0081, 0, fn::func_80253218, 0},
        {"input 0x0008", 0x0008, 1, fn::func_80253218, 0},
        {"input 0x0080 on the first frame", 0x0080, 0, fn::func_80252CF4, 0x018008AC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80253178> change_releasing(gives(1));
        Fake<fn::func_80253218> leave(gives(3));
        Fake<fn::func_80252CF4> change(gives(1));
        Fake<fn::func_80251708> speed;
        Harness h;
        half(h, m + 0x02, static_cast<int16_t>(c.input));
        half(h, m + 0x18, static_cast<int16_t>(c.state));
        call_log().clear();
        h.sets({reg::v0}).args({m}).call(func_80275328);
        // A single entry also means that the speed routine was not called before leaving.
        ASSERT_EQ(call_log().size(), 1u);
        EXPECT_EQ(call_log()[0].callee, c.how);
        EXPECT_EQ(call_log()[0].a[0], m);
        if (c.action) {
            EXPECT_EQ(call_log()[0].a[1], c.action);
            EXPECT_EQ(call_log()[0].a[2], 0u);
        }
        // Only this fake gives 3, which shows that the callee's own result is passed on.
        EXPECT_EQ(h.v0(), c.how == fn::func_80253218 ? 3u : 1u);
    }
}

TEST(Group15_114, SpeedTableFrames) {
    for (const uint32_t argument : {0u, 2u}) {
        SCOPED_TRACE(argument);
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Fake<fn::func_80251708> speed(set_speed);
        Fake<fn::func_80274F10> sub_steps;
        Fake<fn::func_80255D88> step(gives(1));
        // Built outside the frame loop because the position in the table carries over from one
        // call to the next.
        Harness h;
        // The entries are signed bytes: -3 has to arrive as -3.0f, not 253.
        h.rdram.plant_table<int8_t>(speed_table, {-3, 10, 20, 30, 40, 50, 60, 70, 80});
        h.rdram.write_words(m + 0x1C, {argument});
        std::vector<float> speeds;
        for (int frame = 0; frame < 10; ++frame) {
            // Frame 1 holds the bit that changes the action while the halfword at 0x18 is 0. It is
            // 1 by then, so the bit has no effect.
            half(h, m + 0x02, frame == 1 ? 0x0080 : 0x0010);
            call_log().clear();
            h.sets({reg::v0}).args({m}).call(func_80275328, {{m + 0x18, 4}, {m + 0x54, 4}});
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(m + 0x18), 1u);
            ASSERT_EQ(call_log().size(), 3u);
            EXPECT_EQ(call_log()[1].callee, fn::func_80274F10);
            EXPECT_EQ(call_log()[1].a[0], m);
            EXPECT_EQ(call_log()[2].callee, fn::func_80255D88);
            EXPECT_EQ(call_log()[2].a[0], m);
            speeds.push_back(h.rdram.f32(m + 0x54));
        }
        EXPECT_TRUE(change.calls().empty());
        // Argument 0 starts at index 7 and steps down one entry a frame: 70 on frame 0, 10 on
        // frame 6, then it stays on index 0, which holds -3. Argument 2 gives -3 from the first
        // frame.
        const std::vector<float> expected = argument == 0
            ? std::vector<float>{70, 60, 50, 40, 30, 20, 10, -3, -3, -3}
            : std::vector<float>(10, -3.0f);
        EXPECT_EQ(speeds, expected);
    }
}
