// Audio command list building and gain lookup.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t list = 0x80300000;
constexpr uint32_t count_word = 0x803FFF00;
constexpr uint32_t output = 0x80250000;
constexpr uint32_t voice = 0x80310000;
constexpr uint32_t volumes = 0x80311000;
constexpr uint32_t cmds = 0x80320000;

using Words = std::vector<std::pair<uint32_t, uint32_t>>;

// Commands are pairs of words, 8 bytes each. The end is exclusive, so passing the address the
// builder returned takes in just what it added.
Words read_commands(Harness& h, uint32_t from, uint32_t to) {
    Words w;
    for (uint32_t a = from; a < to; a += 8) {
        w.emplace_back(h.rdram.word(a), h.rdram.word(a + 4));
    }
    return w;
}

} // namespace

// Each piece but the last takes the remaining samples divided by the pieces left, rounded to the
// nearest multiple of 8. The last takes the rest unrounded, so the sizes add up to the frame.
TEST(Group15_182, FrameCutIntoPieces) {
    struct Case {
        int8_t pieces;
        int32_t samples;
        std::vector<int32_t> sizes;
        uint8_t effect;
    };
    const Case cases[] = {
        {0, 184, {}, 0},
        {-1, 184, {}, 1},
        {1, 183, {183}, 0},
        {3, 184, {64, 64, 56}, 1}, // 61 and 60 both have bit 2: rounded up to 64
        {2, 160, {80, 80}, 0},
        {2, 170, {88, 82}, 0},     // 85: 80 + 8
        {2, 162, {80, 82}, 1},     // 81: 80
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces * 1000 + c.samples);
        Fake<fn::func_8031E240> step;
        Fake<fn::func_80314A30> effect;
        // Adds two commands, 16 bytes, at a2 and returns the next free address. The caller has to
        // hand that address to the next piece, which the check on a2 follows.
        Fake<fn::func_80314F64> piece([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a2);
            sw(rdram, at, 0x0D000000 + gpr(ctx, reg::a3));
            sw(rdram, at + 4, gpr(ctx, reg::a1));
            sw(rdram, at + 8, 0);
            sw(rdram, at + 12, 0);
            set_gpr(ctx, reg::v0, at + 16);
        });
        Harness h;
        h.rdram.write(0x80226B7E, {static_cast<uint8_t>(c.pieces)});
        // Three neighbouring bytes: the effect switch, a countdown that goes from 3 to 2, and a
        // byte whose low bit is flipped, here 0xFE to 0xFF.
        h.rdram.write(0x80220DB1, {c.effect, 3, 0xFE});
        h.rdram.write_words(list, {0xFFFFFFFF, 0xFFFFFFFF});
        h.sets({reg::v0}).args({list, count_word, output, static_cast<uint32_t>(c.samples)})
            .call(func_80314DE4, {{list, 0x100}, {count_word, 4}, {0x80220DB2, 2}});
        const size_t n = c.sizes.size();
        EXPECT_EQ(h.v0(), list + 8 + 16 * static_cast<uint32_t>(n));
        // Counted in commands, not bytes: one at the start and two for each piece, so three pieces
        // give 7.
        EXPECT_EQ(h.rdram.word(count_word), 1u + 2 * static_cast<uint32_t>(n));
        EXPECT_EQ(h.rdram.word(list), 0x07000000u);
        EXPECT_EQ(h.rdram.word(list + 4), 0u);
        ASSERT_EQ(piece.calls().size(), n);
        ASSERT_EQ(step.calls().size(), n);
        ASSERT_EQ(effect.calls().size(), c.effect ? n : 0u);
        uint32_t out = output;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t size = static_cast<uint32_t>(c.sizes[i]);
            // step gets the number of pieces still to come, down to 0 for the last, while piece
            // and effect get an index that counts up.
            EXPECT_EQ(step.calls()[i].a[0], static_cast<uint32_t>(n - 1 - i));
            EXPECT_EQ(piece.calls()[i].a, (std::array<uint32_t, 4>{out, size, list + 8 + 16 * static_cast<uint32_t>(i),
                                                                  static_cast<uint32_t>(i)}));
            if (c.effect) {
                EXPECT_EQ(effect.calls()[i].a[0], size);
                EXPECT_EQ(effect.calls()[i].a[1], static_cast<uint32_t>(i));
            }
            // The output moves on 4 bytes a sample, so a piece of 64 samples puts the next one 256
            // bytes further.
            out += 4 * size;
        }
        // Both bytes change once a frame, not once a piece: the result is the same for zero, one
        // and three pieces.
        EXPECT_EQ(h.rdram.byte(0x80220DB2), 2u);
        EXPECT_EQ(h.rdram.byte(0x80220DB3), 0xFFu);
    }
    Harness h;
    h.rdram.write(0x80226B7E, {0});
    // The low bit flips the other way here, from 1 to 0, which a plain increment would not give.
    h.rdram.write(0x80220DB1, {0, 0, 1});
    h.args({list, count_word, output, 0}).call(func_80314DE4, {{list, 8}, {count_word, 4}, {0x80220DB3, 1}});
    EXPECT_EQ(h.rdram.byte(0x80220DB2), 0u); // a countdown at 0 stays there
    EXPECT_EQ(h.rdram.byte(0x80220DB3), 0u);
}

