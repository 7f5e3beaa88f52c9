// Water surfaces, scrolling textures and graph-node display routines.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs the water, scrolling and display routines on planted regions, tables and records, with
// fakes for their helpers, and checks the memory and command words they leave. The graph node
// routines take a context number and a node, and do their drawing work only for context 1. Those
// that build a list take a pool block, write 8-byte commands into it, put a layer number in the
// high byte of the halfword at node + 2, and return the list. A refused block leads to a result of
// 0 or to no commands at all.
constexpr uint32_t regions = 0x80300000;
constexpr uint32_t graph_node = 0x80301000;
// This word holds the address where the next command goes. Routines that append to the running
// list write there and move it on.
constexpr uint32_t dl_head = 0x8033B06C;
// The upper end of the pool. A block lies below the earlier ones, so expected addresses are worked
// out by subtracting sizes from here.
constexpr uint32_t pool_block = 0x80310000;

// The frame pool, as its callers use it: blocks handed out from `pool_block` down, 0 when
// `room` is used up.
struct FramePool {
    uint32_t room;
    uint32_t next = pool_block;
    // The sizes as asked for, before rounding, with refused requests included.
    std::vector<uint32_t> sizes;
    Fake<fn::func_80278F2C> fake{[this](uint8_t*, velkor_context* c) {
        // Rounds up to a multiple of 8, so a request for 17 bytes uses 24.
        const uint32_t size = (gpr(c, reg::a0) + 7) & ~7u;
        sizes.push_back(gpr(c, reg::a0));
        // A refusal leaves `room` and `next` as they were, so a smaller request could still
        // succeed afterwards.
        if (size > room) {
            returns(c, 0);
            return;
        }
        room -= size;
        next -= size;
        returns(c, next);
    }};
    explicit FramePool(uint32_t bytes) : room(bytes) {}
};

// Layout: a count in the first halfword, then rows of six halfwords, 12 bytes each. The first
// halfword of a row is the region's id and the last its height, so row k has its height at regions
// + 2 + 12k + 10.
void plant_regions(Harness& h, std::initializer_list<std::array<int16_t, 6>> entries) {
    h.rdram.write_words(0x80361184, {regions});
    put_s16(h, regions, static_cast<int16_t>(entries.size()));
    put_s16_rows(h, regions + 2, entries);
}

} // namespace

// Inputs up to the low level give 31 and 1600 gives 2816; 1599 gives 1024. The result goes into
// all regions once, and the flag at 0x80330F40 holds back further writes until a call with another
// context clears it.
TEST(Group14_162, WaterHeightsOncePerDrawingRun) {
    struct Case {
        float input;
        int16_t want;
    };
    // The low level (f64 at 0x80338160) planted as 500.0.
    for (const Case& c : {Case{400.0f, 31}, Case{500.0f, 31}, Case{1599.0f, 1024}, Case{1600.0f, 2816}}) {
        Harness h;
        plant_regions(h, {{1, 0, 0, 10, 10, 5}, {2, 0, 0, 10, 10, 6}});
        h.rdram.write_f64(0x80338160, 500.0);
        h.rdram.write_f32(0x80330F3C, c.input);
        // 26 bytes are the count and two rows of 12.
        h.args({1, graph_node}).sets({reg::v0}).call(func_802D0080, {{regions, 26}, {0x80330F40, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(regions + 2 + 10)), c.want);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(regions + 14 + 10)), c.want);
        EXPECT_EQ(h.rdram.word(0x80330F40), 1u);
        // A second drawing call leaves the heights; another context clears the flag.
        put_s16(h, regions + 12, 77);
        h.args({1, graph_node}).call(func_802D0080);
        // The planted 77 survives because the flag is still set; a repeated write would have put
        // the level back.
        EXPECT_EQ(h.rdram.half(regions + 12), 77u);
        h.args({2, graph_node}).call(func_802D0080, {{0x80330F40, 4}});
        EXPECT_EQ(h.rdram.word(0x80330F40), 0u);
    }
}

