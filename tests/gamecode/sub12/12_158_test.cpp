// Sequence channel script interpreter.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Offsets in a script count from base, so a jump to 0x0010 goes to base + 0x10. The channel's
// script position is kept as a full address.
constexpr uint32_t base = 0x80250000;      // the sequence data
constexpr uint32_t seq_table = 0x80251000;
constexpr uint32_t seq_player = 0x80252000;
constexpr uint32_t chan = 0x80253000;
constexpr uint32_t other = 0x80253100;     // the player's channel 3
constexpr uint32_t layers = 0x80254000;    // layer n at layers + 0x100 n
constexpr uint32_t map = 0x80255000;

uint32_t layer_at(uint32_t n) { return layers + 0x100 * n; }

// func_8031BAF0: releases the layers, clears bit 7, sets bit 6.
void disable(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t c = gpr(ctx, reg::a0);
    // The four layer slots are the words at +0x44 to +0x50. Once they are cleared, a channel
    // stopped by its own script has no layers left to update.
    for (uint32_t k = 0; k < 4; ++k) sw(rdram, c + 0x44 + 4 * k, 0);
    sb(rdram, c, static_cast<uint8_t>((lbu(rdram, c) & ~0x80) | 0x40));
}

// func_8031B940: gives the channel the layer record of slot n; v0 = 0.
void set_up_layer(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t c = gpr(ctx, reg::a0), n = gpr(ctx, reg::a1);
    // The slot has to be filled here, because the interpreter goes on to write the script address
    // into the layer's +0x54.
    sw(rdram, c + 0x44 + 4 * n, layer_at(n));
    set_gpr(ctx, reg::v0, 0);
}

// Harness for one channel playing sequence 2. The fakes are members, so they stay in place as long
// as the object lives, and a test can read their calls after several updates.
struct Channel : Harness {
    Fake<fn::func_8031C0C4> layer_update;
    Fake<fn::func_8031BAF0> stop{disable};
    Fake<fn::func_8031B940> set_up{set_up_layer};
    Fake<fn::func_8031BA6C> free_layer;
    Fake<fn::func_8031BDA0> start_channel;
    Fake<fn::func_8031CFD4> instrument;
    Fake<fn::func_8031D068> fraction;
    Fake<fn::func_8031A368> give_back;
    Fake<fn::func_8031A494> fill;
    // The callback reads cached_bank through this, so a test can set the bank after construction.
    // The default 0xFFFF matches no one-byte bank number.
    Fake<fn::func_8031782C> find{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a2) == cached_bank ? 0x80260000 : 0);
    }};
    uint32_t cached_bank = 0xFFFF;

    explicit Channel(const std::vector<uint8_t>& script, uint32_t length = 0) {
        rdram.write(base, script);
        rdram.write_words(0x80226B4C, {seq_table});
        rdram.plant_table<uint16_t>(0x80226B5C, {4});
        // Entry 2 of the table is at 4 + 2 * 8, and its second word is the length that bounds the
        // script. When no length is given, the script's own size is used.
        rdram.write_words(seq_table + 4 + 16 + 4, {length ? length : static_cast<uint32_t>(script.size())});
        // Byte 5 of the player is the sequence number, which selects the table entry above.
        rdram.write(seq_player, {0, 0, 0, 0, 0, 2});
        rdram.write_words(seq_player + 0x14, {base});
        // Channel 3 in the player's array of channel pointers at +0x2C, the target of the commands
        // that name another channel.
        rdram.write_words(seq_player + 0x2C + 12, {other});
        rdram.write(chan, {0x80});
        rdram.write_words(chan + 0x40, {seq_player});
        rdram.write_words(chan + 0x5C, {base});
        rdram.write(other, {0x80});
    }
    void update() { args({chan}).call(func_8031D08C, {{chan, 0x100}, {other, 0x100}, {base, 0x100}, {layers, 0x400}}); }
    uint32_t pc() { return rdram.word(chan + 0x5C); }
    // The eight one-byte ports lie at +0x54 to +0x5B, directly after the layer slots and before
    // the script position.
    uint8_t port(uint32_t k, uint32_t c = chan) { return rdram.byte(c + 0x54 + k); }
    uint8_t byte(uint32_t offset) { return rdram.byte(chan + offset); }
    uint16_t half(uint32_t offset) { return rdram.half(chan + offset); }
};

} // namespace

