// Sound voice processing and voice lists.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// The tests store this address at 0x80222610 and the number of voices at 0x80226B70, and
// func_803199B8 and func_8031A2B4 work from those two words.
constexpr uint32_t voices = 0x80300000;
constexpr uint32_t home = 0x80320000;  // four list heads
// Four 16-byte heads, like those at home. A node from list k of a pool goes back to head k here,
// as PoolNodesReturnToTheFreeLists checks.
constexpr uint32_t free_lists = 0x80225CA8;
constexpr uint32_t layer = 0x80321000;
constexpr uint32_t channel = 0x80322000;
constexpr uint32_t owner_layer = 0x80323000;

// Voice records are 192 bytes apart, and the list node is embedded at +0xA4. Voice 1 is at
// 0x803000C0 and its node at 0x80300164. List words point at the node, so its third word leads
// back to the voice.
uint32_t voice(uint32_t i) { return voices + 192 * i; }
uint32_t node(uint32_t i) { return voice(i) + 0xA4; }

// A head holds its last node, its first node, a count and a word that append copies into nodes. In
// an empty list both links point at the head itself, not at 0, because 0 in a node's first word
// means unlinked.
void empty_list(Harness& h, uint32_t head) { h.rdram.write_words(head, {head, head, 0, 0x80229000}); }

// A voice linked alone in list 1 of its home block.
void plant_voice(Harness& h, uint32_t i, uint8_t kind, uint32_t flags, int16_t level, uint8_t envelope_state,
                 uint32_t owner) {
    // Call this after empty_list, since it overwrites the head of list 1. Tests that need the
    // voice unlinked must undo the links afterwards.
    const uint32_t v = voice(i);
    h.rdram.write_words(v, {flags});
    h.rdram.write(v + 4, {kind});
    half(h, v + 8, level);
    h.rdram.write_words(v + 0x2C, {layer, owner});
    h.rdram.write(v + 0x55, {envelope_state});
    // The same word as node + 0xC (0xA4 + 0xC = 0xB0), so the node line below writes home there
    // once more.
    h.rdram.write_words(v + 0xB0, {home});
    const uint32_t list = home + 16;
    h.rdram.write_words(node(i), {list, list, v, home});
    h.rdram.write_words(list, {node(i), node(i), 1, home});
}

// func_8031BF14 as it behaves: appends an unlinked node after the last one.
void append(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t head = gpr(ctx, reg::a0), n = gpr(ctx, reg::a1);
    // A non-zero first word means the node is already in a list. Linking it again would leave its
    // old neighbours pointing at it, so nothing is changed.
    if (lw(rdram, n) != 0) {
        return;
    }
    // The last node has to be read before the head's first word is replaced. In an empty list it
    // is the head itself, so the write to tail + 4 also sets the head's first node and no special
    // case is needed.
    const uint32_t tail = lw(rdram, head);
    sw(rdram, n, tail);
    sw(rdram, n + 4, head);
    sw(rdram, tail + 4, n);
    sw(rdram, head, n);
    sw(rdram, head + 8, lw(rdram, head + 8) + 1);
    sw(rdram, n + 0xC, lw(rdram, head + 0xC));
}

// func_8031A610 as it behaves (used where the real one is not under test).
void unlink(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t n = gpr(ctx, reg::a0), p = lw(rdram, n);
    // A zero previous link marks a node outside any list, which makes a second unlink harmless.
    // The next link and the head's count stay as they were, as NodeUnlinked checks on
    // func_8031A610 itself.
    if (p != 0) {
        sw(rdram, p + 4, lw(rdram, n + 4));
        sw(rdram, lw(rdram, n + 4), p);
        sw(rdram, n, 0);
    }
}

