// Audio command builders and memory pools.
#include "object_lists.h"

#include <map>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t commands = 0x80320000;
constexpr uint32_t note = 0x80321000;
// The commands carry this address without its 0x80000000 base: state + 0xB0 appears in them as
// 0x003220B0.
constexpr uint32_t state = 0x80322000;

// A command is two words. The end address is not included, so equal addresses give an empty list.
std::vector<std::pair<uint32_t, uint32_t>> read_commands(Harness& h, uint32_t from, uint32_t to) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t at = from; at < to; at += 8) out.emplace_back(h.rdram.word(at), h.rdram.word(at + 4));
    return out;
}

// The six commands the delay effect uses, run on a byte-addressed working memory and an
// RDRAM map, with the resampler at pitch 0x8000 (a plain copy).
struct AudioModel {
    // Reading a byte that was never written gives 0, because a map's operator[] inserts a zero.
    // Both memories outlive a single run, which lets bytes saved by one command list be loaded by
    // the next.
    std::map<uint32_t, uint8_t> dmem;
    std::map<uint32_t, uint8_t> ram;
    // Command 0x08 sets these for the load, save and resample commands after it, so a list must
    // send it before them. Clear and move carry their own lengths.
    uint32_t in = 0, out = 0, count = 0;
    void run(const std::vector<std::pair<uint32_t, uint32_t>>& list) {
        for (auto [w0, w1] : list) {
            const uint32_t op = w0 >> 24, lo = w0 & 0xFFFF;
            switch (op) {
            case 0x02: for (uint32_t i = 0; i < (w1 & 0xFFFF); ++i) dmem[lo + i] = 0; break;
            case 0x04: for (uint32_t i = 0; i < count; ++i) dmem[in + i] = ram[w1 + i]; break;
            case 0x06: for (uint32_t i = 0; i < count; ++i) ram[w1 + i] = dmem[out + i]; break;
            case 0x08: in = lo; out = w1 >> 16; count = w1 & 0xFFFF; break;
            case 0x0A: {
                // The move goes through a temporary copy, so the target still gets the original
                // bytes when the two ranges overlap.
                std::vector<uint8_t> tmp;
                for (uint32_t i = 0; i < (w1 & 0xFFFF); ++i) tmp.push_back(dmem[lo + i]);
                for (uint32_t i = 0; i < tmp.size(); ++i) dmem[(w1 >> 16) + i] = tmp[i];
                break;
            }
            case 0x05:
                // A failed ASSERT_EQ leaves only run(), which must return void for it; the test is
                // marked as failed but goes on.
                ASSERT_EQ(lo, 0x8000u);
                for (uint32_t i = 0; i < count; ++i) dmem[out + i] = dmem[in + i];
                break;
            default: ADD_FAILURE() << "unexpected command " << std::hex << w0;
            }
        }
    }
};

} // namespace

// Junk in the upper bits shows which parts count: the low half of the fourth and fifth arguments
// (0x8ABC, 0x0180) and the low byte of the sixth (0x02) reach the commands, while the third goes
// in whole.
TEST(Group13_182, ResamplePair) {
    Harness h;
    h.rdram.write_words(note + 0x34, {0x80322000});
    h.args({commands, note, 0x01800140, 0x00018ABC}).stack_args({0xABCD0180, 0x12345602}).sets({reg::v0});
    h.call(func_803160DC, {{commands, 16}});
    EXPECT_EQ(h.v0(), commands + 16);
    // One command more than expected is read; its zeros show that nothing is written after the
    // pair.
    EXPECT_EQ(read_commands(h, commands, commands + 24),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x08000180, 0x01800140}, {0x05028ABC, 0x00322020}, {0, 0}}));
    // The fourth argument is also stored in its home slot on the caller's stack, in full, with the
    // upper half that the command drops.
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 0x0C), 0x00018ABCu);
}

