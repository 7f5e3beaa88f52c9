// Sequence player volume fades and sequence start.
#include "game_test_kit.h"
#include "sound_kit.h"

#include <vector>

using namespace gvda;
using namespace gvda::testing;

namespace {

// Each player record takes 0x140 bytes, and the tests cover three of them, so player 2 starts at
// players + 0x280.
constexpr uint32_t players = 0x80222618;
constexpr uint32_t player_1 = players + 0x140;
constexpr Range player_records{players, 3 * 0x140};
// One 0x10-byte record per channel, 16 channels and so 0x100 bytes per player: the step at +0, the
// target byte at +4, the starting volume at +8 and the frames left at +0x0E.
constexpr uint32_t fades = 0x80361C98; // the records the reset clears too

uint32_t bits(float f) { return f32_to_bits(f); }

// The tested part of a player record. In fade_state 1 is fading out and 2 fading in. In change 4
// is a move to a new level and 2 a return to the saved volume. A timed change sets frames and step
// and leaves volume for later updates to move, except that a fade-in first drops it to 0.
struct Player {
    uint8_t fade_state, change;
    uint16_t frames;
    float volume, step, saved;
};

// The four-byte write also zeroes bytes 0 and 3 of the record, which read_player does not look at.
void plant_player(Rdram& rdram, uint32_t p, const Player& v) {
    rdram.write(p, {0, v.fade_state, v.change, 0});
    rdram.plant_table<uint16_t>(p + 0x0E, {v.frames});
    rdram.write_words(p + 0x18, {bits(v.volume), bits(v.step), bits(v.saved)});
}

Player read_player(const Rdram& rdram, uint32_t p) {
    return {rdram.byte(p + 1), rdram.byte(p + 2), rdram.half(p + 0x0E), rdram.f32(p + 0x18), rdram.f32(p + 0x1C),
            rdram.f32(p + 0x20)};
}

// Floats are compared exactly, not within a tolerance, because some cases differ only in the last
// bit between single and double arithmetic.
void expect_player(const Player& got, const Player& want) {
    EXPECT_EQ(got.fade_state, want.fade_state);
    EXPECT_EQ(got.change, want.change);
    EXPECT_EQ(got.frames, want.frames);
    EXPECT_EQ(got.volume, want.volume);
    EXPECT_EQ(got.step, want.step);
    EXPECT_EQ(got.saved, want.saved);
}

} // namespace

