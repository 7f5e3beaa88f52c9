// Frame timing marks, timing bars and camera shake presets.
#include "object_test_kit.h"

#include <tuple>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t banks = 0x8033C390;

} // namespace

// The index at 0x8032DF14 picks one of two 200-byte banks, and a mark's 64-bit time goes to offset
// 8 + 8 * mark, high word first. Mark 4 also flips the index and clears the leading halfword of
// the bank it flips to; the seeds 7 and 9 show which bank was touched.
TEST(Group14_134, TimingMarks) {
    struct Case {
        int16_t bank;
        uint32_t mark;
        int16_t want_bank;
    };
    for (const Case& c : {Case{0, 2, 0}, Case{1, 3, 1}, Case{0, 4, 1}, Case{1, 4, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.bank << " " << c.mark);
        Fake<fn::osGetTime_velkor> time{[](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x00000012);
            set_gpr(ctx, reg::v1, 0x3456789A);
        }};
        Harness h;
        put_s16(h, 0x8032DF14, c.bank);
        put_s16(h, banks, 7);
        put_s16(h, banks + 200, 9);
        h.args({c.mark}).call(func_8027E3E0, {{0x8032DF14, 2}, {banks, 400}});
        // The address uses the bank from before the call, because mark 4 is stored before the flip
        // counts. With bank 0 the time lands at banks + 40, although the index then reads 1.
        const uint32_t at = banks + 200 * static_cast<uint32_t>(c.bank) + 8 + 8 * c.mark;
        EXPECT_EQ(h.rdram.word(at), 0x12u);
        EXPECT_EQ(h.rdram.word(at + 4), 0x3456789Au);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8032DF14)), c.want_bank);
        const bool switched = c.mark == 4;
        EXPECT_EQ(h.rdram.half(banks), switched && c.want_bank == 0 ? 0u : 7u);
        EXPECT_EQ(h.rdram.half(banks + 200), switched && c.want_bank == 1 ? 0u : 9u);
    }
}

// A column is 30 plus 3 per millisecond since the base, fraction dropped: 1999 counts give 35.997,
// so 35. A start before the base is held at 30, and an end of 200000 counts, which would be column
// 630, is held at 319. An end equal to or before the start draws nothing.
TEST(Group14_134, TimingBarGoldenWords) {
    struct Case {
        const char* name;
        int64_t start, end; // counts from the base
        bool drawn;
        uint32_t x1, x2;
        uint16_t colour = 0x07C1;
    };
    // Clock 1,000,000 counts a second: 1 count a microsecond, 3 columns a millisecond.
    const Case cases[] = {
        {"from 1 to 10 ms", 1000, 10000, true, 33, 60},
        {"start before the base", -5000, 10000, true, 30, 60},
        {"end past the screen", 1000, 200000, true, 33, 319},
        {"truncated columns", 1999, 10666, true, 35, 61},
        {"empty", 10000, 10000, false, 0, 0},
        {"reversed", 10000, 1000, false, 0, 0},
        {"a colour with its top bit set", 1000, 10000, true, 33, 60, 0xF801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.rdram.write_words(0x80335910, {0, 1000000});
        h.rdram.write_words(0x8033B06C, {0x80310000});
        // The low word is zero, so a start of -5000 counts borrows from the high word and becomes
        // 0x4FFFFEC78. Comparing the low words alone would put it after the base.
        const uint64_t base = 0x0000000500000000ull;
        const uint64_t start = base + static_cast<uint64_t>(c.start), end = base + static_cast<uint64_t>(c.end);
        // Base and start fill the four argument registers, so the rest goes on the stack. The
        // upper halves of the last two words must be ignored: 0x10032 means row 50.
        h.args({static_cast<uint32_t>(base >> 32), static_cast<uint32_t>(base), static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start)})
            .stack_args({static_cast<uint32_t>(end >> 32), static_cast<uint32_t>(end), 0x10000 | 50, 0xFFFF0000u | c.colour})
            .call(func_8027E65C, {{0x8033B06C, 4}, {0x80310000, 24}});
        if (!c.drawn) {
            EXPECT_EQ(h.rdram.word(0x8033B06C), 0x80310000u);
            continue;
        }
        EXPECT_EQ(h.rdram.word(0x8033B06C), 0x80310018u);
        EXPECT_EQ(h.rdram.word(0x80310000), 0xE7000000u);
        EXPECT_EQ(h.rdram.word(0x80310004), 0u);
        EXPECT_EQ(h.rdram.word(0x80310008), 0xF7000000u);
        // The colour fills both halves of the word. For 0xF801 a sign-extended value would spoil
        // the upper half and give 0xFFFFF801 instead of 0xF801F801.
        EXPECT_EQ(h.rdram.word(0x8031000C), static_cast<uint32_t>(c.colour) << 16 | c.colour);
        // Coordinates are in quarter pixels, hence the extra shift by 2. Columns 33 to 60 give
        // 0xF60F00D0 and then 0x000840C8.
        EXPECT_EQ(h.rdram.word(0x80310010), 0xF6000000u | c.x2 << 14 | 52u << 2);
        EXPECT_EQ(h.rdram.word(0x80310014), c.x1 << 14 | 50u << 2);
    }
}

