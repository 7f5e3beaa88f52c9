// Matrix, glyph and two-digit number emitters and the digit converter.
#include "game_test_kit.h"
#include "game_dl_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

using gvda::testing::interpret;
constexpr uint32_t segment_2 = 0x00050000; // where the segment-2 lists of these tests lie

// This word points to the next free place in the display list. The matrix and glyph emitters write
// there and move it on by the bytes they wrote, so a pointer still at list means that nothing was
// emitted.
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t list = 0x80300000;

std::vector<uint32_t> words(Harness& h, uint32_t at, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < n; ++k) out.push_back(h.rdram.word(at + 4 * k));
    return out;
}

} // namespace

// The low byte of the mode decides: 1 emits a matrix load with the push flag, the 0x04 in the
// second byte, and 2 emits one without it, so 0x101 counts as 1. Modes 0 and 3 still take a buffer
// and build the matrix, but add no command.
TEST(Group12_140, MatrixCommand) {
    struct Case {
        uint32_t mode;
        uint32_t command; // 0: none
    };
    for (const Case& c : {Case{1, 0x01040040}, Case{2, 0x01000040}, Case{0, 0}, Case{0x101, 0x01040040}, Case{3, 0}}) {
        // Hands out the 64 bytes of one matrix. The command holds this address without its top
        // bits, 0x80310040 as 0x00310040.
        Fake<fn::func_80278F2C> buffer([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80310040); });
        Fake<fn::func_80325874> build;
        Harness h;
        h.rdram.write_words(head, {list});
        // The fourth float is the fifth argument and goes on the stack. The build step gets it on
        // the stack too, since the buffer address takes the register that held the mode.
        h.args({c.mode, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}).stack_args({f32_to_bits(4.0f)});
        h.call(func_802D7174, {{head, 4}, {list, 8}});
        EXPECT_EQ(buffer.calls().at(0).a[0], 64u);
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(build.calls()[0].a, (std::array<uint32_t, 4>{0x80310040, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
        EXPECT_EQ(build.calls()[0].stack[0], f32_to_bits(4.0f));
        if (c.command) {
            EXPECT_EQ(h.rdram.word(head), list + 8);
            EXPECT_EQ(words(h, list, 2), (std::vector<uint32_t>{c.command, 0x00310040}));
        } else {
            EXPECT_EQ(h.rdram.word(head), list) << c.mode;
        }
    }
    // With no buffer left the allocator gives 0. Then the matrix must not be built, as it would be
    // written through a null address, and no command may refer to it.
    Fake<fn::func_80278F2C> full([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_80325874> build;
    Harness h;
    h.rdram.write_words(head, {list});
    h.args({1, 0, 0, 0}).stack_args({0}).call(func_802D7174);
    EXPECT_TRUE(build.calls().empty());
    EXPECT_EQ(h.rdram.word(head), list);
}

TEST(Group12_140, OneGlyph) {
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
        const uint32_t a = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::v0, (a == 0x020077E8 ? 0x80320000 : a) | 0x80000000);
    });
    Harness h;
    h.rdram.write_words(head, {list});
    h.rdram.write_words(0x80320000 + 4 * 0xC8, {0x0A123456});
    // 0x1C8 is cut to its low byte and used unsigned: 200 * 4 = 0x320 bytes into the table. As a
    // signed byte the index would be -56.
    h.args({0x1C8}).call(func_802D75DC, {{head, 4}, {list, 24}});
    // Three commands of 8 bytes: a pipe sync, the texture image with its address masked, and a
    // call of the list at 0x02011CC8, which stays a segment address for the renderer to resolve.
    EXPECT_EQ(words(h, list, 6), (std::vector<uint32_t>{0xE7000000, 0, 0xFD700000, 0x0A123456 & 0x1FFFFFFF, 0x06000000, 0x02011CC8}));
    EXPECT_EQ(h.rdram.word(head), list + 24);
}

TEST(Group12_140, DigitBytes) {
    struct Case {
        int32_t n;
        std::vector<uint8_t> bytes;
    };
    // Digits come highest first, without leading zeros, and end with 0xFF, so 705 keeps its inner
    // 0 and 70 its last one. 1000 and 12345 have too many digits and come out just like 0.
    const Case cases[] = {{7, {7, 0xFF}},       {70, {7, 0, 0xFF}},   {705, {7, 0, 5, 0xFF}}, {1000, {0, 0xFF}},
                          {0, {0, 0xFF}},       {999, {9, 9, 9, 0xFF}}, {100, {1, 0, 0, 0xFF}}, {12345, {0, 0xFF}}};
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t out = 0x80330000;
        h.rdram.write(out, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        h.args({static_cast<uint32_t>(c.n), out}).call(func_802D8B34, {{out, 4}});
        std::vector<uint8_t> expected = c.bytes;
        // Padding with the fill value makes the comparison cover the bytes after the terminator:
        // for 7 the buffer must read 7, 0xFF, 0xEE, 0xEE, 0xEE.
        expected.resize(5, 0xEE);
        EXPECT_EQ(h.rdram.read(out, 5), expected) << c.n;
    }
}

TEST(Group12_140, TwoDigitNumber) {
    struct Case {
        int32_t number;
        int8_t position;
        std::vector<float> translations; // in order, around the glyphs
        std::vector<uint32_t> glyphs;
        int16_t counted;
    };
    // Advance 12; digit advances 10 + digit.
    const Case cases[] = {
        {5, 0, {-12.0f, 15.0f}, {5}, 1},
        {5, 1, {15.0f}, {5}, 1},
        {5, 3, {24.0f, 15.0f}, {5}, 1},
        {42, 3, {36.0f, 14.0f, 12.0f}, {4, 2}, 2},
        {42, 1, {14.0f, 12.0f}, {4, 2}, 2},
        {90, 0, {0.0f, 19.0f, 10.0f}, {9, 0}, 2},
    };
    // The opening move is the advance times (position - 1) for one digit, 12 * 2 = 24, and times
    // the position for two, 12 * 3 = 36. Position 1 leaves it out; position 0 makes it even when
    // it comes to 0.0, as for 90.
    for (const Case& c : cases) {
        std::vector<float> translations;
        std::vector<uint32_t> glyphs;
        std::vector<char> order;
        Fake<fn::func_802D7070> translate([&](uint8_t*, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), 2u);
            EXPECT_EQ(gpr(ctx, reg::a2), 0u);
            EXPECT_EQ(gpr(ctx, reg::a3), 0u);
            translations.push_back(bits_to_f32(gpr(ctx, reg::a1)));
            order.push_back('t');
        });
        Fake<fn::func_802D75DC> glyph([&](uint8_t*, velkor_context* ctx) {
            glyphs.push_back(gpr(ctx, reg::a0));
            order.push_back('g');
        });
        Harness h;
        constexpr uint32_t pos = 0x80330000, counter = 0x80330010;
        h.rdram.write_words(0x803613F4, {static_cast<uint32_t>(c.number)});
        h.rdram.write(0x8033140E, {12});
        // Giving each digit its own width makes it recognizable in the moves: 5 moves by 15 and 9
        // by 19.
        for (uint8_t d = 0; d < 10; ++d) h.rdram.write(0x80331370 + d, {static_cast<uint8_t>(10 + d)});
        h.rdram.write(pos, {static_cast<uint8_t>(c.position)});
        // Starting from 40 shows that the glyph count is added to the counter and does not replace
        // it.
        h.rdram.plant_table<int16_t>(counter, {40});
        h.args({pos, counter}).call(func_802D944C, {{pos, 1}, {counter, 2}});
        EXPECT_EQ(translations, c.translations) << c.number << " " << int(c.position);
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_EQ(h.rdram.byte(pos), 1u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(counter)), 40 + c.counted);
        // Each glyph is followed by its own advance.
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            if (order[i] == 'g') {
                EXPECT_EQ(order[i + 1], 't');
            }
        }
    }
    // The advance is an unsigned byte: 144 times the position less one.
    std::vector<float> translations;
    Fake<fn::func_802D7070> translate(
        [&](uint8_t*, velkor_context* ctx) { translations.push_back(bits_to_f32(gpr(ctx, reg::a1))); });
    Fake<fn::func_802D75DC> glyph;
    Harness h;
    constexpr uint32_t pos = 0x80330000, counter = 0x80330010;
    h.rdram.write_words(0x803613F4, {5});
    // 144 does not fit in a signed byte. Read as signed it would be -112 and the move -224, where
    // 144 * 2 = 288 is expected.
    h.rdram.write(0x8033140E, {144});
    for (uint8_t d = 0; d < 10; ++d) h.rdram.write(0x80331370 + d, {static_cast<uint8_t>(10 + d)});
    h.rdram.write(pos, {3});
    h.args({pos, counter}).call(func_802D944C, {{pos, 1}, {counter, 2}});
    EXPECT_EQ(translations, (std::vector<float>{288.0f, 15.0f}));
}

