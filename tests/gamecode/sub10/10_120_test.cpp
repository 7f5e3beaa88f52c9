// Widescreen screen-space drawing.
#include "patch_kit.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using gvda::testing::SymbolFake;
using gvda::testing::FramePool;
using gvda::testing::words;

namespace {

constexpr float ratio_4_3 = 1.33333337f;
constexpr float ratio_16_9 = 1.77777779f;
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t list = 0x80500000;
// One alignment word for each of the first 52 items. The table's 0xD0 bytes end exactly at current
// (0x80810920 + 0xD0 = 0x808109F0), so a store past the last slot would land there.
constexpr uint32_t anchors = 0x80810920;
constexpr uint32_t current = 0x808109F0;
// A big-endian halfword: plant_items shifts the count into the upper half of a word, and the tests
// read it back with half().
constexpr uint32_t text_count = 0x80331360;
constexpr uint32_t items = 0x80361320;
constexpr uint32_t pool = 0x80480000;

std::vector<uint32_t> written(Harness& h) { return gvda::testing::appended(h, list); }

const std::vector<uint32_t> push_scissor = {0x64000017, 0, 0x64000005, 0x01000000, 0, 0x000003C0};
// The second word carries the alignment twice, 12 bits apart: 0x400 gives 0x00400400 here, and
// 0x800 gives 0x00800800 in none_and_pop.
const std::vector<uint32_t> edge = {0x64000006, 0x00400400, 0xFB000000, 0xFB000000};
const std::vector<uint32_t> none_and_pop = {0x64000006, 0x00800800, 0, 0, 0x64000018, 0};

std::vector<uint32_t> cat(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Text items of one character each at 0x80440000 + 0x20 i.
void plant_items(Harness& h, uint32_t count, std::initializer_list<uint32_t> alignment) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t item = 0x80440000 + 0x20 * i;
        h.rdram.write_words(items + 4 * i, {item});
        // The upper half is the length and the byte after it the character: item 0 gets
        // 0x00014100, item 2 gets 0x00014300.
        h.rdram.write_words(item, {0x100 + i, 0x200 + i, 0x00010000 | ((0x41 + i) << 8)}); // 1 character, 0x41 + i
    }
    h.rdram.write_words(text_count, {count << 16});
    uint32_t i = 0;
    // The given values take the first slots and i keeps its place, so the next loop fills the rest
    // with 0x800. More than 52 values would write past the table.
    for (uint32_t a : alignment) {
        h.rdram.write_words(anchors + 4 * i++, {a});
    }
    for (; i < 52; ++i) {
        h.rdram.write_words(anchors + 4 * i, {0x800});
    }
    h.rdram.write_words(current, {0x800});
    h.rdram.write_words(dl_head, {list});
}

// Replaces functions that the text pass calls and records their arguments. A test makes a new one
// after planting its items, so the recorded calls belong to a single pass.
struct TextFakes {
    FramePool frame{pool};
    Fake<fn::func_80324D74> ortho;
    // Glyph numbers count from 0x41, so item 0 gets 0 and item 4 gets 4. 0x43 gets 0xFFFFFFFF, the
    // answer the pass has to take as no glyph.
    Fake<fn::func_802D6858> glyph{[](uint8_t*, velkor_context* ctx) {
        const uint32_t c = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::v0, c == 0x43 ? 0xFFFFFFFF : c - 0x41); // the third item has no glyph
    }};
    Fake<fn::func_802D69F8> select;
    Fake<fn::func_802D6B3C> draw;
    Fake<fn::func_80278D74> release; // gives each drawn item back to the pool
};

// Memory the pass may change: the alignments with current behind them, the item count, the list
// head and the list. The last two are left out where no drawing is expected.
constexpr Range text_ranges[] = {{anchors, 52 * 4 + 4}, {text_count, 2}, {dl_head, 4}, {list, 0x800}};

} // namespace

