// Object routines: guarding state machines, a ring of children, a sinking platform.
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

// The three blocks start at least 0x1000 bytes apart, so the small field offsets used here can't
// run from one into another. A word that changes under parent was reached through the pointer
// stored at obj + 0x68.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t parent = 0x80314000;
// Spans 0x80310000 to 0x803101FF, which takes in the highest object offset used here, 0x1C4. The
// parent lies outside it, so a call that changes a parent word lists that word as its own
// four-byte range.
const Range object_bytes{obj, 0x200};

// Keeps the bit pattern of a negative number, since conversion to unsigned wraps modulo 2^32: -1
// becomes 0xFFFFFFFF.
uint32_t word(int32_t v) { return static_cast<uint32_t>(v); }
// Sine of i/4096 of a turn, worked out in double and rounded once to float. Adding 1024, a quarter
// turn, gives the cosine: entry(1024) is 1. Because it computes instead of indexing a table, i may
// go past 4095.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }

} // namespace

TEST(Group15_174, HandOverAtFrame50) {
    struct Case {
        const char* name;
        int32_t timer;
        // Passed as the first argument. Zero is the value that brings the longer call list and the
        // write to the parent at frame 50; with 1 both are skipped.
        uint32_t full;
        uint32_t result;
        bool parent_told;
        std::vector<Expected> calls;
    };
    // Both frame 50 cases share these three calls. The sound comes first and the other two last,
    // so the parent's part has to fall between them.
    const Expected sound{fn::func_802CA1E0, {0x314D4081}};
    const Expected release{fn::func_80257640, {0}};
    const Expected clear{fn::func_802A5498};
    // Frames 49, 50 and 51 pin both comparisons: the calls happen at exactly 50, and the result
    // turns to 1 above it. Frame -60 needs a signed compare, since read as unsigned it would be a
    // huge number and give 1.
    const Case cases[] = {
        {"frame 50, full", 50, 0, 0, true,
         {sound, {fn::func_803219AC, {0, 1033, 0}}, {fn::func_802495E0, {0}}, {fn::func_802495E0, {1}}, release, clear}},
        {"frame 50, short", 50, 1, 0, false, {sound, release, clear}},
        {"frame 51", 51, 0, 1, false, {}},
        {"frame 49", 49, 0, 0, false, {}},
        {"negative frame", -60, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802CA1E0> sound_request;
        Fake<fn::func_803219AC> start;
        Fake<fn::func_802495E0> mode(gives(0));
        Fake<fn::func_80257640> wait(gives(0));
        Fake<fn::func_802A5498> flags;
        // The log is shared between cases, so without this the calls of the previous case would
        // still be in it when expect_calls compares.
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 2, 0, c.timer);
        h.rdram.write_words(obj + 0x68, {parent});
        // 7 is neither 0 nor 1, so the check below can tell a written 1 from a word left alone.
        h.rdram.write_words(parent + 0xF4, {7});
        h.sets({reg::v0}).args({c.full}).call(func_802FCC00, {{parent + 0xF4, 4}});
        expect_calls(c.calls);
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(parent + 0xF4), c.parent_told ? 1u : 7u);
    }
}

