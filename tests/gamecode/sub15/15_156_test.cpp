// Tiled background and textured quad display lists.
#include "game_dl_kit.h"
#include "qeld/dl/draw_call_record.h"
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::sub15::half;

namespace {

// `cursor` is the address of a word that holds the list pointer, not of the list itself: the tile
// builder reads the pointer there, writes its commands at `list` and stores the advanced pointer
// back.
constexpr uint32_t cursor = 0x80300000;
constexpr uint32_t list = 0x80340000;
constexpr uint32_t tile_addresses = 0x80310000;

// Kind 3 names the tile table at tile_addresses, tile n of which is 0x0B000000 + n * 0x800;
// layer 2 starts at tile 23; the vertices of tile n are at 0x80320000 + n * 0x40.
struct Background {
    // The address checked here is the table word planted for kind 3, so a wrong kind fails on this
    // line before any tile is compared.
    Fake<fn::func_80277F50> resolve{[](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x0A001000u);
        set_gpr(ctx, reg::v0, tile_addresses);
    }};
    // The value returned depends on the tile number in a0, which lets the finished list show which
    // tile's vertices went into it. The spacing of 0x40 is room for four vertices of 16 bytes.
    Fake<fn::func_802CF804> vertices{[](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a1), 0x44u);
        set_gpr(ctx, reg::v0, 0x80320000 + gpr(ctx, reg::a0) * 0x40);
    }};

    explicit Background(Harness& h) {
        // Offset 12 is entry 3 of a table of words, the entry for kind 3.
        h.rdram.write_words(0x80330F00 + 12, {0x0A001000});
        h.rdram.write_words(0x803612CC + 32, {23});
        // Tiles 23 to 45 are drawn from these 50 entries. The neighbours are filled too, so a
        // wrong tile number yields a different address that can be recognised, not a zero.
        for (uint32_t n = 0; n < 50; ++n) {
            h.rdram.write_words(tile_addresses + 4 * n, {0x0B000000 + n * 0x800});
        }
    }
};

void expect_tiles(Harness& h, uint32_t at) {
    // Three rows of three: a step of 1 within a row and 10 from row to row, starting at the
    // layer's first tile, 23.
    const uint32_t tiles[] = {23, 24, 25, 33, 34, 35, 43, 44, 45};
    for (uint32_t k = 0; k < 9; ++k) {
        const uint32_t n = tiles[k];
        // Seven commands for one tile. For tile 23 the image is 0x0B00B800, kept as a segmented
        // address, while the vertices at 0x803205C0 appear as 0x003205C0, without the top bit. In
        // 0x04300040 the second byte is (4 - 1) << 4 and the low half is 4 * 16 bytes.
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
    // Emptied just before the call so that the count of 18 below covers this call alone.
    call_log().clear();
    // The arguments carry extra bits above the low byte: 0x103 has to act as kind 3, 0x202 as
    // layer 2 and 0x144 as 0x44. The list range is nine tiles of seven commands, 63 * 8 = 504
    // bytes.
    h.args({cursor, 0x103, 0x202, 0x144}).call(func_802CFA2C, {{cursor, 4}, {list, 63 * 8}});
    EXPECT_EQ(h.rdram.word(cursor), list + 63 * 8);
    expect_tiles(h, list);
    // Two calls for a tile, strictly alternating: the tile table is resolved again for every tile,
    // then that tile's vertices are made.
    ASSERT_EQ(call_log().size(), 18u);
    for (uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(call_log()[2 * k].callee, fn::func_80277F50);
        EXPECT_EQ(call_log()[2 * k + 1].callee, fn::func_802CF804);
    }
    // Call 4, counted from zero, is the middle tile: 23 + 10 + 1 = 34.
    EXPECT_EQ(bg.vertices.calls()[4].a[0], 34u);
}

TEST(Group15_156, LayerListUnderItsMatrix) {
    Fake<fn::func_80278F2C> take([](uint8_t*, velkor_context* ctx) {
        // 544 bytes are 68 commands: three before the tiles, 63 for the tiles and two after them.
        EXPECT_EQ(gpr(ctx, reg::a0), 544u);
        set_gpr(ctx, reg::v0, list);
    });
    Fake<fn::func_802CFC68> matrix([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360040); });
    Harness h;
    Background bg(h);
    // Here the layer comes first and the kind second, the reverse of the order in which
    // func_802CFA2C takes them.
    h.sets({reg::v0}).args({0x302, 0x103, 0x244}).call(func_802CFD88, {{list, 544}});
    EXPECT_EQ(h.v0(), list);
    ASSERT_EQ(matrix.calls().size(), 1u);
    EXPECT_EQ(matrix.calls()[0].a[0], 2u);
    // The matrix address returned by the fake, 0x80360040, is the fourth word with its top bit
    // cleared. These six words are 24 bytes, which is why the tiles are expected from list + 24.
    const uint32_t head[] = {0x06000000, 0x02017568, 0x01010040, 0x00360040, 0x06000000, 0x02017598};
    for (uint32_t w = 0; w < 6; ++w) {
        EXPECT_EQ(h.rdram.word(list + 4 * w), head[w]) << w;
    }
    expect_tiles(h, list + 24);
    const uint32_t tail[] = {0x06000000, 0x020175C8, 0xB8000000, 0};
    for (uint32_t w = 0; w < 4; ++w) {
        // Command 66 follows the 3 + 63 before it, so the tail begins at byte 528 and ends exactly
        // at 544.
        EXPECT_EQ(h.rdram.word(list + 66 * 8 + 4 * w), tail[w]) << w;
    }
}

