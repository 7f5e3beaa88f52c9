// Rumble requests and the rumble update.
#include "patch_kit.h"

#include <string>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// A request is a six-byte record, and pending, next and due are three slots for it, six bytes
// apart. Byte 0 is the kind (0 empty, 1 continuous, 2 pulsed), byte 1 the strength, bytes 2 and 3
// the duration, bytes 4 and 5 the decay. An update moves a request one slot along, from pending to
// next to due, before a third update starts it.
constexpr uint32_t pending = 0x80877E20;
constexpr uint32_t next = 0x80877E1A;
constexpr uint32_t due = 0x80877E14;
constexpr uint32_t cooldown = 0x80877E10;
constexpr uint32_t start_frames = 0x80877E38;
constexpr uint32_t frames = 0x80877E30;
constexpr uint32_t tail = 0x80877E3C;
constexpr uint32_t period = 0x80877E40;
constexpr uint32_t device = 0x80877E48;
constexpr uint32_t present = 0x80877EB0;
constexpr uint32_t errors = 0x80877EB8;
constexpr uint32_t ignored = 0x8032D5F0;
constexpr uint32_t hold = 0x8032D584;
constexpr uint32_t counter = 0x8032D580;

// Runs from 0x80877E10 up to 0x80877EBC, so the error count at 0x80877EB8 is the last word inside.
// The ignored, hold and counter words near 0x8032D580 lie outside it.
constexpr Range rumble_vars{0x80877E10, 0xAC};

// A rumble device: motor calls are recorded as 'S' (start) and 'T' (stop), each
// answering `motor_result`; a probe answers `probe_result`.
struct Device {
    // The harness, the log and the two results are declared before the fakes because members are
    // built in this order and the lambdas reach them through `this`. A Device must therefore stay
    // where it was built: the lambdas of a copy would still point at the first object.
    Harness h;
    std::string motor;
    // Read when a motor call happens, not when the fake is built, so a test can switch between
    // success (0) and failure in the middle of a run.
    uint32_t motor_result = 0;
    uint32_t probe_result = 0;
    Fake<fn::osMotorInit_velkor> init{[this](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x8033AF78u);
        EXPECT_EQ(gpr(ctx, reg::a1), device);
        EXPECT_EQ(gpr(ctx, reg::a2), 0u);
        set_gpr(ctx, reg::v0, probe_result);
    }};
    Fake<fn::osMotorStart_velkor> start{[this](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), device);
        motor += 'S';
        set_gpr(ctx, reg::v0, motor_result);
    }};
    Fake<fn::osMotorStop_velkor> stop{[this](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), device);
        motor += 'T';
        set_gpr(ctx, reg::v0, motor_result);
    }};

    // The counter moves after the call, so the first update sees exactly the value a test planted:
    // after writing 118, update(3) runs at counts 118, 119 and 120.
    void update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            h.call(func_80801C4C, {rumble_vars});
            h.rdram.write_words(counter, {h.rdram.word(counter) + 1});
        }
    }
    // Duration goes in a0 and strength in a1. The kind is worked out from the strength: 71 gives
    // kind 1, 70 gives kind 2.
    void post(uint32_t duration, uint32_t strength) {
        h.args({duration, strength}).call(func_80801A50, {{pending, 6}});
    }
    // Updates until the first one after initialisation, motor log cleared.
    Device() {
        // Count 1 is not a multiple of 60, so the probe in this update comes from the first-time
        // setup and not from the periodic probe of a missing device.
        h.rdram.write_words(counter, {1});
        update();
        motor.clear();
    }
};

} // namespace

TEST(Group10_104, FirstUpdateProbesAndStopsTheMotorOnce) {
    Device d;
    EXPECT_EQ(d.init.calls().size(), 1u);
    EXPECT_EQ(d.h.rdram.word(present), 1u);
    EXPECT_EQ(d.h.rdram.byte(0x80877EB4), 1u);
    d.update();
    EXPECT_EQ(d.init.calls().size(), 1u); // no second probe while present
    EXPECT_EQ(d.motor, "T");             // tail 0: the motor stays off
}

