// Object routines: count-gated set-up, talking objects and a patrolling walker.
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
const Range object_bytes{obj, 0x200};

// Keeps the 32-bit pattern of a signed value for argument and memory words, so word(-1800) is
// 0xFFFFF8F8.
uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }

// The same count request is expected from both count-gated routines below, so they are held to
// identical arguments.
const Expected counted{fn::func_8027A010, {2, 0, 24}};

} // namespace

// The fifth count starts the music and moves to state 1, and frame 60 there releases the
// traveller. State 0 ignores the timer and state 1 ignores the count, which the rows "fourth
// count" and "frame 59" prove by setting the other value.
TEST(Group15_173, ThreeStateRelease) {
    struct Case {
        const char* name;
        int32_t state, sub, timer, state_after;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {"fifth count", 0, 5, 0, 1, {{fn::func_803220F0}}},
        {"fourth count", 0, 4, 60, 0, {}},
        {"frame 60", 1, 0, 60, 2,
         {{fn::func_802A37AC}, {fn::func_802F2B88, {skip, skip, bits(-1700.0f)}, {-1800.0f, 777.25f}}}},
        {"frame 59", 1, 5, 59, 1, {}},
        {"done", 2, 5, 60, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_803220F0> music;
        Fake<fn::func_802A37AC> puff;
        Fake<fn::func_802F2B88> traveller;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, c.timer);
        h.rdram.write_words(obj + 0xF4, {word(c.sub)});
        // The middle coordinate of the target comes from this constant in memory; the other two
        // are fixed numbers.
        h.rdram.write_f32(0x8033892C, 777.25f);
        h.call(func_802F8208, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}

TEST(Group15_173, FourChildrenAtTheirPoints) {
    Fake<fn::func_802F7F1C> spawn(gives(0x80318000));
    call_log().clear();
    Harness h;
    place_objects(h, obj, primary);
    // Both words start with values other than the expected 1 and 0, so the routine has to write
    // them.
    h.rdram.write_words(obj + 0xF4, {7});
    h.rdram.write_words(obj + 0xFC, {9});
    h.call(func_802F82F8, {object_bytes});
    // The children are numbered from 1 in call order. The position follows in a1 to a3 as integers
    // and not as floats, and the last value is passed after the four registers.
    expect_calls({{fn::func_802F7F1C, {1, word(-4500), word(-5119), 1300}, {}, {word(-24577)}},
                  {fn::func_802F7F1C, {2, word(-1800), word(-5119), 1050}, {}, {8191}},
                  {fn::func_802F7F1C, {3, word(-4500), word(-5119), word(-1100)}, {}, {9102}},
                  {fn::func_802F7F1C, {4, word(-2400), word(-4607), 125}, {}, {16019}}});
    EXPECT_EQ(word_s(h, obj + 0xF4), 1);
    EXPECT_EQ(word_s(h, obj + 0xFC), 0);
}

// Without flag 0x08, a first count of 15 is enough for mode 0 and size 40. Otherwise a second
// count is made, and 50 with flag 0x10 clear gives mode 1 and size 45. When both fail the object
// ends, with mode and size untouched.
TEST(Group15_173, CountGatedKeeper) {
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t first, second;
        int32_t mode_after;
        float size_after;
        bool ends;
        size_t counts;
    };
    const Case cases[] = {
        {"15 counted", 0, 15, 15, 0, 40.0f, false, 1},
        {"14 counted", 0, 14, 14, 8, 1.5f, true, 2},
        {"15 counted, flag 0x08", 0x08, 15, 15, 8, 1.5f, true, 2},
        {"49 counted, flag 0x08", 0xF7 | 0x08, 49, 49, 8, 1.5f, true, 2},
        {"50 counted, flag 0x08", 0x08, 50, 50, 1, 45.0f, false, 2},
        {"50 counted, flags 0x18", 0x18, 50, 50, 8, 1.5f, true, 2},
        {"the second count decides", 0x08, 20, 50, 1, 45.0f, false, 2},
        {"flag 0x10 alone keeps mode 0", 0x10, 60, 60, 0, 40.0f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        Fake<fn::func_8027A1C8> flags(gives(c.flags));
        // The answer depends on the number of the call, since both requests carry the same
        // arguments and could not be told apart by them.
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, word(calls++ == 0 ? c.first : c.second));
        });
        Fake<fn::func_8029F464> animation;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        // The value 3 set here goes with a first argument of 2 in the calls below, one less.
        half(h, 0x8032DDF4, 3);
        half(h, obj + 0x74, 1);
        // Mode 8 and size 1.5 are values neither branch writes, so they mark the rows in which the
        // object ends.
        h.rdram.write_words(obj + 0x144, {8});
        h.rdram.write_f32(obj + 0x1AC, 1.5f);
        h.rdram.write_words(0x80338934, {0x11223344, 0x55667788});
        h.call(func_802F8490, {object_bytes});
        // The flags are read before the counts, and the animation is set last even if the object
        // has just ended.
        std::vector<Expected> expected = {{fn::func_8027A1C8, {2, 0xFFFFFFFF}}, counted};
        if (c.counts == 2) {
            expected.push_back(counted);
        }
        expected.push_back({fn::func_8029F464, {0}});
        expect_calls(expected);
        EXPECT_EQ(word_s(h, obj + 0x144), c.mode_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x1AC), c.size_after);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ends ? 0u : 1u);
        // The remaining fields are set in every row, so the set-up does not return early for an
        // object that ends.
        EXPECT_EQ(h.rdram.word(obj + 0x190), 16u);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 15.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x170), 0x11223344u);
        EXPECT_EQ(h.rdram.word(obj + 0x174), 0x55667788u);
    }
}