TEST(Group18_162, PlayerVolumeChanges) {
    struct Case {
        const char* what;
        velkor_func_t* func;
        // Every routine gets the same three arguments, player, frames and value; the fades and the
        // restore have no use for value, so their rows pass 0.
        uint32_t frames, value;
        Player before, after;
    };
    const Player playing{0, 0, 9, 0.8f, 0.3f, 0.25f};
    const Player fading_out{1, 0, 9, 0.8f, 0.3f, 0.25f};
    // The product is formed in double and narrowed once at the end, since an all-single
    // calculation can round to a neighbouring float.
    const float thirty_percent = static_cast<float>(30 / 100.0 * static_cast<double>(0.8f));
    // Fading out from 0.8 over 4 frames gives a step of -0.8 / 4 = -0.2. A lowering first copies
    // the current volume to saved, which is what a restore heads for: from 0.5 back to 1.0 over 5
    // frames is a step of 0.1. A level of 127 over 2 frames heads for 127 / 254.0 = 0.5, so from
    // 0.25 the step is 0.125. A player that is fading out ignores everything else in the table.
    const Case cases[] = {
        {"fade out", func_8031E578, 4, 0, playing, {1, 0, 4, 0.8f, -0.2f, 0.25f}},
        {"fade out over 0 frames takes 1", func_8031E578, 0, 0, playing, {1, 0, 1, 0.8f, -0.8f, 0.25f}},
        {"fade in", func_8031E5C0, 10, 0, playing, {2, 0, 10, 0.0f, 0.0f, 0.25f}},
        {"fade in over 0 frames: nothing", func_8031E5C0, 0, 0, playing, playing},
        {"fade in while fading out: nothing", func_8031E5C0, 10, 0, fading_out, fading_out},
        {"lower at once", func_8031E60C, 0, 50, playing, {0, 0, 0, 0.4f, 0.3f, 0.8f}},
        {"lower in double precision", func_8031E60C, 0, 30, playing, {0, 0, 0, thirty_percent, 0.3f, 0.8f}},
        // 30 percent of 0.7 gives 0x3E570A3D in double, 0x3E570A3E in single.
        {"lower in double precision, a case single rounds apart", func_8031E60C, 0, 30, {0, 0, 9, 0.7f, 0.3f, 0.25f},
         {0, 0, 0, gvda::bits_to_f32(0x3E570A3D), 0.3f, 0.7f}},
        {"lower over 4 frames", func_8031E60C, 4, 50, playing, {0, 4, 4, 0.8f, (0.4f - 0.8f) / 4.0f, 0.8f}},
        {"a percent above 127 is an unsigned byte", func_8031E60C, 0, 200, {0, 0, 9, 0.5f, 0.3f, 0.25f},
         {0, 0, 0, 1.0f, 0.3f, 0.5f}},
        {"lower while fading out: nothing", func_8031E60C, 4, 50, fading_out, fading_out},
        {"restore at once", func_8031E6A4, 0, 0, playing, {0, 0, 0, 0.25f, 0.3f, 0.25f}},
        {"restore over 5 frames", func_8031E6A4, 5, 0, {0, 0, 9, 0.5f, 0.3f, 1.0f}, {0, 2, 5, 0.5f, 0.1f, 1.0f}},
        {"restore while fading out: nothing", func_8031E6A4, 5, 0, fading_out, fading_out},
        // The two double constants planted as 127.0 and 254.0.
        {"level at once", func_8031E710, 0, 127, playing, {0, 0, 0, 1.0f, 0.3f, 0.25f}},
        {"the level is the argument's low byte", func_8031E710, 0, 0x317F, playing, {0, 0, 0, 1.0f, 0.3f, 0.25f}},
        {"a level above 127 is an unsigned byte", func_8031E710, 0, 200, playing,
         {0, 0, 0, gvda::bits_to_f32(0x3FC99326), 0.3f, 0.25f}},
        {"level over 2 frames", func_8031E710, 2, 127, {0, 0, 9, 0.25f, 0.3f, 0.25f}, {0, 4, 2, 0.25f, 0.125f, 0.25f}},
        // (100 / 254.0 - 0.7) / 3 kept in double rounds to 0xBDD119AA; narrowed before the division, 0xBDD119AB.
        {"level step in double", func_8031E710, 3, 100, {0, 0, 9, 0.7f, 0.3f, 0.25f},
         {0, 4, 3, 0.7f, gvda::bits_to_f32(0xBDD119AA), 0.25f}},
        {"level while fading out: nothing", func_8031E710, 2, 127, fading_out, fading_out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // Each double takes two words, high word first, so the four words fill 16 bytes.
        h.rdram.write_words(0x80339710, {0x405FC000, 0, 0x406FC000, 0});
        plant_player(h.rdram, player_1, c.before);
        // The range lists the memory the call may change. It ends just after the saved volume at
        // +0x20, so a write further into the record fails the test.
        h.args({1, c.frames, c.value}).call(c.func, {{player_1, 0x24}});
        expect_player(read_player(h.rdram, player_1), c.after);
    }
}

TEST(Group18_162, SequenceStart) {
    struct Case {
        uint32_t player, sequence;
        uint32_t ducked; // what the volume routine returns for player 0
    };
    // Bit 7 of the sequence is a flag and the low seven bits are the number: 0x85 loads sequence 5
    // and leaves 0x80 in the fade state. The second case returns 0xFF from the volume routine,
    // which means the volume is left alone.
    for (const Case& c : {Case{0, 0x85, 0x40}, Case{0, 0x05, 0xFF}, Case{2, 0x81, 0}}) {
        // The loader may change its argument registers: the fade-in must be given its own.
        Fake<fn::func_80319328> load([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a0, 1);
            set_gpr(ctx, reg::a1, 0);
        });
        Fake<fn::func_80320F68> volume([&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ducked); });
        Harness h;
        const uint32_t p = players + c.player * 0x140;
        // None of the planted values is a plain default, so a field that the start leaves alone
        // can be told from one it has reset.
        plant_player(h.rdram, p, {3, 7, 9, 0.5f, 0.3f, 0.25f});
        for (uint32_t ch = 0; ch < 16; ++ch) {
            // The frame count at +0x0E must be cleared, while 0x1111 in the halfword before it
            // must survive.
            h.rdram.plant_table<uint16_t>(fades + c.player * 0x100 + ch * 0x10 + 0x0C, {0x1111, 5});
        }
        h.rdram.write(0x80332FBC, {1, 2, 3, 4, 5});
        h.rdram.write(0x803331AC, {0x33, 0, 0, 0, 7});
        // The extra high bits in the first two arguments must be dropped: the loader is expected
        // to see only the player and the seven-bit number.
        h.args({0x100 | c.player, 0xFF00 | c.sequence, 30}).call(func_80320544, {player_records, {fades, 0x300}, {0x80332FBC, 8}, // u8s
                                                                 {0x803331AC, 8}});
        for (uint32_t ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(h.rdram.half(fades + c.player * 0x100 + ch * 0x10 + 0x0E), 0u);
            EXPECT_EQ(h.rdram.half(fades + c.player * 0x100 + ch * 0x10 + 0x0C), 0x1111u);
        }
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], c.player);
        EXPECT_EQ(load.calls()[0].a[1], c.sequence & 0x7F);
        EXPECT_EQ(load.calls()[0].a[2], 0u);
        const Player after = read_player(h.rdram, p);
        // Only player 0 records its sequence number, resets the bytes around it and asks for a
        // ducked volume. It gets no fade-in, so the 30 frames have no effect on it.
        if (c.player == 0) {
            EXPECT_EQ(h.rdram.byte(0x803331AC), c.sequence & 0x7F);
            EXPECT_EQ(h.rdram.byte(0x80332FC0), 0xFFu);
            EXPECT_EQ(h.rdram.byte(0x80332FBC), 0xFFu);
            EXPECT_EQ(h.rdram.byte(0x803331B0), 2u);
            ASSERT_EQ(volume.calls().size(), 1u);
            EXPECT_EQ(volume.calls()[0].a[0], 0u);
            EXPECT_EQ(after.fade_state, c.sequence & 0x80);
            // A return of 0x40 sets the volume at once to 64 / 127, with no frames to wait; 0xFF
            // keeps the planted 7 and 0.5.
            EXPECT_EQ(after.change, c.ducked != 0xFF ? 4u : 7u);
            EXPECT_EQ(after.volume, c.ducked != 0xFF ? 64.0f / 127.0f : 0.5f);
        } else {
            // For player 2 the shared bytes keep their planted values, which shows that they
            // belong to player 0 alone.
            EXPECT_EQ(h.rdram.byte(0x803331AC), 0x33u);
            EXPECT_EQ(h.rdram.byte(0x80332FC0), 5u);
            EXPECT_EQ(volume.calls().size(), 0u);
            // The fade-in over 30 frames follows (bit 7 of the sequence is not "fading out").
            expect_player(after, {2, 7, 30, 0.0f, 0.0f, 0.25f});
        }
    }
}

