// Ballistic jump set-up, hopping and small object handlers.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <cmath>
#include <limits>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

// These are guest addresses, reached through the harness memory. The object takes 0x200 bytes, and
// the two point records stand 0x100 apart, so writes to one of them cannot reach another.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t parent = 0x80314000;
constexpr uint32_t target = 0x80320000;
constexpr uint32_t start = 0x80320100;
// This span is handed to call for functions that change the object. The object fields asserted
// after those calls lie below +0x200, so it covers them.
const Range object_bytes{obj, 0x200};

// Stores each point as x, height and z at +0, +4 and +8. The heights differ by two million, so a
// distance that let height in would be nowhere near the flat distance expected below.
void points(Harness& h, float tx, float tz, float sx, float sz) {
    h.rdram.write_f32(target, tx);
    h.rdram.write_f32(target + 4, 1.0e6f);
    h.rdram.write_f32(target + 8, tz);
    h.rdram.write_f32(start, sx);
    h.rdram.write_f32(start + 4, -1.0e6f);
    h.rdram.write_f32(start + 8, sz);
}

} // namespace

// The call returns a frame count and leaves the launch in the object: angle at +0xC8, v at +0xB0,
// g at +0xE4 and forward speed at +0xB8. The counts follow v * (-2 / g) - 1, cut to an integer:
// 100 * 0.5 - 1 = 49 and 80 * 1 - 1 = 79.
TEST(Group15_140, AimsAJump) {
    struct Case {
        const char* name;
        float v, g;
        int32_t frames;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The third and fourth rows pin the order of the float operations. For 4.5 and -0.3, dividing
    // first rounds to 30 and gives 29, while (v * -2) / g stays just under 30 and gives 28. For
    // 8.5 and -1.7, dividing first lands just under 10 and gives 8, while the other order gives 9.
    // In the last row 0.2 * 0.5 - 1 = -0.9 becomes 0, so the 1 is taken off before the cut.
    const Case cases[] = {
        {"100 up, gravity -4: 49 frames", 100.0f, -4.0f, 49},
        {"the callers' leap: 80 up, gravity -2", 80.0f, -2.0f, 79},
        {"v times (-2 / g), not (v times -2) / g", 4.5f, -0.3f, 29},
        {"the order the other way", 8.5f, -1.7f, 8},
        {"a negative count truncates toward 0", 0.2f, -4.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Computes a real root from f12 and returns it in f0, because the forward speed depends on
        // the result.
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Fake<fn::func_8037A9A8> angle(gives(0xFFFF9234));
        // The call log is shared, so it is emptied before this case's calls are compared.
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        points(h, 130.0f, -60.0f, 100.0f, -100.0f);
        h.sets({reg::v0}).args({target, start, bits(c.v), bits(c.g)}).call(func_802B3134, {object_bytes});
        // The points differ by 30 in x and 40 in z. The unequal sides show that z goes first to
        // the angle helper. The squares add up to 2500, whose root 50 is the distance used below.
        expect_calls({{fn::func_80323A50, {}, {40.0f * 40.0f + 30.0f * 30.0f}}, {fn::func_8037A9A8, {}, {40.0f, 30.0f}}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.frames);
        // The angle must be stored as a full word with its sign bits. Masking it to 16 bits would
        // leave 0x9234.
        EXPECT_EQ(word_s(h, obj + 0xC8), static_cast<int32_t>(0xFFFF9234));
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.v);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.g);
        // The distance is spread over the returned count, so 49 frames give 50 / 49 per frame. A
        // count of 0 makes the float division yield infinity, which is the value expected there.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.frames != 0 ? 50.0f / static_cast<float>(c.frames) : inf);
    }
}

TEST(Group15_140, Stops) {
    Harness h;
    place_objects(h, obj, primary);
    h.rdram.write_f32(obj + 0xE4, -4.0f);
    h.rdram.write_f32(obj + 0xB0, 5.0f);
    h.rdram.write_f32(obj + 0xB8, 6.0f);
    h.rdram.write_f32(obj + 0xB4, 7.0f);
    h.call(func_802B3250, {object_bytes});
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    // The word at +0xB4 lies between two cleared ones and must keep its 7, so clearing the whole
    // run from +0xB0 to +0xB8 would fail here.
    EXPECT_EQ(h.rdram.f32(obj + 0xB4), 7.0f);
}

// Past frame 150 the factor is (302 - timer) / 152, so frame 226 gives 76 / 152 = 0.5. A factor
// below the limit is replaced by the floor and the action becomes 1; a factor equal to the limit
// stays. The turn rate is 1024 times the factor, cut toward 0: 151 / 152 gives 1017 and -0.3 gives
// -307.
TEST(Group15_140, SlowsDownTowardItsGoal) {
    struct Case {
        const char* name;
        float distance;
        int32_t timer;
        double limit;
        float floor;
        float factor_after;
        int32_t action_after, rate;
    };
    // With this limit the f32 factor is smaller by less than one f32 step. Rounding the limit to
    // f32 would make the two equal, and the action would stay 4 instead of becoming 1.
    const double just_below = 75.0 / 152.0; // above the f32 of 75 / 152
    const Case cases[] = {
        {"frame 150, primary at 1000", 1000.0f, 150, 0.5, 0.375f, 1.0f, 4, 1024},
        {"frame 151, primary beyond", 1000.5f, 151, 0.5, 0.375f, 151.0f / 152.0f, 4, 1017},
        {"factor 0.5 at the limit", 1000.5f, 226, 0.5, 0.375f, 0.5f, 4, 512},
        {"factor below the limit", 500.0f, 227, 0.5, 0.375f, 0.375f, 1, 384},
        {"the limit compared in double", 500.0f, 227, just_below, 0.375f, 0.375f, 1, 384},
        {"the limit a hair lower", 500.0f, 227, 0.49342104, 0.375f, 75.0f / 152.0f, 4, 505},
        {"frame 302", 500.0f, 302, 0.25, 0.0f, 0.0f, 1, 0},
        {"a negative floor truncates toward 0", 500.0f, 310, 0.25, -0.3f, -0.3f, 1, -307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A15AC> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        Fake<fn::func_802A2748> home_angle(gives(0xFFFFC000));
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_8029E530> turn(gives(0x00000E00));
        call_log().clear();
        Harness h;
        // The numbers after the two addresses are action, step and timer. Starting from action 4
        // makes an expected 4 mean that the action was left alone.
        place_objects(h, obj, primary, 4, 0, c.timer);
        h.rdram.write_f64(0x80337A70, c.limit);
        h.rdram.write_f32(0x80337A78, c.floor);
        h.rdram.write_words(obj + 0xC8, {0x00001000});
        h.rdram.write_words(obj + 0x160, {0x00002000});
        h.call(func_802B1E6C, {object_bytes});
        // The comparison is strict: 1000 keeps the goal already stored at +0x160, while 1000.5
        // replaces it with the angle from the helper.
        const bool far = c.distance > 1000.0f;
        const uint32_t goal = far ? 0xFFFFC000 : 0x00002000;
        std::vector<Expected> calls = {{fn::func_802A15AC}};
        if (far) {
            calls.push_back({fn::func_802A2748});
        }
        calls.push_back({fn::func_8029F514, {0, bits(c.factor_after)}});
        // The arguments prove the order of work: the goal and the factor are settled before the
        // turn, which gets the old angle, the new goal and the scaled rate. Its result then
        // becomes the new angle.
        calls.push_back({fn::func_8029E530, {0x00001000, goal, static_cast<uint32_t>(c.rate)}});
        expect_calls(calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.factor_after);
        EXPECT_EQ(h.rdram.word(obj + 0x160), goal);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f * c.factor_after);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x00000E00u);
    }
}