// Replaces the functions that func_803199B8 calls. take_off and link really edit the lists, so a
// test can check where a node ends up; the others only record their calls, so values such as the
// pitch factors at +0x18 stay as planted.
struct VoiceFakes {
    Fake<fn::func_80316E00> release_output;
    Fake<fn::func_8031A610> take_off{unlink};
    Fake<fn::func_8031BF14> link{append};
    // Returns 1 by default, the answer for a note that cannot be taken.
    // FinishedVoicesGoToTheirLists puts its own fake over this one to vary the answer.
    Fake<fn::func_8031A6CC> take_layer{gives(1)};
    Fake<fn::func_8031B4A0> reset;
    Fake<fn::func_8031B5AC> envelope;
    Fake<fn::func_8031B440> pitches;
    Fake<fn::func_80316DA8> set_pitch;
    Fake<fn::func_80316AF4> set_volume;
};

// Covers four voices, the heads at home and at free_lists, and the block that the fourth word of a
// head points to. At namespace scope the list's backing array lives as long as the program, so
// each test can pass it on.
constexpr std::initializer_list<gvda::testing::Range> voice_ranges = {
    {voices, 192 * 4}, {home, 64}, {free_lists, 64}, {0x80229000, 16}};

} // namespace

TEST(Group15_185, StartsTheEnvelope) {
    // With the layer's byte +0x14 set, the envelope comes from the layer's +0x18. With 0 it comes
    // from +0x7C of the channel that the layer's +0x50 points to.
    for (const uint8_t own : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(own);
        // Clears the state byte at voice + 0x55, because it is passed voice + 0x54. The final
        // check for 1 there therefore passes only if func_80319920 sets the state after this call;
        // set earlier, it would be lost.
        Fake<fn::func_8031B58C> set_up([](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a0) + 1, 0); });
        Fake<fn::func_80316AC8> start;
        Fake<fn::func_80316DB4> reset;
        Harness h;
        h.rdram.write_words(voice(0) + 0x2C, {layer});
        h.rdram.write(layer + 0x14, {own});
        h.rdram.write_words(layer + 0x18, {0x80333000});
        h.rdram.write_words(layer + 0x50, {channel});
        h.rdram.write_words(channel + 0x7C, {0x80333BC4});
        call_log().clear();
        h.args({voice(0)}).call(func_80319920, {{voice(0), 192}});
        ASSERT_EQ(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8031B58C);
        EXPECT_EQ(call_log()[0].a[0], voice(0) + 0x54);
        EXPECT_EQ(call_log()[0].a[1], own ? 0x80333000u : 0x80333BC4u);
        EXPECT_EQ(call_log()[0].a[2], voice(0) + 8);
        EXPECT_EQ(call_log()[1].callee, fn::func_80316AC8);
        EXPECT_EQ(call_log()[1].a[0], voice(0));
        EXPECT_EQ(call_log()[2].callee, fn::func_80316DB4);
        EXPECT_EQ(call_log()[2].a[0], voice(0));
        EXPECT_EQ(h.rdram.byte(voice(0) + 0x55), 1u);
    }
    // func_80319998 only hands its voice on to func_80316E00. Voice 2 is used so that a fixed
    // address of the first voice would not pass.
    Fake<fn::func_80316E00> release;
    Harness h;
    h.args({voice(2)}).call(func_80319998);
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], voice(2));
}