// ---------------------------------------------------------------------------
// The emitted words through the renderer's display-list interpreter.


TEST(Group12_140, GlyphAndMatrixCommandsRunInTheInterpreter) {
    Fake<fn::func_80278F2C> buffer([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80060000); });
    // An identity fixed-point matrix: integer halves 1 on the diagonal.
    Fake<fn::func_80325874> build([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t m = gpr(ctx, reg::a0);
        for (uint32_t k = 0; k < 16; ++k) sw(rdram, m + 4 * k, 0);
        // The integer halves fill the first 32 bytes with four halfwords per row, so the diagonal
        // lies at offsets 0, 10, 20 and 30. The words were zeroed first, which also clears the
        // fraction halves.
        for (uint32_t r = 0; r < 4; ++r) sh(rdram, m + 8 * r + 2 * r, 1);
    });
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
        const uint32_t a = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::v0, a == 0x020077E8 ? 0x80070000 : (a & 0x00FFFFFF) | 0x80000000);
    });
    Harness h;
    h.rdram.write_words(head, {0x80020000});
    h.rdram.write_words(0x80070000 + 4 * 3, {0x00071000}); // glyph 3's texture
    // The last glyph command calls this list; an end command as its first entry makes the
    // interpreter return at once.
    h.rdram.write_words(0x80000000 + segment_2 + 0x11CC8, {0xB8000000, 0});
    h.args({1, 0, 0, 0}).stack_args({0}).call(func_802D7174, {{head, 4}, {0x80020000, 0x40}, {0x80060000, 64}});
    // Appends to the same list: the matrix command moved the head by 8, so the glyph commands
    // start at 0x80020008.
    h.args({3}).call(func_802D75DC, {{head, 4}, {0x80020000, 0x40}});
    const uint32_t end = h.rdram.word(head);
    // The two emitters do not close the list. Without this end command, at 0x80020020 after 8 + 24
    // bytes, the interpreter would run on into whatever follows.
    h.rdram.write_words(end, {0xB8000000, 0});
    // Segment 2 must be mapped so that 0x02011CC8 leads to 0x00061CC8, where the end command was
    // planted.
    const auto rig = interpret(h.rdram, 0x80020000, 0, {{2, segment_2}});
    EXPECT_EQ(rig->state->rsp.modelViewDepth, 2); // pushed once
    EXPECT_EQ(rig->state->rsp.modelViewSegmented[1], 0x00060000u);
    // In 0xFD700000 the byte 0x70 is binary 011 10 000, format 3 and size 2. The low 12 bits hold
    // the width minus one, so 0 reads back as 1.
    const auto& image = rig->state->rdp.textureImage;
    EXPECT_EQ(image.address, 0x00071000u);
    EXPECT_EQ(image.fmt, 3u); // intensity-alpha
    EXPECT_EQ(image.siz, 2u); // 16 bits
    EXPECT_EQ(image.width, 1u);
}
