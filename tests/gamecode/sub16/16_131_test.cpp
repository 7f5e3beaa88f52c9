// Compressed-block expander.
#include "block_compressor.h"
#include "game_test_kit.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Harness;
using sub16::BlockToken;

namespace {

constexpr uint32_t block_at = 0x80200000;
constexpr uint32_t area = 0x801C1000; // the segment loader's fixed area

// Leaves length and distance at their defaults, because a literal carries just its byte. The cast
// keeps a char above 0x7F from being a negative value narrowed inside the braces.
BlockToken lit(char c) { return {true, static_cast<uint8_t>(c)}; }
// Takes the real length and distance, not their packed form. The cases below use lengths from 3 to
// 18 and distances from 1 to 4096.
BlockToken ref(uint32_t length, uint32_t distance) { return {false, 0, length, distance}; }
std::vector<BlockToken> lits(const std::string& text) {
    std::vector<BlockToken> out;
    for (char c : text) out.push_back(lit(c));
    return out;
}
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Expands `block` into `dest`, which only the expanded bytes may change.
std::vector<uint8_t> expand(Harness& h, const std::vector<uint8_t>& block, uint32_t size, uint32_t dest = area) {
    h.rdram.write(block_at, block);
    // The list after the function names the memory the call may change, so a byte written past
    // dest + size fails the test even when the expanded data is right.
    h.args({block_at, dest}).call(func_8027F4E0, {{dest, size}});
    return h.rdram.read(dest, size);
}

// Linear congruential generator: the same count and seed give the same bytes on each run. It takes
// bits 16 to 23 of the state because the low bits of such a generator repeat after a short period.
std::vector<uint8_t> pseudo_random(size_t count, uint32_t seed) {
    std::vector<uint8_t> out(count);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

} // namespace

TEST(Group16_131, HandMadeTokensExpandAsTheFormatSays) {
    std::vector<BlockToken> farthest;
    std::string far_text;
    // Each row of 26 letters is the row before it shifted by one letter: i = 0 gives 'a', i = 26
    // gives (182 + 1) % 26 = 1, 'b'. A copy from a row too near or too far therefore shows up as
    // wrong text.
    for (int i = 0; i < 4096; ++i) far_text += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    farthest = lits(far_text);
    // The output stands at byte 4096 here, so a distance of 4096 reaches byte 0 and the run must
    // equal the first 18 letters.
    farthest.push_back(ref(18, 4096));
    farthest.push_back(lit('!'));

    struct Case {
        const char* name;
        std::vector<BlockToken> tokens;
        std::string expected;
    };
    // A run may overlap its own output, so the copy has to go byte by byte from the front. After
    // "ab", a run of 7 at distance 2 reads bytes 0 and 1, then the bytes it has just written, and
    // gives "abababa"; a block copy of 7 bytes would read memory not yet filled.
    const std::vector<Case> cases = {
        {"distance 1, length 18 repeats the last byte", {lit('Z'), ref(18, 1)}, std::string(19, 'Z')},
        {"shortest run, reaching back to the first byte", {lit('a'), lit('b'), lit('c'), ref(3, 3)}, "abcabc"},
        {"a distance below the length repeats what it wrote", {lit('a'), lit('b'), ref(7, 2), lit('.')}, "ababababa."},
        {"a run of 17 and one of 4", {lit('x'), lit('y'), ref(17, 1), ref(4, 19)}, "xy" + std::string(17, 'y') + "xyyy"},
        {"the farthest run", farthest, far_text + far_text.substr(0, 18) + "!"},
        {"32 literals fill one flag word", lits("0123456789abcdefghijklmnopqrstuv"), "0123456789abcdefghijklmnopqrstuv"},
        {"the 33rd token starts the next word", [] {
             auto t = lits("0123456789abcdefghijklmnopqrstuv");
             t.push_back(ref(5, 32));
             t.push_back(lit('w'));
             return t;
         }(),
         "0123456789abcdefghijklmnopqrstuv01234w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto size = static_cast<uint32_t>(c.expected.size());
        EXPECT_EQ(expand(h, sub16::pack_block(c.tokens, size), size), bytes(c.expected));
    }
}

TEST(Group16_131, BlocksOfTheTestCompressorExpandToTheirData) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "the lift rises " + std::to_string(i % 9) + " floors; ";
    std::vector<uint8_t> mixed = pseudo_random(3000, 7);
    // Byte 1000 becomes byte 1000 % 37 = 1, which lies 999 back. From byte 1037 on, the same data
    // is also found 37 back, so the compressor has both distances to choose from.
    for (size_t i = 1000; i < 2000; ++i) mixed[i] = mixed[i % 37]; // repeats far and near
    struct Case {
        std::vector<uint8_t> data;
        bool shrinks; // the block holds back-references
    };
    const Case cases[] = {{bytes(text), true},
                          {pseudo_random(5000, 1), false},
                          {mixed, true},
                          {std::vector<uint8_t>(1000, 0x5A), true},
                          {bytes("q"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        Harness h;
        const auto block = sub16::compress_block(c.data);
        // A false value just skips the size check. It does not demand that random or one-byte data
        // grow.
        if (c.shrinks) {
            EXPECT_LT(block.size(), c.data.size());
        }
        const auto size = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(expand(h, block, size), c.data);
    }
}

// Three tokens use three of the 32 flags in a word, and together they make 1 + 3 + 1 = 5 bytes.
// The expander has to stop on the size, not at the end of the flag word, whichever value of tail
// the block is packed with.
TEST(Group16_131, FlagBitsAfterTheLastTokenAreIgnored) {
    for (bool tail : {false, true}) {
        SCOPED_TRACE(tail);
        Harness h;
        // More literals and references follow the streams' used entries.
        auto block = sub16::pack_block({lit('k'), ref(3, 1), lit('m')}, 5, tail);
        block.insert(block.end(), {'X', 'Y', 0x00, 0x00, 0x10, 0x00});
        EXPECT_EQ(expand(h, block, 5), bytes("kkkkm"));
    }
}

TEST(Group16_131, ASizeOfZeroExpandsNothing) {
    Harness h;
    // The block holds three literals but declares a size of 0, so the declared size must be tested
    // before the first token is taken.
    h.rdram.write(block_at, sub16::pack_block(lits("abc"), 0));
    h.args({block_at, area}).call(func_8027F4E0); // no byte may change
}

TEST(Group16_131, ABlockThatWouldWriteOutsideItsDestinationEndsTheProgram) {
    struct Case {
        const char* name;
        std::vector<BlockToken> tokens;
        uint32_t size;
        uint32_t dest;
        const char* message;
    };
    // Each case breaks one limit. In the first, the sizes agree (2 + 3 = 5), but byte 2 less 3 is
    // -1. In the third, 1 + 4 passes the size of 4. In the fourth, 0x9FFFFFF0 + 0x11 ends one byte
    // past 0xA0000000; its tokens make two bytes, so the 17 in the message comes from the declared
    // size.
    const Case cases[] = {
        {"one byte before the destination", {lit('a'), lit('b'), ref(3, 3)}, 5, area,
         "compressed block 0x80200000: a back-reference at output byte 2 reaches 3 bytes back, before the "
         "destination 0x801C1000"},
        {"a reference from the first byte", {ref(3, 1)}, 3, area, "at output byte 0 reaches 1 bytes back"},
        {"one byte past the size", {lit('a'), ref(4, 1)}, 4, area,
         "a back-reference of 4 bytes at output byte 1 runs past the expanded size of 4 bytes"},
        {"a destination at the end of RDRAM", {lit('a'), lit('b')}, 0x11, 0x9FFFFFF0,
         "its 17 expanded bytes at 0x9FFFFFF0 lie outside RDRAM"},
        {"a destination outside RDRAM", {lit('a')}, 1, 0xA0000000, "its 1 expanded bytes at 0xA0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.rdram.write(block_at, sub16::pack_block(c.tokens, c.size));
        EXPECT_GAME_EXIT(h.args({block_at, c.dest}).call(func_8027F4E0), c.message);
    }
}

// The segment loaders rely on this: the data at a0 is unpacked into a1, its unpacked size
// being the u32 at +0x04 of the compressed data.
TEST(Group16_131, ContractUnpacksTheSizeAtPlus4IntoA1) {
    Harness h;
    const std::vector<uint8_t> data = bytes("segment data, segment data, segment data");
    auto block = sub16::compress_block(data);
    h.rdram.write(block_at, block);
    // The text is 40 bytes of ASCII, so 0xEE cannot come from the data. The byte is written before
    // the call and lies just past the range the call may change.
    h.rdram.write(area + static_cast<uint32_t>(data.size()), {0xEE}); // the byte after stays
    h.args({block_at, area}).call(func_8027F4E0, {{area, static_cast<uint32_t>(data.size())}});
    EXPECT_EQ(h.rdram.read(area, data.size()), data);
    EXPECT_EQ(h.rdram.byte(area + static_cast<uint32_t>(data.size())), 0xEE);
}
