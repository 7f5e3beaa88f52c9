// Layer script interpreter.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t layer = 0x80330000;
constexpr uint32_t channel = 0x80330100;
constexpr uint32_t player = 0x80330200;
constexpr uint32_t base = 0x80340000;     // sequence data
constexpr uint32_t banks = 0x80331000;    // bank summary array
constexpr uint32_t list = 0x80331100;     // instrument pointers
constexpr uint32_t drums = 0x80331200;    // drum pointers
constexpr uint32_t cache = 0x802210F8;
constexpr uint32_t ins_a = 0x80350000, ins_b = 0x80350040, drum = 0x80350100;
constexpr uint32_t note = 0x80360000;

constexpr uint32_t enabled = 0x80000000, stopped = 0x20000000, legato = 0x10000000;

// The services of the interpreter, recorded; func_8031BA30 disables the layer.
struct Engine {
    Fake<fn::func_80319F64> release;
    Fake<fn::func_8031BA30> disable{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t l = gpr(ctx, reg::a0);
        sw(rdram, l, lw(rdram, l) & 0x7FFFFFFF);
    }};
    uint32_t allocated = note;
    Fake<fn::func_8031A94C> allocate{[this](uint8_t*, velkor_context* ctx) { returns(ctx, allocated); }};
    Fake<fn::func_8031B4A0> start;
    Fake<fn::func_8031A1D0> refresh;
};

struct Layer : Harness {
    explicit Layer(std::initializer_list<uint8_t> script, uint32_t channel_flags = 0x08000000, int16_t selector = 1) {
        rdram.write(base, script);
        rdram.write_words(layer, {enabled});
        rdram.write_words(layer + 0x50, {channel, base});
        rdram.plant_table<int16_t>(layer + 0x3C, {1});
        rdram.write_words(channel, {channel_flags});
        rdram.write(channel + 0x05, {1});
        rdram.plant_table<int16_t>(channel + 0x18, {selector, 2});
        rdram.write_words(channel + 0x3C, {ins_a});
        rdram.write_words(channel + 0x40, {player});
        rdram.plant_table<uint16_t>(player + 0x0A, {0x1200});
        rdram.plant_table<int16_t>(player + 0x10, {3});
        rdram.write_words(player + 0x14, {base});
        rdram.write_words(player + 0x88, {0x80332000, 0x80332010});
        rdram.write(0x80332000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        rdram.write(0x80332010, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115});
        rdram.write_words(0x80226B60, {banks});
        rdram.write_words(banks + 12, {0x00030500, list, drums});
        rdram.write_words(list, {ins_a, 0, ins_b});
        rdram.write_words(drums, {0, 0, 0, 0, drum});
        rdram.write_words(cache + 0x04, {0x80350000});
        rdram.write_words(cache + 0x0C, {0x80});
        rdram.write_words(cache + 0x198, {0x80370000});
        rdram.write_words(cache + 0x1A0, {0x10});
        // Instruments: ranges up to 40 (low) and 70 (middle); tunings 1, 2 and 4.
        for (uint32_t ins : {ins_a, ins_b}) {
            rdram.write(ins, {0, 40, 70, 0x33});
            rdram.write_words(ins + 4, {0x12345678});
            rdram.write_f32(ins + 8 + 4, 1.0f);
            rdram.write_f32(ins + 16 + 4, 2.0f);
            rdram.write_f32(ins + 24 + 4, 4.0f);
        }
        rdram.write(drum, {0x44, 64});
        rdram.write_f32(drum + 8, 1.5f);
        rdram.write_words(drum + 0xC, {0xDDDD0000});
        for (uint32_t n = 0; n < 128; ++n) rdram.write_f32(0x80333994 + 4 * n, 1.0f + static_cast<float>(n) / 64.0f);
        rdram.write_words(note + 0x2C, {layer});
    }
    uint32_t flags() const { return rdram.word(layer); }
    uint32_t position() const { return rdram.word(layer + 0x54); }
    int16_t s16(uint32_t off) const { return static_cast<int16_t>(rdram.half(layer + off)); }
    float f(uint32_t off) const { return rdram.f32(layer + off); }
    void tick() { args({layer}).call(func_8031C0C4, {{layer, 0x80}, {0x80332E50, 4}}); }
};

