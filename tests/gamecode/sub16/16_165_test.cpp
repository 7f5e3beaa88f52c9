// Text drawing, number formatting and message requests.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <map>
#include <string>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The first four addresses are scratch memory the tests hand over or point to.
constexpr uint32_t out = 0x80300000;
constexpr uint32_t position = 0x80300200;
constexpr uint32_t text = 0x80300100;
constexpr uint32_t list = 0x80310000;
// Holds the address where the next 8-byte command goes, so the words between `list` and this
// cell's value are what a call has drawn.
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t pool_end = 0x8033B070;
// A table of 256 unsigned bytes, one advance width for each text code.
constexpr uint32_t widths = 0x80331370;

// The power service as its contract says: repeated 32-bit products, 1 for exponents <= 0.
void power(uint8_t*, velkor_context* c) {
    // Starting from 1 and comparing the exponent as signed makes zero and negative exponents
    // return 1. Base 10 with exponent 3 gives 1000, and larger products wrap at 32 bits.
    uint32_t p = 1;
    for (int32_t i = 0; i < gpr_s(c, reg::a1); ++i) p *= gpr(c, reg::a0);
    sub16::returns_v0(c, p);
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

// Digits come out as ASCII characters with a leading `M` for a negative value. The test compares
// the bytes written and the amount added to the position cell.
TEST(Group16_165, IntegersToDigits) {
    struct Case {
        // `width` is a minimum, not a limit, and the sign uses up one place of it. A `fill` of 1
        // pads with '0'; the other fills tried here pad with 0xFF.
        int32_t value;
        uint32_t base, width, fill;
        std::vector<uint8_t> written;
    };
    // Padding goes before the sign: -42 is "M42" at widths 2 and 3, and "0M42" at width 4. Zero
    // still writes one digit at width 0, and INT32_MIN checks that negating the lowest value keeps
    // its digits.
    const std::vector<Case> cases = {
        {-5, 10, 3, 1, bytes("0M5")},
        {-5, 10, 3, 0, {0xFF, 'M', '5'}},
        {-5, 10, 0, 1, bytes("M5")},
        {255, 16, 0, 0, bytes("FF")},
        {0, 10, 3, 0, {0xFF, 0xFF, '0'}},
        {0, 10, 0, 1, bytes("0")},
        {0, 10, 1, 1, bytes("0")},
        {0, 10, 2, 1, bytes("00")},
        {12345, 10, 3, 1, bytes("12345")},
        {42, 10, 5, 1, bytes("00042")},
        {42, 10, 5, 2, {0xFF, 0xFF, 0xFF, '4', '2'}},
        {-42, 10, 2, 1, bytes("M42")},
        {-42, 10, 3, 1, bytes("M42")},
        {-42, 10, 4, 1, bytes("0M42")},
        {10, 10, 0, 0, bytes("10")},
        {9, 10, 0, 0, bytes("9")},
        {0x2F, 16, 0, 0, bytes("2F")},
        {5, 2, 0, 0, bytes("101")},
        {-1, 2, 0, 0, bytes("M1")},
        {INT32_MIN, 10, 0, 0, bytes("M2147483648")},
        {0x7FFFFFFF, 10, 0, 0, bytes("2147483647")},
        {1410065408, 10, 0, 0, bytes("1410065408")},
        {0x7FFFFFFF, 16, 0, 0, bytes("7FFFFFFF")},
        {0x10000000, 16, 0, 0, bytes("10000000")},
        {-0x10000000, 16, 0, 0, bytes("M10000000")},
        {35, 36, 0, 0, bytes("Z")},
        {0xA9, 16, 0, 0, bytes("A9")},
        {7, 10, 0x81, 1, bytes(std::string(128, '0') + "7")}, // the width's byte is unsigned
        {7, 10, 0x12345603, 0xAB01, bytes("007")}, // the low bytes count
        {7, 10, 0xFFFFFF03, 0x0101, bytes("007")},
        {7, 10, 3, 0x00FF, {0xFF, 0xFF, '7'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " base " << c.base << " width " << c.width << " fill " << c.fill);
        Harness h;
        Fake<fn::func_802D5E00> pow{power};
        // The checked span reaches at least 8 bytes past the expected text, so extra output is
        // seen. The longest case writes 129 bytes and so gets 137.
        const uint32_t span = std::max<uint32_t>(24, static_cast<uint32_t>(c.written.size()) + 8);
        // 0xEE is no digit, letter or padding byte, so any byte the function leaves alone stays
        // recognisable.
        std::vector<uint8_t> blank(span, 0xEE);
        h.rdram.write(out, blank);
        // Starting at 7 instead of 0 tells adding to the cell from storing into it. The text still
        // begins at `out` itself, so the old position is not used as an offset.
        h.rdram.write_words(position, {7});
        h.args({static_cast<uint32_t>(c.value), c.base, out, position}).stack_args({c.width, c.fill}).call(func_802D5E54, {{out, span}, {position, 4}});
        std::vector<uint8_t> want = c.written;
        want.resize(span, 0xEE);
        EXPECT_EQ(h.rdram.read(out, span), want);
        EXPECT_EQ(h.rdram.word(position), 7 + c.written.size());
        // The power service is asked for powers of the requested base only; the exponents are left
        // unchecked.
        for (const auto& call : pow.calls()) EXPECT_EQ(call.a[0], c.base);
    }
}

// Letters map to the same numbers in both cases, so 'q' and 'Q' both give 26. Characters absent
// from the map must give -1.
TEST(Group16_165, CharactersToGlyphNumbers) {
    std::map<int, int32_t> want;
    for (int ch = 'A'; ch <= 'Z'; ++ch) want[ch] = ch - 'A' + 10;
    for (int ch = 'a'; ch <= 'z'; ++ch) want[ch] = ch - 'a' + 10;
    for (int ch = '0'; ch <= '9'; ++ch) want[ch] = ch - '0';
    const std::map<char, int32_t> marks = {{'!', 36}, {'#', 37}, {'?', 38}, {'&', 39}, {'%', 40}, {'*', 50},
                                           {'+', 51}, {',', 52}, {'-', 53}, {'.', 54}, {'/', 55}};
    for (const auto& [ch, g] : marks) want[ch] = g;
    Harness h;
    // A letter, a mark, a space and a byte above 0x7F go through the full harness. The upper bits
    // 0xABCD must not affect the result, since only the low byte is the character.
    for (uint32_t ch : {0x41u, 0x21u, 0x20u, 0x80u}) {
        h.args({0xABCD0000u | ch}).sets({reg::v0}).call(func_802D6858);
    }
    // the whole byte range, called without the harness's memory check
    for (uint32_t ch = 0; ch < 256; ++ch) {
        SCOPED_TRACE(ch);
        set_gpr(h.ctx.get(), reg::a0, 0xABCD0000u | ch);
        // The return register is filled with an unrelated value first, so a path that never sets
        // it cannot pass on a result left from the previous character.
        set_gpr(h.ctx.get(), reg::v0, 0x12345678);
        func_802D6858(h.rdram.data(), h.ctx.get());
        const auto it = want.find(static_cast<int>(ch));
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), it == want.end() ? -1 : it->second);
    }
}