// The five items go through the changes of alignment: none at the start, entering 0x400, staying
// there, moving to 0 and returning to 0x800. Alignment commands are expected just where the value
// changes.
TEST(Group10_120, TextItemsDrawnWithTheirAlignments) {
    Harness h;
    plant_items(h, 5, {0x800, 0x400, 0x400, 0, 0x800});
    h.rdram.write_words(0x8033B494, {0x80449000});
    TextFakes f;
    h.call(func_802D6C88, {text_ranges[0], text_ranges[1], text_ranges[2], text_ranges[3]});
    // The arguments follow guOrtho: matrix, left 0, right 320, bottom 0, then top 240, near -10,
    // far 10 and scale 1 on the stack. Floats are compared as raw bits, so 0.0 appears as 0.
    EXPECT_EQ(f.ortho.calls()[0].a, (std::array<uint32_t, 4>{pool, 0, f32_to_bits(320.0f), 0}));
    EXPECT_EQ(f.ortho.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(240.0f), f32_to_bits(-10.0f),
                                                                  f32_to_bits(10.0f), f32_to_bits(1.0f)}));
    const std::vector<uint32_t> head = {0xB4000000, 0x0000FFFF, 0x01030040, pool & 0x1FFFFFFF, 0x06000000,
                                        0x02011AC0};
    // Item 0: none (no change); 1: pushes once and anchors; 2: the same, no commands;
    // 3: origin 0; 4: back to none, with the pop.
    EXPECT_EQ(written(h), cat({head, push_scissor, edge, {0x64000006, 0x00000000, 0, 0}, none_and_pop,
                               {0x06000000, 0x02011B28}}));
    EXPECT_EQ(f.draw.calls().size(), 4u); // the item without glyph draws nothing
    EXPECT_EQ(f.draw.calls()[1].a, (std::array<uint32_t, 4>{0x101, 0x201, 0, f.draw.calls()[1].a[3]}));
    // Item 2 never reaches this call, so the fourth selection belongs to item 4, character 0x45,
    // glyph 4.
    EXPECT_EQ(f.select.calls()[3].a[0], 4u);
    // All items go back, the one without a glyph included, in queue order and with the pointer
    // planted at 0x8033B494.
    ASSERT_EQ(f.release.calls().size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f.release.calls()[i].a[0], 0x80449000u);
        EXPECT_EQ(f.release.calls()[i].a[1], 0x80440000u + 0x20 * i) << "item " << i;
    }
    // A slot left at 0x400 or 0 would align whatever text takes that slot in a later pass, so the
    // used slots must read 0x800 again.
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h.rdram.word(anchors + 4 * i), 0x800u);
    }
    EXPECT_EQ(h.rdram.word(current), 0x800u);
    EXPECT_EQ(h.rdram.half(text_count), 0u);
}

TEST(Group10_120, ItemsPastFiftyTwoHaveNoAlignmentAndNoSlot) {
    Harness h;
    plant_items(h, 54, {});
    h.rdram.write_words(anchors + 4 * 51, {0x400});
    // If the index had no limit, item 52 would use current and item 53 this word (0x80810920 + 4 x
    // 53 = 0x808109F4). The marker shows that nothing resets it.
    h.rdram.write_words(0x808109F4, {0x12345678}); // the word after the table
    TextFakes f;
    h.call(func_802D6C88, {text_ranges[0], text_ranges[1], text_ranges[2], text_ranges[3]});
    const std::vector<uint32_t> head = {0xB4000000, 0x0000FFFF, 0x01030040, pool & 0x1FFFFFFF, 0x06000000,
                                        0x02011AC0};
    // Item 51 pushes and anchors; item 52 returns to none and pops; the end adds nothing.
    EXPECT_EQ(written(h), cat({head, push_scissor, edge, none_and_pop, {0x06000000, 0x02011B28}}));
    EXPECT_EQ(f.release.calls().size(), 54u);
    EXPECT_EQ(h.rdram.word(anchors + 4 * 51), 0x800u);
    EXPECT_EQ(h.rdram.word(0x808109F4), 0x12345678u);
}

