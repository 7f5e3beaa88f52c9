// Sequence player support routines.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Each record gets its own 0x200 bytes of game memory, so fields at offsets such as layer + 0x70
// or channel + 0x78 cannot run into the next record.
constexpr uint32_t player = 0x80330000;
constexpr uint32_t channel = 0x80330200;
constexpr uint32_t layer = 0x80330400;
constexpr uint32_t note = 0x80330600;
// A player slot holding this address counts as empty. The mixing tests fill all 16 slots with it
// before planting one channel, so that only that channel is reached.
constexpr uint32_t none = 0x80225BD8;

} // namespace

// The routine only adds a second argument: it hands its layer to func_80319DB8 with 7. The number
// of calls is asserted first because calls()[0] must exist before its arguments are read.
TEST(Group13_181, ReleaseInModeSeven) {
    Fake<fn::func_80319DB8> release;
    Harness h;
    h.args({layer}).call(func_80319F84);
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], layer);
    EXPECT_EQ(release.calls()[0].a[1], 7u);
}

// The set-up either returns 0 with note, layer and channel linked, or is refused and returns 1.
// The status byte that decides is looked up by the byte at channel + 5, here 6, which is why the
// test plants it at 0x802214D0 + 6.
TEST(Group13_181, NoteSetUpForALayer) {
    // Status 1 is refused, 2 and 3 are accepted. 0x80 is accepted as well, which holds only if the
    // byte is compared unsigned, since as a signed byte it would be -128. Sound 0 comes with
    // status 2 once, to reach the path for a layer without a sound.
    for (auto [status, sound] : {std::pair<uint8_t, uint32_t>{2, 0}, {3, 0x80340000}, {0x80, 0x80340000}, {1, 0}}) {
        Fake<fn::func_80319FA4> synthetic;
        Fake<fn::func_80319920> start;
        Harness h;
        h.rdram.write_words(layer + 0x4C, {sound, channel});
        h.rdram.write_words(channel, {0x04000000});
        h.rdram.write(channel + 0x04, {0x55, 6});
        h.rdram.write(0x802214D0 + 6, {status});
        // The low bit starts clear and the high half set, so the 0xF1 checked later shows that one
        // bit is added and the rest kept.
        h.rdram.write(note, {0xF0});
        h.args({note, layer}).sets({reg::v0}).call(func_8031A6CC, {{note, 0x30}, {layer, 0x48}, {channel + 0x34, 8}});
        // These checks stand before the branch because a refused note carries the values too: it
        // already names its layer at +0x2C, although the layer does not point back.
        EXPECT_EQ(h.rdram.word(note + 0x28), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(note + 0x2C), layer);
        EXPECT_EQ(h.rdram.byte(note + 4), 0x55u);
        if (status < 2) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_TRUE(start.calls().empty());
            EXPECT_EQ(h.rdram.word(layer + 0x44), 0u);
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.byte(note + 7), 6u);
        EXPECT_EQ(h.rdram.byte(note), 0xF1u);
        EXPECT_EQ(h.rdram.word(note + 0x24), sound);
        EXPECT_EQ(h.rdram.byte(layer + 1), 3u);
        EXPECT_EQ(h.rdram.word(layer + 0x44), note);
        EXPECT_EQ(h.rdram.word(channel + 0x34), note);
        EXPECT_EQ(h.rdram.word(channel + 0x38), layer);
        // A zero sound address sends the note through func_80319FA4; a nonzero one must not get
        // there. The start call below is expected in both cases.
        ASSERT_EQ(synthetic.calls().size(), sound == 0 ? 1u : 0u);
        if (sound == 0) {
            EXPECT_EQ(synthetic.calls()[0].a[0], note);
            EXPECT_EQ(synthetic.calls()[0].a[1], layer);
        }
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], note);
    }
}