// Follows the node's parameter through tint, texture and region lists to the finished commands,
// and through the exits that return 0. The tint byte is checked on those exits as well.
TEST(Group14_162, WaterDisplayList) {
    struct Case {
        const char* name;
        int32_t parameter;
        // Three regions need 48 bytes, so 16 are too few.
        uint32_t pool_bytes;
        bool has_regions;
        // Only parameter 0x1205 depends on it: 1023 gives no list and 1024 goes on to the save
        // flags.
        float view_height;
        // For 0x1205 a result of 1 suppresses the list, while 2 lets it be built.
        uint32_t save_bits;
        uint32_t texture;
        bool built;
        int8_t want_tint;
    };
    const Case cases[] = {
        {"plain", 0x501, 0x1000, true, 0, 0, 0x80400000, true, 0},
        {"tint 1", 0x702, 0x1000, true, 0, 0, 0x80400000, true, 1},
        {"tint 2", 0x851, 0x1000, true, 0, 0, 0x80400000, true, 2},
        {"no regions", 0x501, 0x1000, false, 0, 0, 0x80400000, false, 0},
        {"pool exhausted", 0x501, 16, true, 0, 0, 0x80400000, false, 0},
        {"no texture", 0x501, 0x1000, true, 0, 0, 0, false, 0},
        {"drained: view too low", 0x1205, 0x1000, true, 1023, 0, 0x80400000, false, 0},
        {"drained: save flag", 0x1205, 0x1000, true, 1024, 1, 0x80400000, false, 0},
        {"drained level, full", 0x1205, 0x1000, true, 1024, 2, 0x80400000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePool pool(c.pool_bytes);
        Fake<fn::func_8027A1C8> save([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.save_bits); });
        Fake<fn::func_802D0C84> texture([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.texture); });
        // The leading commands: one pipe sync.
        Fake<fn::func_802D0F28> lead([](uint8_t* r, velkor_context* ctx) {
            // a1 points to the caller's write position and not to the commands. The fake has to
            // move that position by 8, or the region commands would overwrite the sync.
            const uint32_t cursor = gpr(ctx, reg::a1);
            const uint32_t at = lw(r, cursor);
            sw(r, at, 0xE7000000);
            sw(r, at + 4, 0);
            sw(r, cursor, at + 8);
        });
        // Region 2 has no list.
        Fake<fn::func_802D0BB0> region([](uint8_t*, velkor_context* ctx) {
            // Packs id and height into the returned address, so the finished list shows which
            // region each command came from. The 0 for region 2 has to leave no command and no
            // gap.
            returns(ctx, gpr(ctx, reg::a0) == 2 ? 0 : 0x80500000 + gpr(ctx, reg::a0) * 0x100 + gpr(ctx, reg::a1));
        });
        Harness h;
        if (c.has_regions) {
            // The negative id and height show that both halfwords are sign-extended when they are
            // passed on.
            plant_regions(h, {{1, 0, 0, 0, 0, 5}, {2, 0, 0, 0, 0, 6}, {-3, 0, 0, 0, 0, -7}});
        }
        // The halfword at +2 starts as 0x0012. A built list changes its high byte to 7 and keeps
        // the 0x12.
        h.rdram.write_words(graph_node, {0x00AB0012});
        h.rdram.write_words(graph_node + 0x18, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_f32(0x8033C6C0, c.view_height);
        put_s16(h, 0x8032DDF4, 5);
        // An old tint outside the expected values, so that a result of 0 proves the byte was
        // written.
        h.rdram.write(0x80330F38, {0x09});
        // The first range spans the regions, the node and the pool, which lie together below
        // 0x80320000.
        h.args({1, graph_node}).sets({reg::v0}).call(func_802D104C, {{0x80300000, 0x20000}, {0x80330F38, 1},
                                                                    {0x803612E0, 2}});
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80330F38)), c.want_tint);
        // the drained level asks the save flags of the file (5 - 1) and course 2
        const bool asks = c.parameter == 0x1205 && c.view_height >= 1024.0f;
        ASSERT_EQ(save.calls().size(), asks ? 1u : 0u);
        if (asks) {
            EXPECT_EQ(save.calls()[0].a[0], 4u);
            EXPECT_EQ(save.calls()[0].a[1], 2u);
        }
        if (!c.built) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(graph_node + 2), 0x0012u);
            continue;
        }
        const uint32_t dl = h.v0();
        // 8 bytes for each region, and 24 for the leading sync, the closing list call and the end
        // command. The skipped region leaves the last 8 bytes unused.
        EXPECT_EQ(pool.sizes[0], 8u * 3 + 24);
        EXPECT_EQ(dl, pool_block - 48);
        EXPECT_EQ(h.rdram.half(graph_node + 2), 0x0712u);
        EXPECT_EQ(h.rdram.half(0x803612E0), 0xFFFFu);
        EXPECT_EQ(texture.calls()[0].a[0], static_cast<uint32_t>(c.parameter));
        ASSERT_EQ(region.calls().size(), 3u);
        EXPECT_EQ(region.calls()[2].a[0], 0xFFFFFFFDu);
        EXPECT_EQ(region.calls()[2].a[1], 0xFFFFFFF9u);
        EXPECT_EQ(region.calls()[2].a[2], c.texture);
        // Region 1: 0x80500105; region -3: 0x80500000 - 0x300 - 7; both masked.
        const uint32_t region_1 = (0x80500000u + 0x100 + 5) & 0x1FFFFFFF;
        const uint32_t region_3 = (0x80500000u - 0x300 - 7) & 0x1FFFFFFF;
        // 0x06 calls another display list and 0xB8 ends this one. Region 2 had no list, so region
        // -3 follows region 1 directly.
        const uint32_t words[] = {0xE7000000, 0, 0x06000000, region_1, 0x06000000, region_3,
                                  0x06000000, 0x02017670, 0xB8000000, 0};
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(h.rdram.word(dl + 4 * i), words[i]) << i;
        }
    }
}

