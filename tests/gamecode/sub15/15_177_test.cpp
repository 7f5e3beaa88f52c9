// Object routines: parametrised platforms, a scanning watcher, a lunging object.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <algorithm>
#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
// Covers the object alone, and no test below lists any further memory, so the routines here are
// expected to write nothing outside it.
const Range object_bytes{obj, 0x220};

uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }
// The sine table has 4096 entries per turn, so an angle's low 16 bits shifted right by 4 give the
// index.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }

// func_802FA2BC: clamps the f32 at a0 into [a1, a2]; 1 when it clamped or lay on a bound.
void clamp_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float v = lwc1(rdram, at), low = bits_to_f32(gpr(ctx, reg::a1)), high = bits_to_f32(gpr(ctx, reg::a2));
    // std::clamp requires low <= high, which holds for the bounds passed here: 0 to 100 and 480 to
    // 500.
    const float c = std::clamp(v, low, high);
    swc1(rdram, at, c);
    // Tested on the value before clamping, so lying exactly on a bound also returns 1. For 0 to
    // 100, 103 is stored as 100 and returns 1, while 15 is left alone and returns 0.
    set_gpr(ctx, reg::v0, (v <= low || v >= high) ? 1 : 0);
}

// func_802FA544: the f32 at a0 moves toward a1 by a2, landing on it; 1 on landing.
void approach_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float v = lwc1(rdram, at), target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
    // The step must be positive. From 2.0 toward 10.0 by 4.0 the result is 6.0; from 30.0 toward
    // 30.0 it stays put and reports a landing.
    const float moved = v < target ? std::min(v + step, target) : std::max(v - step, target);
    swc1(rdram, at, moved);
    set_gpr(ctx, reg::v0, moved == target ? 1 : 0);
}

} // namespace

TEST(Group15_177, Spins) {
    Harness h;
    place_objects(h, obj, primary);
    h.rdram.write_words(obj + 0xD4, {0x0000FFFF});
    h.rdram.write_words(obj + 0x118, {0x10});
    h.call(func_803094D0, {object_bytes});
    // 0xFFFF + 0x10 carries into bit 16. The angle is a whole word, and wrapping it to 0x000F
    // would be wrong.
    EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x0001000Fu);
}