// A finished voice leaves its list and is then released to list 0 of home, put at the front of the
// free list, or given to its waiting owner. Each case fixes what makes the voice finished and what
// func_8031A6CC answers, then checks the list and the calls.
TEST(Group15_185, FinishedVoicesGoToTheirLists) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t flags;
        int16_t level;
        uint8_t envelope_state;
        uint32_t owner;
        // Written to the owner layer's +0x50. With 0 there func_8031A6CC is not asked at all, and
        // the voice is released as if it had no owner.
        uint32_t channel_of_owner;
        uint32_t taken;           // func_8031A6CC's v0
        uint32_t to_list;         // the list the node ends in
        bool front;               // first (true) or last in it
        uint32_t owner_after;
        size_t outputs_released, resets, layer_calls;
    };
    // Kind 1 finishes at level 0, flag 0x10000000 finishes a voice at level 5, and a kind 2 voice
    // finishes when its envelope state is 0. Only the voice taken by its owner keeps its output:
    // it is reset instead and goes to list 3, at home + 0x30.
    const Case cases[] = {
        {"own kind, silent, no owner", 1, 0, 0, 3, 0xFFFFFFFF, 0, 0, home, false, 0xFFFFFFFF, 1, 0, 0},
        {"released, owner without channel", 2, 0x10000000, 5, 3, owner_layer, 0, 0, home, false, 0xFFFFFFFF, 1, 0, 0},
        {"released, the owner's note cannot be taken", 2, 0x10000000, 5, 3, owner_layer, channel, 1, free_lists, true,
         owner_layer, 1, 0, 1},
        {"released, taken by the owner", 2, 0x10000000, 5, 3, owner_layer, channel, 0, home + 0x30, false, 0xFFFFFFFF,
         0, 1, 1},
        {"layer voice whose envelope ended", 2, 0, 5, 0, 0xFFFFFFFF, 0, 0, home, false, 0xFFFFFFFF, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceFakes f;
        // Answers with the case's v0 in place of f.take_layer. The calls are counted on this fake,
        // not on the one in f.
        Fake<fn::func_8031A6CC> take_layer(gives(c.taken));
        Harness h;
        h.rdram.write_words(0x80226B70, {1});
        h.rdram.write_words(0x80222610, {voices});
        for (uint32_t k = 0; k < 4; ++k) {
            empty_list(h, home + 16 * k);
            empty_list(h, free_lists + 16 * k);
        }
        h.rdram.write_words(free_lists + 8, {0, 0x80229000});
        plant_voice(h, 0, c.kind, c.flags, c.level, c.envelope_state, c.owner);
        // A node already in the free list, so a front insertion is visible.
        const uint32_t other = 0x80324000;
        h.rdram.write_words(other, {free_lists, free_lists, 0x80325000, 0x80229000});
        // The free list starts with one node and a count of 1. After a front insertion the head's
        // first node is node(0), other follows it and the count is 2; an insertion at the end
        // would leave other in first place.
        h.rdram.write_words(free_lists, {other, other, 1, 0x80229000});
        h.rdram.write_words(owner_layer + 0x50, {c.channel_of_owner});
        h.call(func_803199B8, {{voices, 192}, {home, 64}, {free_lists, 64}, {other, 16}});
        EXPECT_EQ(f.release_output.calls().size(), c.outputs_released);
        EXPECT_EQ(f.reset.calls().size(), c.resets);
        ASSERT_EQ(take_layer.calls().size(), c.layer_calls);
        if (c.layer_calls) {
            EXPECT_EQ(take_layer.calls()[0].a[0], voice(0));
            EXPECT_EQ(take_layer.calls()[0].a[1], owner_layer);
        }
        // A voice found finished is not run for another piece, so its envelope is left alone.
        EXPECT_TRUE(f.envelope.calls().empty());
        ASSERT_EQ(f.take_off.calls().size(), 1u);
        EXPECT_EQ(f.take_off.calls()[0].a[0], node(0));
        // The voice was the only node, so taking it off makes the head point at itself again.
        EXPECT_EQ(h.rdram.word(home + 16), home + 16); // gone from its list
        EXPECT_EQ(h.rdram.word(voice(0) + 0x30), c.owner_after);
        // The front insertion is written by func_803199B8 itself and has no call to look for, so
        // each link is checked in memory. Insertions at the end go through func_8031BF14, where
        // the arguments can be checked.
        if (c.front) {
            EXPECT_EQ(h.rdram.word(free_lists + 4), node(0));
            EXPECT_EQ(h.rdram.word(node(0)), free_lists);
            EXPECT_EQ(h.rdram.word(node(0) + 4), other);
            EXPECT_EQ(h.rdram.word(other), node(0));
            EXPECT_EQ(h.rdram.word(free_lists + 8), 2u);
            EXPECT_EQ(h.rdram.word(node(0) + 0xC), 0x80229000u);
        } else {
            ASSERT_GE(f.link.calls().size(), 1u);
            EXPECT_EQ(f.link.calls()[0].a[0], c.to_list);
            EXPECT_EQ(f.link.calls()[0].a[1], node(0));
            EXPECT_EQ(h.rdram.word(c.to_list), node(0));
        }
    }
}