// Any other work would be visible: the planted tint 2 would change, or the pool would record a
// request.
TEST(Group14_162, WaterDisplayListOutsideTheDrawingPass) {
    FramePool pool(0x1000);
    Harness h;
    plant_regions(h, {{1, 0, 0, 0, 0, 5}});
    h.rdram.write(0x80330F38, {0x02});
    h.args({2, graph_node}).sets({reg::v0}).call(func_802D104C);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(0x80330F38), 2u);
    EXPECT_TRUE(pool.sizes.empty());
}

// The tint selects the vertex colour: 0 is white, 1 drops blue, and 2 drops green and blue. The
// texture coordinates come from the sine and cosine of the sum of two angles.
TEST(Group14_162, WaterVertex) {
    struct Case {
        int8_t tint;
        uint32_t g, b;
    };
    for (const Case& c : {Case{0, 255, 255}, Case{1, 255, 0}, Case{2, 0, 0}}) {
        Fake<fn::func_802D2210> vertex;
        Harness h;
        plant_sine(h, 0x3000, 0.5f);
        // The cosine is read from the sine table a quarter turn, 0x4000, further on.
        plant_sine(h, 0x7000, -0.25f); // the cosine of 0x3000
        h.rdram.write(0x80330F38, {static_cast<uint8_t>(c.tint)});
        // A + B = 0x1000 + 0x2000; scale 1.0: k = (32 - 1) x 32 = 992.
        h.args({0x80320000, 3, 0xFFFF8001, 0x12345678})
            .stack_args({0x0000FFFE, 0x00001000, 0x00002000, f32_to_bits(1.0f), 0x1C8});
        h.call(func_802D0254);
        ASSERT_EQ(vertex.calls().size(), 1u);
        const auto& call = vertex.calls()[0];
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x80320000, 3, 0xFFFF8001, 0x5678}));
        EXPECT_EQ(call.stack[0], 0xFFFFFFFEu);      // z
        EXPECT_EQ(call.stack[1], 496u);             // s = 992 x 0.5
        EXPECT_EQ(call.stack[2], static_cast<uint32_t>(-248)); // t = 992 x -0.25
        EXPECT_EQ(call.stack[3], 255u);
        EXPECT_EQ(call.stack[4], c.g);
        EXPECT_EQ(call.stack[5], c.b);
        EXPECT_EQ(call.stack[6], 0xC8u);
    }
}

