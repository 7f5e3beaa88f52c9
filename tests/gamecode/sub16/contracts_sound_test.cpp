// What the other subsystems' callers expect of the audio engine: voices, layers, the
// oscillator, sound-data loading, the set-up and the sequence-player fades.
#include "sub16_support.h"

#include <array>
#include <vector>

using namespace gvda;
using namespace sub16;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t voice = 0x80240000;
constexpr uint32_t layer = 0x80241000;
constexpr uint32_t channel = 0x80242000;

void fill(Harness& h, uint32_t at, uint32_t count, uint8_t value) {
    h.rdram.write(at, std::vector<uint8_t>(count, value));
}

} // namespace

// A new start writes +0x38, +0x3C, +0x9C and +0xA0 and nothing outside those fields' words.
TEST(Contracts16, VoiceNewStartWritesItsStartFields) {
    Harness h;
    fill(h, voice, 0xC0, 0xEE);
    h.args({voice}).call(func_80316AC8, {{voice + 0x38, 9}, {voice + 0x9C, 8}});
    EXPECT_EQ(h.rdram.f32(voice + 0x38), 0.0f);
    EXPECT_EQ(h.rdram.half(voice + 0x3C), 0u);
    EXPECT_EQ(h.rdram.half(voice + 0x9C), 1u);
    EXPECT_EQ(h.rdram.half(voice + 0xA0), 0u);
}

TEST(Contracts16, StoppedVoiceReleasesItsOutputState) {
    for (uint8_t flags : {uint8_t{0x80}, uint8_t{0xC0}}) {
        Fake<fn::func_80316AF4> output;
        Harness h;
        h.rdram.write(voice, {flags});
        h.args({voice}).call(func_80316E00, {{voice, 0x30}});
        const bool kept_once = (flags & 0x40) != 0;
        ASSERT_EQ(output.calls().size(), kept_once ? 0u : 1u) << int{flags};
        if (!kept_once) {
            EXPECT_EQ(output.calls()[0].a[0], voice);
        }
        EXPECT_EQ(h.rdram.word(voice + 0x2C), 0xFFFFFFFFu); // no layer owns it now
    }
}

// Mode 7 (the quick release) keeps the voice in its list; mode 6 unlinks its node and hands it
// to the releasing list of its pool.
TEST(Contracts16, LayerReleaseInTheCallersModes) {
    constexpr uint32_t pool = 0x80243000;
    for (uint32_t mode : {6u, 7u}) {
        Fake<fn::func_8031A610> unlink;
        Fake<fn::func_8031A5D0> append;
        Harness h;
        h.rdram.write_words(layer + 0x44, {voice});
        h.rdram.write_words(layer + 0x50, {0});
        h.rdram.write_words(voice + 0x2C, {layer, 0xFFFFFFFF});
        h.rdram.write_words(voice + 0xB0, {pool});
        h.rdram.write(0x80226B7D, {4, 4});
        h.args({layer, mode}).call(func_80319DB8, {{layer, 0x60}, {voice, 0xC0}});
        EXPECT_EQ(h.rdram.word(voice + 0x2C), 0xFFFFFFFFu) << mode;
        EXPECT_EQ(h.rdram.word(voice + 0x28), layer) << mode;
        if (mode == 7) {
            EXPECT_TRUE(unlink.calls().empty());
            EXPECT_EQ(h.rdram.byte(voice + 0x54) & 0x10, 0x10);
            continue;
        }
        ASSERT_EQ(unlink.calls().size(), 1u);
        EXPECT_EQ(unlink.calls()[0].a[0], voice + 0xA4);
        ASSERT_EQ(append.calls().size(), 1u);
        EXPECT_EQ(append.calls()[0].a[0], pool + 0x10);
        EXPECT_EQ(append.calls()[0].a[1], voice + 0xA4);
    }
}

