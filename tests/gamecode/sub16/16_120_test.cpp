// Player stationary-state handlers.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Both are addresses in the emulated RDRAM. A handler gets ps in a0, and the tests prepare and
// check its fields by offset: input bits at 0x02, an event word at 0x08, the state code at 0x0C,
// the sub-state at 0x18 and the height at 0x40.
constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
// Start address and length in bytes. 0xC8 takes in each ps offset used in these tests, the highest
// being 0xAE. The halfword at body + 0x1C lies outside it and is passed as a range of its own.
constexpr gvda::testing::Range player_area{ps, 0xC8};

// Replaces the functions the handlers call with fakes that record their arguments and put a chosen
// answer in v0. The four fields are read through this at the time of the call, so a test may set
// them after construction, but the Rig must stay where it was built.
struct Rig {
    int16_t frame = 0;
    uint32_t near = 0, last = 0, exits = 0;
    Fake<fn::func_80252CF4> set{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 1); }};
    Fake<fn::func_802530A0> landing{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 1); }};
    Fake<fn::func_80255A34> stand{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 1); }};
    // The signed frame is widened to 32 bits before it goes into the register, so a negative frame
    // would keep its sign: -1 arrives as 0xFFFFFFFF, not 0x0000FFFF.
    Fake<fn::func_802509B8> play{[this](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(frame)));
    }};
    Fake<fn::func_8025097C> near_end{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, near); }};
    Fake<fn::func_80250940> last_frame{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, last); }};
    Fake<fn::func_80262C34> common{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, exits); }};
    Fake<fn::func_8031EB00> sound;
    Harness h;
    // The handlers reach the body through this pointer. Without it the addresses expected at body
    // + 0x54 and body + 0x1C could not come out.
    Rig() { h.rdram.write_words(ps + 0x88, {body}); }
    // The emulated memory is big-endian, so the high byte goes first: 0x0010 is stored as 00, 10.
    void input(uint16_t bits) { h.rdram.write(ps + 2, {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)}); }
    // Returns the state codes in call order and checks on the way that each change was asked for
    // ps with a zero third argument. An empty result means that no state was entered through this
    // function.
    std::vector<uint32_t> entered() const {
        std::vector<uint32_t> v;
        for (const auto& c : set.calls()) {
            v.push_back(c.a[1]);
            EXPECT_EQ(c.a[0], ps);
            EXPECT_EQ(c.a[2], 0u);
        }
        return v;
    }
    // Returns the sound ids in call order. Each sound must be placed at body + 0x54, so a right id
    // at a wrong position still fails.
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> v;
        for (const auto& c : sound.calls()) {
            v.push_back(c.a[0]);
            EXPECT_EQ(c.a[1], body + 0x54);
        }
        return v;
    }
};

} // namespace

// Each input is given to both handlers, because they rank the bits differently. With 0x0404 the
// first handler answers to 0x0400 and enters 0x00020226, while the second answers to 0x0004 and
// enters 0x0100088C. Bit 0x0010 ends only the second state, and 0x0001 ends neither.
TEST(Group16_120, InputExitOrderOfTheTwoAnimationStates) {
    struct Case {
        uint16_t input;
        uint32_t after_0221, after_0223;
    } cases[] = {{0x0404, 0x00020226, 0x0100088C}, {0x0010, 0, 0x0C008222}, {0x0008, 0x50, 0x50}, {0x0001, 0, 0}, {0x0004, 0x0100088C, 0x0100088C}};
    for (const Case& c : cases) {
        for (bool second : {false, true}) {
            Rig rig;
            rig.input(c.input);
            rig.h.args({ps}).sets({reg::v0}).call(second ? func_80262770 : func_80262530, {player_area});
            const uint32_t expected = second ? c.after_0223 : c.after_0221;
            // A zero in the table stands for no exit. As near stays 0 here, the end of the
            // animation cannot cause a state change either.
            if (expected == 0) {
                EXPECT_TRUE(rig.entered().empty());
                EXPECT_EQ(rig.h.v0(), 0u);
            } else {
                EXPECT_EQ(rig.entered(), std::vector<uint32_t>{expected}) << c.input << second;
                EXPECT_EQ(rig.h.v0(), 1u);
            }
        }
    }
    // Bit 0x0002 leaves through func_802530A0 and not through the plain state setter, so it is
    // checked apart from the table.
    Rig rig;
    rig.input(0x0002);
    rig.h.args({ps}).sets({reg::v0}).call(func_80262530);
    ASSERT_EQ(rig.landing.calls().size(), 1u);
    EXPECT_EQ(rig.landing.calls()[0].a[1], 0x01000883u);
}