// States 0 to 4 lead to one handler each. 5 and -1 lie just outside on both sides and must call
// nothing, so a negative state is not allowed to pass the upper limit check alone.
TEST(Group15_173, StateDispatch) {
    struct Case {
        int32_t state;
        std::vector<Expected> calls;
    };
    const Case cases[] = {{0, {{fn::func_802F8760}}}, {1, {{fn::func_802F8808}}}, {2, {{fn::func_802F893C}}},
                          {3, {{fn::func_802F8988}}}, {4, {{fn::func_802F8A34}}}, {5, {}}, {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Fake<fn::func_802F8760> s0;
        Fake<fn::func_802F8808> s1;
        Fake<fn::func_802F893C> s2;
        Fake<fn::func_802F8988> s3;
        Fake<fn::func_802F8A34> s4;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.state, 0, 0);
        h.call(func_802F8AB4);
        expect_calls(c.calls);
    }
}

// The conversation runs when the wait routine answers 2 and the sub-state is still 0. Finishing it
// sets sub-state 1, adds 0x40 to the flags at +0x190 and calls the wait routine again with 0;
// later calls then skip the talk.
TEST(Group15_173, TalksOnce) {
    struct Case {
        const char* name;
        int32_t sub, mode;
        uint32_t wait, finished;
        int32_t sub_after;
        uint16_t active_after;
        uint32_t flags_after;
        std::vector<Expected> talk;
    };
    const Expected ask{fn::func_80257640, {1}};
    // Mode 0 picks text 84 and any other value 162, negative ones included. As long as the talk is
    // unfinished, 0x20 is added to the halfword at +0x74: 0x0101 becomes 0x0121.
    const Case cases[] = {
        {"mode 1 finishes", 0, 1, 2, 1, 1, 0x0101, 0x00010042,
         {ask, {fn::func_8028FF04, {162, obj, 162}}, {fn::func_80257640, {0}}}},
        {"mode 0 talks", 0, 0, 2, 0, 0, 0x0121, 0x00010002, {ask, {fn::func_8028FF04, {162, obj, 84}}}},
        {"any other mode takes 162", 0, -2, 2, 0, 0, 0x0121, 0x00010002, {ask, {fn::func_8028FF04, {162, obj, 162}}}},
        {"the wait being set up", 0, 1, 1, 1, 0, 0x0101, 0x00010002, {ask}},
        {"no wait", 0, 1, 0, 1, 0, 0x0101, 0x00010002, {ask}},
        {"talked already", 1, 1, 2, 1, 1, 0x0101, 0x00010002, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_8029F6E0> face;
        Fake<fn::func_802A05B4> overlap_off;
        Fake<fn::func_80257640> wait(gives(c.wait));
        Fake<fn::func_8028FF04> conversation(gives(c.finished));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0xF4, {word(c.sub)});
        h.rdram.write_words(obj + 0x144, {word(c.mode)});
        h.rdram.write_words(obj + 0x190, {0x00010002});
        half(h, obj + 0x74, 0x0101);
        // Bits are already set here so that the expected 0x0213 shows 0x10 being added and not the
        // field being replaced.
        half(h, obj + 0x02, 0x0203);
        h.call(func_802F8B54, {object_bytes});
        // These three calls come first in every row, even after the talk is over, so the object
        // keeps its animation and goes on facing the primary object.
        std::vector<Expected> calls = {{fn::func_8029F464, {4}},
                                       {fn::func_8029F6E0, {primary, 0, bits(60.0f), bits(100.0f)}},
                                       {fn::func_802A05B4}};
        calls.insert(calls.end(), c.talk.begin(), c.talk.end());
        expect_calls(calls);
        EXPECT_EQ(h.rdram.half(obj + 0x02), 0x0213u);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.sub_after);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.active_after);
        EXPECT_EQ(h.rdram.word(obj + 0x190), c.flags_after);
    }
}