// The callers agree on the phase advance and a sign-extended answer.
TEST(Contracts16, OscillatorAdvancesItsPhase) {
    constexpr uint32_t state = 0x80244000, table = 0x80245000;
    Harness h;
    h.rdram.write_words(state + 0x4, {0x0000FC00});
    h.rdram.plant_table<uint16_t>(state + 0xE, {0x0800});
    h.rdram.write_words(state + 0x8, {table});
    h.rdram.plant_table<int8_t>(table, {0, 20, 40, -90});
    h.args({state}).sets({reg::v0}).call(func_8031B1C0, {{state + 0x4, 4}});
    EXPECT_EQ(h.rdram.word(state + 0x4), 0x00010400u); // i = 0x41 & 0x3F = 1
    EXPECT_EQ(h.v0(), 20u);
    h.rdram.write_words(state + 0x4, {0x00000400});
    h.args({state}).sets({reg::v0}).call(func_8031B1C0, {{state + 0x4, 4}}); // i = 3
    EXPECT_EQ(static_cast<int32_t>(h.v0()), -90);
}

// What the callers agree on: the frequency factors +0x18, +0x1C and the copy of the layer's
// words to +0x74..+0x80.
TEST(Contracts16, NewNoteWritesTheFactorsAndTheLayersWords) {
    Harness h;
    h.rdram.write_words(voice + 0x2C, {layer});
    h.rdram.write_words(layer + 0x50, {channel});
    h.rdram.write_words(layer + 0x4, {0x11111111, 0x22222222, 0x33333333, 0x44444444});
    h.args({voice}).call(func_8031B4A0, {{voice + 0x18, 8}, {voice + 0x74, 16}, {voice + 0x84, 0x18}});
    EXPECT_EQ(h.rdram.f32(voice + 0x18), 1.0f);
    EXPECT_EQ(h.rdram.f32(voice + 0x1C), 1.0f);
    EXPECT_EQ(h.rdram.read(voice + 0x74, 16), h.rdram.read(layer + 0x4, 16));
}

TEST(Contracts16, StoppedLayerReleasesItsNote) {
    for (uint32_t given : {layer, 0u}) {
        Fake<fn::func_80319F64> release;
        Harness h;
        h.args({given}).call(func_8031BA30, {{layer, 1}});
        ASSERT_EQ(release.calls().size(), given != 0 ? 1u : 0u);
        if (given != 0) {
            EXPECT_EQ(release.calls()[0].a[0], layer);
        }
    }
}

TEST(Contracts16, PerPieceStepRunsTheFourRoutines) {
    constexpr uint32_t players = 0x80222618;
    Fake<fn::func_8031D9EC> player_step;
    Fake<fn::func_8031AEE8> player_voices;
    Fake<fn::func_8031AC34> voices;
    Fake<fn::func_803199B8> lists;
    Harness h;
    h.rdram.write(players + 0x140, {0x80}); // the second player plays
    h.args({3}).call(func_8031E240);
    ASSERT_EQ(player_step.calls().size(), 1u);
    EXPECT_EQ(player_step.calls()[0].a[0], players + 0x140);
    ASSERT_EQ(player_voices.calls().size(), 1u);
    EXPECT_EQ(player_voices.calls()[0].a[0], players + 0x140);
    EXPECT_EQ(voices.calls().size(), 1u);
    EXPECT_EQ(lists.calls().size(), 1u);
}

// Only the low 16 bits count; the channel fades take a0 >> 4.
TEST(Contracts16, FadeOutStepsFromTheSixteenBitValue) {
    Fake<fn::func_8031E578> player_fade;
    Fake<fn::func_80320734> channel_fade;
    Harness h;
    h.rdram.write(0x80222618, {0x80});
    h.args({0x70140}).call(func_80321F9C, {{0x8033321C, 1}});
    ASSERT_EQ(player_fade.calls().size(), 1u);
    EXPECT_EQ(player_fade.calls()[0].a[0], 0u);
    EXPECT_EQ(player_fade.calls()[0].a[1], 0x0140u);
    ASSERT_FALSE(channel_fade.calls().empty());
    for (const auto& call : channel_fade.calls()) EXPECT_EQ(call.a[3], 0x14u);
}