// The effect puts the old delay's bytes in front of the channel and resamples the channel to fill
// the rest. In the first row 4 kept bytes and 68 resampled ones make 72: 64 go back to the
// channel, and the last 8, from 0x240 on, are saved for the next update.
TEST(Group13_182, DelayEffectRuns) {
    struct Case {
        uint32_t mode, flags;
        uint16_t x, y;
        std::vector<std::pair<uint32_t, uint32_t>> words;
        uint16_t h10, h12;
    };
    // n = 64; note halfwords +0x0C 8, +0x0E 12, +0x10 4, +0x12 6; pitch (64 << 15) / (64 + x - y).
    const Case cases[] = {
        {1, 0, 8, 4, {{0x08000200, 4}, {0x04000000, 0x003220B0}, {0x080004C0, (0x204u << 16) | 68},
                      {0x05007878, 0x00322090}, {0x0A000200, (0x4C0u << 16) | 64}, {0x08000000, (0x240u << 16) | 8},
                      {0x06000000, 0x003220B0}}, 8, 0},
        {2, 1, 12, 6, {{0x02000200, 6}, {0x08000600, (0x206u << 16) | 70}, {0x05017507, 0x00322090},
                       {0x0A000200, (0x600u << 16) | 64}, {0x08000000, (0x240u << 16) | 12}, {0x06000000, 0x003220B0}}, 0, 12},
    };
    // The pitches are rounded down: 2097152 / 68 gives 30840 (0x7878) and 2097152 / 70 gives 29959
    // (0x7507). Flag 1 in the second row clears the 6 old bytes instead of loading them, and it
    // also goes into the resample command.
    for (const Case& c : cases) {
        Harness h;
        h.rdram.plant_table<uint16_t>(note + 0x0C, {8, 12, 4, 6});
        h.rdram.write_words(note + 0x34, {state});
        h.args({commands, note, 64, c.flags}).stack_args({c.mode}).sets({reg::v0});
        h.call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
        const auto words = read_commands(h, commands, h.v0());
        EXPECT_EQ(words, c.words) << c.mode;
        // The halfword of the mode in use takes the new delay, to be the old one next time. The
        // other mode's is zeroed, so a change of mode starts without an old delay.
        EXPECT_EQ(h.rdram.half(note + 0x10), c.h10);
        EXPECT_EQ(h.rdram.half(note + 0x12), c.h12);
    }
    // No delay before: nothing is loaded; no delay after: nothing is kept.
    Harness h;
    h.rdram.plant_table<uint16_t>(note + 0x0C, {0, 0, 0, 0});
    h.rdram.write_words(note + 0x34, {state});
    h.args({commands, note, 64, 0}).stack_args({1}).sets({reg::v0}).call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
    EXPECT_EQ(read_commands(h, commands, h.v0()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x080004C0, (0x200u << 16) | 64}, {0x05008000, 0x00322090},
                                                           {0x0A000200, (0x4C0u << 16) | 64}}));
    // Other modes write nothing.
    h.args({commands, note, 64, 0}).stack_args({0}).sets({reg::v0}).call(func_803166FC);
    EXPECT_EQ(h.v0(), commands);
    // The delay halfwords are unsigned: 0x8000 gives the divisor 64 + 32768 and pitch 63.
    h.rdram.plant_table<uint16_t>(note + 0x0C, {0x8000, 0, 0, 0});
    h.args({commands, note, 64, 0}).stack_args({1}).sets({reg::v0}).call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
    EXPECT_EQ(read_commands(h, commands, h.v0()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x080004C0, (0x200u << 16) | 0x8040}, {0x0500003F, 0x00322090},
                                                           {0x0A000200, (0x4C0u << 16) | 64}, {0x08000000, (0x240u << 16) | 0x8000},
                                                           {0x06000000, 0x003220B0}}));
    // Mode 2 reads its halfwords unsigned too: +0x0E 8 and +0x12 0x8000.
    h.rdram.plant_table<uint16_t>(note + 0x0C, {0, 8, 0, 0x8000});
    h.args({commands, note, 64, 0}).stack_args({2}).sets({reg::v0}).call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
    // 64 + 8 - 32768 is -32696, whose low half 0x8048 fills the count field. 2097152 / -32696 is
    // rounded towards zero to -64, stored as 0xFFC0.
    EXPECT_EQ(read_commands(h, commands, h.v0()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x08000200, 0x8000}, {0x04000000, 0x003220B0},
                                                           {0x08000600, (0x8200u << 16) | 0x8048}, {0x0500FFC0, 0x00322090},
                                                           {0x0A000200, (0x600u << 16) | 64}, {0x08000000, (0x240u << 16) | 8},
                                                           {0x06000000, 0x003220B0}}));
    // Mode 2's new delay 0x8000 gives the divisor 64 + 32768 as in mode 1.
    h.rdram.plant_table<uint16_t>(note + 0x0C, {0, 0x8000, 0, 0});
    h.args({commands, note, 64, 0}).stack_args({2}).sets({reg::v0}).call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
    EXPECT_EQ(read_commands(h, commands, h.v0()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x08000600, (0x200u << 16) | 0x8040}, {0x0500003F, 0x00322090},
                                                           {0x0A000200, (0x600u << 16) | 64}, {0x08000000, (0x240u << 16) | 0x8000},
                                                           {0x06000000, 0x003220B0}}));
    // And 0x8000 kept from the last update gives the divisor 64 + 8 - 32768 and pitch -64.
    h.rdram.plant_table<uint16_t>(note + 0x0C, {8, 0, 0x8000, 0});
    h.args({commands, note, 64, 0}).stack_args({1}).sets({reg::v0}).call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
    EXPECT_EQ(read_commands(h, commands, h.v0()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x08000200, 0x8000}, {0x04000000, 0x003220B0},
                                                           {0x080004C0, (0x8200u << 16) | 0x8048}, {0x0500FFC0, 0x00322090},
                                                           {0x0A000200, (0x4C0u << 16) | 64}, {0x08000000, (0x240u << 16) | 8},
                                                           {0x06000000, 0x003220B0}}));
}