TEST(Group15_174, Guard) {
    struct Case {
        const char* name;
        int32_t sub;
        // What the faked func_802FB87C returns. Exactly 1 lets the guard go on to its own
        // sub-states; 0 and 2 both end that part, but 0 also changes the word at 0xF0 from 9 to 1.
        uint32_t own;
        int32_t sub_set_by_keep; // < 0: left alone
        // True where func_802FBAB4 is expected: in those cases the words at 0x15C and 0x160 also
        // turn up at 0x108 and 0x10C. Sub-state 2 skips the shared states, that call and the copy
        // together.
        bool copies;
        uint32_t flag_after;
        std::vector<Expected> middle;
    };
    const Expected shared{fn::func_802FB87C, {}, {3.0f}};
    const Expected keep{fn::func_802FBAB4, {}, {1000.0f}};
    // A sub-state of -1 still gets the shared states, the keep call and the copy, but no sub-state
    // routine. The row with 3 enters as 1 and ends in func_802FD6AC, the routine that sub-state 2
    // reaches directly.
    const Case cases[] = {
        {"sub-state 2", 2, 1, -1, false, 9, {{fn::func_802FD6AC}}},
        {"sub-state 0", 0, 1, -1, true, 9, {shared, keep, {fn::func_802FCB1C}}},
        {"sub-state 1", 1, 1, -1, true, 9, {shared, keep, {fn::func_802FC510}}},
        {"sub-state read again", 1, 1, 3, true, 9, {shared, keep, {fn::func_802FD6AC}}},
        {"shared states", 0, 0, -1, false, 1, {shared}},
        {"a result of 2", 0, 2, -1, false, 9, {shared}},
        {"negative sub-state", -1, 1, -1, true, 9, {shared, keep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802FD6AC> path;
        Fake<fn::func_802FB87C> shared_states(gives(c.own));
        // Changes the sub-state in the middle of the routine. If the value loaded on entry were
        // reused for the dispatch, func_802FC510 would run for 1 and the call list would differ.
        Fake<fn::func_802FBAB4> keep_call([&](uint8_t* rdram, velkor_context*) {
            if (c.sub_set_by_keep >= 0) {
                sw(rdram, obj + 0xF8, word(c.sub_set_by_keep));
            }
        });
        Fake<fn::func_802FCB1C> sub0;
        Fake<fn::func_802FC510> sub1;
        Fake<fn::func_802FA748> turn(gives(0));
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0xF8, {word(c.sub)});
        h.rdram.write_f32(obj + 0xF4, 2.0f);
        h.rdram.write_words(obj + 0xF0, {9});
        h.rdram.write_f32(obj + 0x15C, 432.5f);
        h.rdram.write_words(obj + 0x160, {0xFFFF8123});
        h.rdram.write_words(obj + 0xC8, {0x00012345});
        h.call(func_802FD7F8, {object_bytes});
        std::vector<Expected> calls = c.middle;
        // This call closes the list in every case, whichever sub-state ran. The word from 0xC8
        // must arrive whole: 0x00012345 cut to 16 bits would be 0x2345.
        calls.push_back({fn::func_802FA748, {0x00012345, 1536}});
        expect_calls(calls);
        EXPECT_EQ(h.rdram.word(obj + 0x1C4), 0x5063B081u);
        EXPECT_EQ(h.rdram.word(obj + 0xF0), c.flag_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x108), c.copies ? 432.5f : 0.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x10C), c.copies ? 0xFFFF8123u : 0u);
    }
}

TEST(Group15_174, HoveringGuard) {
    struct Case {
        const char* name;
        int16_t flags;
        // Two masks matter. Bit 0x200 replaces the heading at 0xC8 with the result of
        // func_802A3268; with that bit clear, a bit of 0x78 takes the speed at 0xB0 from 2.0 to
        // 6.0.
        uint32_t status;
        int32_t state;
        int32_t heading_after;
        float vy_after;
        std::vector<Expected> middle;
    };
    // 0x208 has both a bounce bit and a floor bit, and the speed stays 2.0, so the bounce wins.
    // 0x0187 is 0x100 + 0x80 + 0x07 and shares no bit with 0x78, so it changes nothing. State 4
    // has no routine, yet the steps around the dispatch still run.
    const Case cases[] = {
        {"state 0, bounced", 0, 0x201, 0, 0x4567, 2.0f, {{fn::func_802A3268}, {fn::func_802FE988}}},
        {"bounced off the floor: the bounce only", 0, 0x208, 0, 0x4567, 2.0f, {{fn::func_802A3268}, {fn::func_802FE988}}},
        {"state 1, in water", 0x0007, 0x40, 1, 0x100, 6.0f, {{fn::func_802FEB00}}},
        {"state 2", 0, 0x180, 2, 0x100, 2.0f, {{fn::func_802FED50}}},
        {"state 3, on the floor", 0, 0x08, 3, 0x100, 6.0f, {{fn::func_802FEF18}}},
        {"state 4", 0, 0, 4, 0x100, 2.0f, {}},
        {"bits beside 0x78 and 0x200 leave the speed", 0, 0x0187, 4, 0x100, 2.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802FBAB4> keep;
        Fake<fn::func_802A2320> flags;
        Fake<fn::func_802A3268> reflected(gives(0x4567));
        Fake<fn::func_802FE988> s0;
        Fake<fn::func_802FEB00> s1;
        Fake<fn::func_802FED50> s2;
        Fake<fn::func_802FEF18> s3;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802FB938> table(gives(0));
        call_log().clear();
        Harness h;
        // The height check below depends on a sine lookup, so the table has to be in place before
        // the routine runs.
        plant_sine(h);
        place_objects(h, obj, primary, c.state, 0, 0);
        half(h, obj + 0x74, c.flags);
        h.rdram.write_f32(obj + 0x2C, 1.25f);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_f32(obj + 0xB0, 2.0f);
        h.rdram.write_words(obj + 0xF8, {7});
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.call(func_802FF040, {object_bytes});
        // The steps before and after the dispatch are the same in all cases. The bounce call and
        // the state routine come after func_802A2320 and before func_802A2348, an order that
        // expect_calls is given as one list.
        std::vector<Expected> calls = {{fn::func_8029F430, {}, {1.25f}}, {fn::func_802FBAB4, {}, {2000.0f}}, {fn::func_802A2320}};
        calls.insert(calls.end(), c.middle.begin(), c.middle.end());
        calls.push_back({fn::func_802A2348, {78}});
        calls.push_back({fn::func_802FB938, {0x803328A8, word(c.state)}});
        expect_calls(calls);
        EXPECT_EQ(h.rdram.word(obj + 0x1C4), 0x5063B081u);
        EXPECT_EQ(word_s(h, obj + 0xC8), c.heading_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), 8);
        // Index 512 is an eighth of a turn and the added 1024 makes it a cosine, about 0.7071.
        // Times 1.5 that is about 1.06, so the height goes from 100 to about 101.06 while the
        // counter at 0xF8 goes from 7 to 8.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 100.0f + entry(512 + 1024) * 1.5f);
    }
}