namespace {

constexpr uint32_t seq_table = 0x80210000, seq_rom = 0x00500000, seq_address = 0x80280000;

struct SequenceLoad : Harness {
    Fake<fn::func_803173FC> reserve{[](uint8_t*, velkor_context* ctx) { returns_v0(ctx, seq_address); }};
    Fake<fn::func_80318040> copy;
    Fake<fn::osCreateMesgQueue_velkor> queue;
    Fake<fn::func_803180C4> tail;
    explicit SequenceLoad(uint32_t number, uint32_t length) {
        rdram.write_words(0x80226B4C, {seq_table});
        rdram.write_words(seq_table + 8 * number + 4, {seq_rom, length});
    }
};

} // namespace

// The whole sequence at once, rounded as (length + 30) AND NOT 15; the player's load copies the
// first 64 bytes at once and leaves the rest to the asynchronous copy.
TEST(Contracts16, SequenceLoadsAtOnceOrHeadFirst) {
    struct Row {
        uint32_t length, reserved;
    };
    for (const Row& row : {Row{0x50, 0x60}, Row{0x1F1, 0x200}}) {
        SequenceLoad h(4, row.length);
        h.args({4, 1}).sets({reg::v0}).call(func_80318DC4, {{0x80221514, 1}});
        EXPECT_EQ(h.v0(), seq_address);
        EXPECT_EQ(h.reserve.calls().at(0).a[2], row.reserved);
        ASSERT_EQ(h.copy.calls().size(), 1u);
        EXPECT_EQ(h.copy.calls()[0].a[2], row.reserved);
    }
    SequenceLoad h(4, 0x1F1);
    constexpr uint32_t player = 0x80222618;
    h.args({4, 0, player}).sets({reg::v0}).call(func_80318E70, {{0x80221514, 1}, {player, 4}, {player + 0xE8, 4}});
    EXPECT_EQ(h.v0(), seq_address);
    ASSERT_EQ(h.copy.calls().size(), 1u);
    EXPECT_EQ(h.copy.calls()[0].a[2], 64u);
    ASSERT_EQ(h.tail.calls().size(), 1u);
    EXPECT_EQ(h.tail.calls()[0].a[2], 0x200u - 64);
}

TEST(Contracts16, SequenceLoadAnswersZeroWhenTheCacheIsFull) {
    SequenceLoad h(4, 0x50);
    Fake<fn::func_803173FC> full(zero);
    h.args({4, 1}).sets({reg::v0}).call(func_80318DC4);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(h.copy.calls().empty());
}

// Every bank of the sequence's list is present afterwards: status 2 or more is looked up, the
// rest loaded with kind 2; the last bank's number goes to the byte and its address to v0.
TEST(Contracts16, BanksOfTheSequenceAreMadePresent) {
    constexpr uint32_t lists = 0x80211000, out = 0x80200001;
    Fake<fn::func_8031782C> lookup([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x80290000 + gpr(ctx, reg::a2)); });
    Fake<fn::func_80318B30> load([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x802A0000 + gpr(ctx, reg::a0)); });
    Harness h;
    h.rdram.write_words(0x80226B58, {lists});
    h.rdram.write(lists + 2 * 3, {0, 0x10});
    h.rdram.write(lists + 0x10, {2, 4, 5});
    h.rdram.write(0x802214D0 + 4, {1, 3});
    h.args({3, out}).sets({reg::v0}).call(func_803190F4, {{out, 1}});
    EXPECT_EQ(h.v0(), 0x80290005u);
    EXPECT_EQ(h.rdram.byte(out), 5u);
    ASSERT_EQ(load.calls().size(), 1u);
    EXPECT_EQ(load.calls()[0].a[0], 4u);
    EXPECT_EQ(load.calls()[0].a[1], 2u);
    ASSERT_EQ(lookup.calls().size(), 1u);
    EXPECT_EQ(lookup.calls()[0].a[1], 2u);
    EXPECT_EQ(lookup.calls()[0].a[2], 5u);
}