// The object stays with a count of at least 120 and a byte other than 1. Bytes 2 and -1 let it
// stay, so the test is for 1 itself. The count is signed: -5 ends the object, though as an
// unsigned number it would be far above 120.
TEST(Group15_173, CountGatedWaiter) {
    struct Case {
        int32_t n;
        int8_t byte;
        bool ends;
    };
    const Case cases[] = {{119, 0, true}, {120, 0, false}, {120, 1, true}, {500, 2, false}, {500, -1, false}, {-5, 0, true}};
    for (const Case& c : cases) {
        // Count and byte are folded into one number to name the row: 120 with byte 1 shows as
        // 1201, and 500 with byte -1 as 4999.
        SCOPED_TRACE(c.n * 10 + c.byte);
        Fake<fn::func_8027A010> count(gives(word(c.n)));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        half(h, 0x8032DDF4, 3);
        half(h, obj + 0x74, 1);
        h.rdram.write(0x80332618, {static_cast<uint8_t>(c.byte)});
        h.rdram.write_words(0x80338954, {0x01020304, 0x05060708});
        h.call(func_802F8E54, {object_bytes});
        expect_calls({counted});
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ends ? 0u : 1u);
        // These fields are expected in the rows that end the object too, so clearing +0x74 does
        // not cut the set-up short.
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 2.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x170), 0x01020304u);
        EXPECT_EQ(h.rdram.word(obj + 0x174), 0x05060708u);
        EXPECT_EQ(h.rdram.word(obj + 0x190), 0x4000u);
    }
}

// All rows start in state 1 and make the same four calls: move, turn, distance test and animation.
// The step sound and the exit call are added after them.
TEST(Group15_173, PatrollingWalker) {
    struct Case {
        const char* name;
        int16_t frame;
        uint32_t near, contact;
        float y;
        int32_t state_after;
        bool step_sound, ends;
    };
    // The contact word must equal 0x8000 to reach state 2: "frame 0" carries 0x8001 and stays in
    // 1. The step sound belongs to frames 0 and 15, with 14 and 16 as silent neighbours.
    const Case cases[] = {
        {"walking", 7, 0, 0, 0.0f, 1, false, false},
        {"frame 0", 0, 0, 0x8001, 0.0f, 1, true, false},
        {"frame 15", 15, 0, 0, 0.0f, 1, true, false},
        {"near its point", 16, 1, 0, 0.0f, 0, false, false},
        {"touched", 14, 0, 0x8000, 0.0f, 2, false, false},
        {"at the floor value after the step", 7, 0, 0, -499.0f, 1, false, false},
        {"below it after the step", 7, 0, 0, -499.5f, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The movement step: the caller reads only the height it leaves (y += the vertical speed).
        Fake<fn::func_802E4E90> move([](uint8_t* rdram, velkor_context* ctx) {
            // The fake finds the object through the active-object slot, as a routine called
            // without arguments has to.
            const uint32_t o = lw(rdram, 0x80361160);
            // The height limit applies after this step: -499 - 1 = -500 equals the limit and goes
            // on, while -499.5 - 1 = -500.5 lies below it and ends the object.
            swc1(rdram, o + 0xA4, lwc1(rdram, o + 0xA4) + lwc1(rdram, o + 0xB0));
            set_gpr(ctx, reg::v0, 1);
        });
        Fake<fn::func_8029E530> turn(gives(0xFFFFA000));
        Fake<fn::func_802E52B8> point(gives(c.near));
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802EAF84> leave;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 1, 0, 0);
        half(h, obj + 0x40, c.frame);
        half(h, obj + 0x74, 1);
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.rdram.write_words(obj + 0x100, {0x00002000});
        h.rdram.write_words(obj + 0x134, {c.contact});
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, -1.0f);
        h.rdram.write_f32(obj + 0x164, 250.5f);
        h.rdram.write_f32(obj + 0x16C, -750.25f);
        h.rdram.write_f32(0x8033895C, -500.0f);
        h.call(func_802F8F08, {object_bytes});
        // The turn gets the old heading and the wanted one from +0x100, with 1280 as its last
        // argument. In the distance test, x and z come from +0x164 and +0x16C, but the height is
        // the fixed 3174.
        std::vector<Expected> calls = {{fn::func_802E4E90},
                                       {fn::func_8029E530, {0x1000, 0x2000, 1280}},
                                       {fn::func_802E52B8, {obj, bits(250.5f), bits(3174.0f), bits(-750.25f)}, {}, {200}},
                                       {fn::func_8029F464, {1}}};
        if (c.step_sound) {
            calls.push_back({fn::func_802CA1E0, {0x306E2081}});
        }
        if (c.ends) {
            calls.push_back({fn::func_802EAF84, {85, 0x13004538, 3000}});
        }
        expect_calls(calls);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
        // The turn's result is stored as a full word, so its upper half 0xFFFF is kept and not cut
        // to 16 bits.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFFA000u);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ends ? 0u : 1u);
    }
}