// The step is added only when the two stamps differ, but the wrap at 1024 is applied either way:
// 1000 + 30 = 1030 becomes 6, and a stored 1030 becomes 6 without a step.
TEST(Group14_162, WrapScroll) {
    struct Case {
        int16_t value, step;
        bool stamps_differ;
        int16_t want;
    };
    // The wrap takes off or adds 1024 once and is no full modulo. 32760 + 30 overflows to -32746,
    // and one correction leaves -31722, still far outside the range.
    for (const Case& c : {Case{1000, 30, true, 6}, Case{-1000, -30, true, -6}, Case{1000, 30, false, 1000},
                          Case{1030, 30, false, 6}, Case{-1023, 0, true, -1023}, Case{-1024, 0, true, 0},
                          Case{1024, 0, true, 0}, Case{1023, 0, true, 1023},
                          Case{32760, 30, true, -31722}}) { // the sum is cut to s16 before the wrap
        Harness h;
        constexpr uint32_t values = 0x80300000;
        // The step is the first halfword of the data, and index 7 places the value at byte 14.
        put_s16(h, values, c.step);
        put_s16(h, values + 14, c.value);
        put_s16(h, 0x80330F30, 5);
        put_s16(h, 0x80330F34, c.stamps_differ ? 6 : 5);
        h.args({values, 7}).call(func_802D1330, {{values + 14, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(values + 14)), c.want) << c.value << " " << c.step;
    }
}

// A search through entries of 36 bytes with the id at +0, the data address at +0x0C and the layer
// at +0x20. The match is scrolled and then built, and its layer goes into the node.
TEST(Group14_162, ScrolledSurfaceFindsTheFirstMatchingId) {
    constexpr uint32_t table = 0x803311A4;
    for (int32_t id : {7, 8, 9}) {
        // Setting the top bit marks an address as converted, so the later checks can tell it from
        // the raw table value.
        Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* c) { returns(c, gpr(c, reg::a0) | 0x80000000); });
        Fake<fn::func_802D1330> scroll;
        Fake<fn::func_802D18B4> build([](uint8_t*, velkor_context* c) { returns(c, 0x80456000); });
        Harness h;
        // Entries: id 7 (layer 4), id 8 (layer 6), id 8 again (layer 1), end.
        h.rdram.write_words(table, {7, 0, 0, 0x07001000});
        h.rdram.write_words(table + 0x20, {4});
        h.rdram.write_words(table + 36, {8, 0, 0, 0x07002000});
        h.rdram.write_words(table + 36 + 0x20, {6});
        // A second entry with id 8 but other data and another layer. If the search went on past
        // the first match, layer 1 would appear in the node.
        h.rdram.write_words(table + 72, {8, 0, 0, 0x07003000});
        h.rdram.write_words(table + 72 + 0x20, {1});
        h.rdram.write_words(graph_node, {0x00000034});
        h.rdram.write_words(graph_node + 0x18, {static_cast<uint32_t>(id)});
        h.args({1, graph_node}).sets({reg::v0}).call(func_802D1CDC, {{graph_node + 2, 2}});
        if (id == 9) {
            EXPECT_EQ(h.v0(), 0u);
            // With an unknown id the routine stops before it converts an address or scrolls
            // anything.
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 0x80456000u);
        // The layer replaces the high byte and the low byte stays: 0x0034 with layer 4 becomes
        // 0x0434.
        EXPECT_EQ(h.rdram.half(graph_node + 2), id == 7 ? 0x0434u : 0x0634u);
        const uint32_t data = (id == 7 ? 0x07001000u : 0x07002000u) | 0x80000000;
        EXPECT_EQ(scroll.calls()[0].a[0], data);
        // The same value index as in the wrap test, so the scroll changes the halfword at byte 14
        // of the data.
        EXPECT_EQ(scroll.calls()[0].a[1], 7u);
        EXPECT_EQ(build.calls()[0].a[0], data);
        EXPECT_EQ(build.calls()[0].a[1], id == 7 ? table : table + 36);
        EXPECT_EQ(build.calls()[0].a[2], 1u);
    }
    Harness h;
    // The same node in another context: 0 is returned and no entry is needed.
    h.args({2, graph_node}).sets({reg::v0}).call(func_802D1CDC);
    EXPECT_EQ(h.v0(), 0u);
}