namespace {

// Text drawing with its services appending marker commands: a translation
// {0x01040040 | 0x01000040, x}, {y, z}; a glyph {0xD0000000 | code, 0}; a built-in sequence
// {0xD1000000 | n, 0}.
struct TextKit {
    Harness h;
    std::vector<uint32_t> words;
    // Stores one two-word command at the current head and moves the head by 8. It does not compare
    // with `pool_end`, so the fakes can write past a small room and only the code under test
    // limits the walk. Being static lets the captureless lambdas call it.
    static void append(uint8_t* r, uint32_t a, uint32_t b) {
        const uint32_t at = lw(r, head);
        sw(r, at, a);
        sw(r, at + 4, b);
        sw(r, head, at + 8);
    }
    // One translation takes two commands, 16 bytes: the first carries the mode and x, the second y
    // and z. Mode 1 becomes a push and any other mode a multiply.
    Fake<fn::func_802D7070> matrix{[](uint8_t* r, velkor_context* c) {
        append(r, gpr(c, reg::a0) == 1 ? 0x01040040 : 0x01000040, gpr(c, reg::a1));
        append(r, gpr(c, reg::a2), gpr(c, reg::a3));
    }};
    Fake<fn::func_802D75DC> glyph{[](uint8_t* r, velkor_context* c) { append(r, 0xD0000000 | gpr(c, reg::a0), 0); }};
    Fake<fn::func_802D76C8> builtin{[](uint8_t* r, velkor_context* c) { append(r, 0xD1000000 | gpr(c, reg::a0), 0); }};