TEST(Group10_120, TextWithoutMemoryDropsTheQueue) {
    Harness h;
    plant_items(h, 3, {0x400, 0, 0x400});
    // Without memory the pass cannot draw, yet it has to empty the queue and reset the slots. The
    // ranges leave out the list and its head, as neither may change.
    Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
    h.call(func_802D6C88, {text_ranges[0], text_ranges[1]});
    EXPECT_EQ(h.rdram.half(text_count), 0u);
    EXPECT_EQ(h.rdram.word(anchors), 0x800u);
    EXPECT_EQ(h.rdram.word(anchors + 8), 0x800u);
    EXPECT_EQ(h.rdram.word(dl_head), list);

    // With nothing queued the pass must leave before it asks for memory, and it has nothing to
    // change, so no ranges are given.
    Harness empty;
    Fake<fn::func_80278F2C> never;
    empty.call(func_802D6C88);
    EXPECT_TRUE(never.calls().empty());
}

TEST(Group10_120, FullScreenQuadSpansTheWidenedScreen) {
    struct Case {
        float ratio;
        // At 4:3 the left edge stays at 0, where the formula would give -160 + 160 - 1 = -1; the
        // right edge follows it, 160 + 161 = 321. Unsigned, because a negative edge is compared as
        // its 32-bit pattern.
        uint32_t left, right;
    };
    // 16:9: trunc(-213.3 + 160 - 1) = -54, trunc(213.3 + 161) = 374.
    for (const Case c : {Case{ratio_4_3, 0, 321}, Case{ratio_16_9, static_cast<uint32_t>(-54), 374}}) {
        Harness h;
        h.rdram.write(0x80401000, {0x11, 0x22, 0x33});
        SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        Fake<fn::func_80278F2C> take(SymbolFake::returns(pool));
        Fake<fn::func_802D2210> vertex;
        h.args({0x80401000, 0x80}).sets({reg::v0}).call(func_802CB894);
        EXPECT_EQ(h.v0(), pool);
        EXPECT_EQ(take.calls()[0].a[0], 0x40u);
        ASSERT_EQ(vertex.calls().size(), 4u);
        // The corners go around the quad: (left, 0), (right, 0), (right, 241), (left, 241). 241 is
        // one unit past the height of 240.
        const uint32_t xs[] = {c.left, c.right, c.right, c.left};
        const uint32_t ys[] = {0, 0, 241, 241};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(vertex.calls()[i].a, (std::array<uint32_t, 4>{pool, i, xs[i], ys[i]})) << c.ratio;
            // z -1, s and t 0, then the colour bytes and the alpha
            EXPECT_EQ(vertex.calls()[i].stack_words<7>(), (std::array<uint32_t, 7>{0xFFFFFFFF, 0, 0, 0x11, 0x22, 0x33, 0x80}));
        }
    }
    // When the allocation gives 0, the result is 0 and no vertex may be written through it.
    Harness h;
    SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(ratio_4_3));
    Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
    Fake<fn::func_802D2210> vertex;
    h.args({0x80401000, 0x80}).sets({reg::v0}).call(func_802CB894);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(vertex.calls().empty());
}