// The list is built when the context is 1, the counter is at least 10, bit 0x2 of the flags is
// clear and 16 bytes are free. The unbuilt cases break one of these conditions each; flag 0x1 does
// not matter.
TEST(Group14_162, FixedListAfterTheCounter) {
    struct Case {
        uint32_t pass;
        int16_t counter;
        uint32_t flags, pool;
        bool built;
    };
    for (const Case& c : {Case{1, 10, 0x1, 0x100, true}, Case{1, 9, 0, 0x100, false}, Case{1, 10, 0x2, 0x100, false},
                          Case{1, 10, 0, 8, false}, Case{2, 10, 0, 0x100, false}}) {
        FramePool pool(c.pool);
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Harness h;
        put_s16(h, 0x8033B264, c.counter);
        h.rdram.write_words(graph_node, {0x00000034});
        h.args({c.pass, graph_node}).sets({reg::v0}).call(func_802D2360, {{pool_block - 16, 16}, {graph_node + 2, 2}});
        if (!c.built) {
            EXPECT_EQ(h.v0(), 0u);
            continue;
        }
        EXPECT_EQ(h.v0(), pool_block - 16);
        EXPECT_EQ(h.rdram.half(graph_node + 2), 0x0534u);
        // Two commands: a call of the fixed list at 0x0702A880, and the end.
        EXPECT_EQ(h.rdram.read(pool_block - 16, 16),
                  (std::vector<uint8_t>{0x06, 0, 0, 0, 0x07, 0x02, 0xA8, 0x80, 0xB8, 0, 0, 0, 0, 0, 0, 0}));
    }
}

// Checks several small routines on one record. Each is driven by a single byte, and neighbouring
// bytes are planted where a write must stay within bounds.
TEST(Group14_162, SelectorRecordHelpers) {
    constexpr uint32_t record = 0x80300000;
    // Only the low three bits matter: 0x04 draws and 0x08 does not.
    for (uint8_t bits : {0x00, 0x04, 0x08}) {
        Fake<fn::func_802D2EB8> draw;
        Harness h;
        h.rdram.write(record + 6, {bits});
        h.args({record, 0x12345678}).call(func_802D319C);
        ASSERT_EQ(draw.calls().size(), (bits & 7) ? 1u : 0u);
        if (bits & 7) {
            EXPECT_EQ(draw.calls()[0].a, (std::array<uint32_t, 4>{2, record, 0x12345678, 30}));
            EXPECT_EQ(draw.calls()[0].stack[0], 60u);
            EXPECT_EQ(draw.calls()[0].stack[1], 100u);
        }
    }
    Harness h;
    // The 4 after the cleared bytes, and the 5 and 6 before the second group, mark the borders.
    // Three bytes are cleared in each group, and then one separate word.
    h.rdram.write(record + 4, {1, 2, 3, 4});
    h.rdram.write(record + 0x6C, {5, 6, 7, 8, 9});
    h.rdram.write_words(0x80361318, {0xFFFF});
    h.args({record}).call(func_802D5778, {{record + 4, 3}, {record + 0x6E, 3}, {0x80361318, 4}});
    EXPECT_EQ(h.rdram.read(record + 4, 4), (std::vector<uint8_t>{0, 0, 0, 4}));
    EXPECT_EQ(h.rdram.read(record + 0x6C, 5), (std::vector<uint8_t>{5, 6, 0, 0, 0}));
    EXPECT_EQ(h.rdram.word(0x80361318), 0u);

    // The byte at +0x6D chooses the layer: 255 gives 1 and 254 gives 5. The low byte 0x34 of the
    // halfword is kept.
    for (uint8_t mark : {255, 254}) {
        Harness g;
        g.rdram.write(record + 2, {0x09, 0x34});
        g.rdram.write(record + 0x6D, {mark});
        g.args({record}).call(func_802D58E4, {{record + 2, 2}});
        EXPECT_EQ(g.rdram.half(record + 2), mark == 255 ? 0x0134u : 0x0534u);
    }
    // Kind 0 goes to one routine and kind 1 to the other. The different results show that the
    // chosen one's value is returned.
    for (uint8_t kind : {0, 1}) {
        Fake<fn::func_802D556C> one([](uint8_t*, velkor_context* c) { returns(c, 11); });
        Fake<fn::func_802D568C> other([](uint8_t*, velkor_context* c) { returns(c, 22); });
        Harness g;
        g.rdram.write(record + 7, {kind});
        g.args({record}).sets({reg::v0}).call(func_802D593C);
        EXPECT_EQ(g.v0(), kind ? 11u : 22u);
        EXPECT_EQ((kind ? one.calls() : other.calls())[0].a[0], record);
    }
}