// The tiles go through the list pointer kept in a word of the frame, already past the three
// commands before them, with the kind and the layer in their own places.
TEST(Group15_156, TilesAreAppendedThroughAFrameWord) {
    Fake<fn::func_80278F2C> take([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, list); });
    Fake<fn::func_802CFC68> matrix([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360040); });
    Fake<fn::func_802CFA2C> tiles([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t cursor = gpr(ctx, reg::a0);
        EXPECT_EQ(cursor % 4, 0u);
        // A word below the initial stack top belongs to the frame of the function under test,
        // since the stack grows downwards.
        EXPECT_LT(cursor, gvda::testing::stack_top);
        EXPECT_EQ(lw(rdram, cursor), list + 24);
        // The fake writes no commands but moves the pointer by 504 bytes, as the real builder
        // does. The caller must read the word back afterwards; with a stale copy its last two
        // commands would land at command 3 instead of 66.
        sw(rdram, cursor, lw(rdram, cursor) + 9 * 7 * 8);
    });
    Harness h;
    h.sets({reg::v0}).args({0x302, 0x103, 0x244}).call(func_802CFD88, {{list, 544}});
    ASSERT_EQ(tiles.calls().size(), 1u);
    EXPECT_EQ(tiles.calls()[0].a[1], 3u);    // kind: a1's byte
    EXPECT_EQ(tiles.calls()[0].a[2], 2u);    // layer: a0's byte
    EXPECT_EQ(tiles.calls()[0].a[3], 0x44u); // a2's byte
    EXPECT_EQ(h.rdram.word(list + 66 * 8), 0x06000000u);
    EXPECT_EQ(h.rdram.word(list + 67 * 8), 0xB8000000u);
}

TEST(Group15_156, ExhaustedPoolGivesNoList) {
    // A zero from the pool has to end the work before the matrix is made or a tile is laid, and it
    // comes back as the result.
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
        // 99 is none of the expected results, so a store that never happens shows up.
        half(h, 0x80330F34, 99);
        half(h, 0x8032DF08, c.counter);
        h.sets({reg::v0}).args({c.mode, 0x11111111, 0x22222222}).call(func_802D01E0, {{0x80330F30, 2}, {0x80330F34, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80330F34)), c.expected);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80330F30)), c.counter);
        // a1 and a2 are found in the caller's argument slots, at 4 and 8 bytes above the stack
        // pointer at entry, where the MIPS calling convention reserves room for them.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x11111111u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x22222222u);
    }
}

