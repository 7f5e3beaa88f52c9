// Audio voices, voice lists and modulation.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t voice = 0x80240000;
constexpr uint32_t layer = 0x80241000;
constexpr uint32_t channel = 0x80242000;
constexpr uint32_t pool = 0x80243000;
constexpr uint32_t area = 0x80240000;
// Covers the voice, layer, channel and pool, which all lie within 0x10000 bytes of area. The
// address 0x80250000 used further down is the first one past it.
constexpr gvda::testing::Range anywhere{area, 0x10000};

} // namespace

TEST(Group16_186, PerNoteResetAndEnvelopeStart) {
    Harness h;
    // Filling the voice with ones makes written zeros and ones stand out from bytes that were left
    // alone, such as the one at +0x41.
    for (uint32_t i = 0; i < 0xC0; i += 4) {
        h.rdram.write_words(voice + i, {0xFFFFFFFF});
    }
    h.args({voice}).call(func_80316AC8, {anywhere});
    for (uint32_t at : {0x3Cu, 0x3Eu, 0xA0u, 0xA2u}) {
        EXPECT_EQ(h.rdram.half(voice + at), 0u) << at;
    }
    EXPECT_EQ(h.rdram.half(voice + 0x9C), 1u);
    EXPECT_EQ(h.rdram.half(voice + 0x9E), 1u);
    EXPECT_EQ(h.rdram.byte(voice + 0x40), 0u);
    EXPECT_EQ(h.rdram.byte(voice + 0x41), 0xFFu);
    EXPECT_EQ(h.rdram.f32(voice + 0x38), 0.0f);

    const uint32_t env = voice + 0x54;
    // Runs on the voice as the first call left it, so the fields it does not write still hold
    // ones. The second and third arguments end up in reverse order, at +0x1C and +0x18.
    h.args({env, 0x80250000, voice + 8}).call(func_8031B58C, {anywhere});
    // One halfword read covers two bytes, the flags at +0x0 and the stage at +0x1.
    EXPECT_EQ(h.rdram.half(env), 0u); // flags and stage
    EXPECT_EQ(h.rdram.half(env + 2), 0u);
    EXPECT_EQ(h.rdram.half(env + 6), 0xFFFFu); // the level is kept
    EXPECT_EQ(h.rdram.half(env + 0xA), 0u);
    EXPECT_EQ(h.rdram.word(env + 0x10), 0u);
    EXPECT_EQ(h.rdram.word(env + 0x18), voice + 8);
    EXPECT_EQ(h.rdram.word(env + 0x1C), 0x80250000u);
}

// Bit 0x40 in the first byte suppresses the call that quiets the output. Stopping clears that bit
// along with 0x80 and 0x10, so both 0xD1 and 0x91 end as 0x01 and a later stop is not suppressed
// again.
TEST(Group16_186, StoppingAVoiceQuietsItsOutputUnlessItKeepsItOnce) {
    for (uint8_t flags : {uint8_t{0xD1}, uint8_t{0x91}}) {
        Fake<fn::func_80316AF4> output;
        Harness h;
        h.rdram.write(voice, {flags, 0, 0, 0, 5});
        h.rdram.write_words(voice + 0x28, {layer, layer});
        h.args({voice}).call(func_80316E00, {anywhere});
        if ((flags & 0x40) != 0) {
            EXPECT_TRUE(output.calls().empty());
        } else {
            ASSERT_EQ(output.calls().size(), 1u);
            EXPECT_EQ(output.calls()[0].a[0], voice);
            // The floats are passed in integer registers, so they are compared as bit patterns.
            EXPECT_EQ(output.calls()[0].a[1], f32_to_bits(0.0f));
            EXPECT_EQ(output.calls()[0].a[2], f32_to_bits(0.5f));
            EXPECT_EQ(output.calls()[0].a[3], 0u);
        }
        EXPECT_EQ(h.rdram.byte(voice), 0x01u);
        EXPECT_EQ(h.rdram.byte(voice + 4), 0u);
        // 0xFFFFFFFF is the value for no layer in these fields, not 0.
        EXPECT_EQ(h.rdram.word(voice + 0x28), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(voice + 0x2C), 0xFFFFFFFFu);
    }
}