TEST(Group15_140, VariantDispatch) {
    struct Case {
        int32_t variant;
        std::vector<Expected> step;
    };
    // Variants 2 and 3 share one handler. The values just outside the range, 4 and -1, must select
    // none.
    const Case cases[] = {
        {0, {{fn::func_802B2154}}},
        {1, {{fn::func_802A01D8, {0, 0}}}},
        {2, {{fn::func_802A0474}}},
        {3, {{fn::func_802A0474}}},
        {4, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802B2154> variant0;
        Fake<fn::func_802A01D8> variant1;
        Fake<fn::func_802A0474> variant2;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x124, {static_cast<uint32_t>(c.variant)});
        h.rdram.write_words(obj + 0x134, {0x0000C001});
        h.call(func_802B2278, {object_bytes});
        std::vector<Expected> calls = {{fn::func_8029F430, {}, {2.0f}}};
        // The scale call precedes the variant's step, and it is expected even when no step
        // follows.
        calls.insert(calls.end(), c.step.begin(), c.step.end());
        expect_calls(calls);
        // The word is seeded with 0xC001 and must be 0 in every case, so the clearing does not
        // depend on the variant.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group15_140, MovedOnceTheFlagIsUp) {
    // Only bit 0 matters: 0x0003 counts as up, and 0xFFFE, with every other bit set, does not.
    for (const uint16_t flag : {0x0001, 0x0003, 0xFFFE, 0x0000}) {
        SCOPED_TRACE(flag);
        Fake<fn::func_802F2B88> traveller;
        Fake<fn::func_802A0568> end;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        half(h, 0x8036125C, static_cast<int16_t>(flag));
        h.rdram.write_f32(obj + 0xA0, 1.0f);
        h.rdram.write_f32(obj + 0xA4, 2.5f);
        h.rdram.write_f32(obj + 0xA8, 3.0f);
        // The function loads these constants from memory, so they are planted first. Their
        // different values would expose two swapped loads.
        h.rdram.write_f32(0x80337A7C, -1100.0f);
        h.rdram.write_f32(0x80337A80, 2200.0f);
        h.rdram.write_f32(0x80337A84, 330.0f);
        h.rdram.write_f32(0x80337A88, -440.0f);
        h.call(func_802B2340, {object_bytes});
        const bool up = (flag & 1) != 0;
        if (up) {
            // Under the MIPS o32 convention the first two floats travel in f12 and f14 and the
            // third as raw bits in a2. The slots of a0 and a1 carry nothing to check, hence the
            // skips.
            expect_calls({{fn::func_802F2B88, {skip, skip, bits(5750.0f)}, {330.0f, -440.0f}}, {fn::func_802A0568, {obj}}});
        } else {
            expect_calls({});
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), up ? -1100.0f : 1.0f);
        // Height is moved relative to its old value, 2.5 + 100, while the other two coordinates
        // are overwritten.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), up ? 102.5f : 2.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), up ? 2200.0f : 3.0f);
    }
}

