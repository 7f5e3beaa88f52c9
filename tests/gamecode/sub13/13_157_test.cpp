// Display-list matrix and text routines.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t head = 0x80300000;
// The word at 0x8033B06C is the position where the next command goes, and this one, right after
// it, marks the end of the pool.
constexpr uint32_t pool_end = 0x8033B070;
using Words = std::vector<std::pair<uint32_t, uint32_t>>;

// The display list at `head`, its pool 0x200 commands long.
struct List : Harness {
    List() { rdram.write_words(0x8033B06C, {head, head + 0x1000}); }
    // Returns the commands written so far, as pairs of words from head up to the current write
    // position. Moving that position back to head empties the list for the next call.
    Words words() const {
        Words out;
        for (uint32_t at = head; at < rdram.word(0x8033B06C); at += 8) out.emplace_back(rdram.word(at), rdram.word(at + 4));
        return out;
    }
};

struct Memory {
    uint32_t block = 0x80310000;
    // The fake reads block when it is called, so a test can change it after building Memory. A
    // value of 0 plays the part of a failed allocation.
    Fake<fn::func_80278F2C> alloc{[this](uint8_t*, velkor_context* ctx) { returns(ctx, block); }};
};

} // namespace

TEST(Group13_157, MatrixCommands) {
    struct Case {
        velkor_func_t* func;
        uint32_t mode;
        uint32_t block;
        Words words;
        bool fills;
    };
    // The low byte of the mode picks the command, so 0x102 acts as 2. Modes 0 and 3 still allocate
    // and fill the matrix but add no command. A zero block stops both the fill and the command.
    // The address loses its segment bits: 0x80310000 and 0xA0310000 both become 0x00310000.
    const Case cases[] = {
        {func_802D7070, 1, 0x80310000, {{0x01040040, 0x00310000}}, true},
        {func_802D7070, 0x102, 0xA0310000, {{0x01000040, 0x00310000}}, true},
        {func_802D7070, 0, 0x80310000, {}, true},
        {func_802D7070, 3, 0x80310000, {}, true},
        {func_802D7070, 1, 0, {}, false},
        {func_802D7280, 1, 0x80310000, {{0x01040040, 0x00310000}}, true},
        {func_802D7280, 2, 0x80310000, {{0x01000040, 0x00310000}}, true},
    };
    for (const Case& c : cases) {
        Memory memory;
        memory.block = c.block;
        Fake<fn::func_80325688> translate;
        Fake<fn::func_80325924> other;
        List h;
        h.args({c.mode, 0x3F800000, 0x40000000, 0x40400000}).call(c.func, {{head, 16}, {0x8033B06C, 4}});
        EXPECT_EQ(h.words(), c.words) << c.mode;
        EXPECT_EQ(memory.alloc.calls()[0].a[0], 64u);
        // The two routines differ in the function that fills the matrix, so the count comes from
        // the fake that belongs to the routine under test.
        const size_t fills = c.func == func_802D7070 ? translate.calls().size() : other.calls().size();
        ASSERT_EQ(fills, c.fills ? 1u : 0u);
        if (c.fills) {
            const auto& call = c.func == func_802D7070 ? translate.calls()[0] : other.calls()[0];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{c.block, 0x3F800000, 0x40000000, 0x40400000}));
        }
    }
}

TEST(Group13_157, OrthographicProjection) {
    for (uint32_t block : {0x80310000u, 0u}) {
        Memory memory;
        memory.block = block;
        Fake<fn::func_802D6F20> base;
        Fake<fn::func_80324D74> ortho;
        List h;
        h.call(func_802D7384, {{head, 16}, {0x8033B06C, 4}});
        // After a failed allocation the routine writes nothing at all, not even the first of its
        // two commands.
        if (block == 0) {
            EXPECT_TRUE(base.calls().empty());
            EXPECT_TRUE(h.words().empty());
            continue;
        }
        EXPECT_EQ(h.words(), (Words{{0xB4000000, 0x0000FFFF}, {0x01010040, 0x00310000}}));
        ASSERT_EQ(ortho.calls().size(), 1u);
        // The words are raw floats: 0 to 320 across, 0 to 240 up, depths from -10 to 10 and a
        // scale of 1. The first four arguments, the block among them, are in registers and the
        // other four on the stack.
        EXPECT_EQ(ortho.calls()[0].a, (std::array<uint32_t, 4>{block, 0, 0x43A00000, 0}));
        EXPECT_EQ(ortho.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{0x43700000, 0xC1200000, 0x41200000, 0x3F800000}));
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80278F2C, fn::func_802D6F20, fn::func_80324D74}));
        EXPECT_EQ(memory.alloc.calls()[0].a[0], 64u);
    }
}