float table(uint32_t n) { return 1.0f + static_cast<float>(n) / 64.0f; }

} // namespace

TEST(Group13_180, DisabledLayerAndDelays) {
    {
        Engine e;
        Layer h({0x07, 0x10});
        h.rdram.write_words(layer, {0x7FFFFFFF});
        h.tick();
        EXPECT_TRUE(gvda::testing::call_log().empty());
        EXPECT_EQ(h.position(), base);
    }
    // Delay 5: four ticks only count down; the gate of 2 releases the note once.
    Engine e;
    Layer h({0x07, 0x10});
    h.rdram.plant_table<int16_t>(layer + 0x3C, {5, 2});
    std::vector<int16_t> delays;
    std::vector<size_t> releases;
    for (int i = 0; i < 4; ++i) {
        h.tick();
        delays.push_back(h.s16(0x3C));
        releases.push_back(e.release.calls().size());
        EXPECT_EQ(h.position(), base);
    }
    EXPECT_EQ(delays, (std::vector<int16_t>{4, 3, 2, 1}));
    EXPECT_EQ(releases, (std::vector<size_t>{0, 0, 1, 1})); // at delay 2 (gate 2 >= 2), once
    EXPECT_NE(h.flags() & stopped, 0u);
    h.tick();
    EXPECT_EQ(h.position(), base + 2);
    EXPECT_EQ(h.s16(0x3C), 0x10);
}

TEST(Group13_180, SettingCommands) {
    Engine e;
    Layer h({0xC1, 100, 0xC2, 0xF0, 0xC3, 0x81, 0x23, 0xC9, 0x80, 0xCA, 96, 0xCB, 0xF0, 0xC0, 0x05});
    h.tick();
    EXPECT_EQ(h.f(0x24), 10000.0f);
    EXPECT_EQ(h.s16(0x1E), 0xF0);
    EXPECT_EQ(h.s16(0x38), 0x123);
    EXPECT_EQ(h.rdram.byte(layer + 2), 0x80u);
    EXPECT_EQ(h.f(0x28), 0.75f);
    EXPECT_EQ(h.s16(0x3C), 5); // the rest
    EXPECT_NE(h.flags() & stopped, 0u);
    EXPECT_EQ(h.position(), base + 15);
    EXPECT_TRUE(e.allocate.calls().empty());
    // Table values of the player: D3 squares entry 3, E5 takes duration 105.
    Engine e2;
    Layer h2({0xD3, 0xE5, 0xC8, 0xC0, 1});
    h2.rdram.write(layer + 4, {0x83});
    h2.tick();
    EXPECT_EQ(h2.f(0x24), 9.0f);
    EXPECT_EQ(h2.rdram.byte(layer + 2), 105u);
    EXPECT_EQ(h2.rdram.byte(layer + 4), 0u);
    // The table bytes are unsigned: 200 squares to 40000.
    Engine e3;
    Layer h3({0xDF, 0xC0, 1});
    h3.rdram.write(0x80332000 + 15, {200});
    h3.tick();
    EXPECT_EQ(h3.f(0x24), 40000.0f);
    // D0, the first of the table codes, takes entry 0.
    Engine e4;
    Layer h4({0xD0, 0xC0, 1});
    h4.rdram.write(0x80332000, {12});
    h4.tick();
    EXPECT_EQ(h4.f(0x24), 144.0f);
}

