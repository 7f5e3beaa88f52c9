// Sequence players: set-up, per-frame update and player script.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs the sequence-player functions against simulated memory and checks the bytes, call arguments
// and call order they leave behind. The script tests use PlayerRig, which lays out one enabled
// player at p0, puts a script at data and replaces the callees with recording fakes; tick() then
// runs one frame. The fake readers share the read-address word their caller passes, so the bytes
// one command consumes set where the next begins. Player state stays in memory between ticks,
// which lets waits and loads span frames. The last tests call the frame update and set-up
// functions directly.
constexpr uint32_t p0 = 0x80222618;
constexpr uint32_t data = 0x80260000;
// Marks an empty channel slot. It is the address just past the 52 layer records, 0x802241D8 + 52 *
// 0x80 = 0x80225BD8, so it cannot equal the address of a channel or layer record.
constexpr uint32_t none = 0x80225BD8;
constexpr uint32_t channel2 = 0x802229D8 + 2 * 0xC0;
// The tempo accumulator is compared with this halfword. The rig sets it to 0x100, so a tempo of
// 0x100 gives one script tick per frame.
constexpr uint32_t threshold_word = 0x80226B7C;
// One status byte per sequence, indexed by the number at player +5; bank_status works the same way
// with the number at +6. A value of 2 lets the player run.
constexpr uint32_t seq_status = 0x80221510;
constexpr uint32_t bank_status = 0x802214D0;
// Spans 0x80220000 up to 0x80280000, which takes in the players, both status tables, the script at
// data and the bank addresses used further down.
constexpr gvda::testing::Range audio_area{0x80220000, 0x60000};

// The script readers as their contracts give them: a byte, two bytes big-endian
// (sign-extended) and a variable-length value; each advances the read address.
struct Readers {
    // The state argument is the address of the word that holds the read address, not the read
    // address itself. Advancing that word makes back-to-back calls return consecutive bytes.
    static uint32_t next(uint8_t* r, uint32_t state) {
        const uint32_t at = lw(r, state);
        sw(r, state, at + 1);
        return lbu(r, at);
    }
    Fake<fn::func_8031C03C> u8{[](uint8_t* r, velkor_context* c) { set_gpr(c, reg::v0, next(r, gpr(c, reg::a0))); }};
    Fake<fn::func_8031C050> u16{[](uint8_t* r, velkor_context* c) {
        // The high byte needs its own statement: both reads advance the same word and C++ does not
        // fix the order of the operands of |. Bytes 01 00 must give 0x100, not 1.
        const uint32_t high = next(r, gpr(c, reg::a0));
        const uint32_t value = (high << 8) | next(r, gpr(c, reg::a0));
        // The cast copies bit 15 upwards, so bytes 80 10 come back as 0xFFFF8010. A caller that
        // wants an unsigned offset has to drop the upper half.
        set_gpr(c, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(value)));
    }};
    Fake<fn::func_8031C080> varlen{[](uint8_t* r, velkor_context* c) {
        uint32_t value = next(r, gpr(c, reg::a0));
        // Bit 7 of the first byte says that a second one follows. A lone 03 gives 3, while 81 02
        // gives (1 << 8) | 2 = 0x102.
        if ((value & 0x80) != 0) {
            value = ((value & 0x7F) << 8) | next(r, gpr(c, reg::a0));
        }
        set_gpr(c, reg::v0, value);
    }};
};

// The stop as its contract gives it: every slot emptied, bit 7 cleared and bit 6 set.
void stop_body(uint8_t* r, velkor_context* c) {
    const uint32_t p = gpr(c, reg::a0);
    for (uint32_t k = 0; k < 16; ++k) {
        sw(r, p + 0x2C + 4 * k, none);
    }
    // Flags of 0x80 become 0x40, so a stopped player no longer counts as enabled.
    sb(r, p, static_cast<uint8_t>((lbu(r, p) & ~0x80) | 0x40));
}