namespace {

constexpr uint32_t element = 0x80305000;
constexpr uint32_t quad_vertices = 0x80350000, quad_list = 0x80351000;
constexpr uint32_t last_texture = 0x803612E0;

struct WaterQuadKit {
    Harness h;
    // The pool's answers in the order of the requests, vertices first and list second. They are
    // read at call time, so a test may replace them after construction; a third request makes `at`
    // throw.
    std::vector<uint32_t> blocks = {quad_vertices, quad_list};
    size_t next_block = 0;
    std::vector<uint32_t> asked;
    // The lambda holds `this`, so a kit must stay where it was constructed and not be copied or
    // moved.
    Fake<fn::func_80278F2C> pool{[this](uint8_t*, velkor_context* c) {
        asked.push_back(gpr(c, reg::a0));
        set_gpr(c, reg::v0, blocks.at(next_block++));
    }};
    Fake<fn::func_802D0254> vertex;
    // Mode, alpha 0xB4, texture `texture`, corners (10, -20) .. (70, -80), angle 0x1000, speed
    // 0x100, scale 4; the last texture loaded `last`; the counter moved when `moved`.
    WaterQuadKit(int16_t mode, int16_t texture, int16_t last, bool moved) {
        half(h, element, mode);
        half(h, element + 2, 0x12B4);
        half(h, element + 4, texture);
        // Each corner is a pair of halfwords, x then z, four bytes apart. The last pair ends at
        // 0x16, where the angle begins.
        for (int k = 0; k < 4; ++k) {
            half(h, element + 6 + 4 * k, static_cast<int16_t>(10 + 20 * k));
            half(h, element + 8 + 4 * k, static_cast<int16_t>(-20 - 20 * k));
        }
        half(h, element + 0x16, 0x1000);
        half(h, element + 0x18, 0x0100);
        half(h, element + 0x1A, 4);
        half(h, last_texture, last);
        half(h, 0x80330F30, 7);
        // These two halfwords are the pair that func_802D01E0 maintains: 7 against 6 counts as
        // moved, 7 against 7 as standing still.
        half(h, 0x80330F34, moved ? 6 : 7);
        for (uint32_t n = 0; n < 4; ++n) {
            h.rdram.write_words(0x80330F44 + 4 * n, {0x00380000 + 0x1000 * n});
        }
    }
    void call() {
        // The low half of a0, 0xFF38, is the height -200; the 1 above it must be ignored. The list
        // range of 64 bytes fits the longest list, eight commands.
        h.args({0x0001FF38, element}).sets({reg::v0})
            .call(func_802D0484, {{element, 28}, {last_texture, 2}, {quad_list, 64}});
    }
    std::vector<uint32_t> list_words(size_t commands) {
        std::vector<uint32_t> out;
        for (uint32_t w = 0; w < 2 * commands; ++w) {
            out.push_back(h.rdram.word(quad_list + 4 * w));
        }
        return out;
    }
};

} // namespace

