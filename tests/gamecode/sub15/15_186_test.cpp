// Sound envelopes, pitch factors and channel records.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t rec = 0x80310000;
constexpr uint32_t voice = 0x80311000;
// Layout as the tests use it: requests at 0, state at 1, start level at 2, current level at 6,
// point index at 8, pieces left at 0xA, sustain level at 0xC, release step at 0xE, step and level
// in 16.16 at 0x10 and 0x14, then the addresses of the output and the points. In a voice this
// record sits at +0x54.
constexpr uint32_t env = 0x80312000;
constexpr uint32_t points = 0x80313000;
constexpr uint32_t out = 0x80314000;
constexpr uint32_t ch = 0x80315000;
constexpr uint32_t player = 0x80316000;

// Points are pairs of a length in pieces and a target level. A length of 0 ends the envelope, -1
// holds it, -2 jumps to the index given as the level, and -3 starts again.
void plant_envelope(Harness& h, uint8_t state, uint8_t requests, std::initializer_list<int16_t> pts,
                    int16_t sustain = 0, int16_t release = 1000) {
    h.rdram.write(env, {requests, state});
    half(h, env + 2, 0);
    half(h, env + 0xC, sustain);
    half(h, env + 0xE, release);
    h.rdram.write_words(env + 0x18, {out, points});
    h.rdram.plant_table<int16_t>(points, pts);
    // A marker that tells a step which wrote the output from one that left it alone.
    half(h, out, 0x5555);
}

struct Step {
    uint8_t state;
    int16_t level;
};

// Runs one piece of the envelope and returns the new state with the level read from the output,
// not from the record.
Step step(Harness& h) {
    h.args({env}).call(func_8031B5AC, {{env, 0x20}, {out, 2}});
    return {h.rdram.byte(env + 1), static_cast<int16_t>(h.rdram.half(out))};
}

} // namespace

TEST(Group15_186, PitchFactor) {
    struct Case {
        uint8_t active;
        float position, rate;
        float position_after;
        uint32_t index; // 0xFF: inactive
    };
    // The index is the old position cut to a whole number, so 126.5 gives 126. Positions below 0
    // or past the table use entry 127. The rate is added afterwards and the position is not
    // wrapped: 200 becomes 201.
    const Case cases[] = {{0, 5.0f, 1.0f, 5.0f, 0xFF}, {1, 10.25f, 0.5f, 10.75f, 10},  {1, -3.0f, 0.5f, -2.5f, 127},
                          {1, 126.5f, 0.25f, 126.75f, 126}, {1, 127.0f, 0.0f, 127.0f, 127}, {1, 200.0f, 1.0f, 201.0f, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Harness h;
        std::vector<float> table(128);
        for (size_t i = 0; i < 128; ++i) {
            // Every entry differs, so the result shows which one was read. Entry 10 is 1.15625,
            // and with the depth of 0.3 the factor is 1 + 0.15625 x 0.3 = 1.046875.
            table[i] = 1.0f + static_cast<float>(i) / 64.0f;
        }
        h.rdram.plant_table<float>(0x80333794, std::span<const float>(table));
        h.rdram.write(rec, {c.active});
        h.rdram.write_f32(rec + 4, c.position);
        h.rdram.write_f32(rec + 8, c.rate);
        h.rdram.write_f32(rec + 0xC, 0.3f);
        h.sets_float({0}).args({rec}).call(func_8031B0CC, {{rec + 4, 4}});
        EXPECT_EQ(h.rdram.f32(rec + 4), c.position_after);
        const float expected = c.index == 0xFF ? 1.0f : 1.0f + (table[c.index] - 1.0f) * 0.3f;
        EXPECT_EQ(h.f0(), expected);
    }
}

TEST(Group15_186, VoicePitchFactors) {
    struct Case {
        uint8_t modulated;
        uint32_t layer;
        bool first, second;
    };
    // Any non-zero byte at +0x90 turns the factors on, 0x80 as well as 1. The second factor also
    // needs a layer; 0xFFFFFFFF means there is none.
    for (const Case c : {Case{0, 0x80320000, false, false}, Case{1, 0xFFFFFFFF, true, false},
                         Case{1, 0x80320000, true, true}, Case{0x80, 0x80320000, true, true}}) {
        SCOPED_TRACE(c.modulated * 2 + (c.layer != 0xFFFFFFFF));
        Fake<fn::func_8031B0CC> first([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.25f); });
        Fake<fn::func_8031B248> second([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.75f); });
        Harness h;
        // 9.0 is a value neither fake returns, so it shows a factor that was left as it was.
        h.rdram.write_f32(voice + 0x18, 9.0f);
        h.rdram.write_f32(voice + 0x1C, 9.0f);
        h.rdram.write_words(voice + 0x2C, {c.layer});
        h.rdram.write(voice + 0x90, {c.modulated});
        h.args({voice}).call(func_8031B440, {{voice + 0x18, 8}});
        ASSERT_EQ(first.calls().size(), c.first ? 1u : 0u);
        ASSERT_EQ(second.calls().size(), c.second ? 1u : 0u);
        if (c.first) {
            EXPECT_EQ(first.calls()[0].a[0], voice + 0x74);
        }
        if (c.second) {
            EXPECT_EQ(second.calls()[0].a[0], voice + 0x84);
        }
        EXPECT_EQ(h.rdram.f32(voice + 0x18), c.first ? 1.25f : 9.0f);
        EXPECT_EQ(h.rdram.f32(voice + 0x1C), c.second ? 0.75f : 9.0f);
    }
}

