// Widescreen backgrounds and culling.
#include "patch_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::SymbolFake;
using gvda::testing::FramePool;
using gvda::testing::words;

namespace {

// The nearest float to 4/3, which has the bits 0x3FAAAAAB.
constexpr float ratio_4_3 = 1.33333337f; // 0x3FAAAAAB
constexpr float ratio_16_9 = 1.77777779f;

} // namespace

TEST(Group10_106, TargetRatioOfTheGamesFourThirds) {
    Harness h;
    SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(2.0f));
    h.sets_float({0}).call(func_80802340);
    EXPECT_EQ(h.f0(), 2.0f);
    // Compared as bits, so the 4/3 handed to the ratio function must be this exact float and not a
    // near one.
    EXPECT_EQ(f32_to_bits(ratio.calls()[0].f12), 0x3FAAAAABu);
}

TEST(Group10_106, ColumnRangeOfTheWidenedView) {
    struct Case {
        // The view is 240 x ratio wide, 320 at 4:3 and 426.7 at 16:9, and grows equally on both
        // sides of the 320 that start at x. Columns are 160 wide.
        float ratio;
        float x;
        // The left edge's column less one. Negative edges are truncated and then lowered by one,
        // even on an exact border: -160 / 160 = -1 counts as -2, so the first column is -3.
        int32_t first;
        // From the first column to one past the column of the right edge. For 16:9 at x 0 the
        // right edge 373.3 is in column 2, so -2 to 3 makes 6.
        uint32_t count;
    };
    const Case cases[] = {
        {ratio_4_3, 0.0f, -1, 5},     // columns -1 to 3
        {ratio_16_9, 0.0f, -2, 6},    // left edge -53.3
        {ratio_4_3, 100.0f, -1, 5},   // 100 to 420: columns 0 to 2, one more each side
        {ratio_4_3, -160.0f, -3, 6},  // -1.0 exactly counts one lower
        {ratio_16_9, -1000.0f, -8, 6}, // -1053.3 to -626.7: columns -7 to -4
    };
    constexpr uint32_t first_word = 0x80450000;
    for (const Case& c : cases) {
        Harness h;
        SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        // x is a float first argument: by the MIPS o32 convention it travels in f12 but still
        // takes up the a0 slot, so the pointer comes in a1.
        h.args({0, first_word}).float_args(c.x).sets({reg::v0}).call(func_80802364, {{first_word, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(first_word)), c.first) << c.ratio << " " << c.x;
        EXPECT_EQ(h.v0(), c.count) << c.ratio << " " << c.x;
    }
}

TEST(Group10_106, VisibilityWidensWithTheRatio) {
    struct Case {
        const char* what;
        // The half-width is scaled by w, the ratio divided by 4/3. At z -1000, with the default
        // radius of 300, |x| may reach 500 + 300 = 800 at 4:3 and 666.7 + 300 = 966.7 at 16:9,
        // which is why 850 changes sides.
        float ratio;
        // An object is visible from z = radius - 100 down to z = -20000 - radius, both ends
        // included. With radius 300 that is 200 to -20300; with radius 50 the near limit is -50.
        float x, z;
        // Kind 0x2F takes its radius from the shape record; the other kinds tried here use 300.
        uint32_t shape_kind;
        uint32_t node_byte3;
        uint32_t visible;
    };
    // fov 45: angle trunc(23.5 x 32768 / 180 + 0.5) = 4278, entry (4278 & 0xFFF0) / 4 bytes;
    // planted sin 0.4, cos 0.8: half-width at z -1000 is 500 w.
    const Case cases[] = {
        {"inside", ratio_4_3, 700.0f, -1000.0f, 0, 0, 1},
        {"outside at 4:3", ratio_4_3, 850.0f, -1000.0f, 0, 0, 0},
        {"inside at 16:9", ratio_16_9, 850.0f, -1000.0f, 0, 0, 1},
        {"left edge", ratio_4_3, -800.0f, -1000.0f, 0, 0, 1},
        {"hidden bit", ratio_4_3, 0.0f, -1000.0f, 0, 0x10, 0},
        {"behind the camera", ratio_4_3, 0.0f, 201.0f, 0, 0, 0},
        {"just in front", ratio_4_3, 0.0f, 200.0f, 0, 0, 1},
        {"too far", ratio_4_3, 0.0f, -20301.0f, 0, 0, 0},
        {"farthest", ratio_4_3, 0.0f, -20300.0f, 0, 0, 1},
        {"shape radius 50", ratio_4_3, 0.0f, -50.0f, 0x2F, 0, 1},
        {"shape radius 50 behind", ratio_4_3, 0.0f, -49.0f, 0x2F, 0, 0},
        {"other shape: 300", ratio_4_3, 0.0f, 150.0f, 0x2E, 0, 1},
        // At the edge: (0.4 x 13344.9) / 0.8 = 6672.4507 (0.4 x (13344.9 / 0.8) = 6672.4502 falls short).
        {"on the edge of (s z) / c", ratio_4_3, 6972.45068359375f, -13344.9f, 0, 0, 1},
    };
    constexpr uint32_t node = 0x80401000, shape = 0x80401100, position = 0x80402000, view = 0x80403000;
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(node, {c.node_byte3, 0, 0, 0, 0, shape}); // byte +0x03, shape at +0x14
        // The kind is the halfword at +0x00 and the radius the halfword at +0x14, both in the
        // upper half of their word.
        h.rdram.write_words(shape, {c.shape_kind << 16, 0, 0, 0, 0, 50u << 16});
        h.rdram.write_f32(position + 0x30, c.x);
        h.rdram.write_f32(position + 0x38, c.z);
        h.rdram.write_words(0x8032DEF8, {view});
        h.rdram.write_f32(view + 0x1C, 45.0f);
        // 4278 & 0xFFF0 is 4272, and 4272 >> 2 is the byte offset 1068 in both tables. No other
        // entry is planted, so a wrong index would not find 0.4 and 0.8.
        h.rdram.write_f32(0x80386000 + (4272 >> 2), 0.4f);
        h.rdram.write_f32(0x80387000 + (4272 >> 2), 0.8f);
        SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        h.args({node, position}).sets({reg::v0}).call(func_8027D518);
        EXPECT_EQ(h.v0(), c.visible) << c.what;
    }
}