TEST(Group13_157, GlyphStringGoldenWords) {
    constexpr uint32_t table = 0x80320000, text = 0x80321000;
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, table); });
    List h;
    h.rdram.write_words(table + 4 * 0x41, {0x05001000});
    h.rdram.write_words(table + 4 * 0x42, {0x05002000});
    // 0xFF ends the text, so the 0x43 behind it must not be drawn. The table holds one image
    // address per character code, which is why the entries are planted at 4 times the code.
    h.rdram.write(text, {0x41, 0x9E, 0x42, 0xFF, 0x43});
    h.args({100, static_cast<uint32_t>(-2), text}).call(func_802D82D4, {{head, 0x200}, {0x8033B06C, 4}});
    ASSERT_EQ(resolve.calls().size(), 1u);
    EXPECT_EQ(resolve.calls()[0].a[0], 0x02007BE8u);
    // Glyph 0x41 at x 100 (to 108), a blank of 4, glyph 0x42 at 111; y -2 wraps in its 12 bits.
    const Words expected = {
        {0xF5100000, 0x07000000}, {0xE8000000, 0}, {0xF5100400, 0x0008C230}, {0xF2000000, 0x0001C01C},
        {0xE7000000, 0}, {0xFD100000, 0x05001000}, {0xE6000000, 0}, {0xF3000000, 0x0703F400},
        {0xE41B0018, 0x00190FF8}, {0xB3000000, 0}, {0xB2000000, 0x04000400},
        {0xE7000000, 0}, {0xFD100000, 0x05002000}, {0xE6000000, 0}, {0xF3000000, 0x0703F400},
        {0xE41DC018, 0x001BCFF8}, {0xB3000000, 0}, {0xB2000000, 0x04000400},
    };
    // Rectangle corners are in quarter pixels: x 100 is 0x190 and 108 is 0x1B0, while y -2 is -8,
    // or 0xFF8 in 12 bits, and the lower edge 6 is 0x018. The second glyph starts at 100 + 7 + 4 =
    // 111, which is 0x1BC.
    EXPECT_EQ(h.words(), expected);
    // Only blanks: the set-up and nothing else.
    h.rdram.write_words(0x8033B06C, {head});
    h.rdram.write(text, {0x9E, 0x9E, 0xFF});
    h.args({100, 20, text}).call(func_802D82D4, {{head, 0x200}, {0x8033B06C, 4}});
    EXPECT_EQ(h.words().size(), 4u);
}

TEST(Group13_157, StringWidth) {
    constexpr uint32_t text = 0x80321000;
    struct Case {
        std::vector<uint8_t> text;
        uint32_t width;
    };
    std::vector<uint8_t> long_text(256, 0x44); // 256 x 0x80 = 0x8000: the 16-bit sum turns negative
    long_text.push_back(0xFF);
    // The first 0xFF ends the sum, so the third text gives 7 + 5 + 7 = 19 and its last 0x41 does
    // not count. The long text has 256 codes, fewer than the pool's 0x200 commands, so the room
    // does not cut it short.
    const Case cases[] = {{{0xFF}, 0}, {{0x9E, 0xFF}, 5}, {{0x41, 0x9E, 0x41, 0xFF, 0x41}, 19}, {long_text, 0xFFFF8000}};
    for (const Case& c : cases) {
        List h;
        h.rdram.write(0x80331370 + 0x41, {7});
        // The width byte is unsigned: 0x80 counts as 128, not -128.
        h.rdram.write(0x80331370 + 0x44, {0x80});
        h.rdram.write(0x80331370 + 0x9E, {5});
        h.rdram.write(text, c.text);
        h.args({text}).sets({reg::v0}).call(func_802D8934);
        EXPECT_EQ(h.v0(), c.width) << c.text.size();
    }
}

// A text that runs on past what the frame's display list can take (its pool's room, in commands)
// ends there: both the printer's walk over the codes and the measure's are bounded by that room.
TEST(Group13_157, GlyphTextWalksEndAtTheRoomOfTheDisplayList) {
    constexpr uint32_t table = 0x80320000, text = 0x80321000;
    std::vector<uint8_t> codes(40, 0x41);
    codes.push_back(0xFF);
    // The room limits how many codes are read, not how many commands come out. With room 6 the
    // printer draws six glyphs and writes 4 + 42 = 46 commands; with room 0 the four set-up
    // commands still appear. The text has 40 codes before its end mark, so it is the room that
    // stops the walk.
    for (uint32_t room : {6u, 1u, 0u}) {
        SCOPED_TRACE(room);
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, table); });
        List h;
        h.rdram.write_words(pool_end, {head + 8 * room});
        h.rdram.write(0x80331370 + 0x41, {7});
        h.rdram.write(text, codes);
        h.args({100, 20, text}).call(func_802D82D4, {{head, 0x200}, {0x8033B06C, 4}});
        // The set-up, then seven commands a glyph.
        EXPECT_EQ(h.words().size(), 4 + 7 * room);
        // The write position has to go back to head before measuring, because the room runs from
        // there to the pool's end and the drawing has moved it on.
        h.rdram.write_words(0x8033B06C, {head});
        h.args({text}).sets({reg::v0}).call(func_802D8934);
        EXPECT_EQ(h.v0(), 7 * room) << "the measured width";
    }
}