TEST(Group13_180, LegatoAndPortamentoSettings) {
    Engine e;
    Layer h({0xC4, 0xC5, 0xC4, 0xC7, 0x83, 10, 7, 0xC7, 0x05, 200, 0x81, 0x00, 0xC0, 1});
    h.rdram.plant_table<int16_t>(layer + 0x1E, {5});
    h.tick();
    EXPECT_NE(h.flags() & legato, 0u);
    // Note 10 + 3 + 2 + 5 = 20 for the first; 200 + 10 wraps past 127 and gives 0.
    EXPECT_EQ(h.rdram.byte(layer + 4), 0x05u);
    EXPECT_EQ(h.rdram.byte(layer + 3), 0u);
    EXPECT_EQ(h.rdram.half(layer + 0x1C), 0x100u);
    EXPECT_GE(e.release.calls().size(), 3u); // one per C4/C5, and the end of the tick
    Engine e2;
    Layer h2({0xC7, 0x83, 10, 7, 0xC0, 1});
    h2.tick();
    EXPECT_EQ(h2.rdram.byte(layer + 3), 15u);
    EXPECT_EQ(h2.rdram.half(layer + 0x1C), 7u);
}

TEST(Group13_180, LoopsJumpsCallsAndReturns) {
    {
        // F8 3 { C1 x } F7 runs its body three times: C2 counts the passes through a call.
        Engine e;
        Layer h({0xF8, 3, 0xFC, 0x00, 0x10, 0xF7, 0xC0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                 /* 0x10: */ 0xC1, 2, 0xFF});
        h.rdram.write(layer + 0x69, {0x5A}); // the call's depth has no loop counter to set
        h.tick();
        EXPECT_EQ(h.rdram.byte(layer + 0x6C), 0u);
        EXPECT_EQ(h.position(), base + 8);
        EXPECT_EQ(h.f(0x24), 4.0f);
        EXPECT_EQ(h.rdram.byte(layer + 0x68), 0u);
        EXPECT_EQ(h.rdram.byte(layer + 0x69), 0x5Au);
    }
    {
        // F8 sets the loop counter of its depth before the body runs.
        Engine e;
        Layer h({0xF8, 3, 0xC0, 1});
        h.rdram.write(layer + 0x68, {0x77});
        h.tick();
        EXPECT_EQ(h.rdram.byte(layer + 0x68), 3u);
        EXPECT_EQ(h.rdram.byte(layer + 0x6C), 1u);
    }
    {
        // F8 2 { C0 1 } F7: each pass rests a tick; F7 counts down and leaves the loop after the second.
        Engine e;
        Layer h({0xF8, 2, 0xC0, 1, 0xF7, 0xC0, 5});
        std::vector<uint32_t> counters, depths, positions;
        for (int i = 0; i < 3; ++i) {
            h.tick();
            counters.push_back(h.rdram.byte(layer + 0x68));
            depths.push_back(h.rdram.byte(layer + 0x6C));
            positions.push_back(h.position() - base);
        }
        EXPECT_EQ(counters, (std::vector<uint32_t>{2, 1, 0}));
        EXPECT_EQ(depths, (std::vector<uint32_t>{1, 1, 0}));
        EXPECT_EQ(positions, (std::vector<uint32_t>{4, 4, 7}));
        EXPECT_EQ(h.s16(0x3C), 5);
    }
    {
        Engine e;
        Layer h({0xFB, 0x00, 0x05, 0xC0, 9, 0xC0, 2});
        h.tick();
        EXPECT_EQ(h.s16(0x3C), 2);
    }
    {
        // FF at depth 0 disables the layer at once, without the end of the tick.
        Engine e;
        Layer h({0xC1, 3, 0xFF, 0x07});
        h.tick();
        ASSERT_EQ(e.disable.calls().size(), 1u);
        EXPECT_EQ(e.disable.calls()[0].a[0], layer);
        EXPECT_TRUE(e.allocate.calls().empty());
        EXPECT_EQ(h.position(), base + 3);
        EXPECT_EQ(h.f(0x24), 9.0f);
    }
}