TEST(Group15_186, EnvelopeRunsItsPoints) {
    Harness h;
    // From 0 to 8000 in 4 pieces is 2000 a piece, then down to 4000 in 2 pieces is -2000. State 4
    // is a ramp under way; the last piece of a point gives state 3, so the next step reads a new
    // point. The -1 then holds in state 5.
    plant_envelope(h, 1, 0, {4, 8000, 2, 4000, -1, 0});
    const Step expected[] = {{4, 2000}, {4, 4000}, {4, 6000}, {3, 8000}, {4, 6000}, {3, 4000}, {5, 4000}, {5, 4000}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Step s = step(h);
        EXPECT_EQ(s.state, expected[i].state) << i;
        EXPECT_EQ(s.level, expected[i].level) << i;
    }
    // Holding does not clear the step of the last ramp, kept in 16.16.
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(env + 0x10)), -2000 * 65536);
    // A release request: down by 1000 a piece to below 100, then 0.
    h.rdram.write(env, {0x25});
    Step s = step(h);
    EXPECT_EQ(s.state, 6u);
    EXPECT_EQ(s.level, 4000);
    EXPECT_EQ(h.rdram.byte(env), 0x05u);
    for (const int16_t level : {3000, 2000, 1000}) {
        s = step(h);
        EXPECT_EQ(s.state, 6u);
        EXPECT_EQ(s.level, level);
    }
    s = step(h); // 0: below 100
    EXPECT_EQ(s.state, 0u);
    EXPECT_EQ(s.level, 0);
    half(h, out, 0x5555);
    s = step(h); // state 0: nothing, not even the output
    EXPECT_EQ(s.level, 0x5555);
}

TEST(Group15_186, EnvelopeStartsFromItsStartLevel) {
    Harness h;
    plant_envelope(h, 1, 0, {4, 5000, -1, 0});
    // The ramp starts from the start level, so the step is (5000 - 1000) / 4 = 1000 and the first
    // output is 2000.
    half(h, env + 2, 1000);
    const Step expected[] = {{4, 2000}, {4, 3000}, {4, 4000}, {3, 5000}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Step s = step(h);
        EXPECT_EQ(s.state, expected[i].state) << i;
        EXPECT_EQ(s.level, expected[i].level) << i;
    }
    EXPECT_EQ(h.rdram.word(env + 0x14), 5000u << 16);
}