namespace {

// A layer that owns the voice; its channel with release byte 9 and sustain scale 0x8000.
void plant_release(Harness& h, uint8_t layer_release, uint8_t channel_release, uint8_t stage) {
    // Each word carries its own offset as a pattern, so the copies in the voice can be traced:
    // +0x34 goes to +0x48, +0x2C to +0x4C and +0x30 to +0x50.
    h.rdram.write_words(layer + 0x2C, {0x2C2C2C2C, 0x30303030, 0x34343434});
    h.rdram.write_words(layer + 0x44, {voice});
    h.rdram.write_words(layer + 0x50, {channel});
    h.rdram.write(layer, {0x80, 0x55});
    h.rdram.write(layer + 0x14, {layer_release});
    // Byte +0x1 decides whether the layer keeps its voice pointer after the release: 1 keeps it, 0
    // clears it. Byte +0x3 is copied to the voice at +0x44.
    h.rdram.write(channel, {0, 1, 0, 0x33});
    h.rdram.write(channel + 0x78, {channel_release, 0, 0x80, 0x00});
    // The word at +0x2C is the layer that owns the voice and decides whether a release applies to
    // it. The word at +0x30 is reset to 0xFFFFFFFF even for a layer that is not the owner.
    h.rdram.write_words(voice + 0x2C, {layer, layer});
    // The level -4096 times the channel's scale 0x8000 / 65536 gives -2048, the sustain 0xF800 in
    // the table below.
    h.rdram.write(voice + 0x54, {0x01, stage, 0, 0, 0, 0, 0xF0, 0x00}); // level -4096
    h.rdram.write_words(voice + 0xB0, {pool});
    h.rdram.write(0x80226B7E, {4});
}

} // namespace