TEST(Group12_158, WhenTheScriptAndLayersRun) {
    struct Case {
        uint8_t flags, pause, player_flags;
        uint16_t delay;
        bool script, layers;
        uint16_t delay_after;
    };
    // A pause takes effect only if the player's flag 0x20 and the channel's 0x80 at +2 are both
    // set. A delay is lowered first and tested afterwards: 3 becomes 2 and the script waits, while
    // 1 becomes 0 and the script runs in the same update.
    const Case cases[] = {
        {0x00, 0x00, 0x00, 0, false, false, 0},
        {0xA0, 0x00, 0x00, 0, false, true, 0},   // script stopped: layers only
        {0x80, 0x80, 0x20, 0, false, false, 0},  // paused player and channel
        {0x80, 0x00, 0x20, 0, true, true, 0},
        {0x80, 0x80, 0x00, 0, true, true, 0},
        {0x80, 0x00, 0x00, 3, false, true, 2},
        {0x80, 0x00, 0x00, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        // The priority byte shows whether the script ran. 0xFE ends its turn and leaves no delay
        // behind.
        Channel h({0x61, 0xFE}); // priority 1
        h.rdram.write(chan, {c.flags, 0, c.pause});
        h.rdram.write(seq_player, {c.player_flags});
        h.rdram.plant_table<uint16_t>(chan + 0x16, {c.delay});
        h.rdram.write_words(chan + 0x44, {layer_at(0), 0, layer_at(2), 0});
        h.update();
        EXPECT_EQ(h.byte(0x04), c.script ? 1u : 0u) << int(c.flags) << " " << c.delay;
        EXPECT_EQ(h.half(0x16), c.delay_after);
        // Slots 1 and 3 are empty and must be skipped, so two calls are expected, in slot order.
        ASSERT_EQ(h.layer_update.calls().size(), c.layers ? 2u : 0u);
        if (c.layers) {
            EXPECT_EQ(h.layer_update.calls()[0].a[0], layer_at(0));
            EXPECT_EQ(h.layer_update.calls()[1].a[0], layer_at(2));
        }
    }
}

TEST(Group12_158, DelaysAndTheVarOperand) {
    struct Case {
        std::vector<uint8_t> script;
        uint16_t delay;
    };
    // The operand is one byte up to 0x7F. With the top bit set it is two bytes holding 15 bits, so
    // 0x81 0x00 is (1 << 8) + 0 = 256, and the largest value is 0x7FFF. The position must end just
    // past the operand, whichever length it had.
    for (const Case& c : {Case{{0xFD, 0x81, 0x00}, 256}, Case{{0xFD, 0x7F}, 127}, Case{{0xFD, 0xFF, 0xFF}, 0x7FFF}}) {
        Channel h(c.script);
        h.update();
        EXPECT_EQ(h.half(0x16), c.delay);
        EXPECT_EQ(h.pc(), base + c.script.size());
    }
    // A delay of 2 skips one update; the script runs on the second.
    Channel h({0xFD, 0x02, 0x62, 0xFE});
    // The first update only stores the delay, the second lowers it to 1, and the third lowers it
    // to 0 and goes on with 0x62.
    h.update();
    EXPECT_EQ(h.byte(0x04), 0u);
    h.update();
    EXPECT_EQ(h.byte(0x04), 0u);
    h.update();
    EXPECT_EQ(h.byte(0x04), 2u);
}

TEST(Group12_158, ValueRegisterAndPorts) {
    struct Case {
        std::vector<uint8_t> script;
        std::vector<uint8_t> ports_before; // this channel's ports 0..7
        std::vector<uint8_t> ports_after;
        uint8_t other_port_1 = 0;
    };
    const std::vector<uint8_t> zero(8, 0);
    // 0xCC loads the value register V and 0x7n stores it in port n, which makes V visible. 0x5n
    // subtracts port n (16 - 3 = 13), 0xC8 subtracts its operand, and 0xC9 is a bitwise and (0x3C
    // & 0x0F = 0x0C). 0x3n writes and 0x4n reads a port of channel n, with the port number as the
    // operand.
    const Case cases[] = {
        {{0xCC, 0x05, 0x70, 0xFE}, zero, {5, 0, 0, 0, 0, 0, 0, 0}},
        {{0x81, 0x72, 0xFE}, {0, 9, 0, 0, 0, 0, 0, 0}, {0, 0xFF, 9, 0, 0, 0, 0, 0}},   // read and reset
        {{0x85, 0x76, 0xFE}, {0, 0, 0, 0, 0, 9, 0, 0}, {0, 0, 0, 0, 0, 9, 9, 0}},      // 0x85 keeps it
        {{0x83, 0x76, 0xFE}, {0, 0, 0, 9, 0, 0, 0, 0}, {0, 0, 0, 0xFF, 0, 0, 9, 0}},   // the last that resets
        {{0x84, 0x76, 0xFE}, {0, 0, 0, 0, 9, 0, 0, 0}, {0, 0, 0, 0, 9, 0, 9, 0}},      // the first that keeps
        {{0xCC, 0x10, 0x52, 0x70, 0xFE}, {0, 0, 3, 0, 0, 0, 0, 0}, {13, 0, 3, 0, 0, 0, 0, 0}},
        {{0xCC, 0x10, 0xC8, 0x11, 0x70, 0xFE}, zero, {0xFF, 0, 0, 0, 0, 0, 0, 0}},       // 16 - 17 = -1
        {{0xCC, 0x3C, 0xC9, 0x0F, 0x70, 0xFE}, zero, {0x0C, 0, 0, 0, 0, 0, 0, 0}},
        {{0xCC, 0x07, 0x33, 0x01, 0xFE}, zero, zero, 7},                                // port 1 of channel 3
        {{0x43, 0x01, 0x77, 0xFE}, zero, {0, 0, 0, 0, 0, 0, 0, 0x2A}, 0x2A},
        {{0xCB, 0x00, 0x07, 0x70, 0xFE, 0, 0, 0x66}, zero, {0x66, 0, 0, 0, 0, 0, 0, 0}}, // V = 0: byte at 7
    };
    for (const Case& c : cases) {
        Channel h(c.script);
        h.rdram.write(chan + 0x54, c.ports_before);
        // The value 0x2A marks the row that reads from channel 3, where the port is an input; in
        // the other rows other_port_1 is only the expected result.
        if (c.other_port_1 == 0x2A) h.rdram.write(other + 0x55, {0x2A});
        h.update();
        EXPECT_EQ(h.rdram.read(chan + 0x54, 8), c.ports_after) << int(c.script[0]);
        EXPECT_EQ(h.port(1, other), c.other_port_1);
    }
    // 0xC7 writes V + a into the data.
    Channel h({0xCC, 0x05, 0xC7, 0x03, 0x00, 0x07, 0xFE, 0x00});
    h.update();
    // V is 5 and the operand 3, hence 8. Offset 7 is the byte after 0xFE, inside the data but not
    // run as a command.
    EXPECT_EQ(h.rdram.byte(base + 7), 8u);
}

TEST(Group12_158, JumpsCallsAndLoops) {
    struct Case {
        std::vector<uint8_t> script;
        uint8_t port0;
    };
    // V is signed, so 0x80 counts as negative: 0xF5 jumps when V is not negative, 0xF9 when it is,
    // 0xFA when it is zero, and 0xFB without a condition. The target 0x000A is where the second
    // load of V stands. 0xC8 0xFF serves as an increment, since subtracting 255 from a byte adds
    // 1.
    const Case cases[] = {
        // Conditional jumps over a "port 0 = 1" to "port 0 = 2".
        {{0xCC, 0x00, 0xF5, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 2},
        {{0xCC, 0x80, 0xF5, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 1},
        {{0xCC, 0x80, 0xF9, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 2},
        {{0xCC, 0x00, 0xF9, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 1},
        {{0xCC, 0x00, 0xFA, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 2},
        {{0xCC, 0x01, 0xFA, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 1},
        {{0xCC, 0x01, 0xFB, 0x00, 0x0A, 0xCC, 0x01, 0x70, 0xFE, 0x00, 0xCC, 0x02, 0x70, 0xFE}, 2},
        // Call a routine that sets V = 9 and returns; then port 0 = V.
        {{0xFC, 0x00, 0x05, 0x70, 0xFE, 0xCC, 0x09, 0xFF}, 9},
        // Loop 3 times over V + 1 (V - 255 wraps), then port 0 = V.
        {{0xCC, 0x00, 0xF8, 0x03, 0xC8, 0xFF, 0xF7, 0x70, 0xFE}, 3},
        // Nested: 2 x 3.
        {{0xCC, 0x00, 0xF8, 0x02, 0xF8, 0x03, 0xC8, 0xFF, 0xF7, 0xF7, 0x70, 0xFE}, 6},
        // 0xF6 leaves a loop at once: the body runs once.
        {{0xCC, 0x00, 0xF8, 0x05, 0xC8, 0xFF, 0xF6, 0x70, 0xFE}, 1},
        // Unused command bytes are read and ignored.
        {{0xCC, 0x04, 0xE5, 0xF4, 0xCD, 0xD5, 0xC0, 0x70, 0xFE}, 4},
    };
    for (const Case& c : cases) {
        Channel h(c.script);
        h.update();
        EXPECT_EQ(h.port(0), c.port0) << int(c.script[1]) << " " << int(c.script[2]);
        // A call gives its nesting level back on return, and a loop on its last pass or when 0xF6
        // leaves it early.
        EXPECT_EQ(h.byte(0x5C + 0x18), 0u); // depth back at 0
        EXPECT_TRUE(h.stop.calls().empty());
    }
}

TEST(Group12_158, JumpTable) {
    // Table at 0x20: entries 0x0030, 0x0040. V = 1 selects 0x0040.
    std::vector<uint8_t> data(0x50, 0xFE);
    // 0xC2 sets the table, 0xB2 points layer 2 at entry V, and 0xE4 calls the routine at entry V,
    // so with V = 1 both use 0x0040. The 0xFF there returns to the 0x70 that stores the routine's
    // 7.
    const std::vector<uint8_t> head = {0xC2, 0x00, 0x20, 0xCC, 0x01, 0xB2, 0xE4, 0x70, 0xFE};
    std::copy(head.begin(), head.end(), data.begin());
    data[0x20] = 0x00, data[0x21] = 0x30, data[0x22] = 0x00, data[0x23] = 0x40;
    data[0x40] = 0xCC, data[0x41] = 0x07, data[0x42] = 0xFF; // V = 7, return
    Channel h(data);
    h.update();
    EXPECT_EQ(h.rdram.word(chan + 0x30), base + 0x20);
    ASSERT_EQ(h.set_up.calls().size(), 1u);
    EXPECT_EQ(h.set_up.calls()[0].a[1], 2u);
    EXPECT_EQ(h.rdram.word(layer_at(2) + 0x54), base + 0x40);
    EXPECT_EQ(h.port(0), 7u);
    // With V = -1 0xB0, 0xC5 and 0xE4 do nothing.
    std::vector<uint8_t> idle = {0xC2, 0x00, 0x20, 0xCC, 0xFF, 0xB2, 0xC5, 0xE4, 0x70, 0xFE};
    // The padding brings the table at 0x20 inside the length of the data.
    idle.resize(0x24, 0);
    idle[0x20] = 0x00, idle[0x21] = 0x30;
    Channel g(idle);
    g.update();
    EXPECT_TRUE(g.set_up.calls().empty());
    EXPECT_EQ(g.rdram.word(chan + 0x30), base + 0x20);
    // V is still -1, stored as 0xFF, which shows that the script ran on past the three commands.
    EXPECT_EQ(g.port(0), 0xFFu);
    // 0xC5 moves the table through an entry.
    std::vector<uint8_t> move = {0xC2, 0x00, 0x20, 0xCC, 0x01, 0xC5, 0xFE};
    move.resize(0x24, 0);
    // Entry 1 is at 0x20 + 2 and holds 0x0010, which becomes the new table offset.
    move[0x22] = 0x00, move[0x23] = 0x10;
    Channel k(move);
    k.update();
    EXPECT_EQ(k.rdram.word(chan + 0x30), base + 0x10);
}

TEST(Group12_158, ChannelFieldSetters) {
    struct Case {
        std::vector<uint8_t> script;
        uint32_t offset, width; // 1, 2 or 4 bytes
        uint32_t value;
    };
    // 0xD2 shifts its operand up by 8 bits, 0xE3 multiplies by 16, and 0xDB extends the sign, so
    // 0xF0 becomes 0xFFF0. 0xDC, 0xDD and 0xE0 divide by 128, giving 0.5 for 0x40, while 0xDE
    // divides a 16-bit operand by 32768: 0xC000 gives 1.5. 0xD6 with operand 0 takes the byte at
    // 0x80226B7E instead.
    const Case cases[] = {
        {{0x6B, 0xFE}, 0x04, 1, 11},
        {{0xD1, 0x06, 0xFE}, 0x01, 1, 6},
        {{0xCA, 0x81, 0xFE}, 0x02, 1, 0x81},
        {{0xD4, 0x44, 0xFE}, 0x03, 1, 0x44},
        {{0xD6, 0x09, 0xFE}, 0x06, 1, 9},
        {{0xD6, 0x00, 0xFE}, 0x06, 1, 3}, // the updates per frame
        {{0xD9, 0x21, 0xFE}, 0x78, 1, 0x21},
        {{0xD2, 0x12, 0xFE}, 0x7A, 2, 0x1200},
        {{0xDB, 0xF0, 0xFE}, 0x1A, 2, 0xFFF0},
        {{0xE3, 0x0F, 0xFE}, 0x14, 2, 0xF0},
        {{0xDA, 0x01, 0x23, 0xFE}, 0x7C, 4, base + 0x123},
        {{0xDC, 0x40, 0xFE}, 0x28, 4, f32_to_bits(0.5f)},
        {{0xDD, 0xFF, 0xFE}, 0x24, 4, f32_to_bits(255.0f / 128.0f)},
        {{0xE0, 0x01, 0xFE}, 0x1C, 4, f32_to_bits(1.0f / 128.0f)},
        {{0xDE, 0xC0, 0x00, 0xFE}, 0x2C, 4, f32_to_bits(1.5f)},
        {{0xD3, 0x81, 0xFE}, 0x2C, 4, f32_to_bits(2.25f)}, // entry (0x81 + 127) & 0xFF = 0
        {{0xD3, 0x00, 0xFE}, 0x2C, 4, f32_to_bits(-7.0f)},  // entry 127
    };
    for (const Case& c : cases) {
        Channel h(c.script);
        h.rdram.write(0x80226B7E, {3});
        // Two entries of the float table are planted, the first and number 127, so an operand of
        // 0x81 has to wrap round to reach its value.
        h.rdram.write_f32(0x80333598, 2.25f);
        h.rdram.write_f32(0x80333598 + 4 * 127, -7.0f);
        h.update();
        const uint32_t got = c.width == 1 ? h.byte(c.offset) : c.width == 2 ? h.half(c.offset) : h.rdram.word(chan + c.offset);
        EXPECT_EQ(got, c.value) << std::hex << int(c.script[0]);
    }
    struct Halves {
        std::vector<uint8_t> script;
        std::vector<uint16_t> at_08; // halfwords +0x08 .. +0x14
    };
    // Each command writes every other halfword, and 9 marks those it must leave alone. 0xD7 and
    // 0xE1 start at +0x08 and scale by 32, so 3 gives 0x60; 0xD8 and 0xE2 start at +0x0A and scale
    // by 8, so 3 gives 0x18. The third field takes the last operand of 0xE1 or 0xE2 times 16, and
    // 0xD7 and 0xD8 clear it.
    const Halves halves[] = {
        {{0xD7, 0x03, 0xFE}, {0x60, 9, 0x60, 9, 0, 9, 9}},
        {{0xD8, 0x03, 0xFE}, {9, 0, 9, 0x18, 9, 0, 9}},
        {{0xE1, 0x01, 0x02, 0x03, 0xFE}, {0x20, 9, 0x40, 9, 0x30, 9, 9}},
        {{0xE2, 0x01, 0x02, 0x03, 0xFE}, {9, 0x08, 9, 0x10, 9, 0x30, 9}},
    };
    for (const Halves& c : halves) {
        Channel h(c.script);
        h.rdram.plant_table<uint16_t>(chan + 0x08, {9, 9, 9, 9, 9, 9, 9});
        h.update();
        for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(h.half(0x08 + 2 * k), c.at_08[k]) << int(c.script[0]) << " " << k;
    }
    struct Flags {
        std::vector<uint8_t> script;
        uint8_t before, after;
    };
    // 0xC4 sets and 0xC3 clears flag 0x02. 0xD0 sets flag 0x04 for operand 3 and clears it for 2.
    // 0xF3 sets 0x20, which stops the script while the layers keep running, and needs no 0xFE
    // after it.
    for (const Flags& c : {Flags{{0xC4, 0xFE}, 0x80, 0x82}, Flags{{0xC3, 0xFE}, 0x82, 0x80},
                           Flags{{0xD0, 0x03, 0xFE}, 0x80, 0x84}, Flags{{0xD0, 0x02, 0xFE}, 0x84, 0x80},
                           Flags{{0xF3}, 0x80, 0xA0}}) {
        Channel h(c.script);
        h.rdram.write(chan, {c.before});
        h.update();
        EXPECT_EQ(h.byte(0), c.after) << int(c.script[0]);
    }
}

TEST(Group12_158, LayerFlagReads) {
    // 0x0n: V = bit 6 of layer n's flags when layer n exists; with no layer n V stays (7). Layers
    // exist in slots 0-3 only: 0x04 and 0x05 read nothing, even with the words after slot 3 (ports
    // 0-3 and 4-7) naming a layer record whose bit 6 is set.
    struct Case {
        uint8_t command;
        bool present;
        uint8_t flags;
        uint8_t v;
    };
    // 0xBF has every bit but bit 6 set. In the third row the layer record does have bit 6 set, but
    // no slot points to it, so V keeps its 7.
    const Case cases[] = {{0x01, true, 0x40, 1}, {0x01, true, 0xBF, 0}, {0x01, false, 0x40, 7}, {0x04, true, 0x40, 7},
                          {0x05, true, 0x40, 7}};
    for (const Case& c : cases) {
        Channel h({0xCC, 0x07, c.command, 0x70, 0xFE});
        if (c.present) h.rdram.write_words(chan + 0x44 + 4, {layer_at(1)});
        h.rdram.write(layer_at(1), {c.flags});
        h.rdram.write_words(chan + 0x54, {layer_at(1), layer_at(1)}); // the words after slot 3
        h.update();
        EXPECT_EQ(h.port(0), c.v) << int(c.command) << " " << c.present;
        // A slot number past 3 is ignored by 0x0n, whereas 0x9n stops the channel for it.
        EXPECT_TRUE(h.stop.calls().empty()) << int(c.command);
        EXPECT_EQ(h.byte(0), 0x80u);
    }
}

TEST(Group12_158, LayersChannelsNotesAndBanks) {
    {
        // 0x9n sets up a layer at an offset, 0x0n reads its flag bit 6, 0xAn frees one.
        Channel h({0x91, 0x00, 0x10, 0x01, 0x70, 0xA3, 0xFE});
        // Planted before the update, because the script reads this flag in the same run that sets
        // the layer up.
        h.rdram.write(layer_at(1), {0x40});
        h.update();
        EXPECT_EQ(h.rdram.word(layer_at(1) + 0x54), base + 0x10);
        EXPECT_EQ(h.port(0), 1u);
        ASSERT_EQ(h.free_layer.calls().size(), 1u);
        EXPECT_EQ(h.free_layer.calls()[0].a[0], chan);
        EXPECT_EQ(h.free_layer.calls()[0].a[1], 3u);
        EXPECT_EQ(h.layer_update.calls().size(), 1u); // the new layer runs in the same update
    }
    {
        // 0x1n starts, 0x2n disables channel n of the player.
        Channel h({0x13, 0x00, 0x08, 0x23, 0xFE});
        h.update();
        ASSERT_EQ(h.start_channel.calls().size(), 1u);
        // The start address is passed as a full address, base plus the command's 16-bit offset.
        // The fourth register is compared with itself and so left open.
        EXPECT_EQ(h.start_channel.calls()[0].a, (std::array<uint32_t, 4>{seq_player, 3, base + 8, h.start_channel.calls()[0].a[3]}));
        ASSERT_EQ(h.stop.calls().size(), 1u);
        EXPECT_EQ(h.stop.calls()[0].a[0], other);
        // The channel that issues 0x23 stays enabled; only the one it names is stopped.
        EXPECT_EQ(h.byte(0), 0x80u);
    }
    {
        Channel h({0xC1, 0x05, 0xDF, 0x40, 0xF1, 0xF2, 0x04, 0xFE});
        h.update();
        EXPECT_EQ(h.instrument.calls().at(0).a[1], 5u);
        EXPECT_EQ(h.fraction.calls().at(0).a[1], 0x40u);
        // 0xF1 and 0xF2 each give back the notes of the channel's pool; 0xF2 also asks for as many
        // new ones as its operand says.
        ASSERT_EQ(h.give_back.calls().size(), 2u);
        EXPECT_EQ(h.give_back.calls()[0].a[0], chan + 0x80);
        ASSERT_EQ(h.fill.calls().size(), 1u);
        EXPECT_EQ(h.fill.calls()[0].a[0], chan + 0x80);
        EXPECT_EQ(h.fill.calls()[0].a[1], 4u);
    }
    for (uint32_t k : {0u, 2u}) {
        // Sequence 2's banks are [7, 8, 9]: k counts from the end.
        Channel h({0xC6, static_cast<uint8_t>(k), 0xFE});
        // The map entry of sequence 2 is the halfword at 2 * 2, which leads to a count of 3 and
        // three banks. Operand 0 therefore selects the last byte, 9, and operand 2 the first, 7.
        h.rdram.write_words(0x80226B58, {map});
        h.rdram.plant_table<uint16_t>(map + 4, {0x20});
        h.rdram.write(map + 0x20, {3, 7, 8, 9});
        h.rdram.write(chan + 5, {1});
        // Bank 9 alone is cached, so the lookup of 7 fails and the channel keeps its old bank 1.
        h.cached_bank = 9;
        h.update();
        EXPECT_EQ(h.find.calls().at(0).a[2], k == 0 ? 9u : 7u);
        EXPECT_EQ(h.byte(5), k == 0 ? 9u : 1u);
    }
}

TEST(Group12_158, EndOfTheScriptDisablesTheChannelAndSkipsItsLayers) {
    Channel h({0x61, 0xFF});
    // The layer is present before the update, so its missing call must come from the stop. With no
    // call to return from, 0xFF ends the channel.
    h.rdram.write_words(chan + 0x44, {layer_at(0)});
    h.update();
    ASSERT_EQ(h.stop.calls().size(), 1u);
    EXPECT_EQ(h.stop.calls()[0].a[0], chan);
    EXPECT_TRUE(h.layer_update.calls().empty());
    EXPECT_EQ(h.byte(0), 0x40u);
}

TEST(Group12_158, ABadScriptStopsThatChannelOnly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> script;
    };
    // Each script breaks a rule: it leaves the data, never ends its turn, nests past four levels,
    // closes a loop that is not open, or names a port or layer that does not exist. The one that
    // never waits jumps to itself, so the interpreter must break off by itself. The last row wants
    // table entry 127, at offset 254 of seven bytes.
    const Case cases[] = {
        {"jump outside the data", {0xFB, 0x10, 0x00}},
        {"call outside the data", {0xFC, 0x00, 0x40}},
        {"runs off the end", {0x61, 0xE5, 0xE6}},
        {"operand past the end", {0xCC}},
        {"never waits", {0xFB, 0x00, 0x00}},
        {"fifth nesting level", {0xFC, 0x00, 0x03, 0xFC, 0x00, 0x06, 0xFC, 0x00, 0x09, 0xFC, 0x00, 0x0C, 0xFC, 0x00, 0x0F, 0xFE}},
        {"loop end at depth 0", {0xF7, 0xFE}},
        {"loop exit at depth 0", {0xF6, 0xFE}},
        {"port past the eight", {0x33, 0x08, 0xFE}},
        {"layer past the four", {0x94, 0x00, 0x00, 0xFE}},
        {"table entry outside the data", {0xC2, 0x00, 0x00, 0xCC, 0x7F, 0xE4, 0xFE}},
    };
    for (const Case& c : cases) {
        Channel h(c.script);
        h.rdram.write_words(chan + 0x44, {layer_at(0)});
        h.update();
        ASSERT_EQ(h.stop.calls().size(), 1u) << c.what;
        EXPECT_EQ(h.stop.calls()[0].a[0], chan) << c.what;
        EXPECT_TRUE(h.layer_update.calls().empty()) << c.what;
        EXPECT_EQ(h.rdram.byte(other), 0x80u) << c.what;
        // The other channel of the same player still runs its own script.
        h.rdram.write_words(other + 0x40, {seq_player});
        // The second script is appended to the bad one and the sequence length raised by its two
        // bytes, since both channels read the same data and are held to the same length.
        h.rdram.write_words(other + 0x5C, {base + static_cast<uint32_t>(c.script.size())});
        h.rdram.write(base + c.script.size(), {0x65, 0xFE});
        h.rdram.write_words(seq_table + 4 + 16 + 4, {static_cast<uint32_t>(c.script.size() + 2)});
        // Called directly, because update() runs chan. The priority of 5 set by 0x65 shows that
        // this script ran.
        h.args({other}).call(func_8031D08C, {{other, 0x100}});
        EXPECT_EQ(h.rdram.byte(other + 4), 5u) << c.what;
    }
}