// The first update only sets the rumble up: a request already due then waits for the next update.
TEST(Group10_104, TheFirstUpdateStartsNoDueRequest) {
    // Device does not fit here, because its constructor already spends the first update.
    Harness h;
    const auto ok = [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); };
    Fake<fn::osMotorInit_velkor> init{ok};
    Fake<fn::osMotorStart_velkor> start{ok};
    Fake<fn::osMotorStop_velkor> stop{ok};
    h.rdram.write_words(counter, {1});
    // Kind 1, strength 71, duration 3, no decay, planted straight into the due slot; a later
    // update would load it with four start frames.
    h.rdram.write(due, {1, 71, 0, 3, 0, 0});
    h.call(func_80801C4C, {rumble_vars});
    EXPECT_EQ(init.calls().size(), 1u);
    EXPECT_EQ(h.rdram.half(start_frames), 0u);
    EXPECT_TRUE(start.calls().empty());
}

TEST(Group10_104, ARequestStartsAtTheThirdUpdateWithFourStartFrames) {
    Device d;
    d.h.rdram.write_words(pending + 4, {0x12340000}); // a decay left from an earlier request
    d.post(3, 71); // continuous
    EXPECT_EQ(d.h.rdram.read(pending, 6), (std::vector<uint8_t>{1, 71, 0, 3, 0, 0}));
    d.update(2);
    EXPECT_EQ(d.motor, "TT");
    EXPECT_EQ(d.h.rdram.byte(due), 1u); // passed the next stage
    // The third update loads the request and uses up its first start frame at once, so updates 3
    // to 6 give four S and leave the count at 0.
    d.update(4);
    EXPECT_EQ(d.motor, "TTSSSS"); // four start frames
    EXPECT_EQ(d.h.rdram.half(start_frames), 0u);
    d.update(4);
    EXPECT_EQ(d.motor, "TTSSSSSSST"); // three frames continuous, then off
}

TEST(Group10_104, StrengthSeventyPulsesByTheCubeRule) {
    Device d;
    d.post(8, 70);
    EXPECT_EQ(d.h.rdram.byte(pending), 2u);
    // Two updates bring the request to due and four are start frames, which leave the accumulator
    // at 0 for the pulsing below.
    d.update(6);
    d.motor.clear();
    // 70^3 / 512 + 4 = 673 per off frame; on for one frame per 256.
    d.update(8);
    // 0 is below 256, so the first frame is off and adds 673. Then 673 and 417 are on and lose 256
    // each, leaving 161, which is off again: 161 + 673 = 834.
    EXPECT_EQ(d.motor, "TSSTSSST"); // accumulator 673, 417, 161, 834, 578, 322, 66, 739
    EXPECT_EQ(d.h.rdram.half(0x80877E34), 739u);
}

// An accumulator of 256 turns the motor on for the frame; 255 still adds the cube.
TEST(Group10_104, AnAccumulatorOf256TurnsTheMotorOn) {
    Device d;
    d.post(8, 70);
    d.update(6);
    d.motor.clear();
    d.h.rdram.write(0x80877E34, {0x01, 0x00});
    d.update();
    EXPECT_EQ(d.motor, "S");
    EXPECT_EQ(d.h.rdram.half(0x80877E34), 0u);
    d.h.rdram.write(0x80877E34, {0x00, 0xFF});
    d.update();
    EXPECT_EQ(d.motor, "ST");
    EXPECT_EQ(d.h.rdram.half(0x80877E34), 255u + 673u);
}

TEST(Group10_104, DecayLowersTheStrengthToZero) {
    Device d;
    d.post(4, 100);
    // The decay must be set after the request it belongs to, because posting writes 0 into these
    // two bytes.
    d.h.args({60}).call(func_80801A8C, {{pending + 4, 2}});
    // The strength holds at 100 through the four start frames; the decay begins with the seventh
    // update.
    d.update(6);
    d.update(2);
    EXPECT_EQ(d.h.rdram.half(0x80877E2C), 0u); // 100 - 60 = 40, then 0, never negative
    EXPECT_EQ(d.h.rdram.half(0x80877E44), 60u);

    // The decay is unsigned: 0xFFFF takes any strength to 0.
    d.post(4, 100);
    // Taken as signed, 0xFFFF would be -1 and raise 100 to 101.
    d.h.args({0xFFFF}).call(func_80801A8C, {{pending + 4, 2}});
    d.update(6);
    EXPECT_EQ(d.h.rdram.half(0x80877E2C), 100u); // still starting
    d.update(1);
    EXPECT_EQ(d.h.rdram.half(0x80877E2C), 0u);
}