TEST(Group16_186, ReleasingALayersVoice) {
    // The rate is the release byte times 24: 3 gives 72 and 9 gives 216. The layer's byte wins
    // unless it is 0, and then the channel's is used. Mode 7 ignores both and uses 0x8000 divided
    // by the 4 updates, which is 0x2000.
    struct Case {
        const char* what;
        uint32_t mode;
        uint8_t layer_release, channel_release, stage;
        uint8_t flags;
        uint16_t rate, sustain;
        bool moved;
    } cases[] = {
        {"mode 7: within one frame", 7, 3, 9, 2, 0x11, 0x2000, 0, false},
        {"the layer's release byte", 0, 3, 9, 2, 0x21, 72, 0xF800, false},
        {"the channel's release byte", 0, 0, 9, 2, 0x21, 216, 0xF800, false},
        {"both release bytes 0", 0, 0, 0, 2, 0x21, 0, 0xF800, false},
        {"mode 6 also moves the voice", 6, 3, 9, 2, 0x21, 72, 0xF800, true},
        {"final stage: only moved", 0, 3, 9, 6, 0x01, 0, 0, true},
    };
    // The flags show which kind of release was chosen: 0x10 is added for mode 7 and 0x20 for the
    // others. In stage 6 neither is added, as the envelope is left as it is.
    for (const Case& c : cases) {
        Fake<fn::func_8031A610> unlink;
        Fake<fn::func_8031A5D0> append;
        Harness h;
        plant_release(h, c.layer_release, c.channel_release, c.stage);
        h.args({layer, c.mode}).call(func_80319DB8, {anywhere});
        EXPECT_EQ(h.rdram.word(layer + 0x44), voice) << c.what; // the channel's byte +0x1 is set
        EXPECT_EQ(h.rdram.byte(layer + 1), 0u) << c.what;
        EXPECT_EQ(h.rdram.word(voice + 0x30), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(h.rdram.byte(voice + 0x54), c.flags) << c.what;
        EXPECT_EQ(h.rdram.half(voice + 0x62), c.rate) << c.what;
        EXPECT_EQ(h.rdram.half(voice + 0x60), c.sustain) << c.what;
        // A normal release moves the layer from +0x2C to +0x28 and keeps copies of its values in
        // the voice, so the voice can finish sounding after the layer takes another note. In stage
        // 6 the layer stays at +0x2C.
        if (c.stage != 6) {
            EXPECT_EQ(h.rdram.byte(voice + 4), 1u) << c.what;
            EXPECT_EQ(h.rdram.word(voice + 0x28), layer) << c.what;
            EXPECT_EQ(h.rdram.word(voice + 0x2C), 0xFFFFFFFFu) << c.what;
            EXPECT_EQ(h.rdram.word(voice + 0x48), 0x34343434u) << c.what;
            EXPECT_EQ(h.rdram.word(voice + 0x4C), 0x2C2C2C2Cu) << c.what;
            EXPECT_EQ(h.rdram.word(voice + 0x50), 0x30303030u) << c.what;
            EXPECT_EQ(h.rdram.byte(voice + 0x44), 0x33u) << c.what;
        } else {
            EXPECT_EQ(h.rdram.word(voice + 0x2C), layer) << c.what;
        }
        if (!c.moved) {
            EXPECT_TRUE(call_log().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(call_log().size(), 2u) << c.what;
        // The node at voice + 0xA4 has to leave its present list before it joins another, or the
        // old list would still run through it.
        EXPECT_EQ(call_log()[0].callee, fn::func_8031A610) << c.what; // unlinked before it is appended
        EXPECT_EQ(unlink.calls()[0].a[0], voice + 0xA4);
        // The second of the pool's four 16-byte list heads.
        EXPECT_EQ(append.calls()[0].a[0], pool + 0x10);
        EXPECT_EQ(append.calls()[0].a[1], voice + 0xA4);
    }
}

// Both scales have their top bit set, so reading them as signed gives a wrong result: 0xFFFF would
// be -1, and 2 * -1 / 65536 truncates to 0 instead of 1.
TEST(Group16_186, TheReleasedSustainTruncatesTowardZeroWithAnUnsignedScale) {
    struct Case {
        uint8_t level[2];
        uint8_t scale[2];
        uint16_t sustain;
    };
    const Case cases[] = {
        {{0xFF, 0xFD}, {0x80, 0x01}, 0xFFFF}, // -3 x 32769 / 65536 = -1.5: -1 (a shift would give -2)
        {{0x00, 0x02}, {0xFF, 0xFF}, 0x0001}, // 2 x 65535 / 65536: the scale is unsigned
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031A610> unlink;
        Fake<fn::func_8031A5D0> append;
        Harness h;
        plant_release(h, 3, 9, 2);
        // Replaces the level and scale planted by plant_release, where the product is exact and
        // would not show how rounding works.
        h.rdram.write(voice + 0x5A, {c.level[0], c.level[1]});
        h.rdram.write(channel + 0x7A, {c.scale[0], c.scale[1]});
        h.args({layer, 0}).call(func_80319DB8, {anywhere});
        EXPECT_EQ(h.rdram.half(voice + 0x60), c.sustain);
    }
}

// Here the voice's +0x2C names another layer, so its envelope and list must not change, even in
// mode 6. Only the links between this layer and the voice are cut.
TEST(Group16_186, ReleaseOfALayerThatDoesNotOwnTheVoice) {
    Fake<fn::func_8031A610> unlink;
    Fake<fn::func_8031A5D0> append;
    Harness h;
    plant_release(h, 3, 9, 2);
    h.rdram.write(channel, {0, 0}); // the layer forgets its voice
    h.rdram.write_words(voice + 0x2C, {0x80249000});
    h.args({layer, 6}).call(func_80319DB8, {anywhere});
    EXPECT_EQ(h.rdram.word(layer + 0x44), 0u);
    EXPECT_EQ(h.rdram.word(voice + 0x30), 0xFFFFFFFFu);
    // The layer's byte +0x1 is cleared only when the release goes ahead, so its filler survives
    // here.
    EXPECT_EQ(h.rdram.byte(layer + 1), 0x55u);
    EXPECT_EQ(h.rdram.byte(voice + 4), 0u);
    EXPECT_TRUE(call_log().empty());

    // The second pass uses a new harness in which the layer's word +0x44 was not planted, so the
    // layer has no voice to release.
    for (uint32_t l : {0xFFFFFFFFu, layer}) {
        Harness quiet;
        quiet.args({l, 6}).call(func_80319DB8); // no layer, or no voice: nothing
    }
}

// An empty list is circular: both links of the head point at the head itself, so appending and
// unlinking need no special case for it. The count is 0 and the last word leads back to the pool.
TEST(Group16_186, EmptyVoicePoolListsLinkToThemselves) {
    Harness h;
    h.args({pool}).call(func_8031A264, {{pool, 0x40}});
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t head = pool + 16 * i;
        EXPECT_EQ(h.rdram.word(head), head);
        EXPECT_EQ(h.rdram.word(head + 4), head);
        EXPECT_EQ(h.rdram.word(head + 8), 0u);
        EXPECT_EQ(h.rdram.word(head + 12), pool);
    }
}

TEST(Group16_186, GivingAVoiceToALayer) {
    // A taken value of 0 is an empty free list, and a nonzero cannot is a voice that could not be
    // prepared. The second case has to put the voice back on a list, or it would be lost to later
    // notes.
    struct Case {
        uint32_t taken, cannot;
        uint32_t result, list;
    } cases[] = {
        {voice, 0, voice, pool + 0x30},
        {voice, 1, 0, 0x80225CA8}, // back to the global pool's free list
        {0, 0, 0, 0},              // an empty free list moves nothing
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031BF54> take([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.taken); });
        Fake<fn::func_8031A6CC> prepare([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.cannot); });
        Fake<fn::func_8031A5D0> append;
        Harness h;
        h.args({pool, layer}).sets({reg::v0}).call(func_8031A820);
        EXPECT_EQ(h.v0(), c.result);
        ASSERT_EQ(take.calls().size(), 1u);
        EXPECT_EQ(take.calls()[0].a[0], pool);
        // Only the attempt to take a voice may be logged; preparing or appending address 0 would
        // corrupt memory.
        if (c.taken == 0) {
            EXPECT_EQ(call_log().size(), 1u);
            continue;
        }
        ASSERT_EQ(prepare.calls().size(), 1u);
        EXPECT_EQ(prepare.calls()[0].a[0], voice);
        EXPECT_EQ(prepare.calls()[0].a[1], layer);
        ASSERT_EQ(append.calls().size(), 1u);
        EXPECT_EQ(append.calls()[0].a[0], c.list);
        EXPECT_EQ(append.calls()[0].a[1], voice + 0xA4);
    }
}