// The halves at +8 and +0xA of the record hold the two sizes. Type 8 has 0 and 426 at 16:9
// (0x01AA, trunc(1.7778 x 240)), type 9 the same pair swapped; types 14 and 15 have 16 in place of
// 0. Type 3 gets no sizes.
TEST(Group10_120, TransitionSizeCoversTheWidenedScreen) {
    struct Case {
        float ratio;
        uint32_t type;
        std::vector<uint8_t> record; // 0x8033BAB0, 0x16 bytes
        bool colour_call;
    };
    const Case cases[] = {
        {ratio_16_9, 8, {1, 8, 30, 0, 1, 2, 3, 0xEE, 0, 0, 0x01, 0xAA, 0, 0xA0, 0, 0x78, 0, 0xA0, 0, 0x78, 0, 0}, false},
        {ratio_4_3, 14, {1, 14, 30, 0, 1, 2, 3, 0xEE, 0, 16, 0x01, 0x40, 0, 0xA0, 0, 0x78, 0, 0xA0, 0, 0x78, 0, 0}, false},
        // A ratio below 4:3 (trunc(240) = 240) still gives 320.
        {1.0f, 8, {1, 8, 30, 0, 1, 2, 3, 0xEE, 0, 0, 0x01, 0x40, 0, 0xA0, 0, 0x78, 0, 0xA0, 0, 0x78, 0, 0}, false},
        {ratio_16_9, 9, {1, 9, 30, 0, 7, 8, 9, 0xEE, 0x01, 0xAA, 0, 0, 0, 0xA0, 0, 0x78, 0, 0xA0, 0, 0x78, 0, 0}, true},
        {ratio_4_3, 15, {1, 15, 30, 0, 7, 8, 9, 0xEE, 0x01, 0x40, 0, 16, 0, 0xA0, 0, 0x78, 0, 0xA0, 0, 0x78, 0, 0}, true},
        {ratio_4_3, 3, {1, 3, 30, 0, 7, 8, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                        0xEE, 0xEE, 0xEE, 0xEE}, true},
    };
    for (const Case& c : cases) {
        Harness h;
        // The 0xEE fill shows which bytes are left alone: byte 7 in every case, and for type 3 all
        // that follow it as well.
        std::vector<uint8_t> before(0x16, 0xEE);
        h.rdram.write(0x8033BAB0, before);
        // Types 8 and 14 take their colour from here, 1, 2, 3 in the top byte of each word. The
        // odd types take 7, 8, 9 from the arguments and hand them to func_8027A83C.
        h.rdram.write_words(0x8032DDE8, {0x01000000, 0x02000000, 0x03000000});
        SymbolFake ratio(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        Fake<fn::func_8027A83C> keep;
        h.args({c.type, 30, 7, 8}).stack_args({9}).call(func_8027B1A0, {{0x8033BAB0, 0x16}});
        EXPECT_EQ(h.rdram.read(0x8033BAB0, 0x16), c.record) << c.type;
        ASSERT_EQ(keep.calls().size(), c.colour_call ? 1u : 0u);
        if (c.colour_call) {
            EXPECT_EQ(keep.calls()[0].a[0], 7u);
            EXPECT_EQ(keep.calls()[0].a[1], 8u);
            EXPECT_EQ(keep.calls()[0].a[2], 9u);
        }
    }
}

TEST(Group10_120, OverlayListWithSidePanelsOnlyWhenWidened) {
    for (const float ratio : {ratio_4_3, ratio_16_9}) {
        Harness h;
        // This word reappears in the expected list behind 0xFD700000, as the texture address.
        h.rdram.write_words(0x80330ECC, {0x0E001000});
        SymbolFake r(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(ratio));
        FramePool frame(pool);
        Fake<fn::func_802D2210> vertex;
        h.sets({reg::v0}).call(func_802CCDC8, {{pool, 0x200}});
        // Eight vertices of 16 bytes come first, 0x80 in all, and the list follows them.
        constexpr uint32_t d = pool + 0x80;
        EXPECT_EQ(h.v0(), d);
        std::vector<uint32_t> expected = {
            0xE7000000, 0,          0xB6000000, 0x00020000, 0x01030040, 0x00810680, 0x01020040, 0x008106C0,
            0xB4000000, 0x0000FFFF, 0xFC127E24, 0xFFFFF3F9, 0xBA000C02, 0x00002000, 0xFD700000, 0x0E001000,
            0xF5700000, 0x07058150, 0xE6000000, 0,          0xF3000000, 0x073FF200, 0xE7000000, 0,
            0xF5680800, 0x00058150, 0xF2000000, 0x0007C0FC, 0xBB000001, 0xFFFFFFFF, 0x04300040, 0x00480000,
            0x06000000, 0x02017350, 0xBB000000, 0xFFFFFFFF};
        EXPECT_EQ(expected.size() * 4, 0x90u);
        if (ratio > ratio_4_3) {
            // The second load puts four more vertices at index 4. Triangle indices are stored
            // times ten: 0x0028001E is 40, 0, 30, so vertices 4, 0, 3. With 4, 3, 7 that makes the
            // left panel; 1, 5, 6 and 1, 6, 2 make the right one.
            expected.insert(expected.end(), {0xFCFFFFFF, 0xFFFE793C, 0x04340040, 0x00480040, 0xBF000000, 0x0028001E,
                                             0xBF000000, 0x00281E46, 0xBF000000, 0x000A323C, 0xBF000000, 0x000A3C14});
        }
        expected.insert(expected.end(), {0x06000000, 0x020174F8, 0xB8000000, 0});
        EXPECT_EQ(words(h, d, static_cast<uint32_t>(expected.size())), expected) << ratio;
        // All eight vertices are written at 4:3 too; the list then merely leaves out the load and
        // the triangles of the last four.
        ASSERT_EQ(vertex.calls().size(), 8u);
        for (uint32_t i = 0; i < 8; ++i) { // black, alpha 255
            EXPECT_EQ((vertex.calls()[i].stack_words<7>()[3]), 0u) << i;
            EXPECT_EQ((vertex.calls()[i].stack_words<7>()[4]), 0u) << i;
            EXPECT_EQ((vertex.calls()[i].stack_words<7>()[5]), 0u) << i;
            EXPECT_EQ((vertex.calls()[i].stack_words<7>()[6]), 255u) << i;
        }
        EXPECT_EQ(vertex.calls()[0].stack_words<7>(),
                  (std::array<uint32_t, 7>{0xFFFFFFFF, static_cast<uint32_t>(-1152), 1824, 0, 0, 0, 255}));
        struct Corner {
            int32_t x, y, s, t;
        };
        const int32_t xl = ratio > ratio_4_3 ? -54 : -1, xr = ratio > ratio_4_3 ? 374 : 321;
        // The first four corners are the textured middle, the last four the outer edges of the
        // panels, which share their inner edges with the middle.
        const Corner corners[] = {{0, 0, -1152, 1824}, {320, 0, 1152, 1824}, {320, 240, 1152, 192},
                                  {0, 240, -1152, 192}, {xl, 0, 0, 0},        {xr, 0, 0, 0},
                                  {xr, 240, 0, 0},      {xl, 240, 0, 0}};
        for (uint32_t i = 0; i < 8; ++i) {
            const Call& v = vertex.calls()[i];
            EXPECT_EQ(v.a[1], i);
            EXPECT_EQ(v.a[2], static_cast<uint32_t>(corners[i].x)) << i;
            EXPECT_EQ(v.a[3], static_cast<uint32_t>(corners[i].y)) << i;
            EXPECT_EQ(v.stack_words<7>()[1], static_cast<uint32_t>(corners[i].s)) << i;
            EXPECT_EQ(v.stack_words<7>()[2], static_cast<uint32_t>(corners[i].t)) << i;
        }
        // The panel edges are one unit past the screen even at 4:3 (-1 and 321).
        EXPECT_EQ(vertex.calls()[4].a[2], static_cast<uint32_t>(ratio > ratio_4_3 ? -54 : -1));
        EXPECT_EQ(vertex.calls()[5].a[2], ratio > ratio_4_3 ? 374u : 321u);
    }
}

TEST(Group10_120, OverlayWithoutEitherBlockReturnsZero) {
    for (const uint32_t failing : {0u, 1u}) { // the vertices, or the list
        Harness h;
        SymbolFake r(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(ratio_16_9));
        uint32_t taken = 0;
        // Blocks are counted in the order they are asked for. With number 1 failing, the memory
        // for the vertices exists but must stay unwritten, so both blocks have to be in hand
        // before the first vertex.
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, taken == failing ? 0 : pool + 0x100 * taken);
            ++taken;
        });
        Fake<fn::func_802D2210> vertex;
        h.sets({reg::v0}).call(func_802CCDC8);
        EXPECT_EQ(h.v0(), 0u) << failing;
        EXPECT_EQ(vertex.calls().size(), 0u) << failing;
    }
}