namespace {

using Shake = std::tuple<fn::Id, int32_t, int32_t, int32_t>;

struct Channels {
    Fake<fn::func_8028AEF0> c1;
    Fake<fn::func_8028AF4C> c2;
    Fake<fn::func_8028B00C> c3;
    Fake<fn::func_8029A3B4> c4;
};

// Keeps the shakes in call order, so the tables below also fix the order of the channels. The
// signed casts make a register holding 0xFFFF8000 compare as -0x8000.
std::vector<Shake> shakes() {
    std::vector<Shake> out;
    for (const auto& c : call_log()) {
        if (c.callee == fn::func_80383CB4) continue;
        out.emplace_back(c.callee, static_cast<int32_t>(c.a[0]), static_cast<int32_t>(c.a[1]), static_cast<int32_t>(c.a[2]));
    }
    return out;
}

} // namespace

TEST(Group14_134, FirstPresetTable) {
    const fn::Id c1 = fn::func_8028AEF0, c2 = fn::func_8028AF4C, c3 = fn::func_8028B00C, c4 = fn::func_8029A3B4;
    struct Case {
        int32_t preset;
        uint32_t flags;
        std::vector<Shake> want;
        bool clears;
    };
    // Flag 0x2000 or 0x4000 selects the other c2 and c3 values for presets 3 to 5, while c4 stays
    // the same. Preset 10 matches the two random numbers times 64, cut toward zero: 6.4 gives 6
    // and -63.36 gives -63. The last row shows that the upper half of the preset is ignored.
    const Case cases[] = {
        {1, 0, {}, true},
        {2, 0, {{c1, 96, 12, -0x8000}}, false},
        {3, 0x1000, {{c2, 128, 8, 0x4000}, {c3, 128, 8, 0x4000}, {c4, 256, 48, -0x8000}}, true},
        {3, 0x2000, {{c2, 512, 16, 4096}, {c3, 1024, 32, 4096}, {c4, 256, 48, -0x8000}}, true},
        {4, 0x4000, {{c2, 1024, 32, 4096}, {c3, 1536, 48, 4096}, {c4, 384, 64, -0x8000}}, true},
        {4, 0, {{c2, 256, 16, 0x4000}, {c3, 256, 16, 0x4000}, {c4, 384, 64, -0x8000}}, true},
        {5, 0, {{c2, 384, 32, 0x4000}, {c3, 512, 32, 0x4000}, {c4, 512, 80, -0x8000}}, true},
        {5, 0x6000, {{c2, 1536, 48, 4096}, {c3, 2048, 64, 4096}, {c4, 512, 80, -0x8000}}, true},
        {6, 0, {}, false},
        {7, 0, {}, false},
        {9, 0, {{c1, 96, 3, -0x8000}, {c3, 96, 3, -0x8000}}, false},
        {10, 0, {{c1, 6, 8, -0x8000}, {c2, -63, 8, -0x8000}}, false},
        {11, 0, {}, false},
        {0x10002, 0, {{c1, 96, 12, -0x8000}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.preset << " " << std::hex << c.flags);
        Channels channels;
        Randoms randoms{{0.1f, -0.99f}};
        Harness h;
        h.rdram.write_words(0x8032DF60, {0x80306100});
        h.rdram.write_words(0x80306100, {c.flags});
        // Nonzero seeds tell a preset that clears these two values from one that leaves them
        // alone.
        h.rdram.write_f32(0x8033C73C, 5.0f);
        h.rdram.write_words(0x8033C744, {6});
        h.args({static_cast<uint32_t>(c.preset)}).call(func_8027F590, {{0x8033C73C, 12}});
        EXPECT_EQ(shakes(), c.want);
        EXPECT_EQ(h.rdram.f32(0x8033C73C), c.clears ? 0.0f : 5.0f);
        EXPECT_EQ(h.rdram.word(0x8033C744), c.clears ? 0u : 6u);
    }
    // Preset 8 has its own block because it neither clears nor keeps the two values: it loads them
    // from 0x80337118 and 0x8033711C, and starts no shake.
    Channels channels;
    Harness h;
    h.rdram.write_words(0x8032DF60, {0x80306100});
    h.rdram.write_f32(0x80337118, 2.5f);
    h.rdram.write_words(0x8033711C, {0x44});
    h.args({8}).call(func_8027F590, {{0x8033C73C, 12}});
    EXPECT_TRUE(shakes().empty());
    EXPECT_EQ(h.rdram.f32(0x8033C73C), 2.5f);
    EXPECT_EQ(h.rdram.word(0x8033C744), 0x44u);
}

TEST(Group14_134, SecondPresetTable) {
    const fn::Id c1 = fn::func_8028AEF0, c2 = fn::func_8028AF4C, c3 = fn::func_8028B00C;
    const std::vector<Shake> want[11] = {
        {},
        {{c1, 96, 8, 0x4000}},
        {{c1, 192, 8, 0x4000}},
        {{c1, 256, 8, 0x3000}},
        {},
        {{c2, -512, 128, 512}},
        {{c3, 128, 16, 0x3000}},
        {{c1, 32, 8, -0x8000}},
        {{c1, 64, 8, -0x8000}},
        {{c1, 32, 8, -0x8000}, {c3, 1024, 16, 256}},
        {{c1, 64, 2, -0x8000}},
    };
    for (int32_t preset = 0; preset <= 11; ++preset) {
        SCOPED_TRACE(preset);
        Channels channels;
        Harness h;
        h.args({static_cast<uint32_t>(preset)}).call(func_8027F8B8);
        // Preset 11 is past the end of the table, so the guard keeps it from being indexed and
        // expects no shakes.
        EXPECT_EQ(shakes(), preset <= 10 ? want[preset] : std::vector<Shake>{});
    }
}
