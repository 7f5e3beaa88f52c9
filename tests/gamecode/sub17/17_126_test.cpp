// Object script commands: flow control.
#include "game_test_kit.h"
#include "layout_kit.h"

#include <cstdint>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t object = 0x80340000;
constexpr uint32_t script = 0x80240000;
constexpr uint32_t child = 0x80345000;
// The memory a command may touch in these tests: the script position, the running object and the
// spawned child.
constexpr gvda::testing::Range changes[] = {{0x80361164, 4}, {object, 0x260}, {child, 0x260}};

// Runs one handler at a time without the interpreter, on an object and a script position planted
// by the constructor. Segment 0x13 starts at 0x00250000, away from the script, so a resolved
// target cannot be mistaken for a local position.
struct Script {
    gvda::testing::LayoutServices segments;
    Harness h;
    explicit Script(std::initializer_list<uint32_t> words) {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361164, {script});
        h.rdram.write_words(script, words);
        h.rdram.write_words(gvda::testing::segment_table + 4 * 0x13, {0x00250000});
    }
    // Position and stack stay in memory between calls, so successive runs continue from one
    // another. The result is 0 to go on and 1 to end the frame.
    uint32_t run(velkor_func_t* handler) {
        h.sets({reg::v0}).call(handler, {changes[0], changes[1], changes[2]});
        return h.v0();
    }
    uint32_t p() { return h.rdram.word(0x80361164); }
    uint32_t depth() { return h.rdram.word(object + 0x1D0); }
    uint32_t stack(uint32_t i) { return h.rdram.word(object + 0x1D4 + 4 * i); }
};

} // namespace

TEST(Group17_126, FlagAndModelCommands) {
    Fake<fn::func_8029F6BC> set10;
    struct Case {
        velkor_func_t* handler;
        uint16_t before, after;
    };
    // The first handler clears bit 0 (0x0015 to 0x0014) and the second sets bit 2 (0x0011 to
    // 0x0015). The third leaves the halfword alone and calls func_8029F6BC, which accounts for the
    // single call expected after the loop.
    for (const Case& c : {Case{func_80383EA0, 0x0015, 0x0014}, Case{func_80383EE4, 0x0011, 0x0015}, Case{func_80383E5C, 0x0001, 0x0001}}) {
        Script s({0x0A000000});
        s.h.rdram.plant_table<uint16_t>(object + 2, {c.before});
        EXPECT_EQ(s.run(c.handler), 0u);
        EXPECT_EQ(s.h.rdram.half(object + 2), c.after);
        EXPECT_EQ(s.p(), script + 4);
    }
    EXPECT_EQ(set10.calls().size(), 1u);

    // The low half of the command is an index into the table whose address is at 0x8032DDC4; index
    // 2 picks 0x333.
    Script s({0x1B000002});
    s.h.rdram.write_words(0x8032DDC4, {0x80260000});
    s.h.rdram.write_words(0x80260000, {0x111, 0x222, 0x333});
    EXPECT_EQ(s.run(func_80383F24), 0u);
    EXPECT_EQ(s.h.rdram.word(object + 0x14), 0x333u);
}

TEST(Group17_126, SpawnCommands) {
    for (velkor_func_t* handler : {func_80383F94, func_8038401C, func_803840B4}) {
        Fake<fn::func_8029ED20> create([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        Fake<fn::func_8029F0E0> attach;
        // Three words: the command, then two that are passed on as they stand. The last one stays
        // a segmented address, unresolved at this point.
        Script s({0x2C00FFF9, 0x00000017, 0x13000100});
        s.h.rdram.write_words(object + 0x6C, {0x5555});
        EXPECT_EQ(s.run(handler), 0u);
        EXPECT_EQ(s.p(), script + 12);
        ASSERT_EQ(create.calls().size(), 1u);
        EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{object, 0, 0x17, 0x13000100}));
        ASSERT_EQ(attach.calls().size(), 1u);
        EXPECT_EQ(attach.calls()[0].a[0], child);
        EXPECT_EQ(attach.calls()[0].a[1], object);
        // Only func_8038401C stores the child in its parent.
        EXPECT_EQ(s.h.rdram.word(object + 0x6C), handler == func_8038401C ? child : 0x5555u);
        // Only func_803840B4 uses the low half of the command, sign-extended: 0xFFF9 becomes -7.
        EXPECT_EQ(s.h.rdram.word(child + 0x144), handler == func_803840B4 ? 0xFFFFFFF9u : 0u);
    }
}

TEST(Group17_126, StopCommandsStayOnTheCommand) {
    for (velkor_func_t* handler : {func_80384164, func_80384188, func_803841A0}) {
        Script s({0});
        s.h.rdram.plant_table<int16_t>(object + 0x74, {3});
        EXPECT_EQ(s.run(handler), 1u);
        // The position does not move, so the same command would run again in the next frame.
        EXPECT_EQ(s.p(), script);
        EXPECT_EQ(s.h.rdram.half(object + 0x74), handler == func_80384164 ? 0u : 3u);
    }
}

TEST(Group17_126, CallReturnAndJump) {
    Script s({0x0C000000, 0x13000040});
    EXPECT_EQ(s.run(func_803841B8), 0u);
    EXPECT_EQ(s.p(), 0x80250040u);
    EXPECT_EQ(s.depth(), 1u);
    // The return address is script + 8 because a call takes two words, the command and its target.
    EXPECT_EQ(s.stack(0), script + 8);
    EXPECT_EQ(s.run(func_80384224), 0u);
    EXPECT_EQ(s.p(), script + 8);
    EXPECT_EQ(s.depth(), 0u);

    Script j({0x04000000, 0x13000080});
    EXPECT_EQ(j.run(func_8038438C), 0u);
    EXPECT_EQ(j.p(), 0x80250080u);
    // A jump pushes nothing, so no return belongs to it.
    EXPECT_EQ(j.depth(), 0u);
}

