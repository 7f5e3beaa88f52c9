// Sound-effect channel parameters and the per-frame sound update.
#include "game_test_kit.h"
#include "sound_kit.h"

#include <vector>

using namespace gvda;
using namespace gvda::testing;

namespace {

constexpr uint32_t emitter = 0x80300000;
constexpr uint32_t origin = 0x80300010;
constexpr uint32_t channels = 0x80310000; // channel j's record at + 0x100 * j
constexpr uint32_t layers = 0x80320000;   // layer records at + 0x10 * j
constexpr uint32_t sound_channel_pointers = 0x802228C4;
constexpr uint32_t reverb_table = 0x803330C0;

uint32_t bits(float f) { return f32_to_bits(f); }
uint32_t channel(uint32_t j) { return channels + 0x100 * j; }

// The game data the parameter routines read, planted with the tests' values.
void plant_constants(Rdram& rdram) {
    rdram.write_words(0x80339720, {bits(100.0f), bits(250.0f), bits(400.0f), bits(2000.0f), bits(0.5f), bits(1000.0f),
                                   bits(0.25f)});
    rdram.plant_table<int16_t>(0x8032DDF8, {2});
    rdram.plant_table<uint16_t>(0x80333138, {0, 0, 1200});
    for (uint32_t j = 0; j < 16; ++j) {
        rdram.write_words(sound_channel_pointers + 4 * j, {channel(j)});
    }
    rdram.write_words(origin, {0, 0, 0});
}

float pan(Harness& h, float x, float z) {
    h.float_args(x, z).sets_float({0}).call(func_8031F810);
    return h.f0();
}

} // namespace

TEST(Group18_161, PanBySide) {
    Harness h;
    plant_constants(h.rdram); // clamp 100, right length 250, left length 400
    EXPECT_EQ(pan(h, 0.0f, 0.0f), 0.5f);
    EXPECT_EQ(pan(h, -150.0f, 0.0f), 0.25f);    // left: (400 - 100) / (400 * 3), x clamped
    EXPECT_EQ(pan(h, 100.0f, -50.0f), 0.75f);   // right: 1 - (250 - 100) / (200 * 3)
    EXPECT_EQ(pan(h, 0.0f, 20.0f), 0.5f);       // in front: 0 / 120 + 0.5
    EXPECT_EQ(pan(h, -30.0f, 80.0f), 0.4375f);  // -30 / 480 + 0.5
    EXPECT_FLOAT_EQ(pan(h, -60.0f, -500.0f), 0.4f);             // z clamped to 100: -60 / 600 + 0.5
    EXPECT_FLOAT_EQ(pan(h, -75.0f, 75.0f), 0.5f - 1.0f / 6.0f); // a tie on the left side is in front
}