TEST(Group15_156, AWaterQuadLoadsANewTextureAndLaysItsCornersAtTheHeight) {
    WaterQuadKit k(0, 3, 2, true);
    k.call();
    EXPECT_EQ(k.h.v0(), quad_list);
    // Four vertices of 16 bytes, then eight commands of 8 bytes; the two sizes merely happen to be
    // equal.
    EXPECT_EQ(k.asked, (std::vector<uint32_t>{64, 64}));
    EXPECT_EQ(k.h.rdram.half(element + 0x16), 0x1100u); // the counter moved: the angle turns by its speed
    ASSERT_EQ(k.vertex.calls().size(), 4u);
    // Corner i is turned by i * 0x4000, held as a signed halfword: 0x8000 reads as -0x8000 and
    // 0xC000 as -0x4000.
    const int16_t turns[4] = {0, 0x4000, -0x8000, -0x4000};
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& v = k.vertex.calls()[i];
        EXPECT_EQ(v.a[0], quad_vertices);
        EXPECT_EQ(v.a[1], i);
        EXPECT_EQ(static_cast<int16_t>(v.a[2]), 10 + 20 * static_cast<int32_t>(i));
        EXPECT_EQ(static_cast<int16_t>(v.a[3]), -200); // the height, a0's low half
        const auto s = v.stack_words<5>();
        // the corner's z is read signed: the whole word is the sign-extended s16
        EXPECT_EQ(s[0], static_cast<uint32_t>(-20 - 20 * static_cast<int32_t>(i)));
        // The vertices get the angle after it was advanced, not the 0x1000 the element held at
        // entry.
        EXPECT_EQ(static_cast<int16_t>(s[1]), 0x1100);
        EXPECT_EQ(static_cast<int16_t>(s[2]), turns[i]);
        EXPECT_EQ(bits_to_f32(s[3]), 4.0f);
        EXPECT_EQ(s[4] & 0xFF, 0xB4u);
    }
    EXPECT_EQ(k.list_words(8), (std::vector<uint32_t>{0xFD100000, 0x00383000, 0xE8000000, 0, 0xF5100000, 0x07000000,
                                                      0xE6000000, 0, 0xF3000000, 0x073FF100, 0x04300040,
                                                      quad_vertices & 0x1FFFFFFF, 0x06000000, 0x02017350,
                                                      0xB8000000, 0}));
    EXPECT_EQ(k.h.rdram.half(last_texture), 3u);
}

TEST(Group15_156, AWaterQuadCornerIsReadSigned) {
    WaterQuadKit k(0, 3, 2, true);
    half(k.h, element + 6, -30);
    // 0x7F00 + 0x0200 = 0x8100, which is -0x7F00 as a signed halfword. The whole stack word is
    // compared below, so the sign must reach the upper half as well.
    half(k.h, element + 0x16, 0x7F00); // the turn by the speed wraps to a negative angle
    half(k.h, element + 0x18, 0x0200);
    half(k.h, element + 0x1A, -4);
    k.call();
    ASSERT_EQ(k.vertex.calls().size(), 4u);
    EXPECT_EQ(k.vertex.calls()[0].a[2], static_cast<uint32_t>(-30));
    EXPECT_EQ(k.h.rdram.half(element + 0x16), 0x8100u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(k.vertex.calls()[i].stack[1], static_cast<uint32_t>(-0x7F00)) << i;
        EXPECT_EQ(bits_to_f32(k.vertex.calls()[i].stack[3]), -4.0f) << i;
    }
}

TEST(Group15_156, AWaterQuadOfTheLoadedTextureOnlyDrawsAndMirrorsInMode1) {
    WaterQuadKit k(1, 3, 3, false);
    k.call();
    // With the texture already loaded the five loading commands drop out, leaving three commands,
    // 24 bytes. The choice is therefore made before the list is requested.
    EXPECT_EQ(k.asked, (std::vector<uint32_t>{64, 24}));
    EXPECT_EQ(k.h.rdram.half(element + 0x16), 0x1000u); // the counter stood still
    ASSERT_EQ(k.vertex.calls().size(), 4u);
    // Mode 1 turns the other way, by -i * 0x4000: corners 1 and 3 swap their turns, and -0xC000
    // wraps to 0x4000.
    const int16_t turns[4] = {0, -0x4000, -0x8000, 0x4000};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int16_t>(k.vertex.calls()[i].stack[2]), turns[i]) << i;
    }
    EXPECT_EQ(k.list_words(3), (std::vector<uint32_t>{0x04300040, quad_vertices & 0x1FFFFFFF, 0x06000000, 0x02017350,
                                                      0xB8000000, 0}));
}