// The fakes are members, so their recorded calls add up over the ticks of one rig. call_log()
// differs: it is expected to be empty after an idle tick that follows a busy one, so it covers the
// latest call alone. Tests that loop over cases build a new rig per case to start from fresh
// state.
struct PlayerRig {
    Harness h;
    Readers readers;
    Fake<fn::func_8031D08C> channel_tick;
    Fake<fn::func_8031BE44> stop{stop_body};
    Fake<fn::func_8031BDA0> start_channel;
    Fake<fn::func_8031BCD0> release_channels;
    Fake<fn::func_8031BBA4> take_channels;
    Fake<fn::func_8031A368> give_voices;
    Fake<fn::func_8031A494> take_voices;

    explicit PlayerRig(std::initializer_list<uint8_t> script, uint16_t tempo = 0x100) {
        // From +0: flags with bit 7 for enabled, the script variable 9 at +1, fade state 0 at +2,
        // sequence 3 at +5 and bank 5 at +6. The last two must match the status bytes set to 2
        // below, or the player is stopped before it reads its script.
        h.rdram.write(p0, {0x80, 0x09, 0, 0, 0, 3, 5});
        // The tempo is stored big-endian at +0xA, and the two zeros after it clear the accumulator
        // at +0xC.
        h.rdram.write(p0 + 0x0A, {static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo), 0, 0});
        h.rdram.write_words(p0 + 0x14, {data});
        for (uint32_t k = 0; k < 16; ++k) {
            // With slot 2 alone filled, one script tick makes one channel tick, so the channel
            // calls can be counted as ticks.
            h.rdram.write_words(p0 + 0x2C + 4 * k, {k == 2 ? channel2 : none});
        }
        // This is the read address, which moves as the script is read. The copy at +0x14 stays put
        // as the base to which script offsets are added.
        h.rdram.write_words(p0 + 0x6C, {data});
        h.rdram.write(threshold_word, {0x01, 0x00});
        h.rdram.write(seq_status + 3, {2});
        h.rdram.write(bank_status + 5, {2});
        h.rdram.write(data, script);
    }
    void write(uint32_t offset, std::initializer_list<uint8_t> bytes) { h.rdram.write(data + offset, bytes); }
    void tick() { h.args({p0}).call(func_8031D9EC, {audio_area}); }
    uint16_t half(uint32_t offset) { return h.rdram.half(p0 + offset); }
    float f32(uint32_t offset) { return h.rdram.f32(p0 + offset); }
};

} // namespace

