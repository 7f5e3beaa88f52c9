// Tiled background and textured quad display lists.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::sub15::half;

namespace {

constexpr uint32_t cursor = 0x80300000;
constexpr uint32_t list = 0x80340000;
constexpr uint32_t tile_addresses = 0x80310000;

// Kind 3 names the tile table at tile_addresses, tile n of which is 0x0B000000 + n * 0x800;
// layer 2 starts at tile 23; the vertices of tile n are at 0x80320000 + n * 0x40.
struct Background {
    Fake<fn::func_80277F50> resolve{[](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x0A001000u);
        set_gpr(ctx, reg::v0, tile_addresses);
    }};
    Fake<fn::func_802CF804> vertices{[](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a1), 0x44u);
        set_gpr(ctx, reg::v0, 0x80320000 + gpr(ctx, reg::a0) * 0x40);
    }};

    explicit Background(Harness& h) {
        h.rdram.write_words(0x80330F00 + 12, {0x0A001000});
        h.rdram.write_words(0x803612CC + 32, {23});
        for (uint32_t n = 0; n < 50; ++n) {
            h.rdram.write_words(tile_addresses + 4 * n, {0x0B000000 + n * 0x800});
        }
    }
};

void expect_tiles(Harness& h, uint32_t at) {
    const uint32_t tiles[] = {23, 24, 25, 33, 34, 35, 43, 44, 45};
    for (uint32_t k = 0; k < 9; ++k) {
        const uint32_t n = tiles[k];
        const std::vector<uint32_t> want = {0xFD100000, 0x0B000000 + n * 0x800, 0xE8000000, 0, 0xF5100000, 0x07000000,
                                            0xE6000000, 0,  0xF3000000, 0x073FF100, 0x04300040, 0x00320000 + n * 0x40,
                                            0x06000000, 0x02017350};
        for (uint32_t w = 0; w < want.size(); ++w) {
            EXPECT_EQ(h.rdram.word(at + 56 * k + 4 * w), want[w]) << "tile " << n << " word " << w;
        }
    }
}

} // namespace

TEST(Group15_156, NineTilesOfALayer) {
    Harness h;
    Background bg(h);
    h.rdram.write_words(cursor, {list});
    call_log().clear();
    h.args({cursor, 0x103, 0x202, 0x144}).call(func_802CFA2C, {{cursor, 4}, {list, 63 * 8}});
    EXPECT_EQ(h.rdram.word(cursor), list + 63 * 8);
    expect_tiles(h, list);
    ASSERT_EQ(call_log().size(), 18u);
    for (uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(call_log()[2 * k].callee, fn::func_80277F50);
        EXPECT_EQ(call_log()[2 * k + 1].callee, fn::func_802CF804);
    }
    EXPECT_EQ(bg.vertices.calls()[4].a[0], 34u);
}

TEST(Group15_156, LayerListUnderItsMatrix) {
    Fake<fn::func_80278F2C> take([](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 544u);
        set_gpr(ctx, reg::v0, list);
    });
    Fake<fn::func_802CFC68> matrix([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360040); });
    Harness h;
    Background bg(h);
    h.sets({reg::v0}).args({0x302, 0x103, 0x244}).call(func_802CFD88, {{list, 544}});
    EXPECT_EQ(h.v0(), list);
    ASSERT_EQ(matrix.calls().size(), 1u);
    EXPECT_EQ(matrix.calls()[0].a[0], 2u);
    const uint32_t head[] = {0x06000000, 0x02017568, 0x01010040, 0x00360040, 0x06000000, 0x02017598};
    for (uint32_t w = 0; w < 6; ++w) {
        EXPECT_EQ(h.rdram.word(list + 4 * w), head[w]) << w;
    }
    expect_tiles(h, list + 24);
    const uint32_t tail[] = {0x06000000, 0x020175C8, 0xB8000000, 0};
    for (uint32_t w = 0; w < 4; ++w) {
        EXPECT_EQ(h.rdram.word(list + 66 * 8 + 4 * w), tail[w]) << w;
    }
}

TEST(Group15_156, ExhaustedPoolGivesNoList) {
    Fake<fn::func_80278F2C> take([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_802CFC68> matrix;
    Fake<fn::func_802CF804> vertices;
    Harness h;
    h.sets({reg::v0}).args({2, 3, 4}).call(func_802CFD88);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(matrix.calls().empty());
    EXPECT_TRUE(vertices.calls().empty());
}

TEST(Group15_156, CounterBookkeeping) {
    struct Case {
        uint32_t mode;
        int16_t counter;
        int16_t expected;
    };
    // previous value 7
    for (const Case c : {Case{1, 12, 7}, Case{0, 12, 11}, Case{2, 0, -1}, Case{0, -32768, 32767}}) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.counter);
        Harness h;
        half(h, 0x80330F30, 7);
        half(h, 0x80330F34, 99);
        half(h, 0x8032DF08, c.counter);
        h.sets({reg::v0}).args({c.mode, 0x11111111, 0x22222222}).call(func_802D01E0, {{0x80330F30, 2}, {0x80330F34, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80330F34)), c.expected);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80330F30)), c.counter);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x11111111u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x22222222u);
    }
}