// Bit 0x0008 in the halfword at 0x74 stops the whole routine. The counter staying at 7 shows it,
// since a running frame makes it 8; the value 0x0007 in the test above shows that the three lower
// bits don't stop it.
TEST(Group15_174, HoveringGuardAtRest) {
    call_log().clear();
    Harness h;
    place_objects(h, obj, primary);
    half(h, obj + 0x74, 0x0008);
    h.rdram.write_words(obj + 0xF8, {7});
    h.call(func_802FF040);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(word_s(h, obj + 0xF8), 7);
}

TEST(Group15_174, RingOfChildren) {
    // The parameter is the low two bits of the object's own parameter plus 4 shifted left by the
    // member's index. With 7 that gives 3 + 4, 3 + 8, 3 + 16 and 3 + 32.
    struct Member {
        uint32_t parameter;
        uint32_t angle;
    };
    struct Case {
        const char* name;
        int32_t state;
        float distance;
        int32_t parameter;
        // Bit 8 + index marks a member that isn't made again: 0x300 drops members 0 and 1, and
        // member 2 keeps its angle of 43690. Bits outside 0xFF00 have no effect, as 0xFFFF00FF
        // shows.
        uint32_t taken;
        int32_t state_after;
        std::vector<Member> members;
    };
    // The number asked for is 3 plus the parameter shifted right by 2, and the angle step is 65536
    // divided by it, rounded down. For 12 that is 6 and 10922; six steps reach just 65532, which
    // still gets a child. For 0 the step is 21845, and three steps reach 65535, which doesn't. The
    // distances show that exactly 1000 makes no children and exactly 4000 doesn't reset the state.
    const Case cases[] = {
        {"three members", 0, 999.5f, 0, 0, 1, {{4, 0}, {8, 21845}, {16, 43690}}},
        {"two taken", 0, 999.5f, 0, 0x00000300, 1, {{16, 43690}}},
        {"four members, low bits passed on", 0, 999.5f, 7, 0xFFFF00FF, 1, {{7, 0}, {11, 16384}, {19, 32768}, {35, 49152}}},
        {"six asked, the loop runs seven", 0, 0.0f, 12, 0, 1,
         {{4, 0}, {8, 10922}, {16, 21844}, {32, 32766}, {64, 43688}, {128, 54610}, {256, 65532}}},
        {"at the reach", 0, 1000.0f, 0, 0, 0, {}},
        {"released, within 4000", 1, 4000.0f, 0, 0, 1, {}},
        {"released, beyond", 1, 4000.5f, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029EF64> spawn(gives(0x80318000));
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary, c.state, 0, 0);
        h.rdram.write_f32(0x80338A6C, 1000.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x144, {word(c.parameter)});
        h.rdram.write_words(obj + 0x188, {c.taken});
        h.call(func_802FF214, {object_bytes});
        std::vector<Expected> calls;
        for (const Member& m : c.members) {
            const uint16_t a = static_cast<uint16_t>(m.angle);
            // Truncation matters for negative offsets. For angle 21845 the index is 1365 and the
            // cosine times 500 is about -249.8, which becomes -249, where rounding would give
            // -250. The z offset is about 433.1 and becomes 433.
            const int16_t dx = static_cast<int16_t>(std::trunc(entry((a >> 4) + 1024u) * 500.0f));
            const int16_t dz = static_cast<int16_t>(std::trunc(entry(a >> 4) * 500.0f));
            calls.push_back({fn::func_8029EF64, {m.parameter, word(dx), 0, word(dz)}, {}, {obj, 192, 0x1300472C}});
        }
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.state_after);
    }
}