TEST(Group10_106, MenuBackgroundGetsExtraColumnsWhenWidened) {
    struct Case {
        float ratio;
        // Extra columns on each side. A column is 80 wide: 16:9 adds 53.3 per side and gets one,
        // 2.0 adds exactly 80 and gets two.
        uint32_t extra;
    };
    constexpr uint32_t background = 0x80404000, pool = 0x80480000;
    for (const Case c : {Case{ratio_4_3, 0}, Case{ratio_16_9, 1}, Case{2.0f, 2}}) {
        Harness h;
        // Twelve tiles in three rows of four, with their x positions 0, 80, 160 and 240 in one
        // table.
        for (uint32_t i = 0; i < 12; ++i) {
            h.rdram.write_f32(0x801A7C80 + 4 * i, 80.0f * static_cast<float>(i % 4));
        }
        SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        FramePool frame(pool);
        std::vector<float> x_at_call;
        // Notes the tile's x at the moment of the call, because the table is changed for the extra
        // columns and put back before the function returns. The returned list address differs per
        // tile, so the command list shows which tile was drawn.
        Fake<fn::func_8016FBB0> tile([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t i = gpr(ctx, reg::a0);
            EXPECT_EQ(gpr(ctx, reg::a1), background);
            x_at_call.push_back(lwc1(rdram, 0x801A7C80 + 4 * i));
            set_gpr(ctx, reg::v0, 0x0A002000 + 0x10 * i);
        });
        h.args({background}).sets({reg::v0}).call(func_80802424, {{pool, 0x200}});
        ASSERT_EQ(h.v0(), pool);
        // 160 bytes are twelve opening words, two words for each of twelve tiles and four closing
        // words. An extra step adds six tiles, which is 6 x 8 = 48 bytes.
        EXPECT_EQ(frame.take.calls()[0].a[0], 48 * c.extra + 160);
        std::vector<uint32_t> expected = {0xE7000000, 0, 0xB6000000, 0x00020000, 0x01030040, 0x00810680,
                                          0x01020040, 0x008106C0, 0xB4000000, 0x0000FFFF, 0x06000000, 0x0A000100};
        std::vector<float> expected_x;
        for (uint32_t i = 0; i < 12; ++i) {
            expected.insert(expected.end(), {0x06000000, 0x0A002000 + 0x10 * i});
            expected_x.push_back(80.0f * static_cast<float>(i % 4));
        }
        for (uint32_t k = 1; k <= c.extra; ++k) {
            // Tiles 0, 4 and 8 form the left column and 3, 7 and 11 the right one. They are
            // repeated outward, the left at -80, -160 and the right at 320, 400.
            for (uint32_t t : {0u, 3u, 4u, 7u, 8u, 11u}) {
                expected.insert(expected.end(), {0x06000000, 0x0A002000 + 0x10 * t});
                expected_x.push_back(t % 4 == 0 ? -80.0f * k : 240.0f + 80.0f * k);
            }
        }
        expected.insert(expected.end(), {0x06000000, 0x0A000190, 0xB8000000, 0});
        EXPECT_EQ(words(h, pool, static_cast<uint32_t>(expected.size())), expected) << c.ratio;
        EXPECT_EQ(x_at_call, expected_x);
        EXPECT_EQ(h.rdram.f32(0x801A7C80 + 4 * 3), 240.0f); // put back
    }
}