TEST(Group13_182, DelayEffectDelaysTheChannel) {
    // Two updates of 16 bytes with a steady delay of 4: the second update's channel starts
    // with the last 4 bytes of the first.
    AudioModel model;
    Harness h;
    // Equal old and new delays make the divisor 16 and so the pitch 0x8000, the only one the model
    // takes. Each call stores 4 at +0x10 again, which keeps the second update steady.
    h.rdram.plant_table<uint16_t>(note + 0x0C, {4, 0, 4, 0});
    h.rdram.write_words(note + 0x34, {state});
    std::vector<uint8_t> out;
    for (int update = 0; update < 2; ++update) {
        for (uint32_t i = 0; i < 16; ++i) model.dmem[0x4C0 + i] = static_cast<uint8_t>(update * 16 + i + 1);
        // Nothing has been saved before the first update, so it passes flag 1 and starts from
        // cleared bytes.
        h.args({commands, note, 16, update == 0 ? 1u : 0u}).stack_args({1}).sets({reg::v0});
        h.call(func_803166FC, {{commands, 0x40}, {note + 0x10, 4}});
        model.run(read_commands(h, commands, h.v0()));
        for (uint32_t i = 0; i < 16; ++i) out.push_back(model.dmem[0x4C0 + i]);
    }
    std::vector<uint8_t> expected = {0, 0, 0, 0};
    // The output is the input moved back by 4: the first update ends with 12, the second starts
    // with the saved 13 to 16 and ends with 28. Bytes 29 to 32 are left in the model's RAM.
    for (uint8_t v = 1; v <= 28; ++v) expected.push_back(v);
    EXPECT_EQ(out, expected);
}

TEST(Group13_182, DelayEffectDivisionBreaks) {
    struct Case {
        uint16_t x, y, n;
        const char* vram;
    };
    // Each row makes n + x - y zero on a path with its own division: no delay, only an old one (6
    // + 0 - 6), and both (6 + 4 - 10). With only a new delay the divisor is n + x, which is above
    // 0.
    const Case cases[] = {{0, 0, 0, "0x80316850"}, {0, 6, 6, "0x803168B4"}, {4, 10, 6, "0x80316904"}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.plant_table<uint16_t>(note + 0x0C, {c.x, 0, c.y, 0});
        h.args({commands, note, c.n, 0}).stack_args({1});
        EXPECT_GAME_EXIT(h.call(func_803166FC), std::string("Encountered break at original vram ") + c.vram);
    }
}

// The routine rewinds the parent pool at 0x80220EA8 to its start and cuts sub-pools from it by the
// given sizes. A pool is four words: start, next free address, size, and one that is set to 0.
TEST(Group13_182, SubPools) {
    constexpr uint32_t sizes = 0x80323000;
    // func_80317040 and func_803170B4, as their callers use them.
    Fake<fn::func_80317040> alloc([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t pool = gpr(ctx, reg::a0), size = (gpr(ctx, reg::a1) + 15) & ~15u;
        const uint32_t next = lw(rdram, pool + 4);
        // A request fits if its rounded end does not pass the end of the pool, here 0x80250000.
        // The caller gets the old free address, or 0 if there is no room.
        if (lw(rdram, pool) + lw(rdram, pool + 8) >= next + size) {
            sw(rdram, pool + 4, next + size);
            returns(ctx, next);
        } else {
            returns(ctx, 0);
        }
    });
    Fake<fn::func_803170B4> init([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t pool = gpr(ctx, reg::a0), block = (gpr(ctx, reg::a1) + 15) & ~15u;
        sw(rdram, pool, block);
        sw(rdram, pool + 4, block);
        sw(rdram, pool + 8, gpr(ctx, reg::a2));
        sw(rdram, pool + 12, 0);
    });
    Harness h;
    // The free address starts at 0x80245000, so a first block at 0x80240000 proves the rewind, and
    // the second round must give the same addresses again.
    h.rdram.write_words(0x80220EA8, {0x80240000, 0x80245000, 0x10000});
    h.rdram.write_words(sizes, {0x3000, 0, 0, 0x2000});
    for (int round = 0; round < 2; ++round) {
        h.args({sizes}).call(func_80317184, {{0x80220EAC, 4}, {0x80220EC8, 16}, {0x80220EF8, 16}});
        EXPECT_EQ(h.rdram.word(0x80220EC8), 0x80240000u) << round;
        EXPECT_EQ(h.rdram.word(0x80220ED0), 0x3000u);
        // The second block follows the first at 0x80240000 + 0x3000, and its 0x2000 bytes bring
        // the free address to 0x80245000.
        EXPECT_EQ(h.rdram.word(0x80220EF8), 0x80243000u);
        EXPECT_EQ(h.rdram.word(0x80220F00), 0x2000u);
        EXPECT_EQ(h.rdram.word(0x80220EAC), 0x80245000u);
    }
    // Two requests in each of two rounds: the zero sizes in words 1 and 2 ask for no memory.
    ASSERT_EQ(alloc.calls().size(), 4u);
    EXPECT_EQ(alloc.calls()[0].a[1], 0x3000u);
    EXPECT_EQ(alloc.calls()[1].a[1], 0x2000u);
}