TEST(Group15_174, SinkingPlatform) {
    struct Case {
        const char* name;
        uint32_t stood, returned;
        // Answers handed out in turn by the faked func_802A3754. Stepping off takes two: the first
        // clears the stood flag, and the second is asked for in the same call.
        std::vector<uint32_t> stood_results;
        float speed, depth;
        uint32_t parent_word;
        uint32_t stood_after;
        float speed_after, depth_after, y_after;
        bool handed;
        std::vector<Expected> calls;
    };
    const Expected back{fn::func_802FA544, {obj + 0xFC, bits(0.0f), bits(25.0f)}};
    const Expected ask{fn::func_802A3754};
    // The height is the 200 at 0x168 plus the depth, and the depth stops at -190. From -150 a
    // speed of -45 would give -195, so it is held at -190 and the hand-over happens. From -145 it
    // lands on -190 exactly and nothing is handed over. On the frame it is stepped on the speed
    // becomes -70, but the height stays 5.
    const Case cases[] = {
        {"speed back at 0, still stood on", 1, 1, {1}, 0.0f, -50.0f, parent, 1, 0.0f, -50.0f, 150.0f, false, {back, ask}},
        {"speed back at 0, stepped off", 1, 1, {0, 0}, 0.0f, -50.0f, parent, 0, 0.0f, -50.0f, 150.0f, false, {back, ask, ask}},
        // the sink speed comes back by 25.0 first, and the depth takes the speed it left
        {"sinking", 1, 0, {}, -70.0f, -100.0f, parent, 1, -45.0f, -145.0f, 55.0f, false, {back}},
        {"reaches the bottom", 1, 0, {}, -70.0f, -150.0f, parent, 1, -45.0f, -190.0f, 10.0f, true,
         {back, {fn::func_803220F0}}},
        {"at the bottom, handed over already", 1, 0, {}, -70.0f, -150.0f, obj, 1, -45.0f, -190.0f, 10.0f, false, {back}},
        {"exactly at the bottom: no hand-over", 1, 0, {}, -70.0f, -145.0f, parent, 1, -45.0f, -190.0f, 10.0f, false, {back}},
        {"stepped on", 0, 0, {1}, 0.0f, 0.0f, parent, 1, -70.0f, 0.0f, 5.0f, false, {ask, {fn::func_802CA1E0, {0x3065C081}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t asked = 0;
        // Moves the f32 at a0 toward a1 by a2, landing on it exactly; v0 = 1 once there.
        Fake<fn::func_802FA544> approach([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const float v = lwc1(rdram, at), t = bits_to_f32(gpr(ctx, reg::a1)), d = bits_to_f32(gpr(ctx, reg::a2));
            // The clamp keeps a step from passing the target: -70 toward 0 by 25 gives -45. A
            // value already on the target takes the second branch, where max(0 - 25, 0) leaves it
            // at 0 and v0 becomes 1.
            const float next = v < t ? std::min(v + d, t) : std::max(v - d, t);
            swc1(rdram, at, next);
            set_gpr(ctx, reg::v0, next == t ? 1 : 0);
            EXPECT_EQ(next == t ? 1u : 0u, c.returned);
        });
        Fake<fn::func_802A3754> on_it([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, asked < c.stood_results.size() ? c.stood_results[asked] : 0);
            ++asked;
        });
        Fake<fn::func_803220F0> music;
        Fake<fn::func_802CA1E0> sound;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.rdram.write_words(obj + 0x100, {c.stood});
        h.rdram.write_f32(obj + 0xFC, c.speed);
        h.rdram.write_f32(obj + 0x104, c.depth);
        h.rdram.write_f32(obj + 0xA4, 5.0f);
        h.rdram.write_f32(obj + 0x168, 200.0f);
        h.rdram.write_words(obj + 0x68, {c.parent_word == obj ? obj : parent});
        // Bits in 0xFF00 hold off the turn counting that the same routine does, so these cases see
        // the platform's movement alone.
        h.rdram.write_words(obj + 0x188, {0x0000FF00});
        h.rdram.write_words(parent + 0x1AC, {0});
        h.call(func_80300ECC, {object_bytes, {parent + 0x1AC, 4}});
        expect_calls(c.calls);
        EXPECT_EQ(h.rdram.word(obj + 0x100), c.stood_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.speed_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x104), c.depth_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.word(parent + 0x1AC), c.handed ? 1u : 0u);
        // A hand-over points 0x68 at the object itself. Finding that value there is what keeps the
        // next frame at the bottom from handing over again.
        EXPECT_EQ(h.rdram.word(obj + 0x68), c.handed || c.parent_word == obj ? obj : parent);
    }
}

TEST(Group15_174, TurnsCountedAtRest) {
    struct Case {
        const char* name;
        float distance;
        uint32_t taken;
        int32_t sum, heading, last, timer;
        int32_t sum_after, timer_after;
        bool reward;
    };
    // A full turn is 0x10000, so the sum has to pass 0x30000 in size, in either direction, with
    // the timer below 200. Adding 0x1200 - 0x1000 to 0x2FE00 gives exactly 0x30000 and no reward.
    // From 0xFFF0 to 0x10 the difference wraps to +32, so 5 becomes 37.
    const Case cases[] = {
        {"beyond 400 resets", 400.5f, 0x000000FF, 0x12345, 0x1200, 0x1000, 77, 0, 0, false},
        {"a turn short", 400.0f, 0, 0x2FE00, 0x1200, 0x1000, 199, 0x30000, 199, false},
        {"past three turns", 400.0f, 0, 0x2FF00, 0x1200, 0x1000, 199, 0x30100, 199, true},
        {"past three turns, too late", 400.0f, 0, 0x2FF00, 0x1200, 0x1000, 200, 0x30100, 200, false},
        {"the other way round", 0.0f, 0, -0x30000, 0x10, 0x20, 0, -0x30010, 0, true},
        {"the shorter way past 0", 0.0f, 0, 5, 0x10, 0xFFF0, 0, 37, 0, false},
        {"a member taken", 0.0f, 0x00000100, 0x2FF00, 0x1200, 0x1000, 0, 0x2FF00, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A3754> on_it(gives(0));
        Fake<fn::func_802A1B8C> reward;
        Fake<fn::func_8029CE58> mark;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 0, 0, c.timer);
        // Not stood on and no depth, with func_802A3754 answering 0: the platform part stays idle
        // and the height check at the end expects the same 5.0.
        h.rdram.write_words(obj + 0x100, {0});
        h.rdram.write_f32(obj + 0x104, 0.0f);
        h.rdram.write_f32(obj + 0xA4, 5.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x188, {c.taken});
        h.rdram.write_words(obj + 0xF4, {word(c.sum)});
        h.rdram.write_words(obj + 0x160, {word(c.heading)});
        h.rdram.write_words(obj + 0xF8, {word(c.last)});
        h.call(func_80300ECC, {object_bytes});
        std::vector<Expected> calls = {{fn::func_802A3754}};
        if (c.reward) {
            calls.push_back({fn::func_802A1B8C, {obj, 5, bits(20.0f)}});
            calls.push_back({fn::func_8029CE58, {obj, 1}});
        }
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0xF4), c.sum_after);
        EXPECT_EQ(word_s(h, obj + 0x154), c.timer_after);
        // The last heading is stored even when distance resets the sum, so counting starts from
        // the current direction on return. With a member bit set, both the sum and the last
        // heading stay as they were.
        EXPECT_EQ(word_s(h, obj + 0xF8), (c.taken & 0xFF00) == 0 ? c.heading : c.last);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 5.0f);
    }
}
