// Sequence-state follower, knock-back steps and a bouncing object.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

// The addresses sit at least 0x1000 apart, so the 0x200 bytes of obj cannot run into the fields
// planted in the other objects.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t watched = 0x80316000;
constexpr uint32_t follower = 0x80317000;
const Range object_bytes{obj, 0x200};

// Entry i of the planted sine table (sub15_kit's plant_sine).
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }
// The angle is cut to 16 bits before the shift, so negative or oversized angles wrap to one turn.
// 0x4000 gives entry 1024, a quarter of 4096, where the sine is 1.
float table_sine(uint32_t angle) { return entry(static_cast<uint16_t>(angle) >> 4); }
// A quarter turn is added after the shift and not masked, so the entry number can reach 4095 +
// 1024 = 5119.
float table_cosine(uint32_t angle) { return entry((static_cast<uint16_t>(angle) >> 4) + 1024); }

} // namespace

// The new heading is the hit angle plus half a turn, kept as a positive word and not as a signed
// half: 0x1000 becomes 0x9000, -0x1000 becomes 0x7000 and 0x7FFF becomes 0xFFFF. The backward
// speed is 400 for variant 2 and 200 for variants 0 and 3.
TEST(Group15_143, KnockedBack) {
    struct Case {
        int32_t variant;
        int16_t hit_angle;
        float speed;
        int32_t heading;
    };
    const Case cases[] = {{2, 0x1000, -400.0f, 0x9000}, {0, -0x1000, -200.0f, 0x7000}, {3, 0x7FFF, -200.0f, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Fake<fn::func_8029F4B4> animation;
        // Cleared for each case, so the expected list covers this case's calls alone.
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 1, 4, 0);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        // A non-zero start makes the 0 expected below prove a write.
        h.rdram.write_words(obj + 0xF8, {9});
        half(h, obj + 0x112, c.hit_angle);
        h.call(func_802B6670, {object_bytes});
        expect_calls({{fn::func_8029F4B4, {16}}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 100.0f);
        EXPECT_EQ(word_s(h, obj + 0xC8), c.heading);
        EXPECT_EQ(word_s(h, obj + 0xF8), 0);
        EXPECT_EQ(word_s(h, obj + 0x150), 5);
    }
}

// The counter at +0xF8 picks the phase. At 0 the music request goes out and the counter moves to
// 1, then the conversation runs in the same call; at 1 just the conversation runs. Once the
// conversation returns non-zero the reward calls follow and the counter becomes 2, where fading
// starts on a later call.
TEST(Group15_143, EndingConversationAndFade) {
    struct Case {
        const char* name;
        int32_t counter, opacity;
        int16_t progress;
        uint32_t talked;
        int32_t counter_after, opacity_after;
        uint32_t done;
        std::vector<Expected> calls;
    };
    // Order matters here: these four calls must come straight after the conversation call that
    // returned non-zero.
    const std::vector<Expected> reward = {{fn::func_802A04C0, {105}},
                                          {fn::func_80320EC4, {0, 60}},
                                          {fn::func_80320678, {0, 1}},
                                          {fn::func_802B65D0}};
    auto talk = [](uint32_t text) { return Expected{fn::func_802A4960, {2, 18, text, 0}}; };
    const Expected music{fn::func_80320E3C, {0, 60, 40}};
    // No music request in this list, because counter 1 is past the frame that sends it.
    std::vector<Expected> rewarded = {talk(163)};
    rewarded.insert(rewarded.end(), reward.begin(), reward.end());
    std::vector<Expected> first_and_rewarded = {music, talk(121)};
    first_and_rewarded.insert(first_and_rewarded.end(), reward.begin(), reward.end());
    // Opacity drops by 4 while the result stays above 0: 9 gives 5 and 5 gives 1, but 4 is left as
    // it is and the routine returns 1. The text is 121 below progress 120 and 163 from 120 on.
    // Progress is signed: -5 selects 121, though its bits read unsigned would be 65531.
    const Case cases[] = {
        {"fading", 2, 9, 0, 0, 2, 5, 0, {}},
        {"fading at 5", 3, 5, 0, 0, 3, 1, 0, {}},
        {"faded", 2, 4, 0, 0, 2, 4, 1, {{fn::func_8029F430, {}, {0.0f}}}},
        {"first frame of the conversation", 0, 9, 119, 0, 1, 9, 0, {music, talk(121)}},
        {"conversation over, later progress", 1, 9, 120, 1, 2, 9, 0, rewarded},
        {"over on its first frame", 0, 9, -5, 1, 2, 9, 0, first_and_rewarded},
        {"a negative counter only talks", -1, 9, 200, 0, -1, 9, 0, {talk(163)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_80320E3C> music_request;
        Fake<fn::func_802A4960> conversation(gives(c.talked));
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_80320EC4> fade_music;
        Fake<fn::func_80320678> request;
        Fake<fn::func_802B65D0> reward_spawn;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 10, 0, 0);
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.counter)});
        h.rdram.write_words(obj + 0x17C, {static_cast<uint32_t>(c.opacity)});
        // Three different non-zero values, so the checks show both that finishing clears each
        // field and that an unfinished frame leaves it alone.
        h.rdram.write_f32(obj + 0xB0, 1.0f);
        h.rdram.write_f32(obj + 0xB8, 2.0f);
        h.rdram.write_f32(obj + 0xE4, -3.0f);
        half(h, 0x8033B264, c.progress);
        h.sets({reg::v0}).call(func_802B6BAC, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(h.v0(), c.done);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.counter_after);
        EXPECT_EQ(word_s(h, obj + 0x17C), c.opacity_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.done ? 0.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.done ? 0.0f : 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.done ? 0.0f : -3.0f);
    }
}

