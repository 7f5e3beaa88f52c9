// Object routines: state dispatchers with a linked record, a placed follower.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
// Stands for the block that the pointer at obj + 0xF8 leads to. It lies outside object_bytes, so
// its 16 bytes are listed separately for the states that fill it.
constexpr uint32_t record = 0x80320000;
const Range object_bytes{obj, 0x200};

uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

TEST(Group15_175, LeaderDispatch) {
    struct Case {
        const char* name;
        int32_t state, count;
        // Nonzero brings func_802FA428, zero brings func_8029FE6C. As a float compare it takes
        // -0.0 for zero, although func_8029F514 still receives the bits of -0.0.
        float rate;
        int32_t changed_to; // < 0: the movement flags keep the state
        std::vector<Expected> calls;
    };
    const Expected keep{fn::func_802FBAB4, {}, {1200.0f}};
    const Expected flags{fn::func_802A2320};
    // 0xFFFFFFB2 is -78 as a signed word.
    const Expected step{fn::func_802A2348, {0xFFFFFFB2}};
    const Expected parts{fn::func_803016E0};
    // Builds the start shared by the states other than 0 and an entry at 5: the keep call, then
    // func_8029F514 with the raw bits of the rate. The caller's list must therefore begin with
    // whatever follows the rate test.
    auto common = [&](float rate, std::vector<Expected> after) {
        std::vector<Expected> v = {keep, {fn::func_8029F514, {0, bits(rate)}}};
        v.insert(v.end(), after.begin(), after.end());
        return v;
    };
    auto with = [](std::vector<Expected> v, std::vector<Expected> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // The count picks the last sound argument: 3 gives 0x505C4081 and 4 gives 0x50712081. State 5
    // on entry skips the keep call, the movement flags and the step, but when 1 changes to 5 on
    // the way, func_80302024 runs between the flags and the step. State 6 has no routine and still
    // gets the common steps.
    const Case cases[] = {
        {"state 0 sets up", 0, 0, 1.0f, -1, {{fn::func_803014CC}}},
        {"state 5 alone", 5, 0, 1.0f, -1, {{fn::func_80302024}, parts}},
        {"state 1, a rate, few", 1, 3, 1.5f, -1,
         with(common(1.5f, {{fn::func_802FA428, {0, 13, 0x505C4081}}, flags, {fn::func_80301940}, step}), {parts})},
        {"state 2, a rate, four", 2, 4, 1.5f, -1,
         with(common(1.5f, {{fn::func_802FA428, {0, 13, 0x50712081}}, flags, {fn::func_80301E84}, step}), {parts})},
        {"state 3, no rate", 3, 0, 0.0f, -1,
         with(common(0.0f, {{fn::func_8029FE6C}, flags, {fn::func_80301C88}, step}), {parts})},
        {"state 4", 4, 0, 0.0f, -1, with(common(0.0f, {{fn::func_8029FE6C}, flags, {fn::func_80301F70}, step}), {parts})},
        {"a rate of -0.0 is none", 3, 0, -0.0f, -1,
         with(common(-0.0f, {{fn::func_8029FE6C}, flags, {fn::func_80301C88}, step}), {parts})},
        {"changed to 5 on the way", 1, 0, 0.0f, 5,
         with(common(0.0f, {{fn::func_8029FE6C}, flags, {fn::func_80302024}, step}), {parts})},
        {"state 6", 6, 0, 0.0f, -1, with(common(0.0f, {{fn::func_8029FE6C}, flags, step}), {parts})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_803014CC> set_up;
        Fake<fn::func_80302024> state5;
        Fake<fn::func_802FBAB4> keep_call;
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_802FA428> sound;
        Fake<fn::func_8029FE6C> frame;
        // Rewrites the state between the two points where the routine depends on it. A dispatch on
        // the value loaded at entry would run func_80301940 and not func_80302024.
        Fake<fn::func_802A2320> movement([&](uint8_t* rdram, velkor_context*) {
            if (c.changed_to >= 0) {
                sw(rdram, obj + 0x14C, word(c.changed_to));
            }
        });
        Fake<fn::func_80301940> s1;
        Fake<fn::func_80301E84> s2;
        Fake<fn::func_80301C88> s3;
        Fake<fn::func_80301F70> s4;
        Fake<fn::func_802A2348> physics;
        Fake<fn::func_803016E0> linked_parts;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.rdram.write_words(obj + 0xF8, {record});
        h.rdram.write_f32(obj + 0xFC, c.rate);
        h.rdram.write_words(obj + 0x184, {word(c.count)});
        h.rdram.write_f32(obj + 0xA0, 1.5f);
        h.rdram.write_f32(obj + 0xA4, -2.5f);
        h.rdram.write_f32(obj + 0xA8, 3.75f);
        h.rdram.write_words(obj + 0xD0, {0x00012345, 0xFFFF8001});
        // Known contents, so that state 0 can be seen to leave the record alone and the other
        // states to overwrite it.
        h.rdram.write_words(record, {1, 2, 3, 0x44445555});
        if (c.state == 0) {
            h.call(func_80302154, {object_bytes});
        } else {
            h.call(func_80302154, {object_bytes, {record, 16}});
        }
        expect_calls(c.calls);
        if (c.state == 0) {
            EXPECT_EQ(h.rdram.word(record), 1u);
            EXPECT_EQ(h.rdram.word(record + 0x0C), 0x44445555u);
        } else {
            EXPECT_EQ(h.rdram.f32(record), 1.5f);
            EXPECT_EQ(h.rdram.f32(record + 4), -2.5f);
            EXPECT_EQ(h.rdram.f32(record + 8), 3.75f);
            // Just the low halves of the words at 0xD0 and 0xD4 are stored, side by side:
            // 0x00012345 leaves 0x2345 and 0xFFFF8001 leaves 0x8001. The three floats before them
            // are plain copies, so exact comparison is fine.
            EXPECT_EQ(h.rdram.half(record + 0x0C), 0x2345u);
            EXPECT_EQ(h.rdram.half(record + 0x0E), 0x8001u);
        }
    }
}

TEST(Group15_175, FollowerDispatch) {
    struct Case {
        int32_t state;
        std::vector<Expected> routine;
    };
    // func_802FBAB4 runs first whatever the state is. States 2 and -1 lie on either side of the
    // two handled values and must fall through without a routine call.
    const Case cases[] = {{0, {{fn::func_803029B8}}}, {1, {{fn::func_80302F04}}}, {2, {}}, {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Fake<fn::func_802FBAB4> keep;
        Fake<fn::func_803029B8> s0;
        Fake<fn::func_80302F04> s1;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.call(func_80303028);
        std::vector<Expected> calls = {{fn::func_802FBAB4, {}, {2000.0f}}};
        calls.insert(calls.end(), c.routine.begin(), c.routine.end());
        expect_calls(calls);
    }
}

TEST(Group15_175, GuideStates) {
    struct Case {
        int16_t flags;
        int32_t state;
        std::vector<Expected> calls;
    };
    const Expected count{fn::func_802FAD34, {obj + 0xF4, 20, 40, 4}};
    // Bit 0x0008 returns before the countdown, while 0x0007 lets it run. The countdown comes ahead
    // of the dispatch, so state 3, which has no routine, still gets it.
    const Case cases[] = {
        {0x0008, 0, {}},
        {0x0007, 0, {count, {fn::func_80303A20}}},
        {0, 1, {count, {fn::func_80303B08}}},
        {0, 2, {count, {fn::func_80303C14}}},
        {0, 3, {count}},
    };
    for (const Case& c : cases) {
        // Gives every row its own label, since state 0 appears twice: the rows come out as 8, 7,
        // 16, 32 and 48.
        SCOPED_TRACE(c.state * 16 + c.flags);
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_80303A20> s0;
        Fake<fn::func_80303B08> s1;
        Fake<fn::func_80303C14> s2;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        half(h, obj + 0x74, c.flags);
        // With 2 here the routine dispatches on the state. The placement test below writes 0 to
        // the same word and gets the view point path in its place.
        h.rdram.write_words(obj + 0x144, {2});
        h.call(func_80303F64, {object_bytes});
        expect_calls(c.calls);
    }
}

TEST(Group15_175, GuidePlacedAtTheViewPoint) {
    struct Case {
        const char* name;
        float px;
        bool placed;
        float x_after;
    };
    // Both limits count as inside. The new x is the high limit minus the point's x plus 0.25, so
    // 100 gives 400.25 and 500 gives 0.25. Half a unit outside either limit the object is hidden
    // and its position stays as it was.
    const Case cases[] = {
        {"below the low limit", 99.5f, false, 7.0f},
        {"at the low limit", 100.0f, true, 400.0f + 0.25f},
        {"at the high limit", 500.0f, true, 0.25f},
        {"above the high limit", 500.5f, false, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_8029F6BC> hide;
        Fake<fn::func_8029F694> show;
        Fake<fn::func_802A2748> home_angle(gives(0x00001234));
        // Returns its result in float register 0. The value 640.5 has to come back as the first
        // argument of func_8037A9A8, which ties the two calls together.
        Fake<fn::func_802A1634> across([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 640.5f); });
        Fake<fn::func_8037A9A8> pitch(gives(0xFFFFF100));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x144, {0});
        h.rdram.write_f32(obj + 0xA0, 7.0f);
        h.rdram.write_f32(obj + 0xA4, 8.0f);
        h.rdram.write_f32(obj + 0xA8, 9.0f);
        h.rdram.write_f32(0x8033C698, -11.0f);
        h.rdram.write_f32(0x8033C69C, 50.0f);
        h.rdram.write_f32(0x8033C6A0, -13.0f);
        h.rdram.write_f32(0x8033C6A4, c.px);
        h.rdram.write_f32(0x8033C6A8, 300.5f);
        h.rdram.write_f32(0x8033C6AC, -400.25f);
        h.rdram.write_f32(0x80338B28, 500.0f);
        h.rdram.write_f32(0x80338B2C, 100.0f);
        h.rdram.write_f32(0x80338B30, 0.25f);
        h.call(func_80303F64, {object_bytes});
        const Expected count{fn::func_802FAD34, {obj + 0xF4, 20, 40, 4}};
        if (c.placed) {
            // The second argument is the height difference between the two points, 300.5 - 50.0 =
            // 250.5. The first point's height is used here, while its x and z go to 0x164 and
            // 0x16C.
            expect_calls({count, {fn::func_8029F694}, {fn::func_802A2748}, {fn::func_802A1634},
                          {fn::func_8037A9A8, {}, {640.5f, 300.5f - 50.0f}}});
        } else {
            expect_calls({count, {fn::func_8029F6BC}});
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.placed ? 300.5f : 8.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.placed ? -400.25f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x164), c.placed ? -11.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), c.placed ? -13.0f : 0.0f);
        // The angle at 0xD4 is stored negated, which goes with the flipped x. The one at 0xD0
        // keeps its sign: 0xFFFFF100 is -0xF00 as a signed word.
        EXPECT_EQ(word_s(h, obj + 0xD4), c.placed ? -0x1234 : 0);
        EXPECT_EQ(word_s(h, obj + 0xD0), c.placed ? -0xF00 : 0);
    }
}

// Clears the word at 0xF4, the address that the guide's routine hands to func_802FAD34. The
// nonzero start value makes the store visible, and the four-byte range covers that word alone.
TEST(Group15_175, ClearsTheCountdown) {
    Harness h;
    place_objects(h, obj, primary);
    h.rdram.write_words(obj + 0xF4, {0x12345678});
    h.call(func_803044C0, {{obj + 0xF4, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0u);
}