// The address that func_8031A63C yields is also the return value, and 0 skips the set-up. The byte
// 0x21 at channel + 4, reached through layer + 0x50, is passed on as the second argument of that
// first call.
TEST(Group13_181, NoteFromAPool) {
    constexpr uint32_t pool = 0x80331000;
    for (uint32_t found : {0u, note}) {
        // The lambda holds found by reference. The fake is built anew in each turn of the loop, so
        // it is gone before the variable is.
        Fake<fn::func_8031A63C> take([&](uint8_t*, velkor_context* ctx) { returns(ctx, found); });
        Fake<fn::func_8031A794> setup;
        Fake<fn::func_8031BF14> append;
        Harness h;
        h.rdram.write_words(layer + 0x50, {channel});
        h.rdram.write(channel + 4, {0x21});
        h.args({pool, layer}).sets({reg::v0}).call(func_8031A8F0);
        EXPECT_EQ(h.v0(), found);
        ASSERT_EQ(take.calls().size(), 1u);
        EXPECT_EQ(take.calls()[0].a[0], pool + 0x30);
        EXPECT_EQ(take.calls()[0].a[1], 0x21u);
        ASSERT_EQ(setup.calls().size(), found ? 1u : 0u);
        if (found) {
            EXPECT_EQ(setup.calls()[0].a[0], note);
            EXPECT_EQ(setup.calls()[0].a[1], layer);
            // The note is taken with pool + 0x30 and appended to pool + 0x20, two different places
            // in one pool. The append gets the link inside the note at +0xA4, not the note's own
            // address; the pass over all notes uses the same offset.
            EXPECT_EQ(append.calls()[0].a[0], pool + 0x20);
            EXPECT_EQ(append.calls()[0].a[1], note + 0xA4);
        }
    }
}