TEST(Group13_180, BrokenScriptsStopTheLayerOnly) {
    struct Case {
        std::vector<uint8_t> script;
    };
    const Case cases[] = {
        {{0xFC, 0, 0}},                                     // calls itself beyond four levels
        {{0xF8, 2, 0xF8, 2, 0xF8, 2, 0xF8, 2, 0xF8, 2}},    // a fifth loop level
        {{0xF7}},                                           // a loop end without a loop
        {{0xFB, 0, 0}},                                     // a jump to itself
    };
    for (const Case& c : cases) {
        Engine e;
        Layer h({});
        h.rdram.write(base, c.script);
        h.rdram.write_words(0x80330400, {0xCAFEF00D}); // a neighbour of the layer
        h.tick();
        ASSERT_EQ(e.disable.calls().size(), 1u) << int(c.script[0]);
        EXPECT_EQ(h.flags() & enabled, 0u);
        EXPECT_LE(h.rdram.byte(layer + 0x6C), 4u);
        EXPECT_TRUE(e.allocate.calls().empty());
        EXPECT_EQ(h.rdram.word(0x80330400), 0xCAFEF00Du);
    }
}

TEST(Group13_180, NoteFormats) {
    struct Case {
        uint32_t channel_flags;
        std::vector<uint8_t> script;
        int16_t delay, last;
        uint8_t gate_after;
        float velocity;
        uint32_t position;
    };
    // Defaults: short delay 0x30, last delay 0x22, gate 0x80, velocity 1.0.
    const Case cases[] = {
        {0x08000000, {0x47}, 0x30, 0x22, 0x80, 1.0f, 1},
        {0x08000000, {0x87}, 0x22, 0x22, 0x80, 1.0f, 1},
        {0x08000000, {0x07, 0x81, 0x00}, 0x100, 0x100, 0x80, 1.0f, 3},
        {0x0A000000, {0x07, 0x12, 10, 0x40}, 0x12, 0x12, 0x40, 100.0f, 4},
        {0x0A000000, {0x47, 0x12, 10}, 0x12, 0x12, 0x00, 100.0f, 3},
        {0x0A000000, {0x87, 10, 0x40}, 0x22, 0x22, 0x40, 100.0f, 3},
    };
    for (const Case& c : cases) {
        Engine e;
        Layer h({}, c.channel_flags);
        h.rdram.write(base, c.script);
        h.rdram.write_words(layer, {enabled | stopped});
        h.rdram.plant_table<int16_t>(layer + 0x38, {0x30, 0x22});
        h.rdram.write(layer + 2, {0x80});
        h.rdram.write_f32(layer + 0x24, 1.0f);
        h.tick();
        EXPECT_EQ(h.s16(0x3C), c.delay) << int(c.script[0]) << " " << std::hex << c.channel_flags;
        EXPECT_EQ(h.s16(0x3A), c.last);
        EXPECT_EQ(h.rdram.byte(layer + 2), c.gate_after);
        EXPECT_EQ(h.s16(0x3E), static_cast<int16_t>(c.gate_after * c.delay / 256));
        EXPECT_EQ(h.f(0x24), c.velocity);
        EXPECT_EQ(h.position(), base + c.position);
        EXPECT_EQ(h.flags() & stopped, 0u);
        EXPECT_EQ(h.s16(0x40), c.delay);
    }
}