TEST(Group10_120, TranslucentBand) {
    struct Case {
        float ratio;
        // Widened, x is -213.3 + 160 - 1 = -54.3 and s is (426.7 + 2) / 130 = 3.3, which reaches
        // one unit past the screen on each side. The comparison is on raw bits, so the expected
        // values need the same order of float operations.
        float x, s;
    };
    // At 4:3 the widened formula would give 2.477; the band keeps 2.6.
    for (const Case c : {Case{ratio_4_3, 0.0f, 2.6f},
                         Case{ratio_16_9, ratio_16_9 * -120.0f + 160.0f + -1.0f, (ratio_16_9 * 240.0f + 2.0f) / 130.0f}}) {
        Harness h;
        h.rdram.write_words(dl_head, {list});
        SymbolFake r(patch::symbol::target_aspect_ratio, SymbolFake::returns_float(c.ratio));
        Fake<fn::func_802D7070> position;
        Fake<fn::func_802D7280> scale;
        h.call(func_802DB3B8, {{dl_head, 4}, {list, 24}});
        EXPECT_EQ(position.calls()[0].a, (std::array<uint32_t, 4>{1, f32_to_bits(c.x), f32_to_bits(240.0f), 0}));
        EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(c.s), f32_to_bits(3.4f), f32_to_bits(1.0f)}));
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0xFB000000, 0x6E, 0x06000000, 0x02011C48, 0xBD000000, 0}));
    }
}