TEST(Group10_106, MenuBackgroundWithoutMemoryReturnsZero) {
    Harness h;
    SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(ratio_4_3));
    // With no memory from the pool the function must return before it draws a tile or writes a
    // command.
    Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
    Fake<fn::func_8016FBB0> tile;
    h.args({0x80404000}).sets({reg::v0}).call(func_80802424);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(tile.calls().empty());
}

namespace {

// Records are 16 bytes apart; this is number 2, matching the first argument that build passes. The
// first 12 bytes are written: two angle halfwords, then the horizontal and the vertical scroll.
constexpr uint32_t sky_record = 0x803612C0 + 16 * 2;
constexpr uint32_t wrap_count = 0x80812D7C;
constexpr uint32_t last_x = 0x80812D80;
constexpr uint32_t epoch = 0x80812D58;
constexpr uint32_t sky_pool = 0x80480000;
constexpr uint32_t texture_table = 0x80470000;

// Holds the fakes for one sky build. The scrolls and the colour flag are read when a fake is
// called, so a test may set them after construction but before build.
struct Sky {
    Harness h;
    int32_t scroll_x = 0;
    int32_t scroll_y = 480;
    SymbolFake ratio{patch::symbol::target_aspect_ratio, SymbolFake::returns_float(ratio_4_3)};
    FramePool frame{sky_pool};
    // Returns its first argument cut to 16 bits instead of a real angle, so the record itself
    // shows which difference was passed: -12 is stored as 0xFFF4 and 12.369 as 0x000C.
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(trunc_w(get_f32(ctx, 12))) & 0xFFFF);
    }};
    Fake<fn::func_802CF5B0> horizontal{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(scroll_x));
    }};
    Fake<fn::func_802CF69C> vertical{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(scroll_y));
    }};
    Fake<fn::func_80324D74> ortho;
    Fake<fn::func_80277F50> resolve{SymbolFake::returns(texture_table)};
    Fake<fn::func_802D2210> vertex;
    uint32_t colour_flag_value = 0;
    Fake<fn::func_8027A1C8> colour_flag{
        [this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, colour_flag_value); }};

    uint32_t build(uint32_t background = 3) {
        // The table has one texture address per background. The colour bytes at 0x80330F28 are two
        // records of three, {10, 20, 30} and {40, 50, 60}.
        h.rdram.write_words(0x80330F00 + 4 * background, {0x0A123400});
        h.rdram.write(0x80330F28, {10, 20, 30, 40, 50, 60});
        // Camera at (100, 200, 300) looking at (103, 204, 288).
        h.args({2, background, 0, f32_to_bits(100.0f)})
            .stack_args({f32_to_bits(200.0f), f32_to_bits(300.0f), f32_to_bits(103.0f), f32_to_bits(204.0f),
                         f32_to_bits(288.0f)})
            .sets({reg::v0})
            .call(func_802CFEF4, {{sky_record, 12}, {wrap_count, 8}, {epoch, 4}, {sky_pool, 0x1000}});
        return h.v0();
    }
};

} // namespace

