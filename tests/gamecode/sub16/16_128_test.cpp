// Scene-graph node callbacks of the player model and an alpha display list.
#include "game_dl_kit.h"
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The tests never pass camera_node or bodies as arguments, because the callbacks read those fixed
// addresses themselves. graph_node and pool_block reach the callee from outside, as a0 and as the
// pool's result.
constexpr uint32_t graph_node = 0x80300000;
constexpr uint32_t pool_block = 0x80310000;
constexpr uint32_t camera_node = 0x8032DEFC;
constexpr uint32_t bodies = 0x8033B3B0;

// The frame pool as its contract says: a fixed block, or 0 when full.
struct PoolFake {
    uint32_t block;
    // The lambda captures this and reads block at call time, so a PoolFake has to stay where it
    // was built.
    Fake<fn::func_80278F2C> fake{[this](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, block); }};
};

// Writes a1 to a3 as three consecutive halfwords at a0, keeping the low 16 bits of each, and
// returns a0 in v0.
void set_halves(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    sh(rdram, at, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, at + 2, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(rdram, at + 4, static_cast<uint16_t>(gpr(ctx, reg::a3)));
    sub16::returns_v0(ctx, at);
}

} // namespace

TEST(Group16_128, AlphaListIsOpaqueAtFullAlphaAndBlendedBelow) {
    struct Case {
        uint32_t alpha;
        uint32_t size;
        uint16_t flags;
        std::vector<uint32_t> words;
    };
    // The choice is made on the whole word: 0x1FF has the low byte 0xFF yet gets the longer
    // blended list that 254 gets. The colour takes just the low byte, so 0xFF0080 ends in 0x80.
    // The flags keep the low byte of 0x7EA7 and receive 1 or 5 as their high byte.
    const Case cases[] = {
        {255, 16, 0x01A7, {0xFB000000, 0xFFFFFFFF, 0xB8000000, 0}},
        {0xFF0080, 24, 0x05A7, {0xB9000002, 3, 0xFB000000, 0xFFFFFF80, 0xB8000000, 0}},
        {254, 24, 0x05A7, {0xB9000002, 3, 0xFB000000, 0xFFFFFFFE, 0xB8000000, 0}},
        {0x1FF, 24, 0x05A7, {0xB9000002, 3, 0xFB000000, 0xFFFFFFFF, 0xB8000000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        PoolFake pool{pool_block};
        Harness h;
        h.rdram.write_words(graph_node, {0x00007EA7});
        // The non-zero filler means that the closing zero word of each list must really have been
        // written to pass.
        h.rdram.write_words(pool_block, {1, 2, 3, 4, 5, 6, 7, 8});
        h.args({graph_node, c.alpha}).sets({reg::v0}).call(func_80276F90, {{graph_node + 2, 2}, {pool_block, 24}});
        ASSERT_EQ(pool.fake.calls().size(), 1u);
        EXPECT_EQ(pool.fake.calls()[0].a[0], c.size);
        EXPECT_EQ(h.v0(), pool_block);
        EXPECT_EQ(h.rdram.half(graph_node + 2), c.flags);
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(h.rdram.word(pool_block + 4 * i), c.words[i]) << i;
    }
}

TEST(Group16_128, AlphaListSetsTheEnvironmentAlphaInTheInterpreter) {
    PoolFake pool{pool_block};
    Harness h;
    h.args({graph_node, 128}).call(func_80276F90, {{graph_node + 2, 2}, {pool_block, 24}});
    auto rig = gvda::testing::interpret(h.rdram, pool_block);
    const auto& rdp = rig->state->rdp;
    // 128 takes the blended path, whose colour word 0xFFFFFF80 becomes red 1.0 and alpha 128/255.
    // envDepth - 1 is the top entry of the colour stack.
    EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].w, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].x, 1.0f);
    EXPECT_EQ(rdp.otherModeL & 3u, 3u);
}