TEST(Group10_120, IconRowFromTheRightEdgeOfTheHud) {
    Harness h;
    h.rdram.write(0x803613FE, {3});
    SymbolFake hud(patch::symbol::hud_aspect_ratio, SymbolFake::returns_float(ratio_16_9));
    Fake<fn::func_802DB498> icon;
    h.call(func_802DB6E8);
    ASSERT_EQ(icon.calls().size(), 3u);
    EXPECT_EQ(f32_to_bits(hud.calls()[0].f12), 0x3FAAAAABu);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(icon.calls()[i].a[0], 343 - 20 * i); // 213.3 + 160 - 30
        EXPECT_EQ(icon.calls()[i].a[1], 16u);
    }
    // The count is a signed byte; read unsigned, 0xFF would draw 255 more icons. The recorded
    // total covers both calls, so it stays at 3.
    h.rdram.write(0x803613FE, {0xFF}); // -1: none
    h.call(func_802DB6E8);
    EXPECT_EQ(icon.calls().size(), 3u);
}

// The right edge is (ratio x 120 + 160) - 30, summed in that order: the ratio 0x403D5554 gives 485.0 (ratio x 120 +
// (160 - 30) gives 484.99997, whose icons would stand one place left).
TEST(Group10_120, IconRowEdgeSumsInOrder) {
    Harness h;
    h.rdram.write(0x803613FE, {1});
    // ratio x 120 comes to 354.99997 as a float. Adding 160 passes 512, where floats lie twice as
    // far apart, and the sum rounds to 515, so taking 30 away leaves exactly 485. Adding 130 stays
    // below 512 and keeps the fraction.
    SymbolFake hud(patch::symbol::hud_aspect_ratio, SymbolFake::returns_float(bits_to_f32(0x403D5554)));
    Fake<fn::func_802DB498> icon;
    h.call(func_802DB6E8);
    ASSERT_EQ(icon.calls().size(), 1u);
    EXPECT_EQ(icon.calls()[0].a[0], 485u);
}