TEST(Group10_106, SkyListHasFiveRowsOfFiveColumnsAtFourThirds) {
    Sky s;
    const uint32_t list = s.build();
    ASSERT_EQ(list, sky_pool);
    // The record: angles of (dz, dx) = (-12, 3) and (sqrt(9 + 144) = 12.369, 4), the scrolls.
    EXPECT_EQ(s.angle.calls()[0].f12, -12.0f);
    EXPECT_EQ(s.angle.calls()[0].f14, 3.0f);
    EXPECT_EQ(s.angle.calls()[1].f12, std::sqrt(153.0f));
    EXPECT_EQ(s.angle.calls()[1].f14, 4.0f);
    EXPECT_EQ(s.h.rdram.word(sky_record), 0xFFF4000Cu);
    EXPECT_EQ(s.horizontal.calls()[0].a[0], 2u);
    EXPECT_EQ(s.horizontal.calls()[0].a[1], f32_to_bits(90.0f));
    EXPECT_EQ(s.h.rdram.word(sky_record + 8), 480u);

    // Five columns -1 to 3 and rows 3 to 7 (r0 = (960 - 480) / 120 = 4).
    constexpr uint32_t matrix = sky_pool + 280 * 5 + 40;
    // A tile takes 14 words, 56 bytes, so a column of five rows takes 280. The other 40 bytes are
    // six opening and four closing words.
    EXPECT_EQ(s.frame.take.calls()[0].a[0], 280u * 5 + 40);
    EXPECT_EQ(s.frame.take.calls()[1].a[0], 64u);
    // One block for the list, one for the matrix and then one per tile for its vertices.
    ASSERT_EQ(s.frame.take.calls().size(), 2u + 25);
    const Call& o = s.ortho.calls()[0];
    // The view spans 320 from the continuous x and 240 down from the vertical scroll, so its top
    // is 480 and its bottom 240.
    EXPECT_EQ(o.a, (std::array<uint32_t, 4>{matrix, f32_to_bits(0.0f), f32_to_bits(320.0f), f32_to_bits(240.0f)}));
    EXPECT_EQ(o.stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(480.0f), f32_to_bits(0.0f), f32_to_bits(3.0f),
                                                 f32_to_bits(1.0f)}));
    EXPECT_EQ(s.resolve.calls()[0].a[0], 0x0A123400u);
    EXPECT_EQ(words(s.h, list, 6), (std::vector<uint32_t>{0x06000000, 0x02017568, 0x01010040, matrix & 0x1FFFFFFF,
                                                           0x06000000, 0x02017598}));
    // The first tile: row 3, column -1 (texture entry 7 of row 3).
    constexpr uint32_t vertices = matrix + 64;
    // Column -1 wraps to entry 7 of the row, and a row of the texture table takes 40 bytes.
    // Addresses inside commands lose their top three bits.
    EXPECT_EQ(words(s.h, list + 24, 14),
              (std::vector<uint32_t>{0xFD100000, s.h.rdram.word(texture_table + 40 * 3 + 4 * 7), 0xE8000000, 0,
                                     0xF5100000, 0x07000000, 0xE6000000, 0, 0xF3000000, 0x073FF100, 0x04300040,
                                     vertices & 0x1FFFFFFF, 0x06000000, 0x02017350}));
    ASSERT_EQ(s.vertex.calls().size(), 100u);
    struct V {
        int32_t x, y, s, t;
    };
    // Row 3 has its top at 960 - 3 x 120 = 600 and its bottom at 480; column -1 runs from -160 to
    // 0.
    const V expected[] = {{-160, 600, 0, 0}, {-160, 480, 0, 0x3E0}, {0, 480, 0x3E0, 0x3E0}, {0, 600, 0x3E0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        const Call& v = s.vertex.calls()[i];
        EXPECT_EQ(v.a, (std::array<uint32_t, 4>{vertices, i, static_cast<uint32_t>(expected[i].x),
                                                 static_cast<uint32_t>(expected[i].y)}));
        // z -1, s, t, then colour record 1 and alpha 0xFF
        EXPECT_EQ(v.stack_words<7>(), (std::array<uint32_t, 7>{0xFFFFFFFF, static_cast<uint32_t>(expected[i].s),
                                                     static_cast<uint32_t>(expected[i].t), 40, 50, 60, 0xFF}));
    }
    // The last tile: row 7, column 3.
    EXPECT_EQ(s.vertex.calls()[99].a[2], 640u);
    EXPECT_EQ(s.vertex.calls()[99].a[3], 120u);
    EXPECT_EQ(words(s.h, list + 1440 - 16, 4), (std::vector<uint32_t>{0x06000000, 0x020175C8, 0xB8000000, 0}));
}

