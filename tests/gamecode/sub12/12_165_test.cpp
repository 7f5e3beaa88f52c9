// Formatted output: format scanning and integer conversions.
#include "format_support.h"

#include <climits>
#include <functional>

using namespace gvda;
using namespace format_test;

TEST(Group12_165, LiteralTextEndsWithItsNul) {
    Bench h;
    EXPECT_EQ(h.run("ab"), "ab");
    EXPECT_EQ(h.text, std::string("ab\0", 3));
    // The text and its NUL go out in one call of three bytes, not in two.
    EXPECT_EQ(h.chunks, (std::vector<uint32_t>{3}));
    // The returned count includes the NUL, so it is one more than the length of the visible text.
    EXPECT_EQ(h.v0(), 3u);
    h.run("");
    EXPECT_EQ(h.chunks, (std::vector<uint32_t>{1}));
    EXPECT_EQ(h.v0(), 1u);
}

TEST(Group12_165, IntegerConversions) {
    struct Case {
        const char* format;
        // Queues the arguments in the order the format reads them, with a star's width or
        // precision ahead of the value.
        std::function<void(Bench&)> args;
        std::string expected;
    };
    // A precision switches the 0 flag off, so "%05.3d" pads with spaces. An h keeps the low 16
    // bits: 0x12345 becomes 0x2345, octal 21505. "%#x" writes its prefix even for zero, unlike
    // standard C. "%p" widens the address to 64 bits with its sign, so 0x80123456 gains eight
    // leading f digits and 0x1234 gains none.
    const Case cases[] = {
        {"%5d", [](Bench& b) { b.word(42); }, "   42"},
        {"%-5d|", [](Bench& b) { b.word(42); }, "42   |"},
        {"%05d", [](Bench& b) { b.word(static_cast<uint32_t>(-42)); }, "-0042"},
        {"%05.3d", [](Bench& b) { b.word(42); }, "  042"},
        {"%-05d|", [](Bench& b) { b.word(42); }, "42   |"},
        {"%.0d|", [](Bench& b) { b.word(0); }, "|"},
        {"%#.0o", [](Bench& b) { b.word(0); }, "0"},
        {"%#x", [](Bench& b) { b.word(0); }, "0x0"},
        {"%#X", [](Bench& b) { b.word(0xABC); }, "0XABC"},
        {"%#o", [](Bench& b) { b.word(8); }, "010"},
        {"%x %X", [](Bench& b) { b.word(0xBEEF); b.word(0xBEEF); }, "beef BEEF"},
        {"%o", [](Bench& b) { b.word(0xFFFFFFFF); }, "37777777777"},
        {"%lo", [](Bench& b) { b.word(0xFFFFFFFF); }, "37777777777"},
        {"%llo", [](Bench& b) { b.dword(~0ull); }, "1777777777777777777777"},
        {"%ho", [](Bench& b) { b.word(0x12345); }, "21505"},
        {"%hd", [](Bench& b) { b.word(0x18000); }, "-32768"},
        {"%hu", [](Bench& b) { b.word(0xFFFF8001); }, "32769"},
        {"%u", [](Bench& b) { b.word(0xFFFFFFFF); }, "4294967295"},
        {"%lld", [](Bench& b) { b.dword(0x8000000000000000ull); }, "-9223372036854775808"},
        {"%llu", [](Bench& b) { b.dword(~0ull); }, "18446744073709551615"},
        {"%llx", [](Bench& b) { b.dword(0x0123456789ABCDEFull); }, "123456789abcdef"},
        {"%i|%+d|% d|%+ d", [](Bench& b) { b.word(-7); b.word(5); b.word(5); b.word(5); }, "-7|+5| 5|+5"},
        {"%+d|% d", [](Bench& b) { b.word(static_cast<uint32_t>(-7)); b.word(static_cast<uint32_t>(-7)); }, "-7|-7"},
        {"%.5d", [](Bench& b) { b.word(static_cast<uint32_t>(-12)); }, "-00012"},
        {"%*d|", [](Bench& b) { b.word(static_cast<uint32_t>(-6)); b.word(7); }, "7     |"},
        {"%*.*d", [](Bench& b) { b.word(6); b.word(3); b.word(7); }, "   007"},
        {"%*.0d|", [](Bench& b) { b.word(0x80000000); b.word(0); }, "|"}, // -(-2^31) wraps: no padding
        {"%p", [](Bench& b) { b.word(0x80123456); }, "ffffffff80123456"},
        {"%p", [](Bench& b) { b.word(0x1234); }, "1234"},
    };
    for (const Case& c : cases) {
        Bench h;
        c.args(h);
        EXPECT_EQ(h.run(c.format), c.expected) << c.format;
        EXPECT_EQ(h.v0(), c.expected.size() + 1) << c.format;
    }
}

TEST(Group12_165, WidthArithmeticWrapsAt32Bits) {
    // Width -2^31 (left-justified) stays -2^31 when negated; less the one digit it wraps to 2^31 - 1
    // spaces after the digit, whose first call of 32 fails here and ends the formatting.
    Bench h;
    // Output calls count from 0, so the digit goes out and the first padding call fails.
    h.fail_at = 1;
    h.word(0x80000000);
    h.word(7);
    EXPECT_EQ(h.run("%*d"), "7");
    ASSERT_EQ(h.output.calls().size(), 2u);
    EXPECT_EQ(h.output.calls()[1].a[2], 32u);
    // Only the digit counts: neither the failed padding nor a final NUL is added.
    EXPECT_EQ(h.v0(), 1u);
}