// A chain of tests sorts each note: no layer, no channel, no owner, then the flags. The first that
// applies picks the calls, and the table lists those calls in order, so both the branch and its
// sequence are checked.
TEST(Group13_181, PassOverAllNotes) {
    constexpr uint32_t notes = 0x80340000;
    struct Case {
        uint32_t layer_word, layer_flags, channel_word, owner_word, player_flags;
        uint8_t state, channel_bits;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    // Giving a note back takes three steps: release the layer, take the note's link out of its
    // list, then insert it in the list named at note + 0xB0. Inserting first would overwrite the
    // links that the old list still needs.
    const S freed = {fn::func_80319F84, fn::func_8031A610, fn::func_8031A5D0};
    // The first row has no layer, marked by 0xFFFFFFFF. Rows 2 and 3 show that a zero channel
    // decides before the layer flags and the note state do. Row 5 has both player bit 29 and
    // channel bit 0x40; rows 6 and 7 lack one of them each. The last row frees a note in state 2
    // because its layer's top bit is clear, with no player flag set.
    const Case cases[] = {
        {0xFFFFFFFF, 0, 0, 0, 0, 5, 0, S{}},
        {layer, 0x80000000, 0, 0, 0, 5, 0, S{fn::func_8031BF14, fn::func_8031BA30}},
        {layer, 0, 0, 0, 0, 1, 0, S{fn::func_8031BF14, fn::func_8031BA30}},
        {layer, 0x80000000, channel, 0, 0, 5, 0, S{fn::func_8031BAF0}},
        {layer, 0x80000000, channel, player, 0x20000000, 5, 0x40, freed},
        {layer, 0x80000000, channel, player, 0x20000000, 5, 0x20, S{}},
        {layer, 0x80000000, channel, player, 0xDFFFFFFF, 5, 0xC0, S{}}, // every player flag but bit 29
        {layer, 0, channel, player, 0, 2, 0, freed},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031BF14> append;
        Fake<fn::func_8031BA30> disable;
        Fake<fn::func_8031BAF0> release_channel;
        Fake<fn::func_80319F84> release;
        Fake<fn::func_8031A610> unlink;
        Fake<fn::func_8031A5D0> insert;
        Harness h;
        // The routine finds the notes through a pointer at 0x80222610 and their number at
        // 0x80226B70. A count of 1 keeps each case to a single note.
        h.rdram.write_words(0x80222610, {notes});
        h.rdram.write_words(0x80226B70, {1});
        h.rdram.write_words(notes + 0x2C, {c.layer_word});
        h.rdram.write(notes + 4, {c.state});
        h.rdram.write_words(notes + 0xB0, {0x80350000});
        h.rdram.write_words(layer, {c.layer_flags});
        h.rdram.write_words(layer + 0x50, {c.channel_word});
        h.rdram.write_words(channel + 0x40, {c.owner_word});
        h.rdram.write(channel + 2, {c.channel_bits});
        h.rdram.write_words(player, {c.player_flags});
        h.call(func_8031AC34, {{notes + 4, 1}});
        EXPECT_EQ(callees(), c.calls) << std::hex << c.layer_word << " " << c.layer_flags << " " << c.channel_word;
        // Each row that makes calls ends in state 1, and the range given to the call covers just
        // this byte. The third row starts in state 1, so the write does not show there.
        EXPECT_EQ(h.rdram.byte(notes + 4), c.calls.empty() ? c.state : 1u);
        if (!append.calls().empty()) {
            EXPECT_EQ(append.calls()[0].a[0], 0x80225C98u);
            // The layer is handed over by its link at +0x70. Without a channel it goes to the
            // fixed list at 0x80225C98; with a channel that has no owner, func_8031BAF0 gets the
            // same link together with the channel.
            EXPECT_EQ(append.calls()[0].a[1], layer + 0x70);
            EXPECT_EQ(disable.calls()[0].a[0], layer);
        }
        if (!release_channel.calls().empty()) {
            EXPECT_EQ(release_channel.calls()[0].a[0], channel);
            EXPECT_EQ(release_channel.calls()[0].a[1], layer + 0x70);
        }
        if (!insert.calls().empty()) {
            EXPECT_EQ(release.calls()[0].a[0], layer);
            EXPECT_EQ(unlink.calls()[0].a[0], notes + 0xA4);
            EXPECT_EQ(insert.calls()[0].a[0], 0x80350000u);
            EXPECT_EQ(insert.calls()[0].a[1], notes + 0xA4);
        }
    }
    // The count is read again after every note: a pass that lowers it stops early.
    Fake<fn::func_80319F84> release([](uint8_t* rdram, velkor_context*) { sw(rdram, 0x80226B70, 1); });
    Fake<fn::func_8031A610> unlink;
    Fake<fn::func_8031A5D0> insert;
    Harness h;
    h.rdram.write_words(0x80222610, {notes});
    h.rdram.write_words(0x80226B70, {3});
    // Notes lie 192 (0xC0) bytes apart, so these are at +0, +0xC0 and +0x180. Each is in state 5
    // with a layer whose flags are left at 0, so each would be released if the loop reached it.
    for (uint32_t i = 0; i < 3; ++i) {
        h.rdram.write_words(notes + 192 * i + 0x2C, {layer});
        h.rdram.write(notes + 192 * i + 4, {5});
    }
    h.rdram.write_words(layer + 0x50, {channel});
    h.rdram.write_words(channel + 0x40, {player});
    h.call(func_8031AC34, {{notes, 3 * 192}, {0x80226B70, 4}});
    // A count read once would give three releases. The first release writes 1, so after note 0 the
    // next index, 1, is no longer below the count.
    EXPECT_EQ(release.calls().size(), 1u);
}

// An update first moves the player's volume by its step while the counter at +0x0E runs down, then
// mixes the layers with the new volume. The channel's volume factors are 1 and the layer's
// velocity is 2, so the expected result is twice the volume.
TEST(Group13_181, FadeAndMix) {
    struct Case {
        uint16_t frames;
        uint8_t state;
        float volume, step;
        float volume_after;
        uint16_t frames_after;
        uint8_t state_after;
        bool stops;
    };
    // A counter of 0 means no fade, and 0.5 stays. Otherwise the step is added and the sum kept
    // within 0 and 1: 0.9 + 0.25 gives 1.0, and 0.1 - 0.25 gives 0.0. When the counter runs out,
    // states 2 and 3 go back to 0, state 4 stays, and state 1 calls func_8031BE44.
    const Case cases[] = {
        {0, 0, 0.5f, 0.25f, 0.5f, 0, 0, false},   {3, 0, 0.5f, 0.25f, 0.75f, 2, 0, false},
        {3, 0, 0.9f, 0.25f, 1.0f, 2, 0, false},   {3, 0, 0.1f, -0.25f, 0.0f, 2, 0, false},
        {1, 2, 0.5f, 0.25f, 0.75f, 0, 0, false},  {1, 3, 0.5f, 0.25f, 0.75f, 0, 0, false},
        {1, 4, 0.5f, 0.25f, 0.75f, 0, 4, false},  {1, 1, 0.5f, -0.25f, 0.25f, 0, 1, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031BE44> stop;
        Harness h;
        h.rdram.write(player + 2, {c.state});
        h.rdram.plant_table<uint16_t>(player + 0x0E, {c.frames});
        h.rdram.plant_table<float>(player + 0x18, {c.volume, c.step});
        for (uint32_t k = 0; k < 16; ++k) h.rdram.write_words(player + 0x2C + 4 * k, {none});
        h.rdram.write_words(player + 0x2C, {channel});
        h.rdram.write_words(channel, {0x80000000});
        h.rdram.plant_table<float>(channel + 0x1C, {1.0f, 1.0f, 0.0f, 0.0f, 1.0f});
        h.rdram.write_words(channel + 0x44, {layer});
        h.rdram.write_words(layer, {0x80000000});
        h.rdram.write_words(layer + 0x44, {note});
        h.rdram.write_f32(layer + 0x24, 2.0f);
        h.args({player}).call(func_8031AEE8, {{player, 0x20}, {layer + 0x2C, 12}});
        // EXPECT_EQ compares floats exactly. That works here because 0.5, 0.25 and 0.75 have exact
        // binary forms and the remaining rows end on a clamp.
        EXPECT_EQ(h.rdram.f32(player + 0x18), c.volume_after) << c.frames << " " << int(c.state);
        EXPECT_EQ(h.rdram.half(player + 0x0E), c.frames_after);
        EXPECT_EQ(h.rdram.byte(player + 2), c.state_after);
        ASSERT_EQ(stop.calls().size(), c.stops ? 1u : 0u);
        // A stopping fade mixes no channel that frame.
        EXPECT_EQ(h.rdram.f32(layer + 0x2C), c.stops ? 0.0f : 2.0f * c.volume_after);
    }
}

TEST(Group13_181, FadeKeepsANegativeZero) {
    // -0.0 + -0.0 is not below 0: the clamp leaves it as it is.
    Harness h;
    h.rdram.plant_table<uint16_t>(player + 0x0E, {3});
    h.rdram.write_words(player + 0x18, {0x80000000, 0x80000000});
    for (uint32_t k = 0; k < 16; ++k) h.rdram.write_words(player + 0x2C + 4 * k, {none});
    h.args({player}).call(func_8031AEE8, {{player, 0x20}});
    // The word is checked instead of the float because -0.0 == 0.0 is true: a float comparison
    // would pass even if the clamp had put +0.0 there.
    EXPECT_EQ(h.rdram.word(player + 0x18), 0x80000000u);
}

// For each layer it mixes, the routine writes three results side by side: the volume at +0x2C, a
// blend at +0x30 and a product at +0x34. It needs the top bit of the channel's word, the top bit
// of the layer's word and a nonzero note; the last three rows take away one of these each.
TEST(Group13_181, MixOfTheLayers) {
    struct Case {
        uint32_t player_flags;
        uint8_t channel_bits;
        uint32_t channel_flags, layer_flags, layer_note;
        bool mixed;
        float volume;
    };
    // Volume 0.5 x 0.8 x 0.25 (x 0.5 for the extra factor); velocity 2.
    const Case cases[] = {
        {0, 0, 0x80000000, 0x80000000, note, true, 2.0f * (0.5f * 0.8f * 0.25f)},
        {0x20000000, 0x20, 0x80000000, 0x80000000, note, true, 2.0f * (0.5f * 0.8f * 0.25f * 0.5f)},
        {0x20000000, 0x10, 0x80000000, 0x80000000, note, true, 2.0f * (0.5f * 0.8f * 0.25f)},
        {0x20000000, 0x01, 0x80000000, 0x80000000, note, true, 2.0f * (0.5f * 0.8f * 0.25f)}, // only bit 5
        {0, 0, 0x7FFFFFFF, 0x80000000, note, false, 0},
        {0, 0, 0x80000000, 0x7FFFFFFF, note, false, 0},
        {0, 0, 0x80000000, 0x80000000, 0, false, 0},
    };
    // Player bit 29 brings in the factor at player + 0x24, but only for a channel with bit 0x20: 2
    // x 0.1 = 0.2 then becomes 2 x 0.05 = 0.1. The flag words 0x7FFFFFFF have all bits but the top
    // one, so no other bit can stand in for it.
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(player, {c.player_flags});
        h.rdram.plant_table<float>(player + 0x18, {0.25f});
        h.rdram.write_f32(player + 0x24, 0.5f);
        for (uint32_t k = 0; k < 16; ++k) h.rdram.write_words(player + 0x2C + 4 * k, {none});
        // Slot 5 of the player and entry 2 of the channel are used, so a loop that stopped at the
        // first entries would be noticed.
        h.rdram.write_words(player + 0x2C + 4 * 5, {channel});
        h.rdram.write_words(channel, {c.channel_flags});
        h.rdram.write(channel + 2, {c.channel_bits});
        h.rdram.plant_table<float>(channel + 0x1C, {0.5f, 0.8f, 0.6f, 0.25f, 1.5f});
        h.rdram.write_words(channel + 0x44 + 8, {layer});
        h.rdram.write_words(layer, {c.layer_flags});
        h.rdram.write_words(layer + 0x44, {c.layer_note});
        // The three 7.0 values lie where the results go. Finding one unchanged shows that the
        // layer was skipped and not mixed to zero.
        h.rdram.plant_table<float>(layer + 0x20, {3.0f, 2.0f, 0.5f, 7.0f, 7.0f, 7.0f});
        h.args({player}).call(func_8031AEE8, {{layer + 0x2C, 12}});
        if (!c.mixed) {
            EXPECT_EQ(h.rdram.f32(layer + 0x2C), 7.0f);
            continue;
        }
        EXPECT_EQ(h.rdram.f32(layer + 0x34), 3.0f * 1.5f);
        EXPECT_EQ(h.rdram.f32(layer + 0x2C), c.volume);
        // The weight is the 0.25 at channel + 0x28: the layer's own 0.5 counts for three quarters
        // and the channel's 0.6 for one quarter, 0.375 + 0.15 = 0.525.
        EXPECT_EQ(h.rdram.f32(layer + 0x30), 0.5f * (1.0f - 0.25f) + 0.6f * 0.25f);
    }
}

TEST(Group13_181, MixedVolumeInTheGivenOrder) {
    // (0.6 x 0.48) x 0.43, then the velocity 0.99: 0x3DFB168E; other groupings round
    // differently.
    Harness h;
    h.rdram.write_words(player, {0});
    h.rdram.plant_table<float>(player + 0x18, {0.43f});
    for (uint32_t k = 0; k < 16; ++k) h.rdram.write_words(player + 0x2C + 4 * k, {none});
    h.rdram.write_words(player + 0x2C, {channel});
    h.rdram.write_words(channel, {0x80000000});
    h.rdram.plant_table<float>(channel + 0x1C, {0.6f, 0.48f, 0.0f, 0.0f, 1.0f});
    h.rdram.write_words(channel + 0x44, {layer});
    h.rdram.write_words(layer, {0x80000000});
    h.rdram.write_words(layer + 0x44, {note});
    h.rdram.write_f32(layer + 0x24, 0.99f);
    h.args({player}).call(func_8031AEE8, {{layer + 0x2C, 12}});
    // Comparing raw bits fixes the result to the last place. The factors come, in this order, from
    // channel + 0x1C, channel + 0x20, player + 0x18 and layer + 0x24.
    EXPECT_EQ(h.rdram.word(layer + 0x2C), 0x3DFB168Eu);
}

// An update either counts down the hold or, once that is 0, moves A and B towards their targets by
// the same rule and turns A into a factor around 1. The constant 0.000244140625 is 1 / 4096, so A
// = 1000 with the table entry 2.0 gives 1.244140625.
TEST(Group13_181, Modulation) {
    constexpr uint32_t record = 0x80331000, params = 0x80331100;
    struct Case {
        int16_t hold;
        uint16_t b, a, b_frames, a_frames;
        uint16_t a_after, b_after, a_frames_after, b_frames_after;
        float result;
    };
    // Targets: B 200, A 1000; ramp lengths B 0, A 5; table entry 3 = 2.0.
    const Case cases[] = {
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f},                 // held: only the hold counts down
        {0, 0, 0, 0, 1, 1000, 200, 0, 0, 1.0f + 1000.0f * 0.000244140625f * 1.0f},
        {0, 0, 100, 0, 4, 325, 200, 3, 0, 1.0f + 325.0f * 0.000244140625f},   // 100 + 900 / 4
        {0, 0, 100, 0, 0, 100, 200, 5, 0, 1.0f + 100.0f * 0.000244140625f},   // a new ramp of 5
        {0, 50, 1000, 3, 0, 1000, 100, 0, 2, 1.0f + 1000.0f * 0.000244140625f}, // B: 50 + 150 / 3
        {0, 50, 0, 0, 0, 0, 200, 5, 0, 1.0f},              // A starts ramping from 0; B snaps
    };
    // A running ramp moves by (target - value) / frames left, so with 1 frame left it lands on the
    // target. With none left and a value off its target, a ramp length above 0 only loads the
    // counter and the value waits for the next update, while a length of 0 jumps at once, as B
    // does from 0 to 200.
    for (const Case& c : cases) {
        Fake<fn::func_8031B1C0> phase([](uint8_t*, velkor_context* ctx) { returns(ctx, 3); });
        Harness h;
        h.rdram.write_words(record, {params});
        // The record keeps B before A, in the values as in the counters, and the parameters keep
        // the same order for targets and lengths. The expected values in the table are listed with
        // A first.
        h.rdram.plant_table<uint16_t>(record + 0x0E, {c.b, c.a, c.b_frames, c.a_frames, static_cast<uint16_t>(c.hold)});
        h.rdram.plant_table<uint16_t>(params + 0x0C, {200, 1000, 0, 5});
        // The entries are 4-byte floats, so index 3, which the fake returns, lies at +12.
        h.rdram.write_f32(0x80333794 + 12, 2.0f);
        h.args({record}).sets_float({0}).call(func_8031B248, {{record + 0x0E, 10}});
        EXPECT_EQ(h.f0(), c.result) << c.a << " " << c.a_frames;
        if (c.hold) {
            EXPECT_EQ(h.rdram.half(record + 0x16), static_cast<uint16_t>(c.hold - 1));
            continue;
        }
        EXPECT_EQ(h.rdram.half(record + 0x10), c.a_after);
        EXPECT_EQ(h.rdram.half(record + 0x0E), c.b_after);
        EXPECT_EQ(h.rdram.half(record + 0x14), c.a_frames_after);
        EXPECT_EQ(h.rdram.half(record + 0x12), c.b_frames_after);
        // With A at 0 the result is 1.0 whatever the table holds, and the routine does not ask for
        // an index at all.
        EXPECT_EQ(phase.calls().size(), c.a_after ? 1u : 0u);
    }
}