// Without input both handlers play their animation and go on once func_8025097C reports the end
// near. The result stays 0 even when a state was entered, unlike the input exits, which return 1.
TEST(Group16_120, TheTwoAnimationStatesGoOnNearTheirEnd) {
    for (uint32_t near : {0u, 1u}) {
        for (bool second : {false, true}) {
            Rig rig;
            rig.near = near;
            rig.h.args({ps}).sets({reg::v0}).call(second ? func_80262770 : func_80262530);
            EXPECT_EQ(rig.h.v0(), 0u);
            EXPECT_EQ(rig.stand.calls().size(), 1u);
            EXPECT_EQ(rig.play.calls()[0].a[1], second ? 155u : 151u);
            EXPECT_EQ(rig.entered(), near ? std::vector<uint32_t>{second ? 0x04008448u : 0x0C008220u} : std::vector<uint32_t>{});
        }
    }
}

// The animation and the next state come from the caller in a1 and a2. This helper waits for
// func_80250940 rather than the near-end test, and it does return 1 when it enters the state.
TEST(Group16_120, AnimateThenGoOn) {
    for (uint32_t last : {0u, 1u}) {
        Rig rig;
        rig.last = last;
        rig.h.args({ps, 77, 0x12345}).sets({reg::v0}).call(func_80262BC4);
        EXPECT_EQ(rig.stand.calls().size(), 1u);
        EXPECT_EQ(rig.play.calls()[0].a[1], 77u);
        EXPECT_EQ(rig.entered(), last ? std::vector<uint32_t>{0x12345} : std::vector<uint32_t>{});
        EXPECT_EQ(rig.h.v0(), last ? 1u : 0u);
    }
}

// These handlers first ask func_80262C34, with their own exit code, whether to leave. The input is
// compared in both passes, so the bits must be cleared whether or not an exit is taken: 0xFFFF
// becomes 0xDFEF when 0x2000 and 0x0010 are dropped, and 0xDFFF when only 0x2000 is.
TEST(Group16_120, HandlersWithTheCommonExits) {
    struct Case {
        velkor_func_t* handler;
        uint32_t exit_code, animation, next;
        uint16_t input_after;
        // Only func_8026305C has two rows for this word at body + 0x110: 0 selects animation 17
        // and 1 selects 18.
        uint32_t word_110;
    } cases[] = {
        {func_80262D68, 0, 78, 0x0C400201, 0xFFFF, 0},
        {func_80262E20, 0, 190, 0x0C400201, 0xFFFF, 0},
        {func_80262FEC, 0, 40, 0x0C400201, 0xDFEF, 0},
        {func_8026305C, 0x03000880, 17, 0x0C008220, 0xDFFF, 0},
        {func_8026305C, 0x03000880, 18, 0x0C008220, 0xDFFF, 1},
    };
    for (const Case& c : cases) {
        for (uint32_t exits : {1u, 0u}) {
            Rig rig;
            rig.exits = exits;
            // The animation counts as finished at once, so a single call shows both the animation
            // and the state that follows it.
            rig.last = 1;
            rig.input(0xFFFF);
            rig.h.rdram.write_words(body + 0x110, {c.word_110});
            rig.h.rdram.write(body + 0x1C, {0x12, 0x34});
            rig.h.args({ps}).sets({reg::v0}).call(c.handler, {player_area, {body + 0x1C, 2}});
            EXPECT_EQ(rig.h.rdram.half(ps + 2), c.input_after);
            ASSERT_EQ(rig.common.calls().size(), 1u);
            EXPECT_EQ(rig.common.calls()[0].a[0], ps);
            EXPECT_EQ(rig.common.calls()[0].a[1], c.exit_code);
            EXPECT_EQ(rig.h.v0(), exits);
            // A common exit ends the handler before it plays anything, and its answer is passed on
            // as the result. Without an exit the result is 0, although the next state is entered
            // in the same call.
            if (exits) {
                EXPECT_TRUE(rig.play.calls().empty());
                continue;
            }
            EXPECT_EQ(rig.play.calls()[0].a[0], ps);
            EXPECT_EQ(rig.play.calls()[0].a[1], c.animation);
            EXPECT_EQ(rig.entered(), std::vector<uint32_t>{c.next});
            // Only func_80262E20 turns the body half round as it goes on: 0x1234 + 0x8000 =
            // 0x9234. The others must leave the angle alone.
            EXPECT_EQ(rig.h.rdram.half(body + 0x1C), c.handler == func_80262E20 ? 0x9234u : 0x1234u);
        }
    }
}