TEST(Group18_161, VolumeByDistanceAndFlags) {
    struct Case {
        const char* what;
        uint32_t bank, word;
        float distance, k, volume;
    };
    // Audible distance 2000; fade distance 1200 / 2 = 600 for banks 0-2, 1200 / 3 = 400 for
    // the others; threshold 0.5; lowering (counter & 0xF) / 192 = 12 / 192.
    const Case cases[] = {
        {"bit 24: v = 1", 4, 0x41000000, 5000.0f, 0.5f, 1.0f},
        {"beyond audible: v = 0", 0, 0x00000000, 3000.0f, 0.5f, 0.5f},
        {"near, low bank", 0, 0x00000000, 300.0f, 0.5f, 0.78125f},   // v = 1 - 0.5 * 0.5
        {"near, bank 2 is a low bank", 2, 0x20000000, 300.0f, 0.5f, 0.78125f},
        {"near, high bank", 3, 0x30000000, 300.0f, 0.5f, 0.6953125f}, // v = 1 - 0.75 * 0.5
        {"far", 0, 0x00000000, 1300.0f, 0.5f, 0.53125f},             // v = 700 / 1400 * 0.5
        {"bit 25 lowers a loud sound", 0, 0x02000000, 300.0f, 0.5f, 0.736328125f}, // v = 0.75 - 0.0625
        {"bit 25 leaves a quiet sound", 0, 0x02000000, 1300.0f, 0.5f, 0.53125f},
        {"bit 25 lowers a sound at the threshold", 0, 0x02000000, 600.0f, 0.5f, 0.595703125f}, // v = 0.5 - 0.0625
        // k · v · v + 1 - k left to right: 0x3E1DA540; v · v first 0x3E1DA538, 1 - k first 0x3E1DA53C
        {"far, a weight off the binary grid", 0, 0x00000000, 1363.7f, 0.85f, 0.15395069122314453f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        plant_constants(h.rdram);
        h.rdram.write_words(0x80226CB8, {0x1234567C});
        plant_bank(h.rdram, c.bank, {{6, emitter, c.word, 2, 9}});
        h.rdram.write_words(slot_address(c.bank, 6) + 0x0C, {bits(c.distance)});
        h.args({c.bank, 6, bits(c.k)}).sets_float({0}).call(func_8031F96C);
        EXPECT_EQ(h.f0(), c.volume);
    }
}

TEST(Group18_161, FrequencyScale) {
    struct Case {
        uint32_t word, counter;
        float frequency;
    };
    // Distance 3000, divisor 1000.
    for (const Case& c : {Case{0x00000000, 0x1C0, 3.0f / 15.0f + 1.0f}, Case{0x02000000, 0x1C0, 6.0f / 15.0f + 1.0f},
                          Case{0x00000001, 0x1C0, 3.0f / 15.0f + 1.0f}, // phase 1 without bit 25: no variation
                          Case{0x0A000000, 0x1C0, 1.0f}}) {
        Harness h;
        plant_constants(h.rdram);
        h.rdram.write_words(0x80226CB8, {c.counter}); // 0xC0 * 0.015625 = 3
        plant_bank(h.rdram, 2, {{3, emitter, c.word, 2, 9}});
        h.rdram.write_words(slot_address(2, 3) + 0x0C, {bits(3000.0f)});
        h.args({2, 3}).sets_float({0}).call(func_8031FB20);
        EXPECT_EQ(h.f0(), c.frequency) << std::hex << c.word;
    }
}

TEST(Group18_161, ReverbFromLevelAreaAndVolume) {
    struct Case {
        const char* what;
        uint32_t word;
        int16_t level;
        uint16_t area;
        uint8_t table_byte; // at the entry the case selects
        uint32_t entry;
        float volume;
        uint32_t reverb;
    };
    const Case cases[] = {
        {"level capped at 38, area 2", 0x10, 40, 2, 30, 38 * 3 + 1, 0.5f, 20 + 30 + 10},
        {"area 0 taken as 2", 0x10, 5, 0, 7, 5 * 3 + 2, 0.5f, 20 + 7 + 10},
        {"area 4 taken as 2", 0x10, 5, 4, 7, 5 * 3 + 2, 0.5f, 20 + 7 + 10},
        {"bit 5: level 0, area 0", 0x20, 40, 2, 5, 0, 0.5f, 20 + 5 + 10},
        {"saturates at 127", 0x10, 1, 1, 98, 3, 0.5f, 127},   // 128
        {"a negative sum gives 127", 0x10, 1, 1, 0, 3, 1.5f, 127}, // -20 + 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        plant_constants(h.rdram);
        h.rdram.plant_table<int16_t>(0x8032DDF8, {c.level});
        h.rdram.plant_table<uint16_t>(0x8033BACA, {c.area});
        h.rdram.write(reverb_table + c.entry, {c.table_byte});
        plant_bank(h.rdram, 1, {{2, emitter, c.word, 2, 9}});
        h.rdram.write_words(channel(5) + 0x20, {bits(c.volume)});
        h.rdram.write(channel(5) + 0x59, {10});
        h.args({1, 2, 5}).sets({reg::v0}).call(func_8031FBE8);
        EXPECT_EQ(h.v0(), c.reverb);
    }
}

TEST(Group18_161, EmptyRoutineChangesNothing) {
    Harness h;
    h.call(func_8031FD7C, {}); // no memory, no preserved register
}

namespace {

// The per-frame update over ten banks: channel counts 1 (bank 2: 3 of which 1 was ranked,
// so the channel index jumps by 3 after it).
struct Frame {
    Harness h;
    SquareRoot sqrt;
    Fake<fn::func_8031EDEC> drain;
    Fake<fn::func_803208EC> audio_step;
    std::vector<uint32_t> ranked;
    Fake<fn::func_8031EFF4> rank{[this](uint8_t*, velkor_context* ctx) { ranked.push_back(gpr(ctx, reg::a0)); }};
    Fake<fn::func_80320F68> volume;
    Frame() {
        plant_constants(h.rdram);
        h.rdram.write(0x803331D8, {1, 1, 3, 1, 1, 1, 1, 1, 1, 1});
        h.rdram.write(0x80361F98, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        h.rdram.write(0x80361FA8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        h.rdram.write(reverb_table, {5});
        for (uint32_t j = 0; j < 16; ++j) {
            h.rdram.write_words(channel(j) + 0x20, {bits(0.5f), bits(0.25f), 0, bits(2.0f)});
            h.rdram.write(channel(j) + 0x03, {0x33});
            h.rdram.write(channel(j) + 0x59, {3});
            h.rdram.write(channel(j) + 0x54, {1});
            h.rdram.write_words(channel(j) + 0x44, {layers + 0x10 * j});
            h.rdram.write_words(layers + 0x10 * j, {0x80000000});
        }
    }
    // Binds slot `slot` of `bank` (its only active sound) to the bank's channel.
    void bind(uint32_t bank, uint32_t slot, uint32_t word, uint8_t state) {
        plant_bank(h.rdram, bank, {{slot, origin, word, state, 9}});
        h.rdram.write(0x80361FA8 + bank, {static_cast<uint8_t>(slot)});
    }
    void run() {
        h.call(func_8031FDAC, {all_banks, {channels, 0x1000}, {0x803331B4, 0x40}, {ducking_mask, 2}});
    }
    float f32(uint32_t j, uint32_t offset) { return h.rdram.f32(channel(j) + offset); }
    uint8_t byte(uint32_t j, uint32_t offset) { return h.rdram.byte(channel(j) + offset); }
};

} // namespace

TEST(Group18_161, UpdateStartsAndRefreshesEachBanksChannel) {
    Frame f;
    // Bit 24: volume 1 whatever k; bit 27: frequency 1; bit 5: reverb entry 0 (5) + 3.
    f.bind(0, 1, 0x09170031, 1);                    // new, ducks the music
    f.bind(1, 2, 0x18050002, 2);                    // bank 1 with bit 27: fixed values
    f.bind(3, 4, 0x30050002, 2);                    // channel 5; its layer stopped (bit 31 clear)
    f.h.rdram.write_words(layers + 0x10 * 5, {0x40000000});
    f.bind(4, 5, 0x41050022, 0);                    // state 0: skipped
    f.bind(5, 6, 0x51050020, 2);                    // channel 7, n = 0, bit 30 clear
    f.h.rdram.write_words(layers + 0x10 * 7, {0x80000000});
    f.bind(6, 7, 0x61050022, 2);                    // channel 8 has no layer
    f.h.rdram.write_words(channel(8) + 0x44, {0});
    f.bind(7, 8, 0x71050001, 1);                    // new on bank 7: fixed values
    f.bind(9, 9, 0x99050022, 2);                    // channel 11, refresh with k = 0.8
    f.run();

    EXPECT_EQ(f.drain.calls().size(), 1u);
    EXPECT_EQ(f.audio_step.calls().size(), 1u);
    // The ring is drained before the audio step, and both before any bank is ranked.
    const auto& log = gvda::testing::call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_8031EDEC);
    EXPECT_EQ(log[1].callee, fn::func_803208EC);
    EXPECT_EQ(log[2].callee, fn::func_8031EFF4);
    EXPECT_EQ(f.ranked, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Bank 0, channel 0: started; the reverb sees the new volume.
    EXPECT_EQ(f.h.rdram.word(slot_address(0, 1) + 0x14), 0x09170032u);
    EXPECT_EQ(f.h.rdram.byte(slot_address(0, 1) + 0x18), 2u);
    EXPECT_EQ(f.h.rdram.half(ducking_mask), 0x0001u);
    ASSERT_EQ(f.volume.calls().size(), 1u);
    EXPECT_EQ(f.volume.calls()[0].a[0], 50u);
    EXPECT_EQ(f.byte(0, 0x58), 0x17u);
    EXPECT_EQ(f.byte(0, 0x54), 1u);
    EXPECT_EQ(f.f32(0, 0x20), 1.0f);
    EXPECT_EQ(f.f32(0, 0x24), 0.5f);
    EXPECT_EQ(f.f32(0, 0x2C), 1.0f);
    EXPECT_EQ(f.byte(0, 0x03), 8u);

    // Bank 1, channel 1: fixed values, reverb untouched.
    EXPECT_EQ(f.f32(1, 0x20), 1.0f);
    EXPECT_EQ(f.f32(1, 0x24), 0.5f);
    EXPECT_EQ(f.f32(1, 0x2C), 1.0f);
    EXPECT_EQ(f.byte(1, 0x03), 0x33u);

    // Bank 3 on channel 5 (bank 2 took three): a stopped layer ends and frees the sound.
    EXPECT_EQ(f.h.rdram.byte(slot_address(3, 4) + 0x18), 0u);
    EXPECT_EQ(active_list(f.h.rdram, 3), std::vector<uint32_t>{});
    EXPECT_EQ(f.f32(5, 0x20), 0.5f);

    // Bank 4: state 0, nothing changes.
    EXPECT_EQ(f.h.rdram.word(slot_address(4, 5) + 0x14), 0x41050022u);
    EXPECT_EQ(f.f32(6, 0x20), 0.5f);

    // Bank 5 on channel 7: n = 0 with bit 30 clear stops the channel.
    EXPECT_EQ(f.byte(7, 0x54), 0u);
    EXPECT_EQ(active_list(f.h.rdram, 5), std::vector<uint32_t>{});

    // Bank 6 on channel 8 without a layer.
    EXPECT_EQ(f.h.rdram.byte(slot_address(6, 7) + 0x18), 0u);
    EXPECT_EQ(active_list(f.h.rdram, 6), std::vector<uint32_t>{});

    // Bank 7 on channel 9: started with fixed values.
    EXPECT_EQ(f.h.rdram.word(slot_address(7, 8) + 0x14), 0x71050002u);
    EXPECT_EQ(f.f32(9, 0x20), 1.0f);
    EXPECT_EQ(f.f32(9, 0x24), 0.5f);
    EXPECT_EQ(f.f32(9, 0x2C), 1.0f);
    EXPECT_EQ(f.byte(9, 0x03), 0x33u);

    // Bank 9 on channel 11: reverb first, from the old volume 0.5: 20 + 5 + 3.
    EXPECT_EQ(f.byte(11, 0x03), 28u);
    EXPECT_FLOAT_EQ(f.f32(11, 0x20), 1.0f);
    EXPECT_EQ(f.f32(11, 0x24), 0.5f);
    EXPECT_EQ(f.f32(11, 0x2C), 1.0f);
    EXPECT_EQ(f.h.rdram.byte(slot_address(9, 9) + 0x18), 2u);
}

TEST(Group18_161, BankOneVolumeAndFrequencyFollowItsMark) {
    struct Case {
        uint32_t word;
        uint8_t mark;
        float volume, frequency;
    };
    // Bit 24: V = 1; distance 0: F = 1.
    for (const Case& c : {Case{0x11170002, 8, 1.0f, 1.0f + 8.0f / 80.0f}, Case{0x11180002, 8, 1.0f, 1.0f + 8.0f / 400.0f},
                          Case{0x11180002, 4, 0.75f, 1.0f + 4.0f / 400.0f}}) {
        Frame f;
        f.bind(1, 3, c.word, 2);
        f.h.rdram.write(0x80364B78 + 1, {c.mark});
        f.run();
        EXPECT_EQ(f.f32(1, 0x20), c.volume); // below 9: times (mark + 8) / 16
        EXPECT_EQ(f.f32(1, 0x2C), c.frequency);
    }
}

TEST(Group18_161, NothingRunsWithoutSoundChannels) {
    Frame f;
    f.h.rdram.write_words(sound_channel_pointers, {0x80225BD8});
    f.bind(0, 1, 0x09170031, 1);
    f.run();
    EXPECT_EQ(f.drain.calls().size(), 1u);
    EXPECT_EQ(f.audio_step.calls().size(), 1u);
    EXPECT_TRUE(f.ranked.empty());
    EXPECT_EQ(f.h.rdram.word(slot_address(0, 1) + 0x14), 0x09170031u);
}