TEST(Group17_126, WaitsHoldForNFramesIncludingTheLast) {
    struct Case {
        velkor_func_t* handler;
        uint32_t word;
        int32_t variable;
        int frames;
    };
    // The first handler takes its count from the command, the second from the variable named by
    // the command's second byte: 5 means + 0x88 + 20. A count of 0 still costs one frame, the same
    // as 1.
    const Case cases[] = {
        {func_8038425C, 0x11000003, 0, 3}, {func_8038425C, 0x11000001, 0, 1}, {func_8038425C, 0x11000000, 0, 1},
        {func_803842E4, 0x12050000, 4, 4}, {func_803842E4, 0x12050000, 0, 1},
    };
    for (const Case& c : cases) {
        Script s({c.word});
        s.h.rdram.write_words(object + 0x88 + 4 * 5, {static_cast<uint32_t>(c.variable)});
        int frames = 0;
        // With a count of 3 the counter goes 0, 1, 2; the third call moves on and clears it, still
        // ending the frame. The limit of 10 stops a wait that never finishes.
        do {
            EXPECT_EQ(s.run(c.handler), 1u);
            ++frames;
        } while (s.p() == script && frames < 10);
        EXPECT_EQ(frames, c.frames) << std::hex << c.word;
        EXPECT_EQ(s.h.rdram.half(object + 0x1F4), 0u);
        EXPECT_EQ(s.p(), script + 4);
    }
}

TEST(Group17_126, CountedLoopsRunTheirBodyNTimes) {
    for (auto [start, end] : {std::pair<velkor_func_t*, velkor_func_t*>{func_803843E0, func_803844C0},
                              std::pair<velkor_func_t*, velkor_func_t*>{func_80384450, func_80384554}}) {
        // The first kind keeps its count in the second byte of the command, the other kind in the
        // low end.
        Script s({start == func_803843E0 ? 0x25030000u : 0x26000003u, 0x00000000, 0x27000000});
        EXPECT_EQ(s.run(start), 0u);
        EXPECT_EQ(s.p(), script + 4);
        // A loop takes two stack entries, the body's address and the rounds left.
        EXPECT_EQ(s.depth(), 2u);
        EXPECT_EQ(s.stack(0), script + 4);
        EXPECT_EQ(s.stack(1), 3u);
        // Starts at 1 because the start command already leads into the body. The count then drops
        // from 3 to 2 and 1, each going back, and at 0 both entries are popped.
        int rounds = 1;
        for (;;) {
            s.h.rdram.write_words(0x80361164, {script + 8}); // the body ran: at the loop end
            const uint32_t v0 = s.run(end);
            // One kind of loop end gives up the frame on every pass, the last included; the other
            // runs on within the frame.
            EXPECT_EQ(v0, end == func_803844C0 ? 1u : 0u);
            if (s.p() == script + 12) {
                break;
            }
            EXPECT_EQ(s.p(), script + 4);
            ++rounds;
            ASSERT_LT(rounds, 10);
        }
        EXPECT_EQ(rounds, 3);
        EXPECT_EQ(s.depth(), 0u);
    }
}

TEST(Group17_126, EndlessLoopAndNativeCall) {
    Script s({0x28000000, 0, 0x29000000});
    EXPECT_EQ(s.run(func_803845E8), 0u);
    EXPECT_EQ(s.p(), script + 4);
    for (int i = 0; i < 3; ++i) {
        s.h.rdram.write_words(0x80361164, {script + 8});
        EXPECT_EQ(s.run(func_80384634), 1u);
        EXPECT_EQ(s.p(), script + 4);
        // The loop end reads the body's address without popping it, so the stack neither grows nor
        // empties over the rounds.
        EXPECT_EQ(s.depth(), 1u);
    }

    IndirectFake native(0x80392000, [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x77); });
    Script n({0x2A000000, 0x80392000});
    EXPECT_EQ(n.run(func_80384678), 0u); // the routine's result is dropped
    EXPECT_EQ(n.p(), script + 8);
    EXPECT_EQ(native.calls().size(), 1u);
}

// The variable wait tests n - 1 - counter > 0 in 32-bit wrapping arithmetic: near the bottom of the
// s32 range the difference wraps to a positive value and the script stays on the command.
TEST(Group17_126, VariableWaitWrapsItsDifference) {
    struct Case {
        int32_t variable;
        uint16_t counter;
        bool stays;
    };
    // For INT32_MIN and counter 0 the difference wraps to 2147483647, so the script stays. For -5
    // it is -6, and for 2 with counter 1 it is 0; neither is above 0, so the script moves on.
    const Case cases[] = {
        {INT32_MIN, 0, true}, {INT32_MIN + 1, 5, true}, {-5, 0, false}, {INT32_MAX, 0, true}, {2, 1, false},
    };
    for (const Case& c : cases) {
        Script s({0x12050000});
        s.h.rdram.write_words(object + 0x88 + 4 * 5, {static_cast<uint32_t>(c.variable)});
        s.h.rdram.plant_table<uint16_t>(object + 0x1F4, {c.counter});
        EXPECT_EQ(s.run(func_803842E4), 1u);
        EXPECT_EQ(s.p(), c.stays ? script : script + 4) << c.variable;
        // Staying adds one to the counter; moving on clears it for the next wait.
        EXPECT_EQ(s.h.rdram.half(object + 0x1F4), c.stays ? c.counter + 1u : 0u) << c.variable;
    }
}