TEST(Group16_186, OscillatorReadsTheQuarterTableOverAFullPeriod) {
    constexpr uint32_t state = 0x80244000, table = 0x80333BB4;
    std::vector<int8_t> quarter(16);
    for (int i = 0; i < 16; ++i) {
        // The values rise from 7 to 119 in steps of 8, so each index can be told apart. The last
        // one would be 127 and becomes 127 - 255 = -128, the one byte whose negation does not fit
        // in a byte.
        quarter[i] = static_cast<int8_t>(i * 8 + 7 - (i == 15 ? 255 : 0)); // the last is -128
    }
    Harness h;
    h.rdram.plant_table<int8_t>(table, std::span<const int8_t>(quarter));
    h.rdram.write_words(state + 4, {0, table});
    // The index is the position divided by 1024, modulo 64, so this step visits each index once in
    // 64 calls.
    h.rdram.write(state + 0xE, {0x04, 0x00}); // step 1024: one index per call
    std::vector<int32_t> period;
    for (int k = 0; k < 64; ++k) {
        h.args({state}).sets({reg::v0}).call(func_8031B1C0, {{state + 4, 4}});
        period.push_back(static_cast<int32_t>(h.v0()));
    }
    for (int k = 0; k < 64; ++k) {
        // The position advances before the table is read, so the first call returns index 1 and
        // the last one wraps round to index 0.
        const int i = (k + 1) & 63;
        int32_t expected;
        if (i < 16) {
            expected = quarter[i];
        } else if (i < 32) {
            expected = quarter[31 - i];
        } else if (i < 48) {
            // The negation is cut back to a byte: -(-128) is 128, which becomes -128 again.
            // Without the cast the test would expect +128 at indexes 47 and 48.
            expected = static_cast<int8_t>(-quarter[i - 32]);
        } else {
            expected = static_cast<int8_t>(-quarter[63 - i]);
        }
        EXPECT_EQ(period[k], expected) << i;
    }
    EXPECT_EQ(period[15], quarter[15]); // index 16 reads T[15]
    EXPECT_EQ(period[31], -quarter[0]); // index 32 reads -T[0]
    // Only the index wraps. The stored position keeps growing and stands at 65536 after a full
    // period.
    EXPECT_EQ(h.rdram.word(state + 4), 64u * 1024);
}