// The follower's state at +0x1E advances on the watched object's count at +0x1AE and its turn at
// +0x118. A state change also sets the count to -1, so the next state starts its wait afresh.
TEST(Group15_143, FollowerSequenceState) {
    struct Case {
        const char* name;
        int16_t state;
        uint32_t difference;
        int16_t count;
        int32_t turn;
        int16_t state_after;
        bool marked;
    };
    // In state 0 a difference above 0x2000 with a turn selects 5 (right) or 3 (left), but a count
    // above 50 is applied last and wins: the same wide right turn gives 5 at count 50 and 1 at 51.
    // States 1, 2, 3, 5 and 9 hold until the count reaches 3, compared as signed, so -1 still
    // waits. States 4 and 6 ignore the count and fall back to 3 and 5 when the turn ends. The
    // unused numbers and those outside 0 to 9 return to 0.
    const Case cases[] = {
        {"0: wide turn right, counted out", 0, 0x2001, 51, 1, 1, true},
        {"0: wide turn right", 0, 0x2001, 50, 1, 5, true},
        {"0: wide turn left", 0, 0x2001, 10, -1, 3, true},
        {"0: turn 0x2000 is not wide", 0, 0x2000, 50, 1, 0, false},
        {"0: wide, no turn", 0, 0x7FFF, 50, 0, 0, false},
        {"0: counted out", 0, 0, 51, 0, 1, true},
        {"1 waits", 1, 0, 2, 0, 1, false},
        {"1 on", 1, 0, 3, 0, 2, true},
        {"2 on", 2, 0, 3, 0, 9, true},
        {"2 waits", 2, 0, -1, 0, 2, false},
        {"3 waits", 3, 0, 2, 0, 3, false},
        {"3, left", 3, 0, 3, -1, 4, true},
        {"3, not left", 3, 0, 3, 0, 0, true},
        {"4, left", 4, 0, 0, -1, 4, false},
        {"4, not left", 4, 0, 0, 0, 3, true},
        {"5 waits", 5, 0, 2, 1, 5, false},
        {"5, right", 5, 0, 3, 1, 6, true},
        {"5, not right", 5, 0, 3, 0, 0, true},
        {"6, right", 6, 0, 0, 1, 6, false},
        {"6, not right", 6, 0, 0, 0, 5, true},
        {"9 waits", 9, 0, 2, 0, 9, false},
        {"9 on", 9, 0, 3, 0, 0, true},
        {"7", 7, 0, 99, 1, 0, true},
        {"8", 8, 0, 99, 1, 0, true},
        {"10, past the table", 10, 0, 99, 1, 0, true},
        {"-1, past the table", -1, 0, 99, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A11A8> difference(gives(c.difference));
        call_log().clear();
        Harness h;
        // One word has its upper half clear and the other has it set, so the call check below
        // shows that both are passed whole, not cut to 16 bits.
        h.rdram.write_words(watched + 0xC8, {0x00001234});
        h.rdram.write_words(watched + 0x160, {0xFFFF8765});
        h.rdram.write_words(watched + 0x118, {static_cast<uint32_t>(c.turn)});
        half(h, watched + 0x1AE, c.count);
        half(h, follower + 0x1E, c.state);
        h.args({watched, follower}).call(func_802B7A20, {{watched + 0x1AE, 2}, {follower + 0x1E, 2}});
        // The difference is computed once in each case, even in states whose result does not
        // depend on it.
        expect_calls({{fn::func_802A11A8, {0x00001234, 0xFFFF8765}}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(follower + 0x1E)), c.state_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(watched + 0x1AE)), c.marked ? -1 : c.count);
    }
}