TEST(Group10_104, HeldMotorStaysOffWhileRequestsAdvance) {
    Device d;
    d.h.rdram.write(hold, {1});
    d.post(5, 100);
    d.update(3);
    EXPECT_EQ(d.motor, "TTT");
    EXPECT_EQ(d.h.rdram.half(start_frames), 4u); // started, but not shaped
    d.h.rdram.write(hold, {0x80}); // negative: not held
    d.update();
    EXPECT_EQ(d.motor, "TTTS");
}

TEST(Group10_104, RequestsAreIgnoredWhileTheGameSaysSo) {
    Device d;
    // Without this word the three calls below would leave a tail of at least 4 and a nonzero
    // period, so the zeros show that they return before writing.
    d.h.rdram.write_words(ignored, {1});
    d.post(5, 100);
    d.h.call(func_80801AE0);
    d.h.call(func_80801BA0);
    d.h.args({2}).call(func_80801B34);
    EXPECT_EQ(d.h.rdram.byte(pending), 0u);
    EXPECT_EQ(d.h.rdram.half(tail), 0u);
    EXPECT_EQ(d.h.rdram.half(period), 0u);
}

TEST(Group10_104, TailRequestsSetLengthAndPeriod) {
    struct Case {
        const char* what;
        int16_t tail_before;
        std::function<void(Harness&)> request;
        int16_t tail_after;
        int16_t period_after;
    };
    // A tail of 0 grows to 7, a tail of 1, 2 or 3 becomes 4, and 5 is kept. func_80801BA0 differs:
    // it sets 4 even over a longer tail of 9.
    const Case cases[] = {
        {"period 7 from none", 0, [](Harness& h) { h.call(func_80801AE0, {rumble_vars}); }, 7, 7},
        {"period 7 from 2", 2, [](Harness& h) { h.call(func_80801AE0, {rumble_vars}); }, 4, 7},
        {"period 7 from 5", 5, [](Harness& h) { h.call(func_80801AE0, {rumble_vars}); }, 5, 7},
        {"5 - 3", 0, [](Harness& h) { h.args({3}).call(func_80801B34, {rumble_vars}); }, 7, 2},
        {"5 - 0 from 3", 3, [](Harness& h) { h.args({0}).call(func_80801B34, {rumble_vars}); }, 4, 5},
        {"5 - 4", 0, [](Harness& h) { h.args({4}).call(func_80801B34, {rumble_vars}); }, 7, 1},
        {"n 5 keeps the period", 1, [](Harness& h) { h.args({5}).call(func_80801B34, {rumble_vars}); }, 4, 9},
        {"n -1 is large unsigned", 0, [](Harness& h) { h.args({0xFFFFFFFF}).call(func_80801B34, {rumble_vars}); }, 7, 9},
        {"4 and 4", 9, [](Harness& h) { h.call(func_80801BA0, {rumble_vars}); }, 4, 4},
    };
    for (const Case& c : cases) {
        Harness h;
        // Tail and period are the upper halves of two neighbouring words, so one write plants
        // both. No request here sets period 9, which makes an untouched period visible.
        h.rdram.write_words(tail, {static_cast<uint32_t>(static_cast<uint16_t>(c.tail_before)) << 16, 9u << 16});
        c.request(h);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(tail)), c.tail_after) << c.what;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(period)), c.period_after) << c.what;
    }
}

TEST(Group10_104, TailPulsesOnMultiplesOfThePeriod) {
    Device d;
    d.h.rdram.write_words(counter, {10});
    d.h.args({2}).call(func_80801B34, {rumble_vars}); // tail 7, period 3
    // These updates run at counts 10 to 16. 10 and 11 are not multiples of 3, so the first two S
    // come from the tail length alone.
    d.update(7);
    // Tail 7, 6, 5: on; 4, 3, 2 by counter 13, 14, 15 modulo 3; 1: off.
    EXPECT_EQ(d.motor, "SSSTTST");
    EXPECT_EQ(d.h.rdram.half(tail), 0u);

    // The counter is divided unsigned: 0xFFFFFFF0 is a multiple of 3 (as -16 it is not).
    d.motor.clear();
    // At a tail of 4 the counter decides; at 5 or more the motor would be on whatever the count.
    d.h.rdram.write_words(tail, {4u << 16, 3u << 16});
    d.h.rdram.write_words(counter, {0xFFFFFFF0});
    d.update();
    EXPECT_EQ(d.motor, "S");
}