TEST(Group16_186, NewNoteSetsUpTheVibratoFromTheChannel) {
    // Vibrato is active if the layer's flag, the start depth or the target depth is nonzero. Step
    // and depth each begin at the start value when their time is nonzero, and otherwise go
    // straight to the target: step 5 with time 10 stays 5, but with time 0 becomes the target 6.
    struct Case {
        const char* what;
        // In order: start step, start depth, target step, target depth, step time, depth time,
        // delay.
        std::array<uint16_t, 7> channel; // +0x8 .. +0x14
        uint8_t layer_flag;
        bool active;
        std::array<uint16_t, 5> vib; // step, depth, step time, depth time, delay
    } cases[] = {
        {"no vibrato", {5, 0, 6, 0, 0, 0, 0}, 0, false, {}},
        {"changing step and depth", {5, 7, 6, 8, 10, 12, 3}, 0, true, {5, 7, 10, 12, 3}},
        {"fixed targets", {5, 7, 6, 8, 0, 0, 3}, 0, true, {6, 8, 0, 0, 3}},
        {"the layer asks for it", {5, 0, 6, 0, 0, 0, 0}, 1, true, {6, 0, 0, 0, 0}},
        {"only a target depth", {5, 0, 6, 8, 0, 0, 3}, 0, true, {6, 8, 0, 0, 3}},
        {"only a start depth", {5, 7, 6, 0, 0, 12, 0}, 0, true, {6, 7, 0, 12, 0}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(voice + 0x2C, {layer});
        h.rdram.write_words(layer + 0x50, {channel});
        h.rdram.write_words(layer + 4, {0x11, 0x22, 0x33, 0x44});
        // Overwrites the top byte of the word 0x11 just written, so a flag of 1 makes that word
        // 0x01000011 when it is copied to the voice.
        h.rdram.write(layer + 4, {c.layer_flag});
        for (uint32_t i = 0; i < 7; ++i) {
            h.rdram.write(channel + 8 + 2 * i, {static_cast<uint8_t>(c.channel[i] >> 8), static_cast<uint8_t>(c.channel[i])});
        }
        // The filler shows that the active byte is written as 0 when there is no vibrato, not
        // merely left alone.
        h.rdram.write(voice + 0x90, {0xAA});
        h.args({voice}).call(func_8031B4A0, {anywhere});
        // Both floats are set to 1 before the choice is made, so they hold for a note without
        // vibrato too.
        EXPECT_EQ(h.rdram.f32(voice + 0x18), 1.0f) << c.what;
        EXPECT_EQ(h.rdram.f32(voice + 0x1C), 1.0f) << c.what;
        EXPECT_EQ(h.rdram.byte(voice + 0x90), c.active ? 1u : 0u) << c.what;
        if (!c.active) {
            EXPECT_EQ(h.rdram.word(voice + 0x74), 0u) << c.what;
            continue;
        }
        // The vibrato state starts at voice + 0x84 with the layout the oscillator test uses:
        // position at +0x4, table at +0x8 and step at +0xE, which is voice + 0x92.
        EXPECT_EQ(h.rdram.word(voice + 0x84), channel);
        EXPECT_EQ(h.rdram.word(voice + 0x88), 0u);
        EXPECT_EQ(h.rdram.word(voice + 0x8C), 0x80333BB4u);
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(h.rdram.half(voice + 0x92 + 2 * i), c.vib[i]) << c.what << " " << i;
        }
        EXPECT_EQ(h.rdram.word(voice + 0x74), (uint32_t{c.layer_flag} << 24) | 0x11) << c.what;
        EXPECT_EQ(h.rdram.word(voice + 0x80), 0x44u) << c.what;
    }
}

TEST(Group16_186, StoppingALayerReleasesItsVoiceAndMarksIt) {
    {
        Fake<fn::func_80319F64> release;
        Harness h;
        h.rdram.write(layer, {0x81});
        h.args({layer}).call(func_8031BA30, {{layer, 1}});
        ASSERT_EQ(release.calls().size(), 1u);
        EXPECT_EQ(release.calls()[0].a[0], layer);
        // Bit 0x80 is cleared and bit 0x40 set, while the low bit is kept: 0x81 becomes 0x41.
        EXPECT_EQ(h.rdram.byte(layer), 0x41u);
    }
    {
        Fake<fn::func_80319F64> release;
        Harness h;
        // A layer address of 0 is ignored here, whereas func_80319DB8 is given 0xFFFFFFFF for no
        // layer.
        h.args({0}).call(func_8031BA30);
        EXPECT_TRUE(release.calls().empty());
    }
}