TEST(Group15_186, EnvelopeSustainThenRelease) {
    Harness h;
    plant_envelope(h, 6, 0, {-1, 0}, 160, 500);
    // State 6 begins at the current level, which plant_envelope does not set.
    half(h, env + 6, 1000);
    EXPECT_EQ(step(h).level, 500);
    Step s = step(h); // 0 is below the sustain level: held there for 160 / 16 pieces
    EXPECT_EQ(s.state, 8u);
    EXPECT_EQ(s.level, 160);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(env + 0xA)), 10);
    // The count of 10 was set by the step that entered state 8. Nine more steps bring it to 1, and
    // the tenth reaches 0 and resumes the fall in state 7.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(step(h).state, 8u) << i;
    }
    s = step(h);
    EXPECT_EQ(s.state, 7u);
    EXPECT_EQ(s.level, 160);
    // 160 - 500 is below 100, so the envelope ends with 0 and not with a negative level.
    s = step(h); // the release resumes: below 100 ends it
    EXPECT_EQ(s.state, 0u);
    EXPECT_EQ(s.level, 0);
    // A sustain level below 100 is held as well, not taken for the end.
    Harness k;
    // After 500 the next fall gives 0, and the sustain level of 48 takes over. The sustain test
    // must come before the test for 100, or the voice would end here.
    plant_envelope(k, 6, 0, {-1, 0}, 48, 500);
    half(k, env + 6, 1000);
    EXPECT_EQ(step(k).level, 500);
    s = step(k);
    EXPECT_EQ(s.state, 8u);
    EXPECT_EQ(s.level, 48);
}

TEST(Group15_186, EnvelopeEdges) {
    struct Case {
        const char* name;
        uint8_t state, requests;
        std::vector<int16_t> pts;
        uint8_t state_after;
        int16_t level;
        uint8_t requests_after;
        // Defaults for the cases that do not depend on the fall. 123 differs from the start level
        // of 700, so the output shows which of the two was used.
        int16_t current = 123, release = 1000, sustain = 0;
    };
    // A release ends below 100, not at it: 1100 - 1000 = 100 goes on, 1099 - 1000 = 99 ends. The
    // sustain test is strict as well. With both requests set, state 7 wins over 6 and both bits
    // are cleared, while 0x40 stays set. An unknown state still writes the level.
    const std::vector<Case> cases = {
        {"first point ends", 1, 0, {0, 999}, 0, 700, 0},
        {"hold at start", 1, 0x40, {4, 8000}, 5, 700, 0x40},
        {"restart", 3, 0, {-3, 0}, 1, 123, 0},
        {"jump", 3, 0, {-2, 5}, 3, 123, 0},
        {"fast release", 5, 0x10, {0, 0}, 7, 123, 0},
        {"both requests", 5, 0x31, {0, 0}, 7, 123, 0x01},
        {"unknown state", 9, 0, {0, 0}, 9, 123, 0},
        {"released to exactly 100 goes on", 7, 0, {0, 0}, 7, 100, 0, 1100},
        {"released to 99 ends", 7, 0, {0, 0}, 0, 0, 0, 1099},
        {"down to the sustain level goes on", 6, 0, {0, 0}, 6, 500, 0, 1000, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        plant_envelope(h, c.state, c.requests, {}, c.sustain, c.release);
        h.rdram.plant_table<int16_t>(points, std::span<const int16_t>(c.pts));
        half(h, env + 2, 700);
        half(h, env + 6, c.current);
        half(h, env + 8, 0);
        const Step s = step(h);
        EXPECT_EQ(s.state, c.state_after);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(h.rdram.byte(env), c.requests_after);
        if (std::string(c.name) == "jump") {
            // The jump only moves the index; state 3 is kept, so point 5 is not read until the
            // next step.
            EXPECT_EQ(h.rdram.half(env + 8), 5u);
        }
    }
}

TEST(Group15_186, EnvelopeStepTruncates) {
    Harness h;
    plant_envelope(h, 3, 0, {3, -4000});
    half(h, env + 6, 0);
    h.rdram.write_words(env + 0x14, {0});
    const Step s = step(h);
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(env + 0x10)), -87381333); // (-4000 << 16) / 3 toward zero
    EXPECT_EQ(s.state, 4u);
    // The step rounds toward zero but the shift rounds down: -87381333 / 65536 is about -1333.3
    // and gives -1334.
    EXPECT_EQ(s.level, static_cast<int16_t>(-87381333 >> 16));
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(env + 0xA)), 2);
}