// The range is not symmetric: 1.0 gives 127 but -1.0 gives -128. 0.5 x 127 = 63.5 gives 64.
// Negative results come back sign-extended to 32 bits, so -128 reads 0xFFFFFF80.
TEST(Group14_162, FloatToSignedByte) {
    struct Case {
        float x;
        uint32_t want;
    };
    // NaN has to give 0, the same as an input of zero.
    const float nan = std::nanf("");
    // K planted as 127.0.
    for (const Case& c : {Case{1.0f, 127}, Case{0.5f, 64}, Case{-1.0f, 0xFFFFFF80}, Case{-0.5f, 0xFFFFFFC0},
                          Case{0.0f, 0}, Case{nan, 0}}) {
        Harness h;
        h.rdram.write_f64(0x80338188, 127.0);
        h.float_args(c.x).sets({reg::v0}).call(func_802D43F8);
        EXPECT_EQ(h.v0(), c.want) << c.x;
    }
}

// The routine takes four 64-byte matrices and a 40-byte list, fills the matrices through its
// helpers and strings them together in the order translate, turn, turn, scale.
TEST(Group14_162, TransformedDisplayList) {
    FramePool pool(0x1000);
    Fake<fn::func_80325688> translate;
    Fake<fn::func_80325874> turn;
    Fake<fn::func_80325924> scale;
    Harness h;
    constexpr uint32_t record = 0x80300000;
    // From +0x08: two angles as integers, then the position 10, 20, 30 as floats.
    h.rdram.write_words(record + 0x08, {0x1000, 0x2000, 0x41200000, 0x41A00000, 0x41F00000});
    // The scale is this value divided by the planted 100: 50 / 100 = 0.5, which is 0x3F000000 on
    // all three axes.
    h.rdram.write_f32(record + 0x74, 50.0f);
    h.rdram.write_f64(0x80338190, 100.0);
    h.args({record}).sets({reg::v0}).call(func_802D4EDC, {{pool_block - 0x128, 0x128}});
    // The order of the takes differs from the order of use: both turn matrices are taken before
    // the translation, so their blocks lie above it.
    const uint32_t a = pool_block - 64, b = a - 64, t = b - 64, s = t - 64, list = s - 40;
    EXPECT_EQ(pool.sizes, (std::vector<uint32_t>{64, 64, 64, 64, 40}));
    EXPECT_EQ(h.v0(), list);
    EXPECT_EQ(translate.calls()[0].a, (std::array<uint32_t, 4>{t, 0x41200000, 0x41A00000, 0x41F00000}));
    ASSERT_EQ(turn.calls().size(), 2u);
    // The first turn is about the x axis and the second about the y axis; the axis is given by the
    // float 1.0 among zeros.
    EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{a, 0x1000, 0x3F800000, 0}));
    EXPECT_EQ(turn.calls()[0].stack[0], 0u);
    EXPECT_EQ(turn.calls()[1].a, (std::array<uint32_t, 4>{b, 0x2000, 0, 0x3F800000}));
    EXPECT_EQ(turn.calls()[1].stack[0], 0u);
    EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{s, 0x3F000000, 0x3F000000, 0x3F000000}));
    // The first matrix command carries the push bit, which saves the current matrix. The other
    // three multiply onto it without a push, so the list leaves a single entry to pop.
    const uint32_t words[] = {0x01040040, t, 0x01000040, a, 0x01000040, b, 0x01000040, s, 0xB8000000, 0};
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(h.rdram.word(list + 4 * i), words[i]) << i;
    }
    // Without room for every block there is no list.
    FramePool small(64 * 4);
    h.args({record}).sets({reg::v0}).call(func_802D4EDC);
    EXPECT_EQ(h.v0(), 0u);
}