TEST(Group15_140, PuffBurstsOrEnds) {
    struct Case {
        const char* name;
        int32_t action, timer;
        uint32_t attacked;
        int32_t action_after;
        std::vector<Expected> middle;
    };
    // In action 0 the timer is ignored, so 99 does not end the object, even in the call that
    // switches to action 1. In the other actions the attack helper is not asked, although it would
    // answer 1, and the object ends once the timer passes 7.
    const Case cases[] = {
        {"attacked", 0, 99, 1, 1,
         {{fn::func_802A3754}, {fn::func_802A37AC}, {fn::func_802AE0CC, {20, 56, bits(3.0f), 0}}}},
        {"waiting", 0, 99, 0, 0, {{fn::func_802A3754}}},
        {"burst, frame 7", 1, 7, 1, 1, {}},
        {"burst, frame 8", 1, 8, 1, 1, {{fn::func_802A0568, {obj}}}},
        {"other action, frame 8", 2, 8, 1, 2, {{fn::func_802A0568, {obj}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A3754> attack(gives(c.attacked));
        Fake<fn::func_802A37AC> puff;
        Fake<fn::func_802AE0CC> pieces;
        Fake<fn::func_802A0568> end;
        Fake<fn::func_803839CC> step;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.action, 0, c.timer);
        h.rdram.write_f32(0x80337A8C, 1.75f);
        h.call(func_802B23E0, {object_bytes});
        std::vector<Expected> calls = {{fn::func_8029F430, {}, {1.75f}}};
        calls.insert(calls.end(), c.middle.begin(), c.middle.end());
        // The final step call is expected in every case, also after the call that ends the object.
        calls.push_back({fn::func_803839CC});
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
    }
}

TEST(Group15_140, Hopping) {
    struct Case {
        const char* name;
        int32_t step;
        uint32_t status;
        int32_t countdown, limit, timer;
        float draw;
        int32_t step_after, countdown_after;
        float vy_after;
        size_t draws;
    };
    // The largest draw used here stays just below 1, so 30 + 60 * draw is cut to 89 and does not
    // reach 90.
    const float last = 65535.0f / 65536.0f;
    // Off the ground, bit 1 of the status alone means landing: 0x2 lands and 0xFFFD does not. On
    // the ground two checks can each advance the step: the old count being below 0, and the timer
    // being above the signed limit. With count -1, timer 11 and limit 10 both hold, so step 0
    // becomes 2. With count 3 and limit -5 just the second holds, giving 1. The hop speed is 15 +
    // 5 * draw, so 0.25 gives 16.25.
    const Case cases[] = {
        {"lands, waits 60", 1, 0x3, 9, 10, 0, 0.5f, 0, 60, 7.0f, 1},
        {"lands, waits at most 89", 2, 0x2, 9, 10, 0, last, 0, 89, 7.0f, 1},
        {"in the air", 1, 0xFFFD, 9, 10, 99, 0.5f, 1, 9, 7.0f, 0},
        {"counting down", 0, 0, 5, 10, 10, 0.5f, 0, 4, 7.0f, 0},
        {"count at 0", 0, 0, 0, 10, 10, 0.5f, 0, -1, 7.0f, 0},
        {"count past 0, then a hop", 0, 0, -1, 10, 11, 0.25f, 2, -2, 16.25f, 1},
        {"a hop at a negative limit", 0, 0, 3, -5, 3, last, 1, 2, 5.0f * last + 15.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.draw); });
        Harness h;
        place_objects(h, obj, primary, 0, c.step, c.timer);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.countdown)});
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.limit)});
        h.rdram.write_f32(obj + 0xB0, 7.0f);
        h.call(func_802B26A4, {object_bytes});
        EXPECT_EQ(random.calls().size(), c.draws);
        EXPECT_EQ(word_s(h, obj + 0x150), c.step_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.countdown_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
    }
}