TEST(Group10_120, MenuPanelNode) {
    constexpr uint32_t object = 0x80401000;
    Harness h;
    h.rdram.write_words(object + 0x18, {0x00000002}); // byte +0x1B = 2
    // The byte at +0x1B selects a word of this table: index 2 lies 4 x 2 = 8 bytes in. The word
    // found there is what the panel function receives.
    h.rdram.write_words(0x801A7CF4 + 8, {0x801A9000});
    Fake<fn::func_80802424> panel(SymbolFake::returns(0x80481000));
    h.args({1, object}).sets({reg::v0}).call(func_8016FE70, {{object + 2, 1}});
    EXPECT_EQ(h.v0(), 0x80481000u);
    EXPECT_EQ(panel.calls()[0].a[0], 0x801A9000u);
    EXPECT_EQ(h.rdram.byte(object + 2), 1u);
    h.args({2, object}).sets({reg::v0}).call(func_8016FE70);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(panel.calls().size(), 1u);
}

TEST(Group10_120, AnimatedPanelHidesATileEverySecondFrameAfter180) {
    constexpr uint32_t object = 0x80401000, flags = 0x801A7CF8;
    Harness h;
    // Tiles disappear in this order, read from the 12 bytes right behind the flags (0x801A7CF8 +
    // 12 = 0x801A7D04). Each number from 0 to 11 occurs once, so twelve hidings clear all flags.
    const uint8_t order[] = {5, 0, 11, 3, 7, 1, 9, 2, 10, 4, 8, 6};
    h.rdram.write(0x801A7D04, std::span<const uint8_t>(order, 12));
    Fake<fn::func_80802424> panel(SymbolFake::returns(0x80481000));
    const Range changes[] = {{flags, 12}, {0x801B99E0, 8}, {object + 2, 1}};
    auto frame = [&](uint32_t request) {
        h.args({request, object}).sets({reg::v0}).call(func_8016FFFC, {changes[0], changes[1], changes[2]});
        return h.v0();
    };
    EXPECT_EQ(frame(0), 0u);
    EXPECT_EQ(h.rdram.read(flags, 12), std::vector<uint8_t>(12, 1));
    // Request 0 shows all tiles and sets the index to -2, the waiting state. It becomes -1 by the
    // end of the 181 frames below, with no tile hidden yet.
    EXPECT_EQ(h.rdram.word(0x801B99E4), static_cast<uint32_t>(-2));
    for (int i = 0; i < 181; ++i) {
        EXPECT_EQ(frame(1), 0x80481000u);
    }
    EXPECT_EQ(h.rdram.word(0x801B99E4), static_cast<uint32_t>(-1));
    EXPECT_EQ(h.rdram.read(flags, 12), std::vector<uint8_t>(12, 1));
    std::vector<uint8_t> expected(12, 1);
    // A tile takes two frames: one waits, the next steps the index and clears the flag of
    // order[index]. From -1 the first step reaches 0, so tile 5 goes first, and after twelve tiles
    // the index is 11.
    for (int tile = 0; tile < 12; ++tile) {
        frame(1); // odd counter: wait
        EXPECT_EQ(h.rdram.read(flags, 12), expected) << tile;
        frame(1);
        expected[order[tile]] = 0;
        EXPECT_EQ(h.rdram.read(flags, 12), expected) << tile;
    }
    EXPECT_EQ(h.rdram.word(0x801B99E4), 11u);
    const uint32_t counter = h.rdram.word(0x801B99E0);
    EXPECT_EQ(counter, 24u); // one more each frame from 1, none on the last hiding
    frame(1);
    EXPECT_EQ(h.rdram.word(0x801B99E0), counter); // done: nothing counts
    EXPECT_EQ(panel.calls().back().a[0], flags);
    EXPECT_EQ(h.rdram.byte(object + 2), 1u);
}