TEST(Group18_162, ChannelFadeLandsExactlyOnItsTarget) {
    Harness h;
    constexpr uint32_t channel = 0x80310000;
    constexpr uint32_t untouched = 0x80310100;
    const uint32_t pointers = player_1 + 0x2C;
    for (uint32_t c = 0; c < 16; ++c) {
        // This address in a pointer slot marks a channel that is not allocated; only the slots
        // filled in below count as real channels.
        h.rdram.write_words(pointers + 4 * c, {0x80225BD8});
    }
    h.rdram.write_words(pointers + 4 * 3, {channel});
    h.rdram.write_words(pointers + 4 * 4, {untouched});
    h.rdram.write_words(channel + 0x1C, {bits(0.3f)});
    h.rdram.write_words(untouched + 0x1C, {bits(0.7f)});
    const uint32_t record = fades + 0x100 + 3 * 0x10;

    h.args({1, 3, 100, 3}).call(func_80320734, {{fades, 0x300}});
    EXPECT_EQ(h.rdram.half(record + 0x0E), 3u);
    EXPECT_EQ(h.rdram.byte(record + 4), 100u);
    // From 0.3 to 100 / 127, about 0.787, over 3 frames the step is about 0.162. The start volume
    // is kept at +8.
    EXPECT_EQ(h.rdram.f32(record), (100.0f / 127.0f - 0.3f) / 3.0f);
    EXPECT_EQ(h.rdram.f32(record + 8), 0.3f);
    // A channel that is not allocated gets no fade.
    h.args({1, 5, 100, 3}).call(func_80320734, {});
    // Channel 0 fades too: over one frame it lands on 127 / 127.
    constexpr uint32_t first = 0x80310200;
    h.rdram.write_words(pointers, {first});
    h.rdram.write_words(first + 0x1C, {bits(0.5f)});
    h.args({1, 0, 127, 1}).call(func_80320734, {{fades, 0x300}});

    const float step = (100.0f / 127.0f - 0.3f) / 3.0f;
    // Repeats the additions in single precision, so the exact comparison holds on each
    // intermediate frame.
    float current = 0.3f;
    for (uint16_t left : {2, 1}) {
        // Channel 0 finishes in the first pass, while channel 3 counts 3, 2, 1 through the two
        // passes.
        h.args({1}).call(func_8032080C, {{fades, 0x300}, {channel, 0x20}, {first, 0x20}});
        current += step;
        EXPECT_EQ(h.rdram.f32(channel + 0x1C), current);
        EXPECT_EQ(h.rdram.half(record + 0x0E), left);
    }
    EXPECT_EQ(h.rdram.f32(first + 0x1C), 1.0f);
    EXPECT_EQ(h.rdram.half(fades + 0x100 + 0x0E), 0u);
    h.args({1}).call(func_8032080C, {{fades, 0x300}, {channel, 0x20}});
    // The last frame must store the target itself. Adding the step three times could miss 100 /
    // 127 by a rounding error, and this comparison allows none. Channel 0 is no longer in the
    // writable ranges, as its fade has ended.
    EXPECT_EQ(h.rdram.f32(channel + 0x1C), 100.0f / 127.0f);
    EXPECT_EQ(h.rdram.half(record + 0x0E), 0u);
    h.args({1}).call(func_8032080C, {}); // done: nothing moves
    // Channel 4 is allocated but was never given a fade, so the updates must pass over it.
    EXPECT_EQ(h.rdram.f32(untouched + 0x1C), 0.7f);
}