TEST(Group16_128, AFullPoolGivesNoListButStillSetsTheLayer) {
    PoolFake pool{0};
    Harness h;
    h.rdram.write_words(graph_node, {0x00000011});
    // With no block to fill, the node's halfword is the one range named here; 0x0011 still becomes
    // 0x0111.
    h.args({graph_node, 255}).sets({reg::v0}).call(func_80276F90, {{graph_node + 2, 2}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.half(graph_node + 2), 0x0111u);
}

namespace {

constexpr uint32_t callback = 0x80300100;
constexpr uint32_t rotation = 0x80300200;
constexpr uint32_t camera = 0x80300300;

// Gives each source of angles its own digit pattern, so the three halfwords returned by angles()
// show where each came from.
struct RotationKit {
    Harness h;
    Fake<fn::func_8037897C> set{set_halves};
    // Record 2 of the 40-byte records, 0x8033B3B0 + 80 = 0x8033B400. It has to match the 2 written
    // at callback + 0x18.
    uint32_t body = bodies + 40 * 2;

    RotationKit(uint8_t mode, uint32_t flags) {
        // The mode byte is reached through two pointers: camera_node holds a node, and that node's
        // word at 0x18 holds the camera.
        h.rdram.write_words(camera_node, {0x80300400});
        h.rdram.write_words(0x80300400 + 0x18, {camera});
        h.rdram.write({camera}, {mode});
        h.rdram.write_words(callback + 0x08, {rotation});
        h.rdram.write_words(callback + 0x18, {2});
        h.rdram.write_words(body, {flags});
        // The body's angles are the halfwords 0x1111, 0x2222 and 0x3333 from +0x12 on; the 0x0005
        // before them is a neighbour that has to survive.
        h.rdram.write_words(body + 0x10, {0x00051111, 0x22223333});
        h.rdram.write_words(rotation + 0x18, {0x44445555, 0x66660000});
        // The two view angles are the adjacent halfwords at 0x8033C536 and 0x8033C538.
        h.rdram.write_words(0x8033C534, {0x00007777});
        h.rdram.write_words(0x8033C538, {0x88880000});
    }
    void call(uint32_t kind) {
        h.args({kind, callback}).sets({reg::v0}).call(func_802773A4, {{rotation + 0x18, 6}, {body + 0x12, 6}});
        EXPECT_EQ(h.v0(), 0u);
    }
    std::array<uint16_t, 3> angles() {
        return {h.rdram.half(rotation + 0x18), h.rdram.half(rotation + 0x1A), h.rdram.half(rotation + 0x1C)};
    }
};

} // namespace

// Mode 6 wins over the flag, which is set here as well. The first and third angles are replaced
// and the second keeps its 0x5555.
TEST(Group16_128, RotationCallbackInTheCloseViewTakesTheViewAngles) {
    RotationKit k(6, 0x20000000);
    k.call(1);
    EXPECT_EQ(k.angles(), (std::array<uint16_t, 3>{0x8888, 0x5555, 0x7777}));
    EXPECT_TRUE(k.set.calls().empty());
}

TEST(Group16_128, RotationCallbackCopiesTheBodyRotationWhileItsFlagIsSet) {
    RotationKit k(5, 0x20000000);
    k.call(1);
    // The copy shifts the order by one: the body's first halfword, 0x1111, ends up as the third
    // angle.
    EXPECT_EQ(k.angles(), (std::array<uint16_t, 3>{0x2222, 0x3333, 0x1111}));
    EXPECT_TRUE(k.set.calls().empty());
}

TEST(Group16_128, RotationCallbackClearsBothRotationsWithoutTheFlag) {
    // 0xDFFFFFFF has each bit set except 0x20000000, so a test of some other bit would take the
    // copying path.
    RotationKit k(7, 0xDFFFFFFF);
    k.call(1);
    ASSERT_EQ(k.set.calls().size(), 2u);
    EXPECT_EQ(k.set.calls()[0].a, (std::array<uint32_t, 4>{k.body + 0x12, 0, 0, 0}));
    EXPECT_EQ(k.set.calls()[1].a, (std::array<uint32_t, 4>{rotation + 0x18, 0, 0, 0}));
    EXPECT_EQ(k.angles(), (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(k.h.rdram.word(k.body + 0x10), 0x00050000u);
    EXPECT_EQ(k.h.rdram.word(k.body + 0x14), 0u);
}

TEST(Group16_128, CallbacksOfAnotherKindChangeNothing) {
    RotationKit k(6, 0);
    k.call(2);
    k.call(0);
    EXPECT_EQ(k.angles(), (std::array<uint16_t, 3>{0x4444, 0x5555, 0x6666}));
    Harness& h = k.h;
    // The parameter is 1 and the stored case 7; the 7 has to survive a call with kind 0.
    h.rdram.write_words(callback + 0x1C, {0x00010007});
    h.args({0, callback}).sets({reg::v0}).call(func_802774F4);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.half(callback + 0x1E), 7u);
}

TEST(Group16_128, CaseSwitchFollowsTheSelectorAndTheFlag) {
    struct Case {
        int8_t selector;
        uint32_t flags;
        uint16_t parameter;
        int16_t expected;
    };
    // Selector 0 gives 1 or 0 by the flag 0x10000000. For the others, parameter 0 lets values up
    // to 4 through and turns 5 and 7 into 1, while parameter 1 turns 2 and 3 into 0. -1 passes
    // unchanged because the selector is a signed byte.
    const Case cases[] = {
        {3, 0, 1, 0},          {3, 0, 0, 3},          {7, 0, 0, 1},          {1, 0, 0x100, 1},
        {2, 0, 1, 0},          {4, 0, 0, 4},          {5, 0, 0, 1},          {-1, 0, 1, -1},
        {0, 0x10000000, 1, 1}, {0, 0xEFFFFFFF, 0, 0}, {2, 0x10000000, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.selector) << " " << c.parameter);
        Harness h;
        h.rdram.write_words(bodies, {c.flags});
        h.rdram.write({bodies + 6}, {static_cast<uint8_t>(c.selector)});
        // always record 0: the node's parameter and record 1 say otherwise
        h.rdram.write_words(callback + 0x18, {1});
        h.rdram.write_words(bodies + 40, {~c.flags});
        h.rdram.write({bodies + 40 + 6}, {static_cast<uint8_t>(c.selector + 1)});
        // 0x5A5A is the old case and matches no expected value, so a skipped store shows up.
        h.rdram.write_words(callback + 0x1C, {static_cast<uint32_t>(c.parameter) << 16 | 0x5A5A});
        h.args({1, callback}).sets({reg::v0}).call(func_802774F4, {{callback + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(callback + 0x1E)), c.expected);
    }
}