TEST(Group13_157, LabelledNumbers) {
    struct Case {
        uint32_t selector;
        uint32_t value;
        size_t prints;
    };
    // The fetched value counts as 16 bits: 0x00010007 prints 7, and 0x00010000 is 0 and prints
    // nothing.
    const Case cases[] = {{1, 0x00010007, 3}, {0, 12, 3}, {1, 0x00010000, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A310> table_value([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.value); });
        Fake<fn::func_80279E80> other_value([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.value); });
        Fake<fn::func_802D7B84> printed;
        Fake<fn::func_802D8B34> digits;
        Harness h;
        // x -16 and y -80 as s16s.
        h.args({c.selector, 0x1FE, 0x3FD, 0x0001FFF0}).stack_args({0x0002FFB0}).call(func_802D89B8);
        if (c.selector) {
            ASSERT_EQ(table_value.calls().size(), 1u);
            // The two ids are narrowed to signed bytes: 0x1FE becomes -2 and 0x3FD becomes -3. The
            // first is passed on only when the selector is nonzero.
            EXPECT_EQ(table_value.calls()[0].a[0], 0xFFFFFFFEu);
            EXPECT_EQ(table_value.calls()[0].a[1], 0xFFFFFFFDu);
        } else {
            ASSERT_EQ(other_value.calls().size(), 1u);
            EXPECT_EQ(other_value.calls()[0].a[0], 0xFFFFFFFDu);
        }
        ASSERT_EQ(printed.calls().size(), c.prints);
        if (c.prints) {
            EXPECT_EQ(printed.calls()[0].a, (std::array<uint32_t, 4>{2, 0xFFFFFFF0, 0xFFFFFFB0, 0x803314B0}));
            EXPECT_EQ(printed.calls()[1].a, (std::array<uint32_t, 4>{2, 0, 0xFFFFFFB0, 0x803314B4}));
            ASSERT_EQ(digits.calls().size(), 1u);
            EXPECT_EQ(digits.calls()[0].a[0], c.value & 0xFFFF);
            // The three texts stand 16 apart, at x -16, 0 and 16. The last one must be the same
            // buffer that the digit routine was given to fill.
            EXPECT_EQ(printed.calls()[2].a, (std::array<uint32_t, 4>{2, 0x10, 0xFFFFFFB0, digits.calls()[0].a[1]}));
        }
    }
    for (int16_t value : {0, -3}) {
        Fake<fn::func_80279F80> pair([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(value)); });
        std::vector<std::vector<uint8_t>> texts;
        // Copies the first two bytes behind a3 during the call, so the labels are checked by
        // content and not by address.
        Fake<fn::func_802D7B84> printed([&](uint8_t* rdram, velkor_context* ctx) {
            texts.push_back({lbu(rdram, gpr(ctx, reg::a3)), lbu(rdram, gpr(ctx, reg::a3) + 1)});
        });
        // Writing the end mark 0xFF gives the digit buffer a defined, empty text.
        Fake<fn::func_802D8B34> digits([](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a1), 0xFF); });
        Harness h;
        h.rdram.write(0x803314B8, {0x21, 0xFF});
        h.rdram.write(0x803314BC, {0x22, 0xFF});
        h.args({0x1FF, 0x102, 10, 20}).call(func_802D8A80);
        ASSERT_EQ(pair.calls().size(), 1u);
        EXPECT_EQ(pair.calls()[0].a[0], 0xFFFFFFFFu);
        EXPECT_EQ(pair.calls()[0].a[1], 2u);
        if (value == 0) {
            EXPECT_TRUE(printed.calls().empty());
            continue;
        }
        ASSERT_EQ(printed.calls().size(), 3u);
        EXPECT_EQ(texts[0], (std::vector<uint8_t>{0x21, 0xFF}));
        EXPECT_EQ(texts[1], (std::vector<uint8_t>{0x22, 0xFF}));
        EXPECT_EQ(printed.calls()[1].a[1], 26u);
        EXPECT_EQ(printed.calls()[2].a[1], 42u);
        // The negative value reaches the digit routine with its sign extended to the full word,
        // not cut to 16 bits.
        EXPECT_EQ(digits.calls()[0].a[0], static_cast<uint32_t>(-3));
    }
}