// The first part moves on when its end is near. The second part repeats until input 0x0001
// arrives, even if its end is near, and the third part leads to 0x0C400201. Sounds depend on the
// exact frame as well as the part: frame 7 sounds in the first part, while 8 is silent.
TEST(Group16_120, IdleSequence) {
    struct Case {
        const char* what;
        int16_t sub_state, frame;
        uint16_t input;
        uint32_t near;
        int16_t sub_after;
        std::vector<uint32_t> sounds;
        std::vector<uint32_t> entered;
        uint32_t event;
    } cases[] = {
        {"frame 49", 0, 49, 0, 0, 0, {0x24168081}, {}, 0x20000},
        {"frame 7", 0, 7, 0, 0, 0, {0x062C0081}, {}, 0},
        {"frame 81", 0, 81, 0, 0, 0, {0x062C0081}, {}, 0},
        {"frame 8", 0, 8, 0, 0, 0, {}, {}, 0},
        {"end of the first part", 0, 90, 0, 1, 1, {}, {}, 0},
        {"second part, frame 25", 1, 25, 0, 0, 1, {0x062C0081}, {}, 0},
        {"second part, frame 26", 1, 26, 0, 1, 1, {}, {}, 0},
        {"second part, frame 9", 1, 9, 0, 1, 1, {0x062C0081}, {}, 0},
        {"second part, frame 44", 1, 44, 0, 1, 1, {0x062C0081}, {}, 0},
        {"an input ends it", 1, 25, 0x0001, 0, 2, {}, {}, 0},
        {"the last part ends", 2, 0, 0, 1, 2, {}, {0x0C400201}, 0},
        {"exit by 0x0400", 0, 49, 0x0404, 0, 0, {}, {0x00020226}, 0},
        {"exit by 0x0004", 0, 49, 0x0004, 0, 0, {}, {0x0100088C}, 0},
        {"exit by 0x0008", 0, 49, 0x0008, 0, 0, {}, {0x00000050}, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.frame = c.frame;
        rig.near = c.near;
        rig.input(c.input);
        rig.h.rdram.write(ps + 0x18, {static_cast<uint8_t>(c.sub_state >> 8), static_cast<uint8_t>(c.sub_state)});
        rig.h.args({ps}).sets({reg::v0}).call(func_8026168C, {player_area});
        EXPECT_EQ(static_cast<int16_t>(rig.h.rdram.half(ps + 0x18)), c.sub_after) << c.what;
        EXPECT_EQ(rig.sounds(), c.sounds) << c.what;
        EXPECT_EQ(rig.entered(), c.entered) << c.what;
        EXPECT_EQ(rig.h.rdram.word(ps + 8), c.event) << c.what;
        // 0x040C joins the three exit bits 0x0400, 0x0008 and 0x0004. Input 0x0001 is not among
        // them: it changes the sub-state, and the handler still returns 0.
        const bool input_exit = (c.input & 0x040C) != 0;
        EXPECT_EQ(rig.h.v0(), input_exit ? 1u : 0u) << c.what;
        if (!input_exit) {
            // Input moves the second part to the third within the call, so animation 26 plays at
            // once. The end of the first part shows only in the next call: sub-state 0 becomes 1,
            // but 25 is still the animation played.
            const uint32_t animation = c.sub_after == 2 ? 26 : c.sub_state == 1 ? 27 : 25;
            EXPECT_EQ(rig.play.calls()[0].a[1], animation) << c.what;
        }
    }
}

// Deep water is decided first, then input 0x0040, and last the value at 0xAE, where anything below
// 256 leads to 0x00021311. With the surface at 900 the limit is 800, so 799 is deep and 800 is
// not. Read as unsigned, -500 would be 65036 and a height of -550 would wrongly count as deep.
TEST(Group16_120, PreCheckOfTheStationaryStates) {
    struct Case {
        const char* what;
        float y;
        uint32_t code;
        uint16_t input;
        int16_t value;
        // The complete sequence across all fakes, so an extra call or a changed order fails too.
        // State 0x1325 puts one more call in front of the usual two.
        std::vector<fn::Id> calls;
        uint32_t entered;
        int16_t water = 900; // deep means below water - 100
    } cases[] = {
        {"deep under water", 799, 0x0C400201, 0, 0, {fn::func_802521A0, fn::func_80253488}, 0},
        {"deep, state 0x1325", 799, 0x00001325, 0, 0, {fn::func_8024983C, fn::func_802521A0, fn::func_80253488}, 0},
        {"fall-off input", 800, 0x0C400201, 0x0040, 0, {fn::func_802521A0, fn::func_80253178}, 0x00020339},
        {"state 0x0002020E", 900, 0x0002020E, 0, 0, {}, 0},
        {"value 256", 900, 0x0C400201, 0, 256, {}, 0},
        {"value 255", 900, 0x0C400201, 0, 255, {fn::func_802521A0, fn::func_80253178}, 0x00021311},
        {"value -1 is below 256", 900, 0x0C400201, 0, -1, {fn::func_802521A0, fn::func_80253178}, 0x00021311},
        // the water height is signed: 50 below a surface at -500 is not deep
        {"water -500, y -550", -550, 0x0C400201, 0, 0, {fn::func_802521A0, fn::func_80253178}, 0x00021311, -500},
        {"water -500, y -601", -601, 0x0C400201, 0, 0, {fn::func_802521A0, fn::func_80253488}, 0, -500},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8024983C> music;
        Fake<fn::func_802521A0> camera;
        Fake<fn::func_80253488> surface([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Fake<fn::func_80253178> change([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_f32(ps + 0x40, c.y);
        h.rdram.write(ps + 0x76, {static_cast<uint8_t>(static_cast<uint16_t>(c.water) >> 8), static_cast<uint8_t>(c.water)});
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write(ps + 2, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        h.rdram.write(ps + 0xAE, {static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)});
        h.args({ps}).sets({reg::v0}).call(func_80263784);
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
        }
        EXPECT_EQ(seen, c.calls) << c.what;
        // The fakes for both outcomes answer 1, so the result must be 1 whenever the check acted
        // and 0 when it left the state alone.
        EXPECT_EQ(h.v0(), c.calls.empty() ? 0u : 1u) << c.what;
        for (const auto& call : call_log()) {
            // func_8024983C takes 0 in a0 instead of the state, so it is left out here and checked
            // below.
            if (call.callee != fn::func_8024983C) {
                EXPECT_EQ(call.a[0], ps) << c.what;
            }
        }
        if (c.entered != 0) {
            EXPECT_EQ(change.calls()[0].a[1], c.entered) << c.what;
            EXPECT_EQ(change.calls()[0].a[2], 0u) << c.what;
        }
        if (!music.calls().empty()) {
            EXPECT_EQ(music.calls()[0].a[0], 0u);
        }
    }
}