TEST(Group13_180, InstrumentNotes) {
    struct Case {
        uint8_t cmd;
        int16_t layer_transposition;
        uint32_t ins; // layer +0x48 (0: the channel's)
        uint32_t sound_off;
        float tuning;
        bool rests;
    };
    // n = key + 3 (player) + 2 (channel) + layer's.
    const Case cases[] = {
        {0x47, 0, 0, 8, 1.0f, false},        // n 12 < 40: low range
        {0x47, 28, 0, 16, 2.0f, false},      // n 40: middle
        {0x47, 58, ins_b, 16, 2.0f, false},  // n 70 <= 70: middle
        {0x47, 59, 0, 24, 4.0f, false},      // n 71: high
        {0x47, 116, 0, 0, 0, true},          // n 128 rests
    };
    for (const Case& c : cases) {
        Engine e;
        Layer h({c.cmd});
        h.rdram.plant_table<int16_t>(layer + 0x1E, {c.layer_transposition});
        h.rdram.write_words(layer + 0x48, {c.ins});
        h.tick();
        if (c.rests) {
            EXPECT_NE(h.flags() & stopped, 0u);
            EXPECT_TRUE(e.allocate.calls().empty());
            continue;
        }
        const uint32_t n = 7 + 5 + static_cast<uint32_t>(c.layer_transposition);
        const uint32_t ins = c.ins ? c.ins : ins_a;
        EXPECT_EQ(h.rdram.word(layer + 0x4C), ins + c.sound_off) << n;
        EXPECT_EQ(h.f(0x20), table(n) * c.tuning);
        ASSERT_EQ(e.allocate.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(layer + 0x44), note);
        ASSERT_EQ(e.start.calls().size(), 1u);
        EXPECT_EQ(e.start.calls()[0].a[0], note);
    }
    // No instrument anywhere: no sound, the plain ratio.
    Engine e;
    Layer h({0x47});
    h.rdram.write_words(channel + 0x3C, {0});
    h.rdram.write_words(layer + 0x4C, {0x1});
    h.tick();
    EXPECT_EQ(h.rdram.word(layer + 0x4C), 0u);
    EXPECT_EQ(h.f(0x20), table(12));
}

TEST(Group13_180, Portamento) {
    struct Case {
        uint8_t mode;
        float start, pitch;
        uint8_t target_after;
    };
    // C7 mode, note 45 (50 after the player's and channel's 3 + 2), time 8; then note 12.
    const float a = table(12) * 2.0f, b = table(50) * 2.0f; // the key is the larger: middle range
    const Case cases[] = {{1, a, b, 50}, {2, b, a, 50}, {3, a, b, 50}, {4, b, a, 50}, {5, a, b, 12}, {6, a, a, 50}};
    for (const Case& c : cases) {
        Engine e;
        Layer h({0xC7, c.mode, 45, 8, 0x47});
        h.rdram.plant_table<int16_t>(layer + 0x38, {0x30});
        h.rdram.write_f32(layer + 0x08, 0.5f);
        h.tick();
        EXPECT_EQ(h.f(0x10), c.start / c.pitch - 1.0f) << int(c.mode);
        EXPECT_EQ(h.f(0x20), c.pitch);
        EXPECT_EQ(h.f(0x0C), 127.0f / 8.0f);
        EXPECT_EQ(h.f(0x08), 0.0f);
        EXPECT_EQ(h.rdram.byte(layer + 3), c.target_after);
        EXPECT_EQ(h.rdram.word(layer + 0x4C), ins_a + 16);
        // Modes 1 and 2 last one note: cleared when the next delay runs out.
        h.rdram.write(base + 5, {0xC0, 1});
        h.rdram.plant_table<int16_t>(layer + 0x3C, {1});
        h.tick();
        EXPECT_EQ(h.rdram.byte(layer + 4), c.mode == 1 || c.mode == 2 ? 0u : c.mode);
    }
    // The tempo form: 32512 x tempo / (threshold x delay x time).
    Engine e;
    Layer h({0xC7, 0x83, 45, 8, 0x47});
    h.rdram.plant_table<int16_t>(layer + 0x38, {0x30});
    h.rdram.plant_table<int16_t>(0x80226B7C, {0x1C00});
    h.tick();
    EXPECT_EQ(h.f(0x0C), 32512.0f * 4608.0f / (7168.0f * 48.0f * 8.0f));
    // (32512 x tempo) / (threshold x delay x time) rounds to 0x3FC5A365 with tempo 11688,
    // threshold 22992, delay 48 and time 223; dividing first rounds differently.
    Engine e2;
    Layer h2({0xC7, 0x83, 45, 223, 0x47});
    h2.rdram.plant_table<int16_t>(layer + 0x38, {0x30});
    h2.rdram.plant_table<int16_t>(0x80226B7C, {22992});
    h2.rdram.plant_table<uint16_t>(player + 0x0A, {11688});
    h2.tick();
    EXPECT_EQ(h2.rdram.word(layer + 0x0C), 0x3FC5A365u);
}