TEST(Group10_104, TailPeriodZeroPulsesOnlyAtCounterZero) {
    Device d;
    d.h.rdram.write_words(tail, {4u << 16, 0});
    d.h.rdram.write_words(counter, {0});
    // Tail 4, 3 and 2 meet counts 0, 1 and 2. The result is as if the remainder of a division by 0
    // were the count itself: 0 is on, 1 and 2 are off.
    d.update(3);
    EXPECT_EQ(d.motor, "STT");
}

TEST(Group10_104, ThirtyErrorsRemoveTheDeviceThenItIsProbedEverySixtyCounts) {
    Device d;
    d.motor_result = 5;
    // Starting at 28 puts the two failing updates on either side of the limit: 29 keeps the
    // device, 30 removes it.
    d.h.rdram.write_words(errors, {28});
    d.update();
    EXPECT_EQ(d.h.rdram.word(errors), 29u);
    EXPECT_EQ(d.h.rdram.word(present), 1u);
    d.update();
    EXPECT_EQ(d.h.rdram.word(errors), 30u);
    EXPECT_EQ(d.h.rdram.word(present), 0u);
    d.motor.clear();
    d.probe_result = 4; // still missing
    d.h.rdram.write_words(counter, {118});
    d.update(3); // counts 118, 119, 120
    EXPECT_EQ(d.motor, "");     // no motor calls without a device
    // One probe from the constructor and one at count 120; 118 and 119 make none. The error count
    // is back at 0 although this probe failed.
    EXPECT_EQ(d.init.calls().size(), 2u);
    EXPECT_EQ(d.h.rdram.word(errors), 0u);
    d.probe_result = 0;
    d.h.rdram.write_words(counter, {0xFFFFFFF0}); // a multiple of 60 unsigned (as -16 it is not)
    d.update();
    EXPECT_EQ(d.init.calls().size(), 3u);
    EXPECT_EQ(d.h.rdram.word(present), 1u);
    // A successful motor call clears the count.
    d.motor_result = 0;
    d.h.rdram.write_words(errors, {7});
    d.update();
    EXPECT_EQ(d.h.rdram.word(errors), 0u);
}

TEST(Group10_104, IdleAndReset) {
    Device d;
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 1u);
    d.post(1, 100);
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 0u);
    d.update(); // the request is next
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 0u);
    d.update(); // then due
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 0u);
    d.update();
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 0u); // 3 start frames + 1 frame left
    // Start frames and remaining frames are judged together: 3 + 1 = 4 is still busy, 2 + 1 = 3
    // already answers idle.
    d.update();
    d.h.sets({reg::v0}).call(func_80801A9C);
    EXPECT_EQ(d.h.v0(), 1u);

    d.post(9, 100);
    d.update(2);
    d.h.rdram.write_words(cooldown, {5});
    d.h.rdram.write_words(tail, {6u << 16, 3u << 16});
    d.motor.clear();
    // Makes the stop inside the reset fail, so that counting it would change the 7 planted below
    // to 8.
    d.motor_result = 5;
    d.h.rdram.write_words(errors, {7});
    d.h.call(func_80801BD0, {rumble_vars});
    EXPECT_EQ(d.motor, "T");
    EXPECT_EQ(d.h.rdram.word(errors), 7u); // the reset's stop is not counted
    EXPECT_EQ(d.h.rdram.byte(due), 0u);
    EXPECT_EQ(d.h.rdram.byte(next), 0u);
    EXPECT_EQ(d.h.rdram.byte(pending), 0u);
    EXPECT_EQ(d.h.rdram.half(tail), 0u);
    EXPECT_EQ(d.h.rdram.half(frames), 0u);
    EXPECT_EQ(d.h.rdram.word(cooldown), 0u);
    EXPECT_EQ(d.init.calls().size(), 2u);
}

TEST(Group10_104, CooldownCountsDownToZero) {
    Device d;
    d.h.rdram.write_words(cooldown, {2});
    // One update more than the count needs: 2, 1, 0, and then it stays at 0 instead of wrapping to
    // 0xFFFFFFFF.
    d.update(3);
    EXPECT_EQ(d.h.rdram.word(cooldown), 0u);
}