TEST(Group15_185, UnlinkedVoiceIsNotTakenOff) {
    VoiceFakes f;
    Harness h;
    h.rdram.write_words(0x80226B70, {1});
    h.rdram.write_words(0x80222610, {voices});
    for (uint32_t k = 0; k < 4; ++k) {
        empty_list(h, home + 16 * k);
    }
    plant_voice(h, 0, 1, 0, 0, 3, 0xFFFFFFFF);
    // A zero first word makes the node unlinked, and the line after next empties the list that
    // plant_voice had put it in. The voice must still reach list 0 of home, without a call to
    // func_8031A610.
    h.rdram.write_words(node(0), {0});
    empty_list(h, home + 16);
    h.call(func_803199B8, voice_ranges);
    EXPECT_TRUE(f.take_off.calls().empty());
    ASSERT_EQ(f.link.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(home), node(0));
}

// The pitch is the product of two factors and a frequency scale, corrected for the output rate and
// then limited. The volume is a gain times the scaled level twice. Results are compared as bits,
// so the order of the float operations counts.
TEST(Group15_185, PlayingVoicesGetPitchAndVolume) {
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t rate;
        float limit;
        // Scaled by the 1e-4 at 0x80338E14, 3000 becomes about 0.3 and the volume about 0.7 x 0.3
        // x 0.3 = 0.063.
        int16_t level = 3000;
    };
    // Rate 32006 leaves the pitch at about 0.472. At 22050 it is about 0.685, which the last case
    // limits to 0.5. Rate 32000 also goes through the scaling, with a factor of 1.
    const Case cases[] = {
        {"own parameters", 1, 32006, 100.0f},
        // x (32000 / 8100) is 0x3FEEA143; (x 32000) / 8100 would give 0x3FEEA144
        {"the rate's quotient first", 1, 8100, 100.0f},
        {"a negative level is signed", 3, 32006, 100.0f, -3000},
        {"layer parameters", 3, 32006, 100.0f},
        {"other output rate", 1, 22050, 100.0f},
        {"32000 scales too", 3, 32000, 100.0f},
        {"limited", 1, 22050, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceFakes f;
        Harness h;
        // Two voices are counted but only voice 1 is planted, so the single envelope call also
        // shows that voice 0 was passed over.
        h.rdram.write_words(0x80226B70, {2});
        h.rdram.write_words(0x80222610, {voices});
        h.rdram.write_words(0x80226B64, {static_cast<uint32_t>(c.rate)});
        h.rdram.write_f32(0x80338E10, c.limit);
        h.rdram.write_f32(0x80338E14, 1e-4f);
        plant_voice(h, 1, c.kind, 0, c.level, 3, 0xFFFFFFFF);
        const uint32_t v = voice(1);
        h.rdram.write_f32(v + 0x18, 1.1f);
        h.rdram.write_f32(v + 0x1C, 1.3f);
        h.rdram.write(v + 0x44, {0x66});
        h.rdram.write_f32(v + 0x48, 0.33f);
        h.rdram.write_f32(v + 0x4C, 0.7f);
        // The voice and its layer hold equal scales and gains. Only this word and the byte at
        // +0x44 differ from the layer's word and the channel's byte, so these tell which set was
        // used: kind 1 takes its own, kind 3 the layer's.
        h.rdram.write_words(v + 0x50, {0xABCD0001});
        h.rdram.write_f32(layer + 0x34, 0.33f);
        h.rdram.write_f32(layer + 0x2C, 0.7f);
        h.rdram.write_words(layer + 0x30, {0xABCD0002});
        h.rdram.write_words(layer + 0x50, {channel});
        h.rdram.write(channel + 3, {0x77});
        h.call(func_803199B8, voice_ranges);
        ASSERT_EQ(f.envelope.calls().size(), 1u);
        EXPECT_EQ(f.envelope.calls()[0].a[0], v + 0x54);
        ASSERT_EQ(f.pitches.calls().size(), 1u);
        EXPECT_EQ(f.pitches.calls()[0].a[0], v);
        // (1.1 x 1.3) x 0.33 rounds differently from 1.1 x (1.3 x 0.33).
        float pitch = (1.1f * 1.3f) * 0.33f;
        if (c.rate != 32006) {
            pitch *= 32000.0f / static_cast<float>(c.rate);
        }
        if (pitch > c.limit) {
            pitch = c.limit;
        }
        ASSERT_EQ(f.set_pitch.calls().size(), 1u);
        EXPECT_EQ(f.set_pitch.calls()[0].a[0], v);
        EXPECT_EQ(f.set_pitch.calls()[0].a[1], f32_to_bits(pitch));
        // For -3000 the sign cancels when the level is applied twice, giving the volume of 3000.
        // Read as unsigned it would be 62536, and the volume about 27.4 instead of 0.063.
        const float g = static_cast<float>(c.level) * 1e-4f;
        ASSERT_EQ(f.set_volume.calls().size(), 1u);
        EXPECT_EQ(f.set_volume.calls()[0].a, (std::array<uint32_t, 4>{v, f32_to_bits((0.7f * g) * g),
                                                                      c.kind == 1 ? 0xABCD0001u : 0xABCD0002u,
                                                                      c.kind == 1 ? 0x66u : 0x77u}));
        EXPECT_TRUE(f.release_output.calls().empty());
    }
}