TEST(Group13_180, DrumPanIsUnsigned) {
    // A drum's pan byte of 200 gives 200 / 128.
    Engine e;
    Layer h({0x42}, 0x08000000, 0);
    h.rdram.write(banks + 12 + 2, {5});
    h.rdram.write(drum + 1, {200});
    h.rdram.plant_table<int16_t>(layer + 0x38, {0x30});
    h.tick();
    EXPECT_EQ(h.f(0x28), 1.5625f);
}

TEST(Group13_180, DrumNotes) {
    struct Case {
        uint8_t cmd;
        uint8_t count;
        bool plays, rests, copies;
    };
    // n = key + 2 (channel), at most count - 1; drum 4 is the only one.
    const Case cases[] = {{0x42, 5, true, false, true}, {0x43, 5, true, false, true}, {0x7F, 5, true, false, true},
                          {0x42, 0, false, true, false}, {0x41, 5, false, true, true}};
    for (const Case& c : cases) {
        Engine e;
        Layer h({c.cmd}, 0x08000000, 0);
        h.rdram.write(banks + 12 + 2, {c.count});
        h.rdram.plant_table<int16_t>(layer + 0x38, {0x30});
        h.tick();
        if (c.plays) {
            EXPECT_EQ(h.rdram.word(layer + 0x4C), drum + 4) << int(c.cmd);
            EXPECT_EQ(h.rdram.word(layer + 0x18), 0xDDDD0000u);
            EXPECT_EQ(h.rdram.byte(layer + 0x14), 0x44u);
            EXPECT_EQ(h.f(0x28), 0.5f);
            EXPECT_EQ(h.f(0x20), 1.5f);
            EXPECT_EQ(h.flags() & stopped, 0u);
        }
        if (c.rests) {
            EXPECT_NE(h.flags() & stopped, 0u) << int(c.cmd);
        }
        EXPECT_EQ(h.s16(0x40), c.copies ? 0x30 : 0);
    }
}

TEST(Group13_180, MutedNotes) {
    struct Case {
        uint32_t channel_flags, player_flags;
        uint8_t channel_byte;
        bool muted;
    };
    const Case cases[] = {{0x08000000, 0, 0, false},          {0x00000000, 0, 0, true},
                          {0x18000000, 0, 0, true},           {0x08000000, 0x20000000, 0x40, true},
                          {0x08000000, 0x20000000, 0x00, false}, {0x08000000, 0, 0x40, false},
                          {0x08000001, 0, 0, false}}; // only bit 28 of the channel flags mutes
    for (const Case& c : cases) {
        Engine e;
        Layer h({0x47}, c.channel_flags);
        h.rdram.write_words(player, {c.player_flags});
        h.rdram.write(channel + 2, {c.channel_byte});
        h.rdram.write_words(layer + 0x44, {note});
        h.rdram.write_words(layer + 0x4C, {0x5A5A5A5A});
        h.rdram.write_f32(layer + 0x20, 9.0f);
        h.tick();
        EXPECT_EQ((h.flags() & stopped) != 0, c.muted) << std::hex << c.channel_flags << " " << c.player_flags;
        EXPECT_EQ(e.allocate.calls().size(), c.muted ? 0u : 1u);
        if (c.muted) {
            EXPECT_EQ(e.release.calls().size(), 2u); // at the delay run-out and at the rest
            EXPECT_EQ(h.rdram.word(layer + 0x4C), 0x5A5A5A5Au); // a muted note picks no sound and no pitch
            EXPECT_EQ(h.f(0x20), 9.0f);
        }
    }
}