TEST(Group10_106, SkyScrollStaysContinuousAcrossWraps) {
    struct Case {
        // Full turns of 1280 added to the raw scroll to keep x continuous. A jump of more than 640
        // against last x less the turns counts as a wrap: with 4 turns, 5220 - 5120 = 100, and a
        // scroll of 1000 jumps by 900, so the turns drop to 3 and x is 1000 + 3840 = 4840.
        int32_t wraps;
        float last;
        int32_t scroll;
        int32_t wraps_after;
        float x;
        // A fifth turn in either direction starts again with 0 turns and x equal to the raw
        // scroll, and raises the epoch by one to mark the break.
        uint32_t epoch_step;
    };
    const Case cases[] = {
        {0, 0.0f, 1000, -1, -280.0f, 0},
        {0, 0.0f, -700, 1, 580.0f, 0},
        {4, 5220.0f, 1000, 3, 4840.0f, 0},
        {-4, -5120.0f, -700, -3, -4540.0f, 0},
        {4, 6120.0f, 200, 0, 200.0f, 1}, // a fifth wrap: new epoch
        {-4, -5120.0f, 1000, 0, 1000.0f, 1},
        {3, 3840.0f, -700, 4, 4420.0f, 0}, // four wraps are kept
        {-3, -3840.0f, 1000, -4, -4120.0f, 0},
        {2, 2860.0f, 310, 2, 2870.0f, 0},
        {0, 0.0f, 640, 0, 640.0f, 0}, // a jump of 640 is no wrap
        {0, 0.0f, -640, 0, -640.0f, 0},
    };
    for (const Case& c : cases) {
        Sky s;
        s.scroll_x = c.scroll;
        s.h.rdram.write_words(wrap_count, {static_cast<uint32_t>(c.wraps)});
        s.h.rdram.write_f32(last_x, c.last);
        s.h.rdram.write_words(epoch, {9});
        s.build();
        EXPECT_EQ(static_cast<int32_t>(s.h.rdram.word(wrap_count)), c.wraps_after) << c.scroll;
        EXPECT_EQ(s.h.rdram.f32(last_x), c.x) << c.scroll;
        EXPECT_EQ(s.h.rdram.word(epoch), 9 + c.epoch_step) << c.scroll;
        EXPECT_EQ(s.ortho.calls()[0].a[1], f32_to_bits(c.x));
        // The record keeps the raw scroll; the continuous x goes to the projection and to last x.
        EXPECT_EQ(s.h.rdram.word(sky_record + 4), static_cast<uint32_t>(c.scroll));
    }
}

// Rows r0 - 1 to r0 + 3 that lie in 0 to 7, r0 = (960 - y0) / 120 rounded toward zero; five columns each.
TEST(Group10_106, SkyRowsStayInsideTheTable) {
    struct Case {
        int32_t y0;
        uint32_t rows;
    };
    // For 360, r0 is 5 and of rows 4 to 8 four exist. For 1000, -40 / 120 truncates to 0 and
    // leaves rows 0 to 3; rounding down would give -1 and three rows, as 1080 does.
    for (const Case c : {Case{360, 4}, Case{1000, 4}, Case{1080, 3}}) {
        Sky s;
        s.scroll_y = c.y0;
        s.build();
        EXPECT_EQ(s.vertex.calls().size(), 4u * 5 * c.rows) << c.y0;
    }
}

TEST(Group10_106, SkyColourOfBackgroundEightAndNoMemory) {
    // The halfword is read signed: 0x8000 hands on -32769.
    for (const auto& [flag, selector, handed] : {std::tuple{1u, 0x00070000u, 6u}, std::tuple{2u, 0x80000000u, 0xFFFF7FFFu}}) {
        Sky s;
        s.h.rdram.write_words(0x8032DDF4, {selector});
        s.colour_flag_value = flag;
        s.build(8);
        EXPECT_EQ(s.colour_flag.calls()[0].a[0], handed);
        EXPECT_EQ(s.colour_flag.calls()[0].a[1], 2u);
        const std::array<uint32_t, 4> colour = flag == 1 ? std::array<uint32_t, 4>{40, 50, 60, 0xFF}
                                                         : std::array<uint32_t, 4>{10, 20, 30, 0xFF};
        for (uint32_t w = 0; w < 4; ++w) {
            // Stack words 0 to 2 are z, s and t, so the colour and alpha start at word 3.
            EXPECT_EQ(s.vertex.calls()[0].stack[3 + w], colour[w]) << w;
        }
    }
    Sky s;
    // Makes the pool refuse memory; the build must then return 0 and set no vertex.
    s.frame.exhausted = true;
    EXPECT_EQ(s.build(), 0u);
    EXPECT_TRUE(s.vertex.calls().empty());
}