    TextKit() {
        std::vector<uint8_t> w(256);
        // Default widths run from 3 to 9. Code 208 has 8 in the table, yet the "spaces" case
        // expects an advance of 12, so its own entry is not what moves the text.
        for (size_t i = 0; i < 256; ++i) w[i] = static_cast<uint8_t>(i % 7 + 3);
        w[158] = 6;
        // The formula would give code 10 a width of 6, the same as code 158, so it is set to 9 to
        // keep the two apart.
        w[10] = 9;
        w[11] = 12;
        w[12] = 200; // a width that reads negative as a signed byte
        h.rdram.write(widths, w);
        h.rdram.write_words(head, {list});
        // Leaves room for 128 commands, far more than the ordinary cases use.
        h.rdram.write_words(pool_end, {list + 0x400});
    }
    // Runs one text and returns all words between the start of the list and the new head. The
    // codes must include their own 0xFF terminator, and both coordinates are sign-extended so that
    // -30 arrives as a full negative register.
    std::vector<uint32_t> draw(int16_t x, int16_t y, std::vector<uint8_t> codes) {
        h.rdram.write(text, codes);
        h.args({static_cast<uint32_t>(static_cast<int32_t>(x)), static_cast<uint32_t>(static_cast<int32_t>(y)), text})
            .call(func_802D77DC, {{list, 0x400}, {head, 4}});
        const uint32_t end = h.rdram.word(head);
        std::vector<uint32_t> out;
        for (uint32_t at = list; at < end; at += 4) out.push_back(h.rdram.word(at));
        return out;
    }
};

uint32_t f(float v) { return f32_to_bits(v); }
constexpr uint32_t push = 0x01040040, mul = 0x01000040, pop = 0xBD000000;

} // namespace