TEST(Group13_180, LegatoKeepsOrRenewsTheNote) {
    struct Case {
        uint32_t old_sound;
        uint8_t keep;
        size_t allocations, refreshes;
        uint32_t held = note; // word +0x44
    };
    // The note 0x47 picks ins_a + 8; a legato layer without a note takes a new one.
    const Case cases[] = {{ins_a + 8, 1, 0, 0}, {ins_a + 16, 1, 1, 0}, {ins_a + 8, 0, 1, 0}, {ins_a + 8, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        Engine e;
        Layer h({0x47});
        h.rdram.write_words(layer, {enabled | legato});
        h.rdram.write(layer + 1, {c.keep});
        h.rdram.write_words(layer + 0x44, {c.held});
        h.rdram.write_words(layer + 0x4C, {c.old_sound});
        e.allocated = 0x80360100;
        h.tick();
        EXPECT_EQ(e.allocate.calls().size(), c.allocations) << std::hex << c.old_sound;
        EXPECT_EQ(e.refresh.calls().size(), c.refreshes);
        EXPECT_EQ(h.rdram.word(layer + 0x44), c.allocations ? 0x80360100u : note);
        // The new note does not belong to the layer: it is not started.
        EXPECT_EQ(e.start.calls().size(), c.allocations ? 0u : 1u);
    }
    // No note to be had: nothing is started.
    {
        Engine e0;
        Layer h0({0x47});
        e0.allocated = 0;
        h0.tick();
        EXPECT_EQ(h0.rdram.word(layer + 0x44), 0u);
        EXPECT_TRUE(e0.start.calls().empty());
    }
    // The same sound but none chosen refreshes the note, with the layer passed along.
    Engine e;
    Layer h({0x47});
    h.rdram.write_words(channel + 0x3C, {0});
    h.rdram.write_words(layer, {enabled | legato});
    h.rdram.write(layer + 1, {1});
    h.rdram.write_words(layer + 0x44, {note});
    h.tick();
    ASSERT_EQ(e.refresh.calls().size(), 1u);
    EXPECT_EQ(e.refresh.calls()[0].a[0], note);
    EXPECT_EQ(e.refresh.calls()[0].a[1], layer);
    EXPECT_TRUE(e.allocate.calls().empty());
}

TEST(Group13_180, InstrumentSelection) {
    struct Case {
        uint8_t index, count;
        std::vector<uint32_t> pointers;
        uint32_t chosen;
        uint32_t error;
    };
    constexpr uint32_t none = 0xFFFFFFFF;
    const Case cases[] = {
        {2, 3, {ins_a, 0, ins_b}, ins_b, 0},
        {9, 3, {ins_a, 0, ins_b}, ins_b, 0},         // beyond the bank: the last one
        {1, 3, {ins_a, 0, ins_b}, ins_a, 0},         // an empty entry: the next one down
        {1, 0, {ins_a, 0, ins_b}, none, 0},          // an empty bank: unchanged
        {2, 3, {0, 0, 0x80360000}, 0, 0x20002},      // outside both ranges
        {1, 3, {0, 0, 0}, 0, 0x200FF},               // every entry empty
        {127, 3, {ins_a, 0, ins_b}, none, 0},
    };
    for (const Case& c : cases) {
        Engine e;
        Layer h({0xC6, c.index, 0xC0, 1});
        h.rdram.write(banks + 12 + 1, {c.count});
        for (size_t i = 0; i < c.pointers.size(); ++i) h.rdram.write_words(list + 4 * static_cast<uint32_t>(i), {c.pointers[i]});
        h.rdram.write_words(layer + 0x48, {none});
        h.rdram.write_words(0x80332E50, {7});
        h.tick();
        EXPECT_EQ(h.rdram.word(layer + 0x48), c.chosen) << int(c.index) << " " << int(c.count);
        EXPECT_EQ(h.rdram.word(0x80332E50), c.error ? c.error : 7u);
        if (c.chosen != none && c.chosen != 0) {
            EXPECT_EQ(h.rdram.word(layer + 0x18), 0x12345678u);
            EXPECT_EQ(h.rdram.byte(layer + 0x14), 0x33u);
        }
    }
    // The second range accepts its end.
    Engine e;
    Layer h({0xC6, 0, 0xC0, 1});
    h.rdram.write_words(list, {0x80370010});
    h.tick();
    EXPECT_EQ(h.rdram.word(layer + 0x48), 0x80370010u);
}