TEST(Group18_162, ResetEmptiesEveryBankAndClearsTheState) {
    Fake<fn::func_8032180C> banks_enabled;
    Harness h;
    // Two active sounds in each bank give the reset a list to take apart, not just an empty one to
    // rewrite.
    for (uint32_t b = 0; b < 10; ++b) {
        plant_bank(h.rdram, b, {{3, 0x80300000, 0x12345678, 2, 9}, {7, 0x80300010, 0x12345678, 1, 9}});
    }
    h.rdram.write(0x80361FA8, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    h.rdram.write(bank_walked, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    // Filling the state with ones makes each cleared byte visible, and also shows which
    // neighbouring bytes the reset leaves alone.
    for (uint32_t i = 0; i < 3 * 0x100; i += 4) {
        h.rdram.write_words(0x80361C98 + i, {0xFFFFFFFF});
    }
    h.rdram.write_words(0x80364B88, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    h.rdram.write_words(0x80333220, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    h.rdram.write_words(0x80364B80, {0xFFFFFFFF});
    h.rdram.write_words(0x80226B7C, {0xFFFFFFFF});
    h.rdram.write_words(0x80332F40, {0xFFFFFFFF, 0xFFFFFFFF});
    // This word lies inside the 0x20 bytes the call may write from 0x80361F98, so the range check
    // would not catch a stray write; the last expectation does.
    h.rdram.write_words(0x80361FA4, {0xFFFFFFFF}); // after the third player's fade records: not the reset's
    h.call(func_8032112C, {all_banks, {0x803331AC, 0x60}, {0x80361C98, 0x300}, {0x80361F98, 0x20},
                           {0x80364B80, 0x20}, {0x80226B7C, 4}, {0x80332F40, 8}, {0x80333220, 0x20}});

    ASSERT_EQ(banks_enabled.calls().size(), 1u);
    EXPECT_EQ(banks_enabled.calls()[0].a[0], 2u);
    EXPECT_EQ(banks_enabled.calls()[0].a[1], 0xFFFFu);
    for (uint32_t b = 0; b < 10; ++b) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(active_list(h.rdram, b).empty());
        // Slot 0 is the list head and is never handed out. With the tail at 0 the active list is
        // empty, and the free list starts at slot 1.
        EXPECT_EQ(h.rdram.byte(slot_address(b, 0) + 0x1A), 0xFFu);
        EXPECT_EQ(h.rdram.byte(bank_tail + b), 0u);
        EXPECT_EQ(h.rdram.byte(bank_free + b), 1u);
        EXPECT_EQ(h.rdram.byte(bank_walked + b), 0u);
        // 0xFF means that no slot is bound to the bank's channel.
        EXPECT_EQ(h.rdram.byte(0x80361FA8 + b), 0xFFu);
        // Slots 1 to 39 form one free chain: +0x1A links back and +0x1B forward. Slot 3 gets 2 and
        // 4, and slot 39 ends the chain with 0xFF.
        for (uint32_t s = 1; s < 40; ++s) {
            EXPECT_EQ(h.rdram.byte(slot_address(b, s) + 0x18), 0u);
            EXPECT_EQ(h.rdram.byte(slot_address(b, s) + 0x1A), s - 1);
            EXPECT_EQ(h.rdram.byte(slot_address(b, s) + 0x1B), s < 39 ? s + 1 : 0xFFu);
        }
        EXPECT_EQ(h.rdram.word(slot_address(b, 3) + 0x14), 0x12345678u); // words stay
    }
    // 48 is 3 players times 16 channels. Clearing the frame count is enough to stop a fade, so the
    // rest of each record keeps its ones.
    for (uint32_t i = 0; i < 48; ++i) {
        EXPECT_EQ(h.rdram.half(0x80361C98 + i * 0x10 + 0x0E), 0u);
        EXPECT_EQ(h.rdram.half(0x80361C98 + i * 0x10 + 0x0C), 0xFFFFu);
    }
    // Only the odd-numbered bytes are cleared here, so a reset that zeroed whole halfwords would
    // fail.
    EXPECT_EQ(h.rdram.read(0x80364B88, 12),
              (std::vector<uint8_t>{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}));
    EXPECT_EQ(h.rdram.half(0x80333220), 0u);
    EXPECT_EQ(h.rdram.byte(0x80333224), 0u);
    EXPECT_EQ(h.rdram.half(0x80333228), 0u);
    EXPECT_EQ(h.rdram.read(0x8033322C, 16), (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF,
                                                                  0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(h.rdram.half(0x80364B82), 0u);
    EXPECT_EQ(h.rdram.byte(0x80226B7F), 0u);
    EXPECT_EQ(h.rdram.byte(0x80332F40), 0u);
    EXPECT_EQ(h.rdram.byte(0x80332F44), 0u);
    // This is the byte where player 0's start stores its sequence number; 0xFF cannot be mistaken
    // for one, as those have only seven bits.
    EXPECT_EQ(h.rdram.byte(0x803331AC), 0xFFu);
    EXPECT_EQ(h.rdram.word(0x80361FA4), 0xFFFFFFFFu);
}