// The extra object appears when the draw is strictly below the chance, so an equal draw gives
// nothing.
TEST(Group15_143, Bursts) {
    struct Case {
        const char* name;
        double chance;
        float draw;
        bool prize;
    };
    // Exact as a float, since 19661 fits in the 24-bit significand. Adding 1e-12 is lost if the
    // sum is rounded to float, so the third case yields a prize just when the comparison is made
    // in double.
    const float draw = 19661.0f / 65536.0f;
    const Case cases[] = {
        {"draw below the chance", 0.5, 0.49998474f, true},
        {"draw at the chance", 0.5, 0.5f, false},
        {"the chance compared in double", static_cast<double>(draw) + 1e-12, draw, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A0568> end;
        Fake<fn::func_8029EEB8> burst;
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.draw); });
        Fake<fn::func_8029EDCC> spawn(gives(0x80318000));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_f64(0x80337B78, c.chance);
        h.call(func_802B83B0);
        // The 1.0 travels in an integer argument slot, hence its bit pattern. The draw comes after
        // the burst and is made whether or not a prize follows.
        std::vector<Expected> calls = {{fn::func_802A0568, {obj}},
                                       {fn::func_8029EEB8, {obj, 0, 0x1300127C, bits(1.0f)}},
                                       {fn::func_80383CB4}};
        if (c.prize) {
            calls.push_back({fn::func_8029EDCC, {obj, 116, 0x13000940}});
        }
        expect_calls(calls);
    }
}

// The position shifts along the heading by 4 times the sine of (frame + counter) * 1024, leaving
// the height alone. 64 steps of 1024 make 0x10000, a full turn, so the motion repeats every 64
// frames.
TEST(Group15_143, Wobble) {
    struct Case {
        const char* name;
        uint32_t frame, counter, heading;
        uint32_t angle;
    };
    // For sum 5 the angle is 5120, table entry 320, and the shift is about 1.886; heading 0x2345
    // then moves the first coordinate to about 101.44. In the third case 0xFFFFFFFF + 0x12 wraps
    // to 17. The last two headings carry bits above the low half, which must not affect the
    // result.
    const Case cases[] = {
        {"a multiple of 64 leaves it", 60, 4, 0x00002345, 0},
        {"sum 5", 3, 2, 0x00002345, 5 * 1024},
        {"the counter wraps", 0xFFFFFFFF, 0x12, 0x0001C000, 17 * 1024},
        {"the heading's low half unsigned", 40, 0, 0xFFFF9ABC, 40 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(obj + 0xF8, {c.counter});
        h.rdram.write_words(obj + 0xC8, {c.heading});
        h.rdram.write_f32(obj + 0xA0, 100.0f);
        h.rdram.write_f32(obj + 0xA4, 200.0f);
        h.rdram.write_f32(obj + 0xA8, -300.0f);
        h.call(func_802B8654, {{obj + 0xA0, 12}});
        const float s = 4.0f * table_sine(c.angle);
        const uint16_t yaw = static_cast<uint16_t>(c.heading);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + s * table_sine(yaw));
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 200.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -300.0f + s * table_cosine(yaw));
        // Literal values here, so the zero-offset case does not rest on the sine helpers above.
        if (c.angle == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), -300.0f);
        }
    }
}