TEST(Group15_186, ChannelDefaults) {
    Fake<fn::func_8031A264> heads;
    Harness h;
    // Filling the record with 0xA7 shows both what is written and what is not. The bytes at 5,
    // 0x18 and 0x5C must still hold it, the last one marking the end of the eight 0xFF bytes.
    std::vector<uint8_t> junk(0x80, 0xA7);
    h.rdram.write(ch, junk);
    h.rdram.write(0x80226B7E, {4});
    h.args({ch}).call(func_8031B830, {{ch, 0x80}});
    EXPECT_EQ(h.rdram.byte(ch), 0u);
    EXPECT_EQ(h.rdram.byte(ch + 3), 0u);
    EXPECT_EQ(h.rdram.byte(ch + 4), 3u);
    EXPECT_EQ(h.rdram.byte(ch + 6), 4u);
    EXPECT_EQ(h.rdram.byte(ch + 5), 0xA7u);
    EXPECT_EQ(h.rdram.half(ch + 0x8), 2048u);
    EXPECT_EQ(h.rdram.half(ch + 0xC), 2048u);
    for (const uint32_t at : {0xAu, 0xEu, 0x10u, 0x12u, 0x14u, 0x16u, 0x1Au, 0x7Au}) {
        EXPECT_EQ(h.rdram.half(ch + at), 0u) << at;
    }
    EXPECT_EQ(h.rdram.half(ch + 0x18), 0xA7A7u);
    for (const uint32_t at : {0x1Cu, 0x20u, 0x28u, 0x2Cu}) {
        EXPECT_EQ(h.rdram.f32(ch + at), 1.0f) << at;
    }
    EXPECT_EQ(h.rdram.f32(ch + 0x24), 0.5f);
    EXPECT_EQ(h.rdram.word(ch + 0x34), 0u);
    EXPECT_EQ(h.rdram.byte(ch + 0x74), 0u);
    EXPECT_EQ(h.rdram.byte(ch + 0x78), 32u);
    // The envelope a voice gets when its layer has none of its own, as StartsTheEnvelope in the
    // voice tests shows.
    EXPECT_EQ(h.rdram.word(ch + 0x7C), 0x80333BC4u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(h.rdram.byte(ch + 0x54 + i), 0xFFu) << i;
    }
    EXPECT_EQ(h.rdram.byte(ch + 0x5C), 0xA7u);
    ASSERT_EQ(heads.calls().size(), 1u);
    // The four list heads follow the first 0x80 bytes of the channel and are left to
    // func_8031A264.
    EXPECT_EQ(heads.calls()[0].a[0], ch + 0x80);
}

TEST(Group15_186, LayerSlotFreed) {
    constexpr uint32_t layer = 0x80317000, head = 0x80225C98, tail = 0x80318000;
    // The first word of the layer's node at +0x70. Zero means unlinked, and the node is appended
    // to the list at 0x80225C98. Otherwise it stays where it is and the count remains 1, but the
    // slot is cleared in both cases.
    for (const uint32_t linked : {0u, 0x80319000u}) {
        SCOPED_TRACE(linked);
        Fake<fn::func_8031BA30> stop;
        Harness h;
        h.rdram.write_words(ch + 0x44, {0, 0, layer, 0});
        h.rdram.write_words(layer + 0x70, {linked, 0, layer, 0});
        h.rdram.write_words(head, {tail, tail, 1, 0x80225C00});
        h.rdram.write_words(tail, {head, head, 0, 0});
        h.args({ch, 2}).call(func_8031BA6C, {{ch + 0x44, 16}, {layer + 0x70, 16}, {head, 16}, {tail, 8}});
        ASSERT_EQ(stop.calls().size(), 1u);
        EXPECT_EQ(stop.calls()[0].a[0], layer);
        EXPECT_EQ(h.rdram.word(ch + 0x4C), 0u);
        if (linked) {
            EXPECT_EQ(h.rdram.word(head + 8), 1u);
            EXPECT_EQ(h.rdram.word(layer + 0x70), linked);
        } else {
            EXPECT_EQ(h.rdram.word(head), layer + 0x70);
            EXPECT_EQ(h.rdram.word(tail + 4), layer + 0x70);
            EXPECT_EQ(h.rdram.word(layer + 0x70), tail);
            EXPECT_EQ(h.rdram.word(layer + 0x74), head);
            EXPECT_EQ(h.rdram.word(head + 8), 2u);
            EXPECT_EQ(h.rdram.word(layer + 0x7C), 0x80225C00u);
        }
    }
    Fake<fn::func_8031BA30> stop;
    Harness h;
    // An empty slot must return before the layer is stopped, or func_8031BA30 would be called with
    // address 0.
    h.rdram.write_words(ch + 0x44, {0, 0, 0, 0});
    h.args({ch, 1}).call(func_8031BA6C);
    EXPECT_TRUE(stop.calls().empty());
}