TEST(Group16_187, ScriptValueCommandsAndBranches) {
    // A case's script ends in 0x70, which stores the working value in byte +1, and 0xFE, which
    // ends the tick. The variable field is the byte expected there. For example, 0x3F less 0x0F is
    // 0x30, and masking with 0x3C keeps 0x30; 20 less the rig's variable 9 is 11.
    struct Case {
        const char* what;
        std::vector<uint8_t> script;
        uint8_t variable;
        uint32_t channel_flags = 0x40000000;
    } cases[] = {
        {"immediate", {0xCC, 5, 0x70, 0xFE}, 5},
        {"subtract and mask", {0xCC, 0x3F, 0xC8, 0x0F, 0xC9, 0x3C, 0x70, 0xFE}, 0x30},
        {"minus the variable", {0xCC, 20, 0x50, 0x70, 0xFE}, 11},
        {"the variable itself", {0x80, 0xC8, 1, 0x70, 0xFE}, 8},
        {"bit 30 of a channel", {0xCC, 7, 0x02, 0x70, 0xFE}, 1},
        {"bit 30 among others", {0xCC, 7, 0x02, 0x70, 0xFE}, 1, 0xC0000001},
        {"bit 30 clear", {0xCC, 7, 0x02, 0x70, 0xFE}, 0, 0xBFFFFFFF},
        {"an empty slot leaves it", {0xCC, 7, 0x03, 0x70, 0xFE}, 7},
        {"jump if negative", {0xCC, 3, 0xC8, 5, 0xF9, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 0xFE},
        {"jump if not negative", {0xCC, 3, 0xF5, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 3},
        {"no jump if not zero", {0xCC, 3, 0xFA, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 1},
        {"jump if zero", {0xCC, 0, 0xFA, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 0},
        {"0 is not negative", {0xCC, 0, 0xF9, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 1},
        {"0 jumps if not negative", {0xCC, 0, 0xF5, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 0},
        {"no jump if negative", {0xCC, 3, 0xC8, 5, 0xF5, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 1},
        {"a far jump: the offset is unsigned", {0xCC, 4, 0xFB, 0x80, 0x10, 0xCC, 1, 0x70, 0xFE}, 4},
        {"jump", {0xCC, 0, 0xFB, 0x00, 0x10, 0xCC, 1, 0x70, 0xFE}, 0},
        {"ignored bytes", {0x10, 0x4F, 0x60, 0xA0, 0xC7, 0xCA, 0xE0, 0xF0, 0xF6, 0xCC, 2, 0x70, 0xFE}, 2},
    };
    for (const Case& c : cases) {
        PlayerRig rig({});
        rig.h.rdram.write(data, std::span<const uint8_t>(c.script));
        // A taken jump lands here and stores the value as it was, while falling through loads 1
        // first. So 3 - 5 with a jump if negative stores 0xFE, and a jump that is not taken stores
        // 1. Scripts must stay shorter than 0x10 bytes to leave this spot free.
        rig.write(0x10, {0x70, 0xFE});
        rig.write(0x8010, {0x70, 0xFE});
        rig.h.rdram.write(data + 0x10 - 0x8000, {0xCC, 9, 0x70, 0xFE}); // where an offset read signed would land
        rig.h.rdram.write_words(channel2, {c.channel_flags});
        rig.tick();
        EXPECT_EQ(rig.h.rdram.byte(p0 + 1), c.variable) << c.what;
        EXPECT_EQ(rig.half(0x12), 1u) << c.what;
    }
}

TEST(Group16_187, ScriptLoopsCallsAndReturns) {
    {
        // The loop adds 1 to the halfword at +0x10 three times. Byte +0x84 is the nesting depth,
        // which has to be back at 0 once the loop count runs out.
        PlayerRig rig({0xF8, 3, 0xDE, 1, 0xF7, 0xFE});
        rig.tick();
        EXPECT_EQ(rig.half(0x10), 3u);
        EXPECT_EQ(rig.h.rdram.byte(p0 + 0x84), 0u);
        EXPECT_EQ(rig.h.rdram.word(p0 + 0x6C), data + 6);
    }
    {
        // The called part at 0x20 adds 2 twice and returns, then the caller adds 1, giving 5. The
        // loop inside the call has to use the next stack level, because +0x70 must still hold the
        // return address afterwards.
        PlayerRig rig({0xFC, 0x00, 0x20, 0xDE, 1, 0xFE});
        rig.write(0x20, {0xF8, 2, 0xDE, 2, 0xF7, 0xFF});
        rig.tick();
        EXPECT_EQ(rig.half(0x10), 5u);
        EXPECT_EQ(rig.h.rdram.word(p0 + 0x70), data + 3); // the call's return address
        EXPECT_EQ(rig.h.rdram.byte(p0 + 0x84), 0u);
        EXPECT_EQ(rig.h.rdram.word(p0 + 0x6C), data + 6);
        EXPECT_TRUE(rig.stop.calls().empty());
    }
}

TEST(Group16_187, ReturnAtTheTopLevelStopsThePlayerAndNoChannelRuns) {
    // At depth 0 there is no return address to go back to, so the byte that ends a call stops the
    // player here.
    PlayerRig rig({0xFF});
    rig.tick();
    ASSERT_EQ(rig.stop.calls().size(), 1u);
    EXPECT_EQ(rig.stop.calls()[0].a[0], p0);
    EXPECT_TRUE(rig.channel_tick.calls().empty());
}

TEST(Group16_187, WaitsSkipTicksButChannelsRunEveryTick) {
    PlayerRig rig({0xFD, 0x03, 0xDE, 1, 0xFD, 0x81, 0x02});
    rig.tick(); // waits 3: the next two ticks run no commands
    EXPECT_EQ(rig.half(0x12), 3u);
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.half(0x10), 0u);
    EXPECT_EQ(rig.half(0x12), 1u);
    // The wait runs down from 1 to 0, so this tick resumes after the first wait: it adds 1 and
    // then reads the next length.
    rig.tick();
    EXPECT_EQ(rig.half(0x10), 1u);
    EXPECT_EQ(rig.half(0x12), 0x102u); // a two-byte length
    EXPECT_EQ(rig.channel_tick.calls().size(), 4u);
    for (const auto& call : rig.channel_tick.calls()) {
        EXPECT_EQ(call.a[0], channel2);
    }
}

TEST(Group16_187, TempoAccumulatorGivesTicks) {
    // A frame adds the tempo to the accumulator, and on reaching 0x100 the threshold is taken off
    // and a tick runs. Tempo 0x80 over 5 frames adds up to 0x280, which is two ticks with 0x80
    // left over.
    struct Case {
        uint16_t tempo;
        int frames, ticks;
        uint16_t accumulator = 0;
    } cases[] = {{0x100, 3, 3}, {1, 0x100, 1}, {0x80, 5, 2},
                 {0x100, 1, 0, 0xFF80}}; // 0xFF80 + 0x100 wraps to 0x80, below the threshold
    for (const Case& c : cases) {
        PlayerRig rig({0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, c.tempo);
        rig.h.rdram.write(p0 + 0xC, {static_cast<uint8_t>(c.accumulator >> 8), static_cast<uint8_t>(c.accumulator)});
        for (int f = 0; f < c.frames; ++f) {
            rig.tick();
        }
        // A tick consumes a single 0xFE, so the number of byte reads equals the number of ticks.
        EXPECT_EQ(static_cast<int>(rig.readers.u8.calls().size()), c.ticks) << c.tempo;
        EXPECT_EQ(static_cast<int>(rig.channel_tick.calls().size()), c.ticks) << c.tempo;
    }
}

TEST(Group16_187, TempoCommandsAreClampedToTheThreshold) {
    // 0xDD sets the tempo to its operand times 48, and 0xDC adds a signed operand times 48 to the
    // present 0x100. With 0x80 that is 256 - 128 * 48 = -5888, or 59648 as a halfword, so the
    // upper limit applies and not the lower one.
    struct Case {
        std::vector<uint8_t> script;
        uint16_t tempo;
    } cases[] = {
        {{0xDD, 2, 0xFE}, 96},
        {{0xDD, 0, 0xFE}, 1},       // at least 1
        {{0xDD, 10, 0xFE}, 0x100},  // 480 is past the threshold
        {{0xDC, 1, 0xFE}, 0x100},   // 0x130
        {{0xDC, 0xFF, 0xFE}, 0xD0}, // -48
        {{0xDC, 0x80, 0xFE}, 0x100}, // below 0 reads as a large unsigned value
    };
    for (const Case& c : cases) {
        PlayerRig rig({});
        rig.h.rdram.write(data, std::span<const uint8_t>(c.script));
        rig.tick();
        EXPECT_EQ(rig.half(0x0A), c.tempo) << int(c.script[0]) << " " << int(c.script[1]);
    }
}

TEST(Group16_187, VolumeCommandsByFadeState) {
    // In fade state 0 the volume is set at once, in 1 and 4 the value goes to the target, and in 3
    // nothing changes. State 2 leaves the volume and sets a step that reaches the value over the
    // remaining frames; with 0 frames left it sets the volume directly, as there is nothing to
    // divide by.
    struct Case {
        uint8_t fade_state;
        int16_t frames;
        float volume, step, target;
        uint8_t v = 100;
    } cases[] = {
        {0, 0, 100 / 127.0f, 0.0f, 0.0f},
        {0, 0, 200 / 127.0f, 0.0f, 0.0f, 200}, // the operand is unsigned
        {1, 0, 0.5f, 0.0f, 100 / 127.0f},
        {4, 0, 0.5f, 0.0f, 100 / 127.0f},
        {2, 3, 0.5f, (100 / 127.0f - 0.5f) / 3, 0.0f}, // 0x3DC43310: a per-term division gives 0x3DC4330E
        {2, 0, 100 / 127.0f, 0.0f, 0.0f},
        {3, 10, 0.5f, 0.0f, 0.0f}, // nothing
    };
    for (const Case& c : cases) {
        PlayerRig rig({0xDB, c.v, 0xFE});
        rig.h.rdram.write(p0 + 2, {c.fade_state});
        rig.h.rdram.write(p0 + 0xE, {static_cast<uint8_t>(c.frames >> 8), static_cast<uint8_t>(c.frames)});
        // Starting at 0.5 tells an untouched volume apart from one set to 100 / 127.
        rig.h.rdram.write_f32(p0 + 0x18, 0.5f);
        rig.tick();
        // The bits are compared because a step rounded in another order differs only in its last
        // digits, which a tolerant comparison would let through.
        EXPECT_EQ(f32_to_bits(rig.f32(0x18)), f32_to_bits(c.volume)) << int(c.fade_state);
        EXPECT_EQ(f32_to_bits(rig.f32(0x1C)), f32_to_bits(c.step)) << int(c.fade_state);
        EXPECT_EQ(f32_to_bits(rig.f32(0x20)), f32_to_bits(c.target)) << int(c.fade_state);
    }
    // Unlike 0xDB, these two commands take signed operands: 0xF6 is -10 and 0x81 is -127.
    PlayerRig rig({0xDA, 0xF6, 0xD5, 0x81, 0xFE}); // -10 / 127, then -127 / 127
    rig.h.rdram.write_f32(p0 + 0x18, 0.5f);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.f32(0x18), 0.5f - 10 / 127.0f);
    EXPECT_FLOAT_EQ(rig.f32(0x24), -1.0f);
}

TEST(Group16_187, ScriptCommandsOfFieldsChannelsAndVoices) {
    // The low four bits of 0x93 pick channel 3, and the two bytes after it are its script offset.
    // The offsets of 0xD1, 0xD2 and 0x93 are added to data, while the masks of 0xD6 and 0xD7 are
    // passed on as they are.
    PlayerRig rig({0xD0, 0x11, 0xD3, 0x22, 0xD1, 0x01, 0x00, 0xD2, 0x02, 0x00, 0xDF, 0xFE, 0xD4, 0x93, 0x00, 0x40,
                   0xD6, 0x12, 0x34, 0xD7, 0x00, 0x05, 0xF1, 0xF2, 6, 0xFE});
    rig.tick();
    EXPECT_EQ(rig.h.rdram.byte(p0 + 3), 0x11u);
    EXPECT_EQ(rig.h.rdram.byte(p0 + 4), 0x22u);
    EXPECT_EQ(rig.h.rdram.word(p0 + 0x8C), data + 0x100);
    EXPECT_EQ(rig.h.rdram.word(p0 + 0x88), data + 0x200);
    EXPECT_EQ(rig.half(0x10), 0xFFFEu);
    EXPECT_EQ(rig.h.rdram.byte(p0), 0xA0u); // muted
    ASSERT_EQ(rig.start_channel.calls().size(), 1u);
    EXPECT_EQ(rig.start_channel.calls()[0].a[0], p0);
    EXPECT_EQ(rig.start_channel.calls()[0].a[1], 3u);
    EXPECT_EQ(rig.start_channel.calls()[0].a[2], data + 0x40);
    ASSERT_EQ(rig.release_channels.calls().size(), 1u);
    EXPECT_EQ(rig.release_channels.calls()[0].a[0], p0);
    EXPECT_EQ(rig.release_channels.calls()[0].a[1], 0x1234u);
    ASSERT_EQ(rig.take_channels.calls().size(), 1u);
    EXPECT_EQ(rig.take_channels.calls()[0].a[0], p0);
    EXPECT_EQ(rig.take_channels.calls()[0].a[1], 5u);
    // 0xF1 and 0xF2 together give voices back twice but take them once, with 0xF2's operand 6 as
    // the count.
    ASSERT_EQ(rig.give_voices.calls().size(), 2u);
    EXPECT_EQ(rig.give_voices.calls()[0].a[0], p0 + 0x90);
    ASSERT_EQ(rig.take_voices.calls().size(), 1u);
    EXPECT_EQ(rig.take_voices.calls()[0].a[0], p0 + 0x90);
    EXPECT_EQ(rig.take_voices.calls()[0].a[1], 6u);
    // The next frame the muted player runs nothing while byte +0x4 has bit 7.
    rig.h.rdram.write(p0 + 4, {0x80});
    rig.tick();
    EXPECT_TRUE(call_log().empty());
    // muted but without bit 7 of byte +0x4, it runs
    rig.write(26, {0xFE});
    rig.h.rdram.write(p0 + 4, {0x7F});
    const size_t read_before = rig.readers.u8.calls().size();
    rig.tick();
    EXPECT_EQ(rig.readers.u8.calls().size(), read_before + 1);
}

TEST(Group16_187, PlayerWaitsForItsDataAndStopsWithoutIt) {
    {
        PlayerRig rig({0xFE});
        rig.h.rdram.write(p0, {0x90}); // sequence arriving
        rig.tick();
        EXPECT_TRUE(call_log().empty());
        // A nonzero word at +0xE8 stands for the finished load. The same frame then clears bit 4,
        // raises sequence 3 from status 1 to 2 and goes on to read the script.
        rig.h.rdram.write_words(p0 + 0xE8, {1});
        rig.h.rdram.write(seq_status + 3, {1});
        rig.tick();
        EXPECT_EQ(rig.h.rdram.byte(p0), 0x80u);
        EXPECT_EQ(rig.h.rdram.byte(seq_status + 3), 2u);
        EXPECT_EQ(rig.readers.u8.calls().size(), 1u);
    }
    // With no load bit set, a status of 1 on either the sequence or the bank is enough to stop the
    // player before a script byte is read.
    for (uint32_t status : {seq_status + 3, bank_status + 5}) {
        PlayerRig rig({0xFE});
        rig.h.rdram.write(status, {1}); // no longer marked loaded
        rig.tick();
        EXPECT_EQ(rig.stop.calls().size(), 1u);
        EXPECT_TRUE(rig.readers.u8.calls().empty());
    }
    {
        PlayerRig rig({0xFE});
        // Status 3 is accepted as well: it is turned into 2 and the script runs in the same frame.
        rig.h.rdram.write(seq_status + 3, {3});
        rig.tick();
        EXPECT_EQ(rig.h.rdram.byte(seq_status + 3), 2u);
        EXPECT_EQ(rig.readers.u8.calls().size(), 1u);
    }
    {
        PlayerRig rig({0xFE});
        rig.h.rdram.write(p0, {0x00}); // not enabled
        rig.tick();
        EXPECT_TRUE(call_log().empty());
    }
}

TEST(Group16_187, AsynchronousBankLoadContinuesThenFinishes) {
    constexpr uint32_t bank = 0x80270000, sample_table = 0x80271000, summaries = 0x80272000;
    {
        PlayerRig rig({0xFE});
        Fake<fn::osCreateMesgQueue_velkor> queue;
        Fake<fn::func_80318130> next_chunk;
        // 0x88 is bit 7 for enabled plus bit 3, which marks a bank load in progress.
        rig.h.rdram.write(p0, {0x88});
        rig.tick(); // no message yet
        EXPECT_TRUE(call_log().empty());
        rig.h.rdram.write_words(p0 + 0x118, {1});
        // A nonzero count here makes the update ask for another piece, and bit 3 stays set. The
        // message word must go back to 0, or the next frame would take the old message for a new
        // arrival.
        rig.h.rdram.write_words(p0 + 0x13C, {0x400});
        rig.tick();
        ASSERT_EQ(queue.calls().size(), 1u);
        EXPECT_EQ(queue.calls()[0].a[0], p0 + 0x100);
        EXPECT_EQ(queue.calls()[0].a[1], p0 + 0x118);
        EXPECT_EQ(queue.calls()[0].a[2], 1u);
        EXPECT_EQ(rig.h.rdram.word(p0 + 0x118), 0u);
        ASSERT_EQ(next_chunk.calls().size(), 1u);
        EXPECT_EQ(next_chunk.calls()[0].a, (std::array<uint32_t, 4>{p0 + 0x138, p0 + 0x130, p0 + 0x13C, p0 + 0x100}));
        EXPECT_EQ(next_chunk.calls()[0].stack[0], p0 + 0x11C);
        EXPECT_EQ(rig.h.rdram.byte(p0), 0x88u);
    }
    {
        PlayerRig rig({0xFE});
        // The fake turns the bank's first word from the offset 0x40 into an address. The summary
        // is expected to hold bank + 0x40, so it has to be filled in after this call.
        Fake<fn::func_803188F4> relocate([](uint8_t* r, velkor_context*) { sw(r, bank, bank + 0x40); });
        // Byte +7 names bank 9 as the one being loaded, apart from bank 5 at +6. The 12 and 4 at
        // +8 and +9 are handed to the relocation and copied into the summary.
        rig.h.rdram.write(p0, {0x88, 0x09, 0, 0, 0, 3, 5, 9, 12, 4});
        rig.h.rdram.write_words(p0 + 0x118, {1});
        rig.h.rdram.write_words(p0 + 0x134, {bank});
        rig.h.rdram.write_words(0x80226B54, {sample_table});
        // Table entries are 8 bytes and the address is in the second word, so bank 9 reads at 8 *
        // 9 + 4 = 0x4C.
        rig.h.rdram.write_words(sample_table + 8 * 9 + 4, {0x80400000});
        rig.h.rdram.write_words(0x80226B60, {summaries});
        rig.h.rdram.write_words(bank, {0x40});
        rig.tick();
        EXPECT_EQ(rig.h.rdram.byte(p0), 0x80u);
        ASSERT_EQ(relocate.calls().size(), 1u);
        EXPECT_EQ(relocate.calls()[0].a, (std::array<uint32_t, 4>{bank, 0x80400000, 12, 4}));
        const uint32_t entry = summaries + 12 * 9;
        EXPECT_EQ(rig.h.rdram.byte(entry + 1), 12u);
        EXPECT_EQ(rig.h.rdram.byte(entry + 2), 4u);
        EXPECT_EQ(rig.h.rdram.word(entry + 4), bank + 4);
        EXPECT_EQ(rig.h.rdram.word(entry + 8), bank + 0x40);
        EXPECT_EQ(rig.h.rdram.byte(bank_status + 9), 2u);
        EXPECT_TRUE(rig.readers.u8.calls().empty()); // no script this frame
    }
}

TEST(Group16_187, FrameUpdateStepsEnabledPlayersThenTheVoices) {
    // A tick has no result and ends on its channels' ticks: a0 is left holding a channel.
    Fake<fn::func_8031D9EC> tick([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a0, 0x802229D8); });
    Fake<fn::func_8031AEE8> fade;
    Fake<fn::func_8031AC34> lists;
    Fake<fn::func_803199B8> voices;
    Harness h;
    h.rdram.write(p0, {0x80});
    // 0x7F sets the other seven flag bits, which shows that bit 7 alone decides whether a player
    // is stepped.
    h.rdram.write(p0 + 0x140, {0x7F});
    h.rdram.write(p0 + 0x280, {0xC0});
    h.rdram.write(p0 + 0x3C0, {0x80}); // the first channel record, just past the three players
    h.call(func_8031E240);
    std::vector<std::pair<fn::Id, uint32_t>> seen;
    for (const auto& call : call_log()) {
        // Just the tick and the fade take a player in a0. For the other calls the register is a
        // leftover, so 0 is recorded to keep it out of the comparison.
        seen.emplace_back(call.callee, call.callee == fn::func_8031D9EC || call.callee == fn::func_8031AEE8 ? call.a[0] : 0);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<fn::Id, uint32_t>>{{fn::func_8031D9EC, p0},
                                                              {fn::func_8031AEE8, p0},
                                                              {fn::func_8031D9EC, p0 + 0x280},
                                                              {fn::func_8031AEE8, p0 + 0x280},
                                                              {fn::func_8031AC34, 0},
                                                              {fn::func_803199B8, 0}}));
}

TEST(Group16_187, OneTimeSetUpOfChannelsLayersAndPlayers) {
    Fake<fn::func_8031BF94> layer_list;
    Harness h;
    // Filling with ones makes a cleared field visible. The range is 32 channels of 0xC0 bytes
    // followed by 52 layers of 0x80, 0x3200 bytes in all.
    for (uint32_t at = 0x802229D8; at < 0x80225BD8; at += 4) {
        h.rdram.write_words(at, {0xFFFFFFFF});
    }
    for (uint32_t i = 0; i < 3; ++i) {
        h.rdram.write(p0 + 0x140 * i, {0xFF});
    }
    h.call(func_8031E374, {audio_area});
    EXPECT_EQ(layer_list.calls().size(), 1u);
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t c = 0x802229D8 + 0xC0 * i;
        EXPECT_EQ(h.rdram.byte(c), 0x7Fu) << i; // only bit 7 cleared: the clearing stays in its record
        EXPECT_EQ(h.rdram.word(c + 4), 0xFFFFFFFFu) << i;
        EXPECT_EQ(h.rdram.word(c + 0x40), 0u) << i;
        EXPECT_EQ(h.rdram.word(c + 0x44), 0u) << i;
        EXPECT_EQ(h.rdram.word(c + 0xBC), 0u) << i;
    }
    for (uint32_t i = 0; i < 52; ++i) {
        const uint32_t l = 0x802241D8 + 0x80 * i;
        EXPECT_EQ(h.rdram.byte(l), 0x7Fu) << i;
        EXPECT_EQ(h.rdram.word(l + 4), 0xFFFFFFFFu) << i;
        EXPECT_EQ(h.rdram.word(l + 0x50), 0u) << i;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t p = p0 + 0x140 * i;
        EXPECT_EQ(h.rdram.byte(p), 0xC7u) << i; // bits 3, 4 and 5 cleared
        EXPECT_EQ(h.rdram.byte(p + 1), 0xFFu);
        EXPECT_EQ(h.rdram.byte(p + 4), 0xE0u);
        // 5760 is 120 * 48, the same scale of 48 that the tempo commands use.
        EXPECT_EQ(h.rdram.half(p + 0xA), 5760u);
        // The first and last of the 16 channel slots are checked: 0x2C + 4 * 15 = 0x68.
        EXPECT_EQ(h.rdram.word(p + 0x2C), none);
        EXPECT_EQ(h.rdram.word(p + 0x68), none);
        EXPECT_EQ(h.rdram.word(p + 0x88), 0x80333B94u);
        EXPECT_EQ(h.rdram.word(p + 0x8C), 0x80333BA4u);
        EXPECT_EQ(h.rdram.f32(p + 0x18), 1.0f);
        EXPECT_EQ(h.rdram.f32(p + 0x24), 0.5f);
        EXPECT_EQ(h.rdram.word(p + 0x90), p + 0x90); // its voice pool's lists are empty
        EXPECT_EQ(h.rdram.word(p + 0xCC), p + 0x90);
    }
}

TEST(Group16_187, PlayerSetUpResetsPlaybackFields) {
    Harness h;
    const uint32_t p = p0 + 0x140;
    for (uint32_t at = 0; at < 0x28; at += 4) {
        h.rdram.write_words(p + at, {0xFFFFFFFF});
    }
    // The argument is a player index, not an address: 1 selects the record 0x140 bytes after p0.
    h.args({1}).call(func_8031E2E8, {{p, 0x28}, {p + 0x88, 8}});
    // Here bit 5 alone is cleared, turning 0xFF into 0xDF, where the one-time set-up clears bits 3
    // and 4 too. Bytes +1 and +5 to +9 keep their values, so the sequence and bank numbers survive
    // the reset.
    EXPECT_EQ(h.rdram.read(p, 0x14),
              (std::vector<uint8_t>{0xDF, 0xFF, 0, 0, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x16, 0x80, 0, 0, 0, 0, 0, 0,
                                    0, 0}));
    EXPECT_EQ(h.rdram.f32(p + 0x18), 1.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x1C), 0.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x20), 0.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x24), 0.5f);
    EXPECT_EQ(h.rdram.word(p + 0x88), 0x80333B94u);
    EXPECT_EQ(h.rdram.word(p + 0x8C), 0x80333BA4u);
}

TEST(Group16_187, CacheCountGivesFortyTwice) {
    Harness h;
    h.rdram.write_words(0x80220F28, {3});
    h.rdram.write_words(0x802210F8, {2});
    // The same result is expected in v0 and in v1, so both registers are listed as set.
    h.sets({reg::v0, reg::v1}).call(func_8031E4F0);
    EXPECT_EQ(h.v0(), 40u);
    EXPECT_EQ(h.v1(), 40u);
}