TEST(Group15_185, FreeVoicesSkippedAndNoneWithoutVoices) {
    VoiceFakes f;
    Harness h;
    // Both counted records are left unplanted, and the walk must neither run an envelope nor
    // release an output for them.
    h.rdram.write_words(0x80226B70, {2});
    h.rdram.write_words(0x80222610, {voices});
    h.call(func_803199B8, voice_ranges);
    EXPECT_TRUE(f.envelope.calls().empty());
    EXPECT_TRUE(f.release_output.calls().empty());
}

TEST(Group15_185, ReleaseOfALayer) {
    Fake<fn::func_80319DB8> release;
    Harness h;
    h.args({layer}).call(func_80319F64);
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], layer);
    EXPECT_EQ(release.calls()[0].a[1], 6u);
}

TEST(Group15_185, VoiceListSetUp) {
    // With no voices the heads are still set up, but nothing is linked.
    for (const uint32_t n : {0u, 3u}) {
        SCOPED_TRACE(n);
        Fake<fn::func_8031A264> heads([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t block = gpr(ctx, reg::a0);
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t head = block + 16 * k;
                sw(rdram, head, head);
                sw(rdram, head + 4, head);
                sw(rdram, head + 8, 0);
                sw(rdram, head + 0xC, block);
            }
        });
        Fake<fn::func_8031BF14> link(append);
        Harness h;
        h.rdram.write_words(0x80226B70, {n});
        h.rdram.write_words(0x80222610, {voices});
        for (uint32_t i = 0; i < 3; ++i) {
            // append refuses a node whose first word is not 0. If func_8031A2B4 did not clear this
            // word before linking, the free list would stay empty and the count below would be 0
            // instead of 3.
            h.rdram.write_words(node(i), {0x12345678}); // stale links
        }
        h.call(func_8031A2B4, {{voices, 192 * 3}, {free_lists, 64}});
        ASSERT_EQ(heads.calls().size(), 1u);
        EXPECT_EQ(heads.calls()[0].a[0], free_lists);
        ASSERT_EQ(link.calls().size(), n);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(link.calls()[i].a[0], free_lists);
            EXPECT_EQ(link.calls()[i].a[1], node(i));
            EXPECT_EQ(h.rdram.word(node(i) + 8), voice(i));
        }
        EXPECT_EQ(h.rdram.word(free_lists + 8), n);
        if (n) {
            // Voices are linked in index order, so with n = 3 the first node is that of voice 0
            // and the last that of voice 2.
            EXPECT_EQ(h.rdram.word(free_lists + 4), node(0));
            EXPECT_EQ(h.rdram.word(free_lists), node(n - 1));
        }
    }
}