TEST(Group15_140, EndsOnTouch) {
    // The first six values are the single bits of mask 0x279. The next five are single bits
    // outside it, and the last has every bit except those of the mask.
    for (const uint32_t status : {0x001u, 0x008u, 0x010u, 0x020u, 0x040u, 0x200u, 0x002u, 0x004u, 0x080u, 0x100u,
                                  0x400u, 0xFFFFFD86u}) {
        SCOPED_TRACE(status);
        Fake<fn::func_802A0568> end;
        Fake<fn::func_802A37AC> puff;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0xEC, {status});
        h.call(func_802B27D8);
        // One bit of the mask is enough, and the object is ended before the puff is made.
        if ((status & 0x279) != 0) {
            expect_calls({{fn::func_802A0568, {obj}}, {fn::func_802A37AC}});
        } else {
            expect_calls({});
        }
    }
}

TEST(Group15_140, SpinsAndLeavesAPrize) {
    for (const uint32_t touched : {1u, 0u}) {
        SCOPED_TRACE(touched);
        Fake<fn::func_802A1424> contact(gives(touched));
        Fake<fn::func_802A0568> end;
        Fake<fn::func_8029EDCC> spawn(gives(0x80315000));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_words(obj + 0xD4, {0x0000FF00});
        h.rdram.write_words(obj + 0xD8, {0xFFFFFF00});
        h.rdram.write_words(parent + 0x88, {7});
        h.call(func_802B2D10, {object_bytes, {parent + 0x88, 4}});
        // Both angles gain 0x200 whether or not there is contact. The word is not wrapped to 16
        // bits, so 0xFF00 becomes 0x10100, while 0xFFFFFF00 overflows the 32-bit word to 0x100.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x00010100u);
        EXPECT_EQ(h.rdram.word(obj + 0xD8), 0x00000100u);
        if (touched) {
            expect_calls({{fn::func_802A1424, {obj, primary}},
                          {fn::func_802A0568, {obj}},
                          {fn::func_8029EDCC, {obj, 149, 0x13000A14}}});
        } else {
            expect_calls({{fn::func_802A1424, {obj, primary}}});
        }
        // On contact the parent, found through the pointer at +0x68, has its word at +0x88 set to
        // 1. Without contact its old 7 must survive.
        EXPECT_EQ(h.rdram.word(parent + 0x88), touched ? 1u : 7u);
    }
}