// Compares the complete word sequence, so a missing, extra or reordered command fails.
TEST(Group16_165, DrawingTextAppendsItsCommandsInOrder) {
    const uint32_t z = f(0.0f);
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        std::vector<uint32_t> words;
    };
    // Each text opens with a push at its position and closes with a pop. A glyph is followed by a
    // translation by its width. A mark is drawn at (5, 5) inside its own push and pop, after the
    // next glyph but before that glyph's advance. Code 254 pops and pushes again at the original
    // x, 16 lower: -30, -46, -62.
    const std::vector<Case> cases = {
        {"empty", {0xFF}, {push, f(20), f(-30), z, pop, 0}},
        {"two glyphs", {10, 11, 0xFF},
         {push, f(20), f(-30), z, 0xD000000A, 0, mul, f(9), f(0), z, 0xD000000B, 0, mul, f(12), f(0), z, pop, 0}},
        {"a wide glyph", {12, 0xFF}, {push, f(20), f(-30), z, 0xD000000C, 0, mul, f(200), f(0), z, pop, 0}},
        {"spaces", {158, 208, 0xFF}, {push, f(20), f(-30), z, mul, f(6), f(0), z, mul, f(12), f(0), z, pop, 0}},
        {"code 110", {110, 0xFF},
         {push, f(20), f(-30), z, push, f(-2), f(-5), z, 0xD00000F1, 0, pop, 0, pop, 0}},
        {"built-in sequences", {209, 210, 0xFF}, {push, f(20), f(-30), z, 0xD1000000, 0, 0xD1000001, 0, pop, 0}},
        {"a mark over the next glyph", {240, 10, 0xFF},
         {push, f(20), f(-30), z, 0xD000000A, 0, push, f(5), f(5), z, 0xD00000F0, 0, pop, 0, mul, f(9), f(0), z, pop, 0}},
        {"a mark waits past a space", {241, 158, 11, 10, 0xFF},
         {push, f(20), f(-30), z, mul, f(6), f(0), z, 0xD000000B, 0, push, f(5), f(5), z, 0xD00000F1, 0, pop, 0,
          mul, f(12), f(0), z, 0xD000000A, 0, mul, f(9), f(0), z, pop, 0}},
        {"a mark at the end is dropped", {10, 241, 0xFF},
         {push, f(20), f(-30), z, 0xD000000A, 0, mul, f(9), f(0), z, pop, 0}},
        {"new lines", {254, 254, 0xFF},
         {push, f(20), f(-30), z, pop, 0, push, f(20), f(-46), z, pop, 0, push, f(20), f(-62), z, pop, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new kit for each case puts the head back at the start of the list.
        TextKit k;
        EXPECT_EQ(k.draw(20, -30, c.codes), c.words);
    }
}

// A text that runs on past what the frame's display list can take (its pool's room, one command a
// code at the least) ends there: the walk over the codes is bounded by that room.
TEST(Group16_165, TextWalkEndsAtTheRoomOfTheDisplayList) {
    struct Case {
        uint32_t room; // commands
        size_t glyphs;
    };
    // Room is counted in codes as it stood before the first push. With room for 6 commands, 6
    // glyphs are drawn, although in this kit the opening push takes 2 commands and each glyph with
    // its advance takes 3.
    for (const Case& c : {Case{6, 6}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.room);
        TextKit k;
        k.h.rdram.write_words(pool_end, {list + 8 * c.room});
        // Forty glyphs exceed each room tried, so the terminator is never what stops the walk.
        std::vector<uint8_t> codes(40, 10);
        codes.push_back(0xFF);
        const std::vector<uint32_t> words = k.draw(20, -30, codes);
        EXPECT_EQ(k.glyph.calls().size(), c.glyphs);
        // The index below is unsigned and would wrap on a shorter list, so the test stops here
        // first. Even with no room at all, the closing pop must be there.
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(words[words.size() - 2], pop) << "the final pop";
    }
}

TEST(Group16_165, TextPositionIsTheLowHalfOfTheArguments) {
    TextKit k;
    // An empty text leaves just the opening translation to look at. Its arguments 0x7FFF0010 and
    // 0x0001FFF0 must read as 16 and -16.
    k.h.rdram.write(text, {0xFF});
    k.h.args({0x7FFF0010, 0x0001FFF0, text}).call(func_802D77DC, {{list, 0x40}, {head, 4}});
    ASSERT_EQ(k.matrix.calls().size(), 1u);
    EXPECT_EQ(k.matrix.calls()[0].a[1], f(16));
    EXPECT_EQ(k.matrix.calls()[0].a[2], f(-16));
}

// A request is accepted only while the pending halfword is -1. Otherwise neither the pending
// number nor the style and mark bytes may change.
TEST(Group16_165, MessageRequestsWaitForTheMessageBox) {
    struct Case {
        velkor_func_t* request;
        int16_t pending;
        uint32_t a0;
        uint16_t pending_after;
        uint8_t style, mark;
    };
    // A pending value of 0 is a real message and blocks the request just as 5 does. From
    // 0x1234FFFE only the low half 0xFFFE is stored. The first function sets style 1 and leaves
    // the mark alone; the second sets style 0 and mark 1.
    const Case cases[] = {
        {func_802D8D08, -1, 0x00000020, 0x0020, 1, 0x55}, {func_802D8D08, -1, 0x1234FFFE, 0xFFFE, 1, 0x55},
        {func_802D8D08, 5, 0x20, 5, 0x77, 0x55},           {func_802D8D08, 0, 0x20, 0, 0x77, 0x55},
        {func_802D8D48, -1, 0x30, 0x0030, 0, 1},           {func_802D8D48, 7, 0x30, 7, 0x77, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pending << " " << c.a0);
        Harness h;
        // Halfwords are laid out high byte first, so 5 is written as 0x00, 0x05.
        h.rdram.write({0x80331484}, {static_cast<uint8_t>(static_cast<uint16_t>(c.pending) >> 8), static_cast<uint8_t>(c.pending)});
        // 0x77 and 0x55 are values neither function stores, so an untouched byte can be told from
        // a written one.
        h.rdram.write({0x80331480}, {0x77});
        h.rdram.write({0x80331494}, {0x55});
        h.args({c.a0}).call(c.request, {{0x80331480, 0x18}});
        EXPECT_EQ(h.rdram.half(0x80331484), c.pending_after);
        EXPECT_EQ(h.rdram.byte(0x80331480), c.style);
        EXPECT_EQ(h.rdram.byte(0x80331494), c.mark);
    }
}

TEST(Group16_165, CaptionValueIsCleared) {
    // The values set both bytes, only the low one and only the high one, so clearing half of the
    // halfword fails.
    for (uint16_t v : {0xFFFF, 0x0001, 0x8000}) {
        Harness h;
        h.rdram.write({0x8033160C}, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        h.call(func_802DA844, {{0x8033160C, 2}});
        EXPECT_EQ(h.rdram.half(0x8033160C), 0u);
    }
}

TEST(Group16_165, SmallFontTextIsConvertedAndCut) {
    struct Case {
        std::string ascii;
        std::vector<uint8_t> glyphs;
    };
    // 103 glyphs is the most that is drawn, plus a terminator. The 150-letter text is cut to that
    // length, while the 103-letter one passes whole and marks the exact edge.
    std::string long_text(150, 'a');
    std::vector<uint8_t> cut(103, 10);
    cut.push_back(0xFF);
    std::string exact(103, 'b');
    std::vector<uint8_t> exact_glyphs(103, 11);
    exact_glyphs.push_back(0xFF);
    const std::vector<Case> cases = {
        {"", {0xFF}},
        {"Az. 346 1!", {10, 35, 36, 158, 3, 4, 6, 158, 158, 158, 0xFF}},
        {long_text, cut},
        {exact, exact_glyphs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ascii.size());
        Harness h;
        std::vector<uint8_t> ascii(c.ascii.begin(), c.ascii.end());
        ascii.push_back(0);
        h.rdram.write(text, ascii);
        Fake<fn::func_802DA964> convert{[](uint8_t*, velkor_context* ctx) {
            const int ch = static_cast<int>(gpr(ctx, reg::a0) & 0xFF);
            // Characters outside the listed ranges fall back to 158, which is why the space, '1'
            // and '!' in the mixed case all turn into that code.
            uint32_t g = 158;
            if (ch >= 'A' && ch <= 'Z') g = ch - 'A' + 10;
            if (ch >= 'a' && ch <= 'z') g = ch - 'a' + 10;
            if (ch == '.') g = 36;
            if (ch == '3' || ch == '4' || ch == '6') g = ch - '0';
            sub16::returns_v0(ctx, g);
        }};
        std::vector<uint8_t> seen;
        // The converted text is copied while the draw call runs, from the address in a2. The limit
        // of 200 ends the loop if no terminator turns up, and is well above the 104 bytes expected
        // at most.
        Fake<fn::func_802D82D4> draw{[&](uint8_t* r, velkor_context* ctx) {
            for (uint32_t i = 0; i < 200; ++i) {
                seen.push_back(lbu(r, gpr(ctx, reg::a2) + i));
                if (seen.back() == 0xFF) break;
            }
        }};
        h.args({0xFFFF0040, 0x00000050, text}).call(func_802DAA34);
        ASSERT_EQ(draw.calls().size(), 1u);
        EXPECT_EQ(draw.calls()[0].a[0] & 0xFFFF, 0x0040u);
        EXPECT_EQ(draw.calls()[0].a[1] & 0xFFFF, 0x0050u);
        EXPECT_EQ(seen, c.glyphs);
        // One conversion for each glyph kept, none for the terminator. The long text therefore
        // converts 103 characters, not 150, and the empty one converts none.
        EXPECT_EQ(convert.calls().size(), c.glyphs.size() - 1);
    }
}