TEST(Group15_177, PlatformSetUp) {
    struct Case {
        uint32_t spawn;
        uint32_t table_word, turn;
        float range;
        uint32_t vertical;
    };
    // The low two bits of the spawn word's top byte index the table, so 0xFF reads entry 3. In the
    // next byte, bit 0x80 selects vertical motion and the low seven bits times 50 give the range:
    // 0x83 gives 3 * 50 = 150, 0x7F gives 6350, and zero gives -12 instead. The half turn of
    // 0x8000 is expected with entry 0. The low half changes nothing, as 0x01FFFFFF shows.
    const Case cases[] = {
        {0x00830000, 0x07000000, 0x8000, 150.0f, 0x80},
        {0x02000000, 0x07000200, 0, -12.0f, 0},
        {0xFF7F0000, 0x07000300, 0, 6350.0f, 0},
        {0x01FFFFFF, 0x07000100, 0, 6350.0f, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawn);
        Fake<fn::func_80277F50> segment([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x80200000 + (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x188, {c.spawn});
        // The starting angle is copied whole to 0x104. The high bits are set so that a 16-bit copy
        // would fail.
        h.rdram.write_words(obj + 0xD4, {0xFFFF1234});
        h.rdram.write_words(0x80332BE4, {0x07000000, 0x07000100, 0x07000200, 0x07000300});
        h.call(func_803097A4, {object_bytes});
        expect_calls({{fn::func_80277F50, {c.table_word}}});
        EXPECT_EQ(h.rdram.word(obj + 0x218), 0x80200000 + (c.table_word & 0xFFFFFF));
        EXPECT_EQ(h.rdram.word(obj + 0x10C), c.turn);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.range);
        EXPECT_EQ(h.rdram.word(obj + 0x108), c.vertical);
        EXPECT_EQ(h.rdram.word(obj + 0x104), 0xFFFF1234u);
    }
}

// A platform slides between offset 0 and its range, pausing and turning at the ends. The rows
// follow one trip: waiting, going out, coming back, stopping, and starting again when stood on.
TEST(Group15_177, PlatformStep) {
    struct Case {
        const char* name;
        bool stood, vertical;
        float speed;
        int32_t pause;
        float offset, distance;
        float speed_after;
        int32_t pause_after;
        float offset_after;
        uint32_t angle_after;
        bool moves;
    };
    // At 98 + 5 = 103 the offset is clamped to 100, the speed is negated, the pause becomes 20 and
    // the angle gains 0x8000. At the start, 3 - 5 is clamped to 0 and the speed becomes 0, or 5 if
    // stood on. A stopped platform gets 20 in its pause whatever was there, and speed 10 when
    // stood on. A distance of 800.5 reverses it at offset 15 without any bound being reached;
    // exactly 800 does not.
    const Case cases[] = {
        {"stood on, paused", true, false, 5.0f, 3, 10.0f, 0.0f, 5.0f, 2, 10.0f, 0x1000, false},
        {"going out", false, true, 5.0f, 0, 10.0f, 0.0f, 5.0f, 0, 15.0f, 0x1000, true},
        {"reaches the far end", false, true, 5.0f, 0, 98.0f, 0.0f, -5.0f, 20, 100.0f, 0x9000, true},
        {"back at the start", false, false, -5.0f, 0, 3.0f, 0.0f, 0.0f, 20, 0.0f, 0x9000, true},
        {"back at the start, stood on", true, false, -5.0f, 0, 3.0f, 0.0f, 5.0f, 20, 0.0f, 0x9000, true},
        {"stopped, stood on", true, true, 0.0f, 7, 0.0f, 0.0f, 10.0f, 20, 0.0f, 0x1000, false},
        {"stopped", false, true, 0.0f, 7, 0.0f, 0.0f, 0.0f, 20, 0.0f, 0x1000, false},
        {"the primary object beyond reach", false, true, 5.0f, 0, 10.0f, 800.5f, -5.0f, 20, 15.0f, 0x9000, true},
        {"at the reach", false, true, 5.0f, 0, 10.0f, 800.0f, 5.0f, 0, 15.0f, 0x1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This fake needs a real body, since its return value is how the routine learns that an
        // end was reached.
        Fake<fn::func_802FA2BC> clamp(clamp_body);
        Fake<fn::func_802F9904> carry;
        Fake<fn::func_802F9820> place;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(primary + 0x214, {c.stood ? obj : primary});
        h.rdram.write_f32(obj + 0xFC, c.speed);
        h.rdram.write_words(obj + 0x100, {word(c.pause)});
        h.rdram.write_f32(obj + 0xF8, c.offset);
        h.rdram.write_f32(obj + 0xF4, 100.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338BEC, 800.0f);
        h.rdram.write_words(obj + 0x108, {c.vertical ? 0x80u : 0u});
        h.rdram.write_words(obj + 0x10C, {0x8000});
        h.rdram.write_words(obj + 0xD4, {0x1000});
        h.rdram.write_f32(obj + 0x168, 500.0f);
        h.rdram.write_f32(obj + 0xA4, 497.0f);
        h.call(func_803098C0, {object_bytes});
        std::vector<Expected> calls;
        // No offset clamp is expected while the platform is paused or stopped, yet the two
        // func_802F9904 calls are made in each row, around any placing.
        if (c.moves) {
            calls.push_back({fn::func_802FA2BC, {obj + 0xF8, bits(0.0f), bits(100.0f)}});
        }
        calls.push_back({fn::func_802F9904, {0}});
        if (!c.vertical) {
            // A horizontal platform dips when stood on: its height is held between the home height
            // of 500 and 20 below that.
            calls.push_back({fn::func_802FA2BC, {obj + 0xA4, bits(480.0f), bits(500.0f)}});
            // The third list holds float arguments; the offset is passed negated.
            calls.push_back({fn::func_802F9820, {}, {-c.offset_after}});
        }
        calls.push_back({fn::func_802F9904, {1}});
        expect_calls(calls);
        // Set in both kinds of platform, although a vertical one does not take its height from it.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.stood ? -6.0f : 6.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.speed_after);
        EXPECT_EQ(word_s(h, obj + 0x100), c.pause_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.offset_after);
        EXPECT_EQ(h.rdram.word(obj + 0xD4), c.angle_after);
        // A vertical platform sits at 500 plus its offset. A horizontal one goes from 497 to 491
        // when stood on; otherwise 497 + 6 = 503 is clamped to 500.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.vertical ? 500.0f + c.offset_after : (c.stood ? 491.0f : 500.0f));
    }
}

// The watcher works through stages: leave if too far, stop if the parameter is not 0, count down
// the first pause, turn toward two targets, count down the second pause, then draw new targets.
// Each row ends one stage further than the one before, and the last two take both signs of the
// draw.
TEST(Group15_177, Watcher) {
    struct Case {
        const char* name;
        float distance;
        int32_t parameter, first, second;
        int16_t target_low, turned_low;
        std::vector<uint32_t> draws;
        int32_t state_after, first_after, second_after;
        uint32_t target_c4_after, target_d4_after;
        std::vector<Expected> calls;
    };
    const std::vector<Expected> turns = {{fn::func_802FA660, {0x00000800, 128}}, {fn::func_802FA748, {0x00003000, 256}}};
    // v is taken by value, so the appended calls go into a copy and turns stays reusable for the
    // rows after it.
    auto with = [](std::vector<Expected> v, std::vector<Expected> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // 1500.5 gives state 2, 1500.0 does not. The second pause waits while 0x2FFF differs from
    // 0x3000, then falls from 5 to 4. When it is 0, two draws follow: 0x1237 gives 7 * 1024 = 7168
    // and 0x0004 gives 4096. The second draw sets the side: odd 0xFFFF subtracts 8192 from the
    // heading 0x10000, even 0xFFFE adds it. The pauses restart at 70 and 60.
    const Case cases[] = {
        {"beyond reach", 1500.5f, 0, 0, 0, 0x3000, 0x3000, {}, 2, 0, 0, 0x800, 0x3000, {}},
        {"at the reach, another parameter", 1500.0f, 1, 0, 0, 0x3000, 0x3000, {}, 0, 0, 0, 0x800, 0x3000, {}},
        {"first pause", 0.0f, 0, 3, 5, 0x3000, 0x3000, {}, 0, 2, 5, 0x800, 0x3000, {}},
        {"turning", 0.0f, 0, 0, 5, 0x3000, 0x2FFF, {}, 0, 0, 5, 0x800, 0x3000, turns},
        {"turned, second pause", 0.0f, 0, 0, 5, 0x3000, 0x3000, {}, 0, 0, 4, 0x800, 0x3000, turns},
        {"new targets, the leftmost", 0.0f, 0, 0, 0, 0x3000, 0x3000, {0x1237, 0xFFFF}, 0, 70, 60, 7168, word(0x10000 - 8192),
         with(turns, {{fn::func_802CA1E0, {0x50254081}}, {fn::func_80383BB0}, {fn::func_80383BB0}})},
        {"new targets, the rightmost", 0.0f, 0, 0, 0, 0x3000, 0x3000, {0x0004, 0xFFFE}, 0, 70, 60, 4096,
         word(0x10000 + 8192), with(turns, {{fn::func_802CA1E0, {0x50254081}}, {fn::func_80383BB0}, {fn::func_80383BB0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t drawn = 0;
        // Both turning fakes leave the angles as planted, so whether the watcher has finished
        // turning depends on the word written to 0xD4.
        Fake<fn::func_802FA660> turn_c4(gives(0));
        Fake<fn::func_802FA748> turn_d4(gives(0));
        Fake<fn::func_802CA1E0> sound;
        // at() throws if the routine draws more often than the row allows; in rows with an empty
        // list, a single draw fails.
        Fake<fn::func_80383BB0> random([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.draws.at(drawn++)); });
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 0, 0, 0);
        h.rdram.write_f32(0x80338BF4, 1500.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x144, {word(c.parameter)});
        // The cast through uint16_t keeps an angle with its top bit set from filling the upper
        // half of the word.
        h.rdram.write_words(obj + 0xF4, {word(c.first), word(c.second), 0x800, static_cast<uint32_t>(static_cast<uint16_t>(c.target_low))});
        h.rdram.write_words(obj + 0xD4, {static_cast<uint32_t>(static_cast<uint16_t>(c.turned_low))});
        // The heading around which new targets are chosen. It is beyond 16 bits, so the sums must
        // be kept as whole words: 0xE000 and 0x12000.
        h.rdram.write_words(obj + 0xC8, {0x10000});
        h.call(func_80309F68, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.first_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.second_after);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), c.target_c4_after);
        EXPECT_EQ(h.rdram.word(obj + 0x100), c.target_d4_after);
    }
}

// One state runs the whole lunge, and the signs of reach, speed and target tell the phases apart:
// drawing back in, reaching, coming back, and resting at home. Speed is stepped first and then
// added to the reach, from which the position is rebuilt.
TEST(Group15_177, Lunge) {
    struct Case {
        const char* name;
        float reach, speed, target, limit;
        int32_t timer;
        uint32_t ended, last_frame;
        float reach_after, speed_after, target_after;
        int32_t state_after, timer_after;
        float forward_after;
        std::vector<Expected> calls;
    };
    auto anim = [](uint32_t n) { return Expected{fn::func_8029F4B4, {n}}; };
    // Speed moves toward the target by 4 per run. The target named here is the one in force after
    // the row's own changes, since those come before the step.
    auto move = [](float target) { return Expected{fn::func_802FA544, {obj + 0xF8, bits(target), bits(4.0f)}}; };
    // Reaching takes speed 2 to 6 and reach 50 to 56. On the last frame, a limit of 999.5 gives
    // state 4, while 1000 sets target -50, so speed falls to -2 and reach to 48. Coming home, 3 -
    // 6 is below zero, so reach and speed become 0 and the timer restarts. Negative reach climbs
    // by 10 and stops at 0. At home a lunge needs timer 61 and a limit under 1000; it then sets
    // both speed and target to 30.
    const Case cases[] = {
        {"pulling back", -25.0f, 2.0f, 9.0f, 0.0f, 9, 0, 0, -15.0f, 2.0f, 9.0f, 1, 9, 7.0f, {anim(6)}},
        {"pulled back", -5.0f, 2.0f, 9.0f, 0.0f, 9, 0, 0, 0.0f, 2.0f, 9.0f, 1, 9, 7.0f, {anim(6)}},
        {"reaching", 50.0f, 2.0f, 10.0f, 0.0f, 9, 0, 0, 56.0f, 6.0f, 10.0f, 1, 9, 7.0f, {{fn::func_802FA360, {5}}, move(10.0f)}},
        {"reach animation ended", 50.0f, 2.0f, 10.0f, 0.0f, 9, 1, 0, 50.0f, 0.0f, 0.0f, 1, 9, 7.0f,
         {{fn::func_802FA360, {5}}, anim(0), {fn::func_8029FFA4}, move(0.0f)}},
        {"last frame, near: state 4", 50.0f, 2.0f, 0.0f, 999.5f, 9, 0, 1, 50.0f, 0.0f, 0.0f, 4, 9, 2.0f,
         {anim(0), {fn::func_8029FFA4}, anim(1), move(0.0f)}},
        {"last frame, far: back", 50.0f, 2.0f, 0.0f, 1000.0f, 9, 0, 1, 48.0f, -2.0f, -50.0f, 1, 9, 7.0f,
         {anim(0), {fn::func_8029FFA4}, anim(4), move(-50.0f)}},
        {"coming back", 50.0f, -2.0f, -50.0f, 0.0f, 9, 0, 0, 44.0f, -6.0f, -50.0f, 1, 9, 7.0f, {move(-50.0f)}},
        {"home again", 3.0f, -2.0f, -50.0f, 0.0f, 9, 0, 0, 0.0f, 0.0f, -50.0f, 1, 0, 7.0f, {move(-50.0f)}},
        {"at home, frame 60", 0.0f, 0.0f, 5.0f, 0.0f, 60, 0, 0, 0.0f, 0.0f, 0.0f, 1, 60, 7.0f, {anim(6), move(0.0f)}},
        {"at home, frame 61, near: lunges", 0.0f, 0.0f, 5.0f, 999.5f, 61, 0, 0, 30.0f, 30.0f, 30.0f, 1, 61, 7.0f,
         {anim(6), {fn::func_802CA1E0, {0x524A0081}}, move(30.0f)}},
        {"at home, frame 61, far", 0.0f, 0.0f, 5.0f, 1000.0f, 61, 0, 0, 0.0f, 0.0f, 0.0f, 1, 61, 7.0f, {anim(6), move(0.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802FA360> ended(gives(c.ended));
        Fake<fn::func_8029FFA4> last(gives(c.last_frame));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802FA544> approach(approach_body);
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary, 1, 0, c.timer);
        h.rdram.write_f32(obj + 0xF4, c.reach);
        h.rdram.write_f32(obj + 0xF8, c.speed);
        h.rdram.write_f32(obj + 0x110, c.target);
        h.rdram.write_f32(obj + 0x1AC, c.limit);
        // Seeded with 7.0 so the one row that rewrites it, on entering state 4 with 2.0, stands
        // out from those that must leave it alone.
        h.rdram.write_f32(obj + 0xB8, 7.0f);
        // The low half 0x3000 gives sine index 0x300, or 67.5 degrees; the high half has to be
        // dropped.
        h.rdram.write_words(obj + 0xC8, {0x00013000});
        h.rdram.write_f32(obj + 0x164, 100.0f);
        h.rdram.write_f32(obj + 0x16C, -100.0f);
        h.call(func_8030A614, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.reach_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.speed_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x110), c.target_after);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(word_s(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.forward_after);
        // Position is home plus reach along the heading, worked out afresh rather than added to
        // the last one, so errors do not build up. With a reach of 56, x is about 151.7 and z
        // about -78.6. Negative reach puts the object behind its home.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + c.reach_after * entry(0x300));
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -100.0f + c.reach_after * entry(0x300 + 1024));
    }
}

// Near and far use different limits, so an object hovering at one distance does not release its
// children again and again: it releases below 2000 and resets above 4000. This is settled first,
// then the state picks the routine.
TEST(Group15_177, LungerDispatch) {
    struct Case {
        const char* name;
        int16_t released;
        float distance;
        int32_t state;
        int16_t released_after;
        bool children;
        std::vector<Expected> routine;
    };
    // 4000.0 keeps the released flag and 4000.5 clears it; 1999.5 sets it and 2000.0 does not.
    // State 2 runs its own routine and then the one state 3 uses. States 1 and 4 share a routine,
    // told apart by the argument 1 or 2, and state 5 calls nothing.
    const Case cases[] = {
        {"released, near", 1, 4000.0f, 0, 1, false, {{fn::func_8030A2A8}}},
        {"released, gone beyond", 1, 4000.5f, 1, 0, false, {{fn::func_8030A390, {1}}}},
        {"comes near", 0, 1999.5f, 2, 1, true, {{fn::func_8030A514}, {fn::func_8030A614}}},
        {"at the reach", 0, 2000.0f, 3, 0, false, {{fn::func_8030A614}}},
        {"state 4", 0, 3000.0f, 4, 0, false, {{fn::func_8030A390, {2}}}},
        {"state 5", 0, 3000.0f, 5, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029EF64> spawn(gives(0x80318000));
        Fake<fn::func_8030A2A8> s0;
        Fake<fn::func_8030A390> s1;
        Fake<fn::func_8030A514> s2;
        Fake<fn::func_8030A614> lunge;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        half(h, obj + 0x1B2, c.released);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // The field Lunge compares with 1000. 5.0 would count as near there, and its replacement
        // 1234.5 as far.
        h.rdram.write_f32(obj + 0x1AC, 5.0f);
        h.rdram.write_f32(0x80338C00, 1234.5f);
        h.rdram.write_f32(0x80338C04, 2000.0f);
        h.call(func_8030A93C, {object_bytes});
        std::vector<Expected> calls;
        if (c.children) {
            // Eight children get the signed numbers -4 to 3, and all are made before the state's
            // routine is called. -4 is passed as 0xFFFFFFFC.
            for (int32_t i = -4; i < 4; ++i) {
                calls.push_back({fn::func_8029EF64, {word(i), 0, 0, 0}, {}, {obj, 0, 0x13004F78}});
            }
        }
        calls.insert(calls.end(), c.routine.begin(), c.routine.end());
        expect_calls(calls);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x1B2)), c.released_after);
        // Depends on the flag as it was on entry: the row that comes near and sets it in this same
        // run still gets 1234.5, while the row that clears it keeps 5.0.
        EXPECT_EQ(h.rdram.f32(obj + 0x1AC), c.released ? 5.0f : 1234.5f);
    }
}