// Action 0 falls and watches for landing; the non-zero actions wait, then shrink the size at +0xF4
// until it reaches 0 or less, which triggers the burst.
TEST(Group15_143, BouncingObject) {
    struct Case {
        const char* name;
        int32_t action, timer;
        uint32_t status, kind;
        float vy, size;
        double shrink;
        float draw;
        int32_t action_after;
        float vy_after, size_after;
        bool stopped, burst;
    };
    // Floats just below 1.0 are 2^-24 apart, so 2^-25 is half a step. Subtracted in double, the
    // extra 2^-50 tips the rounding down to 0.99999994; with the amount first rounded to float it
    // would vanish, and the tie would round back to 1.0.
    const double half_ulp_and_more = std::ldexp(1.0, -25) + std::ldexp(1.0, -50);
    // Bit 0 of the status means landed: 0xFFFE keeps falling, 0x1 and 0x3 land. For size 8 the
    // wait limit is 10 * 8 + 5 = 85, so timer 85 holds and 86 shrinks. Size 0.05 has a limit of
    // 5.5, so timer 6 is enough to take it below 0.
    const Case cases[] = {
        {"bouncing, fall held at -4", 0, 0, 0xFFFE, 0, -5.0f, 1.5f, 0.1, 0.0f, 0, -4.0f, 1.5f, false, false},
        {"bouncing at -4", 0, 0, 0, 0, -4.0f, 1.5f, 0.1, 0.0f, 0, -4.0f, 1.5f, false, false},
        {"lands, of the kind", 0, 0, 0x3, 1, -3.0f, 1.5f, 0.1, 0.0f, 1, 0.0f, 8.0f, true, false},
        {"lands, another kind", 0, 0, 0x1, 0, -3.0f, 1.5f, 0.1, 0.25f, 1, 0.0f, 6.5f, true, false},
        {"shrinks after 10 x size + 5 frames", 1, 86, 0, 0, -3.0f, 8.0f, 0.1, 0.0f, 1,
         -3.0f, static_cast<float>(8.0 - 0.1), false, false},
        {"waits at 10 x size + 5", 1, 85, 0, 0, -3.0f, 8.0f, 0.1, 0.0f, 1, -3.0f, 8.0f, false, false},
        {"shrinks in double", 2, 16, 0, 0, -3.0f, 1.0f, half_ulp_and_more, 0.0f, 2, -3.0f, 0.99999994f, false, false},
        {"shrunk away: bursts", 1, 6, 0, 0, -3.0f, 0.05f, 0.1, 0.0f, 1,
         -3.0f, static_cast<float>(static_cast<double>(0.05f) - 0.1), false, true},
        {"shrunk to 0 exactly: bursts", 1, 11, 0, 0, -3.0f, 0.5f, 0.5, 0.0f, 1, -3.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A2320> flags;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802A05D4> overlap_on;
        Fake<fn::func_802A05B4> overlap_off;
        Fake<fn::func_802A14FC> kind(gives(c.kind));
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.draw); });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A34A4> collision;
        Fake<fn::func_802A0568> end;
        Fake<fn::func_8029EEB8> burst;
        Fake<fn::func_8029EDCC> spawn(gives(0x80318000));
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary, c.action, 0, c.timer);
        // Frame 64 plus counter 0 is a multiple of 64, the sum at which the Wobble test expects no
        // shift.
        h.rdram.write_words(0x8032D5D4, {64});
        h.rdram.write_words(obj + 0xF8, {0});
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xB8, 2.0f);
        h.rdram.write_f32(obj + 0xE4, -1.0f);
        h.rdram.write_f32(obj + 0xF4, c.size);
        h.rdram.write_f32(obj + 0x30, 0.75f);
        h.rdram.write_f64(0x80337B88, c.shrink);
        // With a chance of 0 even a draw of 0 is not below it, so the burst cases expect no
        // spawned object.
        h.rdram.write_f64(0x80337B78, 0.0);
        h.call(func_802B8734, {object_bytes});
        std::vector<Expected> calls = {{fn::func_802A2320}, {fn::func_802A2348, {78}}};
        if (c.action != 0) {
            calls.push_back({fn::func_802A05D4});
            if (c.burst) {
                calls.push_back({fn::func_802A0568, {obj}});
                calls.push_back({fn::func_8029EEB8, {obj, 0, 0x1300127C, bits(1.0f)}});
                calls.push_back({fn::func_80383CB4});
            }
        } else {
            calls.push_back({fn::func_802A05B4});
            if (c.status & 1) {
                calls.push_back({fn::func_802A14FC, {0x13001AE8}});
                // The draw is made just for another kind, where 0.25 gives size 6.5; the matching
                // kind gets 8 without drawing.
                if (!c.kind) {
                    calls.push_back({fn::func_80383CB4});
                }
            }
        }
        // Scaling and collision still run on the frame of the burst, with the final size, which
        // may be negative.
        calls.push_back({fn::func_8029F430, {}, {c.size_after}});
        calls.push_back({fn::func_802A34A4, {obj, 0x80330698}});
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.size_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.stopped ? 0.0f : 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.stopped ? 0.0f : -1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), 10.5f);
    }
}