TEST(Group15_185, PoolNodesReturnToTheFreeLists) {
    Fake<fn::func_8031BF14> link(append);
    Harness h;
    // The number of voices, N, also bounds how many nodes are moved out of one list: at most N +
    // 1, here 3.
    h.rdram.write_words(0x80226B70, {2});
    constexpr uint32_t pool = 0x80326000;
    for (uint32_t k = 0; k < 4; ++k) {
        empty_list(h, pool + 16 * k);
        empty_list(h, free_lists + 16 * k);
    }
    // List 0 holds two nodes, list 2 one; list 3 is a broken ring of a node that points at itself.
    const uint32_t a = 0x80327000, b = 0x80327010, c = 0x80327020, d = 0x80327030;
    h.rdram.write_words(a, {pool, b, 1, pool});
    h.rdram.write_words(b, {a, pool, 2, pool});
    h.rdram.write_words(pool, {b, a, 2, 0});
    h.rdram.write_words(c, {pool + 32, pool + 32, 3, pool});
    h.rdram.write_words(pool + 32, {c, c, 1, 0});
    // The previous link is 0, so the node counts as unlinked and taking it off does not change the
    // head. The head goes on pointing at d, and only the bound on tries ends the walk.
    h.rdram.write_words(d, {0, d, 4, pool});
    h.rdram.write_words(pool + 48, {d, d, 1, 0});
    h.args({pool}).call(func_8031A368, {{pool, 64}, {free_lists, 64}, {0x80327000, 0x40}, {0x80229000, 16}});
    // Emptied lists point at themselves again, and the nodes keep their order: a is first and b
    // last in free list 0.
    EXPECT_EQ(h.rdram.word(pool + 4), pool);
    EXPECT_EQ(h.rdram.word(pool + 36), pool + 32);
    EXPECT_EQ(h.rdram.word(free_lists + 4), a);
    EXPECT_EQ(h.rdram.word(free_lists), b);
    EXPECT_EQ(h.rdram.word(free_lists + 8), 2u);
    EXPECT_EQ(h.rdram.word(free_lists + 32 + 4), c);
    // The unlinkable node is moved once, then the list is left after N + 1 tries.
    ASSERT_EQ(link.calls().size(), 3u + 3u);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(link.calls()[i].a[0], free_lists + 48);
        EXPECT_EQ(link.calls()[i].a[1], d);
    }
}

TEST(Group15_185, NodeUnlinked) {
    const uint32_t head = 0x80328000, a = 0x80328010, b = 0x80328020;
    Harness h;
    h.rdram.write_words(head, {b, a, 2, 0});
    h.rdram.write_words(a, {head, b, 1, 0});
    h.rdram.write_words(b, {a, head, 2, 0});
    h.args({a}).call(func_8031A610, {{head, 0x30}});
    EXPECT_EQ(h.rdram.word(head + 4), b);
    EXPECT_EQ(h.rdram.word(b), head);
    EXPECT_EQ(h.rdram.word(a), 0u);
    EXPECT_EQ(h.rdram.word(a + 4), b); // its next is left
    EXPECT_EQ(h.rdram.word(head + 8), 2u); // the count is not changed
    // The first word of a is now 0, so the second call changes nothing. Without that check it
    // would write through a null previous link.
    h.args({a}).call(func_8031A610, {{head, 0x30}});
    EXPECT_EQ(h.rdram.word(head + 4), b);
}

TEST(Group15_185, OnlyTheCountedVoicesArePassed) {
    for (const uint32_t count : {1u, 2u}) {
        SCOPED_TRACE(count);
        VoiceFakes f;
        Harness h;
        h.rdram.write_words(0x80226B70, {count});
        h.rdram.write_words(0x80222610, {voices});
        for (uint32_t k = 0; k < 4; ++k) {
            empty_list(h, home + 16 * k);
            empty_list(h, free_lists + 16 * k);
        }
        // The same finished voice is planted for both counts. With one voice counted it lies
        // beyond the walk, and voice 0 is free, so no fake may be called at all.
        plant_voice(h, 1, 1, 0, 0, 3, 0xFFFFFFFF); // finished, in the second place
        // The log is shared by all fakes and outlives a test, so old entries must go before it is
        // checked for being empty.
        call_log().clear();
        h.call(func_803199B8, voice_ranges);
        EXPECT_EQ(f.release_output.calls().size(), count == 2 ? 1u : 0u);
        EXPECT_EQ(call_log().empty(), count == 1);
    }
}
