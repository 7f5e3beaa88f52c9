// Game object record: the state and frame-count rules around the behaviour script.
#include "game_test_kit.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t obj = 0x8033D488 + 3 * 0x260;
constexpr uint32_t current = 0x80361160;
constexpr uint32_t script = 0x80400000;         // one command whose top byte is 0x2A
constexpr uint32_t command_table = 0x8038B9B0;  // command routines by top byte (game data)
constexpr uint32_t behaviour = 0x80401000;      // the command's routine in these tests

constexpr uint32_t state = obj + 0x14C, sub_state = obj + 0x150, frames = obj + 0x154, seen_state = obj + 0x18C;

struct Seen {
    int32_t sub_state, frames;
};

// One object whose script runs the behaviour below; no per-frame services are asked for.
struct ObjectFrame : Harness {
    ObjectFrame() {
        rdram.write_words(current, {obj});
        rdram.write_words(obj + 0x1CC, {script});
        rdram.write_words(script, {0x2A000000});
        rdram.write_words(command_table + 4 * 0x2A, {behaviour});
        rdram.write_words(obj + 0x1A0, {0xFFFFFFFF});
    }
    void plant(int32_t state_now, int32_t seen, int32_t sub, int32_t count) {
        rdram.write_words(state, {static_cast<uint32_t>(state_now), static_cast<uint32_t>(sub),
                                  static_cast<uint32_t>(count)});
        rdram.write_words(seen_state, {static_cast<uint32_t>(seen)});
    }
    int32_t word(uint32_t at) { return static_cast<int32_t>(rdram.word(at)); }
    void frame() { call(func_80385C00, {{state, 12}, {seen_state, 4}, {obj + 0x1CC, 4}, {0x80361164, 4}}); }
};

} // namespace

// Each row: the record before the frame, what the behaviour writes (-1: nothing), what
// the behaviour sees and what the record holds after the frame.
TEST(Group16_101, StateAndFrameCountAroundTheBehaviour) {
    struct Row {
        const char* name;
        int32_t state, seen, sub, frames;
        int32_t writes_state;
        Seen during;
        int32_t state_after, seen_after, sub_after, frames_after;
    };
    const Row rows[] = {
        {"steady state counts its frames", 2, 2, 7, 5, -1, {7, 5}, 2, 2, 7, 6},
        {"state set elsewhere restarts before the behaviour", 4, 2, 7, 5, -1, {0, 0}, 4, 4, 0, 1},
        {"state set by the behaviour restarts after it", 2, 2, 7, 5, 3, {7, 5}, 3, 3, 0, 0},
        {"the same state again keeps counting", 2, 2, 7, 5, 2, {7, 5}, 2, 2, 7, 6},
        {"the count stops at 0x3FFFFFFF", 1, 1, 0, 0x3FFFFFFF, -1, {0, 0x3FFFFFFF}, 1, 1, 0, 0x3FFFFFFF},
        {"the count reaches 0x3FFFFFFF", 1, 1, 0, 0x3FFFFFFE, -1, {0, 0x3FFFFFFE}, 1, 1, 0, 0x3FFFFFFF},
    };
    for (const Row& row : rows) {
        std::vector<Seen> seen;
        IndirectFake routine(behaviour, [&](uint8_t* rdram, velkor_context* ctx) {
            seen.push_back({static_cast<int32_t>(lw(rdram, sub_state)), static_cast<int32_t>(lw(rdram, frames))});
            if (row.writes_state >= 0) {
                sw(rdram, state, static_cast<uint32_t>(row.writes_state));
            }
            set_gpr(ctx, reg::v0, 1); // ends the object's turn
        });
        ObjectFrame h;
        h.plant(row.state, row.seen, row.sub, row.frames);
        h.frame();
        ASSERT_EQ(seen.size(), 1u) << row.name;
        EXPECT_EQ(seen[0].sub_state, row.during.sub_state) << row.name;
        EXPECT_EQ(seen[0].frames, row.during.frames) << row.name;
        EXPECT_EQ(h.word(state), row.state_after) << row.name;
        EXPECT_EQ(h.word(seen_state), row.seen_after) << row.name;
        EXPECT_EQ(h.word(sub_state), row.sub_after) << row.name;
        EXPECT_EQ(h.word(frames), row.frames_after) << row.name;
    }
}

// A state written during one frame gives the next frame's behaviour a count and a
// sub-state of 0, whatever the behaviour left in them; then the count goes on.
TEST(Group16_101, NewStateStartsTheNextFrameAtZero) {
    int frame = 0;
    std::vector<Seen> seen;
    IndirectFake routine(behaviour, [&](uint8_t* rdram, velkor_context* ctx) {
        seen.push_back({static_cast<int32_t>(lw(rdram, sub_state)), static_cast<int32_t>(lw(rdram, frames))});
        if (frame == 0) {
            sw(rdram, state, 6);
            sw(rdram, sub_state, 9);
            sw(rdram, frames, 40);
        }
        set_gpr(ctx, reg::v0, 1);
    });
    ObjectFrame h;
    h.plant(5, 5, 2, 11);
    for (frame = 0; frame < 3; ++frame) {
        h.frame();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].frames, 11);
    EXPECT_EQ(seen[1].sub_state, 0);
    EXPECT_EQ(seen[1].frames, 0);
    EXPECT_EQ(seen[2].frames, 1);
    EXPECT_EQ(h.word(state), 6);
    EXPECT_EQ(h.word(frames), 2);
}

// The commands run until one ends the turn; the script position is kept for the next frame.
TEST(Group16_101, CommandsRunUntilOneEndsTheTurn) {
    constexpr uint32_t step = 0x80401100;
    std::vector<std::string> order;
    IndirectFake advance(step, [&](uint8_t* rdram, velkor_context* ctx) {
        order.push_back("step");
        sw(rdram, 0x80361164, lw(rdram, 0x80361164) + 4);
        set_gpr(ctx, reg::v0, 0);
    });
    IndirectFake routine(behaviour, [&](uint8_t* rdram, velkor_context* ctx) {
        order.push_back("behaviour");
        sw(rdram, 0x80361164, lw(rdram, 0x80361164) + 4);
        set_gpr(ctx, reg::v0, 1);
    });
    ObjectFrame h;
    h.rdram.write_words(script, {0x11000000, 0x11000000, 0x2A000000, 0x2A000000});
    h.rdram.write_words(command_table + 4 * 0x11, {step});
    h.plant(0, 0, 0, 0);
    h.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"step", "step", "behaviour"}));
    EXPECT_EQ(h.rdram.word(obj + 0x1CC), script + 12);
    h.frame();
    EXPECT_EQ(order.size(), 4u);
    EXPECT_EQ(h.rdram.word(obj + 0x1CC), script + 16);
}