// State 2 turns until the heading matches the angle at +0x160 and starts to talk after that. A
// finished talk clears the contact word, takes a new target, computes the heading toward it and
// enters state 5.
TEST(Group15_173, TurnsThenTalks) {
    struct Case {
        const char* name;
        uint32_t partner, heading;
        uint32_t wait, finished;
        int32_t state_after;
        uint16_t active_after;
        std::vector<Expected> calls;
    };
    const Expected ask{fn::func_80257640, {1}};
    // The z difference is passed first and the x difference second, both as target minus position:
    // -1300 and 1486.
    const Expected atan{fn::func_8037A9A8, {}, {-1200.0f - 100.0f, 1536.0f - 50.0f}};
    // Facing compares the low 16 bits: 0x00014000 and 0x00024000 match although the words differ,
    // and 0x3FFF against 0x4000, a single unit apart, still turns. In the turning row the wait and
    // the conversation are never asked, even though their fakes would let the talk finish.
    const Case cases[] = {
        {"turning", 0x00014000, 0x00013FFF, 2, 1, 2, 0x0101,
         {{fn::func_8029F464, {1}}, {fn::func_803220F0}, {fn::func_8029E530, {0x00013FFF, 0x00014000, 1280}}}},
        {"facing, low halves equal", 0x00024000, 0x00014000, 2, 1, 5, 0x0101,
         {{fn::func_8029F464, {0}}, ask, {fn::func_8028FF04, {162, obj, 161}}, atan}},
        {"facing, talking", 0x4000, 0x4000, 2, 0, 2, 0x0121, {{fn::func_8029F464, {0}}, ask, {fn::func_8028FF04, {162, obj, 161}}}},
        {"facing, no wait yet", 0x4000, 0x4000, 1, 1, 2, 0x0101, {{fn::func_8029F464, {0}}, ask}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_803220F0> music;
        Fake<fn::func_8029E530> turn(gives(0x00004321));
        Fake<fn::func_80257640> wait(gives(c.wait));
        Fake<fn::func_8028FF04> conversation(gives(c.finished));
        Fake<fn::func_8037A9A8> angle(gives(0xFFFFC123));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 2, 0, 0);
        h.rdram.write_words(obj + 0x160, {c.partner});
        h.rdram.write_words(obj + 0xC8, {c.heading});
        h.rdram.write_words(obj + 0x134, {0x8000});
        h.rdram.write_words(obj + 0x100, {0x77});
        h.rdram.write_f32(obj + 0xA0, 50.0f);
        h.rdram.write_f32(obj + 0xA8, 100.0f);
        // The old target of 9 in both fields shows that nothing is replaced before the talk has
        // finished.
        h.rdram.write_f32(obj + 0x164, 9.0f);
        h.rdram.write_f32(obj + 0x16C, 9.0f);
        half(h, obj + 0x74, 0x0101);
        // The new target is a pair of signed halfwords, x first and then z, which the routine
        // turns into floats; read as unsigned, -1200 would become 64336.
        half(h, 0x80332830, 1536);
        half(h, 0x80332832, -1200);
        h.call(func_802F923C, {object_bytes});
        expect_calls(c.calls);
        const bool talked = c.state_after == 5;
        // The two rows' partner angles 0x00024000 and 0x4000 are those that already face, so this
        // singles out the row whose heading must take the turn's result.
        const bool turning = c.partner != 0x00024000 && c.partner != 0x4000;
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.active_after);
        EXPECT_EQ(h.rdram.word(obj + 0x134), talked ? 0u : 0x8000u);
        EXPECT_EQ(h.rdram.f32(obj + 0x164), talked ? 1536.0f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), talked ? -1200.0f : 9.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x100), talked ? 0xFFFFC123u : 0x77u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), turning ? 0x00004321u : c.heading);
    }
}