TEST(Group12_165, CharactersStringsAndOthers) {
    struct Case {
        const char* format;
        std::function<void(Bench&)> args;
        std::string expected;
    };
    // "%c" keeps the low byte, so 321 (0x141) prints as 0x41, an A. A precision on a string is an
    // upper limit, and "%.9s" still stops at the NUL. "%5%" pads its percent sign, while an
    // unknown conversion letter is printed as itself and takes no argument.
    const Case cases[] = {
        {"%c", [](Bench& b) { b.word(321); }, "A"},
        {"%-3c|", [](Bench& b) { b.word('z'); }, "z  |"},
        {"%s!", [](Bench& b) { b.str("hello"); }, "hello!"},
        {"%.*s", [](Bench& b) { b.word(2); b.str("hello"); }, "he"},
        {"%.9s", [](Bench& b) { b.str("hello"); }, "hello"},
        {"%.0s|", [](Bench& b) { b.str("hello"); }, "|"}, // a precision of 0 takes nothing
        {"%7s|%-7s|", [](Bench& b) { b.str("ab"); b.str("cd"); }, "     ab|cd     |"},
        {"100%%", [](Bench&) {}, "100%"},
        {"%5%", [](Bench&) {}, "    %"},
        {"%q%y", [](Bench&) {}, "qy"},
        // Each conversion starts its six lengths and zero counts afresh.
        {"%c%c", [](Bench& b) { b.word('a'); b.word('b'); }, "ab"},
        {"%05d%c", [](Bench& b) { b.word(42); b.word('x'); }, "00042x"},
        {"%s%c", [](Bench& b) { b.str("ab"); b.word('x'); }, "abx"},
        {"%.2e%c", [](Bench& b) { b.real(1.5); b.word('x'); }, "1.50e+00x"},
        {"%.3f%c", [](Bench& b) { b.real(0.5); b.word('x'); }, "0.500x"},
    };
    for (const Case& c : cases) {
        Bench h;
        c.args(h);
        EXPECT_EQ(h.run(c.format), c.expected) << c.format;
    }
}

TEST(Group12_165, WidthLimitAndPaddingCalls) {
    Bench h;
    h.word(1);
    EXPECT_EQ(h.run("%71d").size(), 71u);
    // Padding leaves in pieces of at most 32 bytes: 70 = 32 + 32 + 6.
    EXPECT_EQ(h.chunks, (std::vector<uint32_t>{32, 32, 6, 1, 1})); // 70 spaces, the digit, the NUL
    // The first call gets the caller's output argument (a1), each next call what the one before returned.
    EXPECT_EQ(h.handed, (std::vector<uint32_t>{0x80600000, 0x80600020, 0x80600040, 0x80600046, 0x80600047}));
    h.word(1);
    EXPECT_EQ(h.run("%1234d").size(), 1234u);
    h.word(1);
    // The results fit a number that takes another digit only while it is below 999: 123 still
    // takes the 4 and becomes 1234, but 99999 stops at 999. The precision below behaves the same
    // way, filling with zeros.
    EXPECT_EQ(h.run("%99999d").size(), 999u);
    h.word(1);
    EXPECT_EQ(h.run("%.99999d").size(), 999u);
}

TEST(Group12_165, CountStores) {
    Bench h;
    constexpr uint32_t at = 0x80330000;
    // The filler words show which bytes a store leaves alone, and are written again before each of
    // the three widths.
    h.rdram.write_words(at, {0xAAAAAAAA, 0xBBBBBBBB});
    h.word(at);
    h.run("abc%n", {{at, 8}});
    EXPECT_EQ(h.rdram.word(at), 3u);
    h.rdram.write_words(at, {0xAAAAAAAA, 0xBBBBBBBB});
    h.word(at);
    h.run("abcd%hn", {{at, 8}});
    // The short count fills the first two bytes, the upper half of a big-endian word, and the
    // other half keeps its filler.
    EXPECT_EQ(h.rdram.word(at), 0x0004AAAAu);
    h.rdram.write_words(at, {0xAAAAAAAA, 0xBBBBBBBB});
    h.word(at);
    h.run("ab%lln", {{at, 8}});
    // The count is stored as 64 bits, high word first, so a small count clears this word and lands
    // in the next.
    EXPECT_EQ(h.rdram.word(at), 0u);
    EXPECT_EQ(h.rdram.word(at + 4), 2u);
}

TEST(Group12_165, AFailedOutputCallEndsTheFormatting) {
    Bench h;
    h.fail_at = 1;
    h.word(5);
    EXPECT_EQ(h.run("ab%5d cd"), "ab");
    // The count stays at the two bytes that went out before the failure, and no NUL follows.
    EXPECT_EQ(h.v0(), 2u);
    // The refused padding call is recorded too, so there are two chunks although only one was
    // accepted.
    EXPECT_EQ(h.chunks.size(), 2u);
}

TEST(Group12_165, AFormatEndingInsideAConversionStopsAtItsNul) {
    // The formats end after the percent sign, a flag, a width, a precision point, one or two
    // length letters, and a star.
    for (const char* format : {"ab%", "ab%-", "ab%5", "ab%.", "ab%l", "ab%ll", "ab%#0*"}) {
        Bench h;
        // Only the format with a star reads this word, as its width.
        h.word(3);
        h.rdram.write(format_at + 16, {'X', 'Y', 0}); // what lies after the end is never read
        EXPECT_EQ(h.run(format), "ab") << format;
        // The unfinished conversion prints nothing, but the closing NUL is still sent.
        EXPECT_EQ(h.text.size(), 3u) << format;
        EXPECT_EQ(h.text.back(), '\0');
        EXPECT_EQ(h.v0(), 3u);
    }
}