// Offsets inside the loaded bank become addresses in it; a sample's data offset is taken from
// the sample-table address in a1.
TEST(Contracts16, LoadedBankOffsetsBecomeAddresses) {
    constexpr uint32_t bank = 0x80200000, samples = 0x80400000;
    Harness h;
    h.rdram.write_words(bank, {0x20, 0x40});            // percussion list, one instrument
    h.rdram.write_words(bank + 0x20, {0x60});           // one percussion entry
    h.rdram.write_words(bank + 0x40, {0, 0x90, 0x80, 0, 0, 0, 0, 0});
    h.rdram.write_words(bank + 0x60, {0, 0x80, 0, 0x90});
    h.rdram.write_words(bank + 0x80, {0, 0x300, 0xA0, 0xB0});
    h.args({bank, samples, 1, 1}).call(func_803188F4, {{bank, 0xC0}});
    for (const auto& [at, value] : std::vector<std::pair<uint32_t, uint32_t>>{
             {bank, bank + 0x20}, {bank + 4, bank + 0x40}, {bank + 0x20, bank + 0x60}, {bank + 0x44, bank + 0x90},
             {bank + 0x48, bank + 0x80}, {bank + 0x64, bank + 0x80}, {bank + 0x6C, bank + 0x90},
             {bank + 0x84, samples + 0x300}, {bank + 0x88, bank + 0xA0}, {bank + 0x8C, bank + 0xB0}}) {
        EXPECT_EQ(h.rdram.word(at), value) << std::hex << at - bank;
    }
}

// Set-up from the configuration record at 0x803332A0: the output frequency, the note count
// and array, the update counts, the reverb record and the pools.
TEST(Contracts16, EngineSetUpFromTheConfigurationRecord) {
    constexpr uint32_t config = 0x803332A0, heap = 0x80220EC8, reverb = 0x80220DB0;
    Fake<fn::func_803178EC> quarter;
    Fake<fn::func_80317914> wait;
    Fake<fn::osRecvMesg_velkor> receive;
    Fake<fn::osAiSetFrequency_velkor> frequency([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, gpr(ctx, reg::a0)); });
    Fake<fn::func_80317184> root_split([](uint8_t* rdram, velkor_context*) {
        sw(rdram, heap + 0, 0x80230000);
        sw(rdram, heap + 4, 0x80230000);
        sw(rdram, heap + 8, 0x10000);
    });
    Fake<fn::func_80317200> cache_split;
    Fake<fn::func_8031727C> persistent_split;
    Fake<fn::func_80317338> temporary_split;
    Fake<fn::func_80316E80> clear_states;
    Fake<fn::func_8031ADAC> voice_init;
    Fake<fn::func_8031A2B4> free_voices;
    Fake<fn::func_80318634> finish;
    Fake<fn::func_80322F40_velkor> hook;
    Harness h;
    // 32000 Hz, 12 notes, reverb factor 2 with a length of 0x80.
    h.rdram.write_words(config, {32000, 0x0C020080, 0x12340055, 0x1000, 0x2000, 0x3000, 0x4000});
    h.rdram.write_words(0x80220EA8 + 8, {0x40000});
    h.rdram.write_f32(0x80338E00, 1000.0f);
    h.rdram.plant_table<int16_t>(0x80334FF4, {48});
    h.rdram.write_f32(0x80338E04, 0.5f);
    h.rdram.write(0x80226B7C, {0xEE, 0xEE, 0xEE});
    h.args({config}).call(func_80317948, {{0x80220000, 0x10000}, {0x80230000, 0x30000}, {0x80335004, 4}});
    ASSERT_EQ(frequency.calls().size(), 1u);
    EXPECT_EQ(frequency.calls()[0].a[0], 32000u);
    EXPECT_EQ(h.rdram.word(0x80226B70), 12u);
    const uint32_t notes = h.rdram.word(0x80222610);
    EXPECT_GE(notes, 0x80230000u); // in the engine heap that the pools gave
    EXPECT_LT(notes, 0x80240000u);
    EXPECT_EQ(h.rdram.byte(0x80226B7E), 4u); // (32000 / 60 + 15 rounded to 16) / 160 + 1
    EXPECT_NE(h.rdram.byte(0x80226B7D), 0xEEu);
    EXPECT_EQ(h.rdram.word(reverb + 0x10), 0x80u);
    EXPECT_EQ(h.rdram.byte(reverb + 0x1), 8u);
    ASSERT_EQ(root_split.calls().size(), 1u);
    EXPECT_EQ(finish.calls().at(0).a[0], 12u);
}