TEST(Group15_156, WaterTextureOneIsLoadedAsIntensityAlpha) {
    WaterQuadKit k(0, 1, 2, false);
    k.call();
    // Against the colour case, 0x10 becomes 0x70 in both format words: the format field goes from
    // 0 to 3 and the texel size stays 2.
    EXPECT_EQ(k.list_words(3), (std::vector<uint32_t>{0xFD700000, 0x00381000, 0xE8000000, 0, 0xF5700000, 0x07000000}));
    EXPECT_EQ(k.h.rdram.half(last_texture), 1u);
    WaterQuadKit zero(0, 0, 2, false); // texture 0 is colour
    zero.call();
    EXPECT_EQ(zero.list_words(3), (std::vector<uint32_t>{0xFD100000, 0x00380000, 0xE8000000, 0, 0xF5100000, 0x07000000}));
    EXPECT_EQ(zero.h.rdram.half(last_texture), 0u);
}

TEST(Group15_156, AWaterQuadWithoutMemoryGivesZero) {
    for (const auto& blocks : {std::vector<uint32_t>{0, quad_list}, std::vector<uint32_t>{quad_vertices, 0}}) {
        WaterQuadKit k(0, 3, 2, true);
        k.blocks = blocks;
        k.call();
        EXPECT_EQ(k.h.v0(), 0u);
        // Both blocks are requested even when the first answer is zero. On failure the texture
        // record and the angle keep their old values, although the counter moved.
        EXPECT_EQ(k.asked.size(), 2u);
        EXPECT_TRUE(k.vertex.calls().empty());
        EXPECT_EQ(k.h.rdram.half(last_texture), 2u);
        EXPECT_EQ(k.h.rdram.half(element + 0x16), 0x1000u);
    }
}

TEST(Group15_156, TheInterpreterLoadsTheWaterTextureAndItsFourVertices) {
    WaterQuadKit k(0, 3, 2, true);
    k.call();
    // segment 2 holds the drawing list: here only its end
    constexpr uint32_t segment_two = 0x80360000;
    // The quad's list calls address 0x02017350, which is segment 2 plus 0x17350. Without an end
    // command there the interpreter would run on into whatever the memory holds.
    k.h.rdram.write_words(segment_two + 0x17350, {0xB8000000, 0});
    for (uint32_t w = 0; w < 16; ++w) {
        // The vertex function is faked and fills nothing in, so the test plants 16 different
        // words, four to a vertex; a shifted or swapped vertex then fails the comparison.
        k.h.rdram.write_words(quad_vertices + 4 * w, {0x01010101u * (w + 1)});
    }
    auto rig = gvda::testing::interpret(k.h.rdram, quad_list, 0, {{2, segment_two}});
    const QELD::RDP& rdp = rig->state->rdp;
    EXPECT_EQ(rdp.textureImage.address, 0x00383000u);
    EXPECT_EQ(rdp.textureImage.fmt, 0);
    EXPECT_EQ(rdp.textureImage.siz, 2);
    EXPECT_EQ(rdp.tiles[7].fmt, 0);
    EXPECT_EQ(rdp.tiles[7].siz, 2);
    const auto& loads = rig->state->workload().drawData.loadOperations;
    ASSERT_EQ(loads.size(), 1u);
    const auto load = QELD::readRecord<QELD::LoadOperation>(loads[0]);
    EXPECT_EQ(load.type, QELD::LoadOperationType::Block);
    EXPECT_EQ(load.tileIndex, 7);
    EXPECT_EQ(load.textureImage.address, 0x00383000u);
    // 0x3FF is the last texel, so 1024 texels of 16 bits are loaded, 0x800 bytes in all.
    EXPECT_EQ(load.lrs, 0x3FFu);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(rig->state->rsp.vertexInput[i], rig->rdram.data() + (quad_vertices & 0x1FFFFFFF) + 16 * i, 16), 0)
            << i;
    }
}