TEST(Group15_186, ChannelDisabled) {
    Fake<fn::func_8031BA30> stop;
    Fake<fn::func_8031A368> voices;
    Harness h;
    h.rdram.write(ch, {0xA5});
    h.rdram.write_words(ch + 0x44, {0x80317000, 0, 0x80317100, 0x80317200}); // slots 0, 2 and the last
    // The layers' nodes are marked as linked, so freeing the slots does not touch the free layer
    // list.
    h.rdram.write_words(0x80317070, {0x1});
    h.rdram.write_words(0x80317170, {0x1});
    h.rdram.write_words(0x80317270, {0x1});
    h.args({ch}).call(func_8031BAF0, {{ch, 1}, {ch + 0x44, 16}});
    ASSERT_EQ(stop.calls().size(), 3u);
    EXPECT_EQ(stop.calls()[0].a[0], 0x80317000u);
    EXPECT_EQ(stop.calls()[1].a[0], 0x80317100u);
    EXPECT_EQ(stop.calls()[2].a[0], 0x80317200u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.rdram.word(ch + 0x44 + 4 * i), 0u);
    }
    ASSERT_EQ(voices.calls().size(), 1u);
    EXPECT_EQ(voices.calls()[0].a[0], ch + 0x80);
    // Bit 0x80 is cleared and 0x40 set, with the other bits kept: 0xA5 becomes 0x65.
    EXPECT_EQ(h.rdram.byte(ch), 0x65u);
}

TEST(Group15_186, PlayerStopped) {
    struct Case {
        uint8_t sequence_state, bank_state;
        uint32_t side0, side1;
        uint32_t side_after;
    };
    // The last: a bank on both sides is side 0's.
    for (const Case c : {Case{2, 3, 7, 9, 1}, Case{1, 0, 8, 7, 0}, Case{4, 1, 8, 9, 5}, Case{0, 2, 9, 9, 5},
                         Case{2, 3, 7, 7, 1}}) {
        SCOPED_TRACE(c.sequence_state);
        Fake<fn::func_8031BCD0> channels;
        Fake<fn::func_8031A368> voices;
        Harness h;
        // Bytes 5 and 6 are the sequence 0x21 and the bank 7, which index the two state tables
        // below.
        h.rdram.write(player, {0x81, 0, 0, 0, 0, 0x21, 7, 0x0B});
        h.rdram.write(0x80221510 + 0x21, {c.sequence_state});
        h.rdram.write(0x802214D0 + 7, {c.bank_state});
        h.rdram.write_words(0x802212A8, {c.side0});
        h.rdram.write_words(0x802212B4, {c.side1});
        h.rdram.write_words(0x8022128C, {5});
        call_log().clear();
        h.args({player}).call(func_8031BE44, {{player, 1}, {0x80221510, 0x40}, {0x802214D0, 0x10}, {0x8022128C, 4}});
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8031BCD0);
        EXPECT_EQ(call_log()[0].a[0], player);
        // The mask has all sixteen bits set, and the channels must be handled before the player's
        // own voice lists at +0x90 are emptied.
        EXPECT_EQ(call_log()[0].a[1], 0xFFFFu);
        EXPECT_EQ(call_log()[1].a[0], player + 0x90);
        EXPECT_EQ(h.rdram.byte(player), 0x41u);
        // States above 1 become 3, so 2 and 4 both end as 3, while 0 and 1 are kept. The bank's
        // state follows the same rule.
        EXPECT_EQ(h.rdram.byte(0x80221510 + 0x21), c.sequence_state > 1 ? 3u : c.sequence_state);
        EXPECT_EQ(h.rdram.byte(0x802214D0 + 7), c.bank_state > 1 ? 3u : c.bank_state);
        EXPECT_EQ(h.rdram.word(0x8022128C), c.side_after);
    }
}