TEST(Group13_181, ModulationComparesTheSignedValueWithItsUnsignedTarget) {
    // A value -1 (s16) and a target 0xFFFF (u16) differ, so a finished ramp starts again
    // with the ramp length; a value equal to its target as a number starts none.
    constexpr uint32_t record = 0x80331000, params = 0x80331100;
    // As a signed halfword 0xFFFF is -1, against a target of 65535. Comparing the two halfwords
    // bit by bit would find them equal and leave the counter at 0 instead of 5. 0x7FFF is 32767
    // under both readings.
    for (auto [value, target, frames_after] : {std::tuple<uint16_t, uint16_t, uint16_t>{0xFFFF, 0xFFFF, 5}, {0x7FFF, 0x7FFF, 0}}) {
        Fake<fn::func_8031B1C0> phase([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Harness h;
        h.rdram.write_words(record, {params});
        h.rdram.plant_table<uint16_t>(record + 0x0E, {0, value, 0, 0, 0});
        h.rdram.plant_table<uint16_t>(params + 0x0C, {0, target, 0, 5});
        h.args({record}).sets_float({0}).call(func_8031B248, {{record + 0x0E, 10}});
        EXPECT_EQ(h.rdram.half(record + 0x14), frames_after) << value;
        EXPECT_EQ(h.rdram.half(record + 0x10), value);
    }
}

TEST(Group13_181, ChannelStart) {
    for (uint32_t slot : {channel, none}) {
        Fake<fn::func_8031BA6C> reset;
        Harness h;
        h.rdram.write_words(player + 0x2C + 4 * 3, {slot});
        h.rdram.write_words(channel, {0x40000001});
        h.rdram.plant_table<int16_t>(channel + 0x16, {9});
        h.rdram.write_words(channel + 0x44, {0, layer, 0, layer + 0x80});
        h.rdram.write(channel + 0x74, {4});
        // Bits above the low byte of the slot number are dropped: 0x103 selects slot 3, the one
        // planted above.
        h.args({player, 0x103, 0x80345678}).call(func_8031BDA0, {{channel, 0x80}});
        if (slot == none) {
            EXPECT_TRUE(reset.calls().empty());
            EXPECT_EQ(h.rdram.word(channel), 0x40000001u);
            continue;
        }
        // From 0x40000001 the top bit is set, the bit below it cleared and bit 0 kept.
        EXPECT_EQ(h.rdram.word(channel), 0x80000001u);
        EXPECT_EQ(h.rdram.word(channel + 0x5C), 0x80345678u);
        EXPECT_EQ(h.rdram.byte(channel + 0x74), 0u);
        EXPECT_EQ(h.rdram.half(channel + 0x16), 0u);
        // Two of the four layer entries are 0 and are passed over. func_8031BA6C gets the channel
        // and the index of the entry, 1 and then 3, not the layer's address.
        ASSERT_EQ(reset.calls().size(), 2u);
        EXPECT_EQ(reset.calls()[0].a[1], 1u);
        EXPECT_EQ(reset.calls()[1].a[1], 3u);
        EXPECT_EQ(reset.calls()[0].a[0], channel);
    }
}

// In the head, word 0 leads to the last item, word 1 to the first, and word 2 is the count. An
// item holds its previous link, its next link and a payload; the routine returns the payload, not
// the item's address.
TEST(Group13_181, LastItemOfAList) {
    constexpr uint32_t head = 0x80331000, a = 0x80331100, b = 0x80331200;
    Harness h;
    // head <-> a <-> b (last), count 2.
    h.rdram.write_words(head, {b, a, 2});
    h.rdram.write_words(a, {head, b, 0x111});
    h.rdram.write_words(b, {a, head, 0x222});
    h.args({head}).sets({reg::v0}).call(func_8031BF54, {{head, 12}, {a, 8}, {b, 4}});
    EXPECT_EQ(h.v0(), 0x222u);
    EXPECT_EQ(h.rdram.word(head), a);
    EXPECT_EQ(h.rdram.word(a + 4), head);
    // Only the removed item's previous link is cleared. Its next link and payload stay, hence the
    // range of just 4 bytes for b.
    EXPECT_EQ(h.rdram.word(b), 0u);
    EXPECT_EQ(h.rdram.word(head + 8), 1u);
    // An empty list returns 0 and changes nothing.
    h.rdram.write_words(head, {head, head, 0});
    h.args({head}).sets({reg::v0}).call(func_8031BF54);
    // An empty head links to itself both ways, so this case has to be caught before the head is
    // taken for its own last item.
    EXPECT_EQ(h.v0(), 0u);
}

// The number takes one of three ways. 0x180 and 0x1FF keep their low byte as the selector, with
// instrument 0; 127 gives selector 0 and instrument 1; 5 and 126 go to the lookup, whose result
// becomes the selector.
TEST(Group13_181, InstrumentOfAChannel) {
    struct Case {
        uint32_t n;
        uint32_t found;
        int16_t selector;
        uint32_t instrument;
        uint32_t flags_after;
        size_t lookups;
        uint32_t flags_before = 0x08000001;
    };
    // Bit 27 (0x08000000) is cleared only in the row where the lookup finds nothing. The last
    // three rows start with it clear, to show that the other ways leave the bit alone and do not
    // set it.
    const Case cases[] = {{0x1FF, 0, 0xFF, 0, 0x08000001, 0}, {0x180, 0, 0x80, 0, 0x08000001, 0},
                          {127, 0, 0, 1, 0x08000001, 0},     {126, 0, 0, 0x77, 0x00000001, 1},
                          {5, 1, 1, 0x77, 0x08000001, 1},
                          {0x180, 0, 0x80, 0, 0x08000001, 0, 0x00000001}, {127, 0, 0, 1, 0x08000001, 0, 0x00000001},
                          {5, 1, 1, 0x77, 0x08000001, 1, 0x00000001}};
    for (const Case& c : cases) {
        Fake<fn::func_8031CE54> lookup([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Harness h;
        h.rdram.write_words(channel, {c.flags_before});
        // 0x77 stands at the address that the lookup gets as its third argument. The fake does not
        // write there, so reading 0x77 back shows that the routine itself stores no instrument
        // after a lookup.
        h.rdram.write_words(channel + 0x3C, {0x77});
        h.args({channel, c.n}).call(func_8031CFD4, {{channel, 4}, {channel + 0x18, 2}, {channel + 0x3C, 4}});
        // Read as a signed halfword, 0xFF must come back as 255 and not -1, so the low byte has to
        // be stored without sign extension.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(channel + 0x18)), c.selector) << c.n;
        EXPECT_EQ(h.rdram.word(channel + 0x3C), c.instrument);
        EXPECT_EQ(h.rdram.word(channel), c.flags_after);
        ASSERT_EQ(lookup.calls().size(), c.lookups);
        if (c.lookups) {
            EXPECT_EQ(lookup.calls()[0].a, (std::array<uint32_t, 4>{channel, c.n, channel + 0x3C, channel + 0x78}));
        }
    }
}