// The current tick is copied to 0x80331358, and the word at 0x8033135C gets an earlier one. In
// context 1 that is the stamp stored before, and otherwise the tick minus 1. Only context 1 looks
// for the floor.
TEST(Group14_162, TickStampsAndTheFloorUnderThePlayer) {
    for (uint32_t pass : {1u, 0u}) {
        for (uint32_t floor : {0x80340000u, 0u}) {
            Fake<fn::func_80381900> find([&](uint8_t* r, velkor_context* c) {
                sw(r, gpr(c, reg::a3), floor);
                returns_f32(c, 0.0f);
            });
            Harness h;
            setup(h);
            put_s16(h, 0x8032DF08, 0x1234);
            // This old stamp has to be read before it is overwritten, or 0x8033135C would receive
            // 0x1234.
            put_s16(h, 0x80331358, 0x1200);
            h.rdram.write_words(player + 0xA0, {0x3F800000, 0x40000000, 0x40400000});
            put_s16(h, 0x80340000, 0x0015);
            // An old floor type: it stays outside context 1 and becomes 0 when the search finds
            // nothing.
            put_s16(h, 0x80361300, 0x77);
            h.args({pass, graph_node}).sets({reg::v0}).call(func_802D5D0C, {{0x80331358, 8}, {0x80361300, 16}});
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(0x80331358), 0x1234u);
            EXPECT_EQ(h.rdram.half(0x8033135C), pass == 1 ? 0x1200u : 0x1233u);
            if (pass != 1) {
                EXPECT_TRUE(find.calls().empty());
                EXPECT_EQ(h.rdram.half(0x80361300), 0x77u);
                continue;
            }
            EXPECT_EQ(find.calls()[0].f12, 1.0f);
            EXPECT_EQ(find.calls()[0].f14, 2.0f);
            EXPECT_EQ(find.calls()[0].a[2], 0x40400000u);
            EXPECT_EQ(h.rdram.half(0x80361300), floor ? 0x15u : 0u);
            // The player's position is stored whether or not a floor was found.
            EXPECT_EQ(h.rdram.word(0x80361304), 0x3F800000u);
            EXPECT_EQ(h.rdram.word(0x80361308), 0x40000000u);
            EXPECT_EQ(h.rdram.word(0x8036130C), 0x40400000u);
        }
    }
}

// Two routines that append to the running list. The first selects an image from a pointer table,
// and the second builds an identity matrix and loads it twice.
TEST(Group14_162, TextureImageAndIdentityMatrices) {
    constexpr uint32_t buffer = 0x80200000;
    // Gives the table a fixed place. Entries are 4 bytes, so index 5, the low byte of 0x305, reads
    // 0x80307714.
    Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* c) { returns(c, 0x80307700); });
    Harness h;
    h.rdram.write_words(0x80307700 + 4 * 5, {0x09001234});
    h.rdram.write_words(dl_head, {buffer});
    h.args({0x305}).call(func_802D69F8, {{dl_head, 4}, {buffer, 24}});
    EXPECT_EQ(convert.calls()[0].a[0], 0x02007700u);
    const uint32_t words[] = {0xE7000000, 0, 0xFD100000, 0x09001234, 0x06000000, 0x02011AF8};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(h.rdram.word(buffer + 4 * i), words[i]) << i;
    }

    FramePool pool(0x100);
    Harness g;
    g.rdram.write_words(dl_head, {buffer});
    for (uint32_t i = 0; i < 16; ++i) {
        // Filling the block first shows that the zero words of the matrix are written too and not
        // just assumed.
        g.rdram.write_words(pool_block - 64 + 4 * i, {0xDDDDDDDD});
    }
    g.call(func_802D6F20, {{dl_head, 4}, {buffer, 16}, {pool_block - 64, 64}});
    const uint32_t m = pool_block - 64;
    // The fixed-point layout keeps the integer halves in the first eight words and the fractions
    // in the last eight. Two elements share a word, so 1.0 appears as 0x00010000 or 0x00000001
    // depending on its column.
    const uint32_t identity[16] = {0x00010000, 0, 1, 0, 0, 0x00010000, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(g.rdram.word(m + 4 * i), identity[i]) << i;
    }
    // 0x02 loads the modelview matrix and 0x03 the projection matrix. Both commands point to the
    // same block by its physical address.
    EXPECT_EQ(g.rdram.word(buffer), 0x01020040u);
    EXPECT_EQ(g.rdram.word(buffer + 4), m & 0x1FFFFFFF);
    EXPECT_EQ(g.rdram.word(buffer + 8), 0x01030040u);
    EXPECT_EQ(g.rdram.word(buffer + 12), m & 0x1FFFFFFF);

    FramePool empty(0);
    Harness e;
    e.rdram.write_words(dl_head, {buffer});
    e.call(func_802D6F20);
    // Without a block the write position stays put, so the running list gets no command that
    // refers to a missing matrix.
    EXPECT_EQ(e.rdram.word(dl_head), buffer);
}