// Selectors 0x88, 0x80 and 0x90 each pick a pair of tables; the other values tried here fall back
// to the pair of 0x88. The result is the product of one entry from each table.
TEST(Group15_182, GainLookup) {
    struct Case {
        uint32_t selector;
        uint32_t g_table, h_table;
    };
    const Case cases[] = {{0x88, 0x803343F4, 0x803345F4}, {0x80, 0x80334BF4, 0x80334DF4}, {0x90, 0x803347F4, 0x803349F4},
                          {0x00, 0x803343F4, 0x803345F4}, {0x89, 0x803343F4, 0x803345F4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Harness h;
        for (const uint32_t t : {0x803343F4u, 0x803345F4u, 0x803347F4u, 0x803349F4u, 0x80334BF4u, 0x80334DF4u}) {
            // Values are worked out from the table address, so they differ from table to table and
            // a wrong pick changes the product.
            h.rdram.write_f32(t + 4 * 0x12, static_cast<float>(t & 0xFFFF) / 256.0f); // entry A
            h.rdram.write_f32(t + 4 * 0x56, -static_cast<float>(t & 0xFFF) / 1024.0f); // entry B
        }
        // The index is the high byte of each 16-bit argument: 0x1234 gives 0x12 and 0x5678 gives
        // 0x56. The 0xFFFF above the first has to be ignored.
        h.sets({reg::v0}).args({0xFFFF1234, 0x5678, c.selector}).call(func_80314CC0);
        const float g = h.rdram.f32(c.g_table + 4 * 0x56), hh = h.rdram.f32(c.h_table + 4 * 0x12);
        // The first argument indexes the h table and the second the g table. For 0x88 that is
        // -0.988 x 69.953 = -69.13, cut to -69.
        EXPECT_EQ(static_cast<int32_t>(h.v0()), static_cast<int32_t>(g * hh));
        EXPECT_LT(g * hh, 0.0f);
    }
    Harness h;
    h.rdram.write_f32(0x803345F4, 2.5f);
    h.rdram.write_f32(0x803343F4, -1.0f);
    h.sets({reg::v0}).args({0x00FF, 0x00FF, 0x88}).call(func_80314CC0);
    EXPECT_EQ(static_cast<int32_t>(h.v0()), -2); // -2.5 truncated toward zero
}

// Flag 0x04000000 wins when both rate flags are set. The byte at +1 is tested ahead of them for
// the opening command, whose second word is then 320 rather than 640.
TEST(Group15_182, VoiceBufferCommands) {
    struct Case {
        const char* name;
        uint8_t first;
        uint32_t mode, flags;
        Words words; // up to the envelope command
        uint32_t samples = 184;
    };
    const uint32_t n = 2 * 184;
    const std::vector<Case> cases = {
        {"first frame, mode 1", 1, 1, 0, {{0x02000200, 320}, {0x08000123, 0x02000000 + n}, {0x08080600, 0x07400880}}},
        {"first frame, mode 2", 1, 2, 0x04000000, {{0x02000200, 320}, {0x08000123, 0x04C00000 + n}, {0x08080200, 0x07400880}}},
        {"first frame, other mode", 1, 0, 0, {{0x02000200, 320}, {0x08000123, 0x04C00000 + n}, {0x08080600, 0x07400880}}},
        {"half rate", 0, 1, 0x04000000, {{0x02000200, 640}, {0x08000123, 0x02000000 + n}, {0x08080600, 0x03400880}}},
        {"double rate", 0, 1, 0x02000000, {{0x02000200, 640}, {0x08000123, 0x04C00000 + n}, {0x08080200, 0x07400340}}},
        {"both rates", 0, 1, 0x06000000, {{0x02000200, 640}, {0x08000123, 0x02000000 + n}, {0x08080600, 0x03400880}}},
        {"plain", 0, 2, 0x01000000, {{0x08000123, 0x04C00000 + n}, {0x08080600, 0x07400880}}},
        // 2 x 0x8010 cut to 16 bits is 0x20
        {"a byte count past 16 bits", 0, 2, 0x01000000, {{0x08000123, 0x04C00020}, {0x08080600, 0x07400880}}, 0x8010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80314CC0> gain;
        Harness h;
        h.rdram.write_words(voice, {c.flags});
        h.rdram.write(voice + 1, {c.first});
        h.rdram.write_words(voice + 0x34, {0x80280000});
        // The two pairs of volumes match, so no volume commands appear and the gain lookup stays
        // unused.
        h.rdram.plant_table<uint16_t>(volumes, {0x1000, 0x2000, 0x1000, 0x2000});
        // The top half of 0xFFFF0123 has to be dropped, or it would spoil the command byte of
        // 0x08000123.
        h.sets({reg::v0}).args({cmds, voice, c.samples, 0xFFFF0123}).stack_args({c.mode, volumes}).call(func_8031619C, {{cmds, 0x100}});
        Words expected = c.words;
        expected.emplace_back(0x03000000, 0x00280040);
        if (c.flags & 0x06000000) { // mixed in whether first or not
            expected.emplace_back(0x08000000, n);
            expected.emplace_back(0x0C008000, c.flags & 0x04000000 ? 0x020004C0 : 0x02000600);
        }
        EXPECT_EQ(read_commands(h, cmds, h.v0()), expected);
        EXPECT_TRUE(gain.calls().empty());
    }
}

// Volume commands appear when either volume differs between the two pairs or flag 0x08000000 is
// set. The effect is decided separately and needs both a nonzero switch and a nonzero send.
TEST(Group15_182, VoiceVolumeAndEffect) {
    struct Case {
        const char* name;
        std::array<uint16_t, 4> v;
        uint32_t flags;
        uint8_t effect_on, send;
        bool volume;
    };
    // In the last row a sign-extended 0x9000 would make the first volume command 0x09059000
    // instead of 0x09069000.
    const Case cases[] = {
        {"left changes", {0x1000, 0x2000, 0x1800, 0x2000}, 0, 0, 0, true},
        {"right changes", {0x1000, 0x2000, 0x1000, 0x2001}, 0, 0, 0, true},
        {"forced", {0x1000, 0x2000, 0x1000, 0x2000}, 0x08000000, 0, 0, true},
        {"unchanged", {0x1000, 0x2000, 0x1000, 0x2000}, 0, 1, 0, false},
        {"effect voice", {0x1000, 0x2000, 0x1000, 0x2000}, 0x04000000, 1, 7, false},
        {"effect voice, double rate", {0x1000, 0x2000, 0x1000, 0x2000}, 0x02000000, 1, 7, false},
        {"effect with a volume change", {0x1000, 0x2000, 0x3000, 0x2000}, 0, 2, 1, true},
        {"send without the path", {0x1000, 0x2000, 0x1000, 0x2000}, 0x02000000, 0, 7, false},
        {"volumes above 0x7FFF are unsigned", {0x9000, 0x2000, 0x9000, 0xA100}, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80314CC0> gain([](uint8_t*, velkor_context* ctx) {
            // Mixes all three arguments, so swapped ones show up in the command: 0x1000, 0x1800
            // and 0x88 give 0x10001888.
            set_gpr(ctx, reg::v0, (gpr(ctx, reg::a0) << 16 | gpr(ctx, reg::a1)) ^ gpr(ctx, reg::a2));
        });
        Harness h;
        h.rdram.write_words(voice, {c.flags});
        h.rdram.write(voice + 1, {0});
        h.rdram.write_words(voice + 0x34, {0x80280010});
        h.rdram.write(voice + 0x40, {c.send});
        h.rdram.write(voice + 0xA2, {0x92, 0x34});
        h.rdram.write(0x80220DB1, {c.effect_on});
        h.rdram.write(0x80220EA0, {0xD6, 0x78});
        h.rdram.plant_table<uint16_t>(volumes, {c.v[0], c.v[1], c.v[2], c.v[3]});
        h.sets({reg::v0}).args({cmds, voice, 0x88, 0x40}).stack_args({3, volumes}).call(func_8031619C, {{cmds, 0x100}});
        Words w = read_commands(h, cmds, h.v0());
        // A rate flag puts one more command in front of the usual two, since the byte at +1 is 0
        // here.
        size_t k = (c.flags & 0x06000000) ? 3 : 2; // the buffer commands
        ASSERT_GE(w.size(), k + 1);
        if (c.volume) {
            ASSERT_EQ(gain.calls().size(), 2u);
            EXPECT_EQ(gain.calls()[0].a, (std::array<uint32_t, 4>{c.v[0], c.v[2], 0x88, gain.calls()[0].a[3]}));
            EXPECT_EQ(gain.calls()[1].a, (std::array<uint32_t, 4>{c.v[1], c.v[3], 0x88, gain.calls()[1].a[3]}));
            const Words expected = {{0x09060000u + c.v[0], 0},
                                    {0x09040000u + c.v[1], 0},
                                    {0x09020000u + c.v[2], ((uint32_t{c.v[0]} << 16) | c.v[2]) ^ 0x88},
                                    {0x09000000u + c.v[3], ((uint32_t{c.v[1]} << 16) | c.v[3]) ^ 0x88},
                                    {0x0908D678, 0x9234}};
            ASSERT_GE(w.size(), k + 6);
            EXPECT_EQ(Words(w.begin() + k, w.begin() + k + 5), expected);
            k += 5;
        } else {
            EXPECT_TRUE(gain.calls().empty());
        }
        const bool effect = c.effect_on && c.send;
        // Bit 0 stands for volume commands and bit 3 for the effect; both together make the first
        // word 0x03090000.
        const uint32_t e = (c.volume ? 1u : 0u) | (effect ? 8u : 0u);
        // The address from +0x34 goes in 0x40 higher and without its top bit: 0x80280010 becomes
        // 0x00280050.
        EXPECT_EQ(w[k], (std::pair<uint32_t, uint32_t>{0x03000000u | (e << 16), 0x00280050}));
        ++k;
        Words mix;
        if (c.flags & 0x06000000) {
            const bool half = c.flags & 0x04000000;
            mix.emplace_back(0x08000000, 2 * 0x88);
            mix.emplace_back(0x0C008000, half ? 0x020004C0 : 0x02000600);
            // The extra mix is expected only alongside a rate flag. In the row that pairs the
            // effect with a volume change, the effect shows in bit 3 alone.
            if (effect) {
                mix.emplace_back(0x0C008000, half ? 0x03400740 : 0x03400880);
            }
        }
        EXPECT_EQ(Words(w.begin() + static_cast<long>(k), w.end()), mix);
    }
}
