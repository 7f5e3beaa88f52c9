// Vertex and display-list builders.
#include "game_test_kit.h"
#include "game_dl_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

using gvda::testing::interpret;
constexpr uint32_t segment_2 = 0x00050000; // where the segment-2 lists of these tests lie

constexpr uint32_t vertices = 0x80300000;
constexpr uint32_t list = 0x80301000;

// func_80278F2C: blocks taken one after another from `next`, or 0 once `left` runs out.
struct Buffer {
    // Advances after each block handed out, so one copy of the struct never gives the same address
    // twice.
    uint32_t next = 0x80310000;
    int left = 100;
    void operator()(uint8_t*, velkor_context* ctx) {
        // The check comes before the decrement takes effect: left = 1 serves one request and
        // refuses the second, left = 0 refuses the first.
        if (left-- <= 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        set_gpr(ctx, reg::v0, next);
        // reg::a1 - 1 is a0, the size asked for. Rounding up to 8 keeps blocks aligned: 40 and 144
        // stay as they are, 33 would become 40.
        next += (gpr(ctx, reg::a1 - 1) + 7) & ~7u;
    }
};

// Stands in for address resolution by setting the top bit, so 0x00304000 becomes 0x80304000. An
// address that already has the bit comes back unchanged.
void segmented_identity(uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000); }

std::vector<uint32_t> words(Harness& h, uint32_t at, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < n; ++k) out.push_back(h.rdram.word(at + 4 * k));
    return out;
}

// Packs one 16-byte vertex as four big-endian words: x and y, z over a zero halfword, s and t,
// then r, g, b, a. Signed values go through uint16_t first, because the sign bits of a negative y
// or t would otherwise overwrite the halfword above it.
std::vector<uint32_t> vertex(int16_t x, int16_t y, int16_t z, int16_t s, int16_t t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16 | static_cast<uint16_t>(y),
            static_cast<uint32_t>(static_cast<uint16_t>(z)) << 16,
            static_cast<uint32_t>(static_cast<uint16_t>(s)) << 16 | static_cast<uint16_t>(t),
            static_cast<uint32_t>(r) << 24 | g << 16 | b << 8 | a};
}

} // namespace

// Index 2 selects the vertex at 2 * 16 = 0x20 bytes. The arguments carry extra high bits to show
// how they are narrowed: x 0x12345678 is stored as 0x5678, t 0xFFFE as -2, and the colour word
// 0x4FF as 0xFF.
TEST(Group12_137, OneVertex) {
    Harness h;
    // The fill is non-zero so that the zero halfword after z has to be written, not merely left
    // over.
    h.rdram.write_words(vertices + 0x20, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
    h.args({vertices, 2, 0x12345678, 0xFFFF8000}).stack_args({0x7FFF, 0x10000 | 992, 0xFFFE, 0x101, 0x202, 0x303, 0x4FF, 0x5A}); // the last word is past the four bytes
    h.call(func_802D2210, {{vertices + 0x20, 16}});
    EXPECT_EQ(words(h, vertices + 0x20, 4), vertex(0x5678, -32768, 0x7FFF, 992, -2, 1, 2, 3, 0xFF));
    // The vertex after the chosen one must stay untouched.
    EXPECT_EQ(h.rdram.word(vertices + 0x30), 0u);
}

TEST(Group12_137, GridQuad) {
    struct Case {
        int32_t cell;
        int8_t colour;
        int16_t x, y;
    };
    // The corners fit x = 160 * (cell % 10) and y = 960 - 120 * (cell / 10) with C's truncating
    // division. Cell 23 gives 3 * 160 = 480 and 960 - 240 = 720; cell -3 has remainder -3 and
    // quotient 0, hence x = -480 and y = 960.
    const Case cases[] = {{10, 0, 0, 840}, {0, 1, 0, 960}, {23, 2, 480, 720}, {-3, 0, -480, 960}};
    for (const Case& c : cases) {
        // A new Buffer for each case starts again at 0x80310000, which the address checks below
        // rely on.
        Fake<fn::func_80278F2C> buffer(Buffer{});
        Harness h;
        // Three bytes are planted ahead of the colour table, so an index one entry too low picks
        // up 0x99, 0x98, 0x97, a colour no case expects.
        h.rdram.write(0x80330F28 - 3, {0x99, 0x98, 0x97, 10, 20, 30, 40, 50, 60, 70, 80, 90});
        // The 0xF00 above the colour index must be ignored: just the low byte selects the table
        // entry.
        h.args({static_cast<uint32_t>(c.cell), static_cast<uint32_t>(0xF00 | static_cast<uint8_t>(c.colour))})
            .sets({reg::v0})
            .call(func_802CF804, {{0x80310000, 64}});
        ASSERT_EQ(h.v0(), 0x80310000u);
        // Four vertices of 16 bytes each.
        EXPECT_EQ(buffer.calls()[0].a[0], 64u);
        const uint8_t* rgb = nullptr;
        const uint8_t table[][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        rgb = table[c.colour];
        std::vector<uint32_t> expected;
        // The corners run from (x, y) down 120, across 160 and back up. t goes from 0 to 992 as y
        // falls, and s from 0 to 992 as x grows, so a changed vertex order fails here even if the
        // same four corners are present.
        for (const auto& v : {vertex(c.x, c.y, -1, 0, 0, rgb[0], rgb[1], rgb[2], 255),
                              vertex(c.x, static_cast<int16_t>(c.y - 120), -1, 0, 992, rgb[0], rgb[1], rgb[2], 255),
                              vertex(static_cast<int16_t>(c.x + 160), static_cast<int16_t>(c.y - 120), -1, 992, 992, rgb[0], rgb[1], rgb[2], 255),
                              vertex(static_cast<int16_t>(c.x + 160), c.y, -1, 992, 0, rgb[0], rgb[1], rgb[2], 255)}) {
            expected.insert(expected.end(), v.begin(), v.end());
        }
        EXPECT_EQ(words(h, 0x80310000, 16), expected) << c.cell;
    }
    // With no block to be had, the builder must hand the 0 back to its caller.
    Fake<fn::func_80278F2C> full([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Harness h;
    h.args({5, 0}).sets({reg::v0}).call(func_802CF804);
    EXPECT_EQ(h.v0(), 0u);
}

// The layout decides where texture coordinates and colour come from. Layout 0 takes s and t from
// +8 and +0xA and all four colour bytes from the material at +0x1C. Layout 1 takes s and t from
// +0xE and +0x10, and r, g, b from the low bytes of the halfwords at +8, +0xA and +0xC, with alpha
// still from the material. Layout 2 writes nothing, so the 0xEE fill survives.
TEST(Group12_137, VertexFromASourceRecord) {
    struct Case {
        int8_t layout;
        std::vector<uint32_t> expected;
    };
    constexpr uint32_t src = 0x80302000, material = 0x80303000;
    const Case cases[] = {
        {0, vertex(-5, 6, 7, 0x77AB, 0x66CD, 0x11, 0x22, 0x33, 0x44)},
        {1, vertex(-5, 6, 7, 300, 400, 0xAB, 0xCD, 0xEF, 0x44)},
        {2, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}},
    };
    for (const Case& c : cases) {
        Harness h;
        // +8 and +0xA are s and t in layout 0 and give two colour bytes in layout 1.
        h.rdram.plant_table<int16_t>(src, {0, -5, 6, 7, 0x77AB, 0x66CD, static_cast<int16_t>(0x12EF), 300, 400});
        h.rdram.write(material + 0x1C, {0x11, 0x22, 0x33, 0x44});
        h.rdram.write_words(vertices, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE});
        // The 0x100 bit lies above the layout byte and must not affect the choice.
        h.args({vertices, src, material, static_cast<uint32_t>(0x100 | static_cast<uint8_t>(c.layout))})
            .call(func_802D13CC, {{vertices, 16}});
        EXPECT_EQ(words(h, vertices, 4), c.expected) << int(c.layout);
    }
}

TEST(Group12_137, FixedDisplayList) {
    struct Case {
        uint32_t vertex_selector, prefix_selector;
        std::vector<uint32_t> expected;
    };
    // Prefix 10 or 20 puts a call to one list in front, and 0 puts none. Vertex selector 0 loads
    // nine vertices (0x90 = 144 bytes) and selector 1 loads four (0x40 = 64 bytes), each followed
    // by its own list call; selector 2 omits both. The call to 0x02017498 and the end command
    // close every case.
    const Case cases[] = {
        {0, 10, {0x06000000, 0x020173A8, 0x04800090, vertices, 0x06000000, 0x02017438, 0x06000000, 0x02017498, 0xB8000000, 0}},
        {1, 20, {0x06000000, 0x020173F0, 0x04300040, vertices, 0x06000000, 0x02017480, 0x06000000, 0x02017498, 0xB8000000, 0}},
        {0, 0, {0x04800090, vertices, 0x06000000, 0x02017438, 0x06000000, 0x02017498, 0xB8000000, 0}},
        {2, 0x10A, {0x06000000, 0x020173A8, 0x06000000, 0x02017498, 0xB8000000, 0}}, // 0x10A is 10 in its low byte
    };
    for (const Case& c : cases) {
        Harness h;
        // 40 bytes is the longest form: five commands of eight bytes.
        h.args({list, vertices, c.vertex_selector, c.prefix_selector}).call(func_802CE128, {{list, 40}});
        EXPECT_EQ(words(h, list, static_cast<uint32_t>(c.expected.size())), c.expected) << c.vertex_selector << " " << c.prefix_selector;
        // The word after the end command must still be zero, so a shorter list leaves no stray
        // command behind it.
        EXPECT_EQ(h.rdram.word(list + 4 * static_cast<uint32_t>(c.expected.size())), 0u);
    }
}

TEST(Group12_137, NineVertexPatch) {
    Fake<fn::func_802CD6C4> parameters([](uint8_t* rdram, velkor_context* ctx) {
        // Distinct values, 0x1000 to 0x100B, let the checks below trace each parameter word to its
        // place in the per-vertex call.
        for (uint32_t k = 0; k < 12; ++k) sw(rdram, gpr(ctx, reg::a0) + 4 * k, 0x1000 + k);
        // Zero reports success here; a non-zero result makes the patch builder give up, as the
        // failure test shows.
        set_gpr(ctx, reg::v0, 0);
    });
    Fake<fn::func_80278F2C> buffer(Buffer{});
    Fake<fn::func_802CDF3C> one_vertex;
    Fake<fn::func_802CE128> fixed;
    Harness h;
    h.args({0x11, 0x22, 0x33, 0x00019876}).stack_args({0x1FF}).sets({reg::v0}).call(func_802CE9D0);
    ASSERT_EQ(parameters.calls().size(), 1u);
    const auto& p = parameters.calls()[0];
    EXPECT_EQ(p.a[1], 0x11u);
    EXPECT_EQ(p.a[2], 0x22u);
    EXPECT_EQ(p.a[3], 0x33u);
    // The fourth argument is passed on as a sign-extended halfword, 0x00019876 becoming
    // 0xFFFF9876, and the fifth as an unsigned byte, 0x1FF becoming 0xFF.
    EXPECT_EQ(p.stack_words<2>(), (std::array<uint32_t, 2>{0xFFFF9876, 0xFF}));
    ASSERT_EQ(buffer.calls().size(), 2u);
    // Nine vertices of 16 bytes are requested first, then the 40 bytes of the longest fixed
    // display list. The order matters, since Buffer places the list directly after the vertices.
    EXPECT_EQ(buffer.calls()[0].a[0], 144u);
    EXPECT_EQ(buffer.calls()[1].a[0], 40u);
    const uint32_t v = 0x80310000, g = 0x80310000 + 144;
    ASSERT_EQ(one_vertex.calls().size(), 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        const auto& c = one_vertex.calls()[i];
        // Parameter words 0 and 1 travel in a2 and a3, and the other ten on the stack followed by
        // a zero. The base address stays the same for all nine calls; just the index changes.
        EXPECT_EQ(c.a, (std::array<uint32_t, 4>{v, i, 0x1000, 0x1001}));
        std::array<uint32_t, 11> expected{};
        for (uint32_t k = 0; k < 10; ++k) expected[k] = 0x1002 + k;
        expected[10] = 0;
        EXPECT_EQ(c.stack_words<11>(), expected) << i;
    }
    ASSERT_EQ(fixed.calls().size(), 1u);
    // Selector 0 asks for the nine-vertex load, matching the nine vertices built above, and 10
    // picks the prefix list.
    EXPECT_EQ(fixed.calls()[0].a, (std::array<uint32_t, 4>{g, v, 0, 10}));
    EXPECT_EQ(h.v0(), g);
}

TEST(Group12_137, NineVertexPatchFailures) {
    for (int failing : {0, 1, 2}) {
        // Case 0 fails in the parameter step; cases 1 and 2 pass it and run out of blocks instead.
        Fake<fn::func_802CD6C4> parameters([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, failing == 0 ? 1 : 0); });
        Buffer b;
        b.left = failing == 1 ? 0 : 1; // no vertices, or vertices but no list
        Fake<fn::func_80278F2C> buffer(b);
        Fake<fn::func_802CDF3C> one_vertex;
        Fake<fn::func_802CE128> fixed;
        Harness h;
        h.args({1, 2, 3, 4}).stack_args({5}).sets({reg::v0}).call(func_802CE9D0);
        EXPECT_EQ(h.v0(), 0u) << failing;
        // Both blocks are requested before either result is tested, so a refused vertex block
        // still leads to a second request. A failed parameter step stops before the first.
        EXPECT_EQ(buffer.calls().size(), failing == 0 ? 0u : 2u);
        EXPECT_TRUE(one_vertex.calls().empty());
        EXPECT_TRUE(fixed.calls().empty());
    }
}

// No vertex block but a list block: still no patch, v0 = 0.
TEST(Group12_137, NineVertexPatchWithoutVerticesGivesZero) {
    Fake<fn::func_802CD6C4> parameters([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    // The counter lives in the lambda: the first request, for vertices, gets 0 and the second gets
    // a block.
    Fake<fn::func_80278F2C> buffer([n = 0](uint8_t*, velkor_context* ctx) mutable {
        set_gpr(ctx, reg::v0, n++ == 0 ? 0 : 0x80311000);
    });
    Fake<fn::func_802CDF3C> one_vertex;
    Fake<fn::func_802CE128> fixed;
    Harness h;
    h.args({1, 2, 3, 4}).stack_args({5}).sets({reg::v0}).call(func_802CE9D0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(buffer.calls().size(), 2u);
    EXPECT_TRUE(one_vertex.calls().empty());
    EXPECT_TRUE(fixed.calls().empty());
}

// With no fade asked (opacity 0) the probe fill leaves the opacity byte +0x2C alone: each
// vertex gets the opacity given, not what the frame held before.
TEST(Group12_137, NineVertexPatchWithoutFadeCarriesTheOpacityGiven) {
    Fake<fn::func_802CD6C4> parameters([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t probe = gpr(ctx, reg::a0);
        // Eleven words cover +0 to +0x28, leaving the word at +0x2C to whoever set it before the
        // call.
        for (uint32_t k = 0; k < 11; ++k) sw(rdram, probe + 4 * k, 0x1000 + k);
        // sp + 0x14 is the sixth argument: four go in registers and the fifth is at sp + 0x10.
        const uint32_t opacity = lw(rdram, gpr(ctx, reg::sp) + 0x14) & 0xFF;
        if (opacity != 0) sb(rdram, probe + 0x2C, static_cast<uint8_t>(opacity / 2)); // faded
        set_gpr(ctx, reg::v0, 0);
    });
    Fake<fn::func_80278F2C> buffer(Buffer{});
    Fake<fn::func_802CDF3C> one_vertex;
    Fake<fn::func_802CE128> fixed;
    // 0xC8 is 200, which the fake halves to 100. 0x100 narrows to 0, so the fake stores nothing
    // and the vertices must still receive 0.
    for (const uint32_t opacity : {0x100u, 0xC8u}) { // 0x100 is 0 in its low byte
        SCOPED_TRACE(opacity);
        Harness h;
        // Filling the stack makes a byte that was never set show up as 0xA5; on a zeroed stack the
        // opacity 0 case would pass by chance.
        for (uint32_t at = gvda::testing::stack_top - 0x200; at < gvda::testing::stack_top; at += 4) {
            h.rdram.write_words(at, {0xA5A5A5A5}); // an earlier frame's words
        }
        // The fakes outlive the loop and keep their call records, so each round looks just at the
        // calls added since this count.
        const size_t before = one_vertex.calls().size();
        h.args({0x11, 0x22, 0x33, 4}).stack_args({opacity}).sets({reg::v0}).call(func_802CE9D0);
        ASSERT_EQ(one_vertex.calls().size(), before + 9);
        for (size_t i = before; i < one_vertex.calls().size(); ++i) {
            // Stack word 9 is parameter word 11, since the first two go in registers. The byte at
            // +0x2C is the top byte of that big-endian word.
            EXPECT_EQ(one_vertex.calls()[i].stack[9] >> 24, (opacity & 0xFF) / 2) << i - before; // +0x2C
        }
    }
}

TEST(Group12_137, LookedUpAndChainedLists) {
    constexpr uint32_t table = 0x80304000, part = 0x80305000;
    Fake<fn::func_80277F50> resolve(segmented_identity);
    Fake<fn::func_80278F2C> buffer(Buffer{});
    Fake<fn::func_802D0484> element([](uint8_t*, velkor_context* ctx) {
        // Recovers the element number from its address: elements are 28 bytes long and start after
        // the halfword count.
        const uint32_t i = (gpr(ctx, reg::a1) - (part + 2)) / 28;
        // Element 1 yields no list, to show that it is left out of the chain without ending it.
        set_gpr(ctx, reg::v0, i == 1 ? 0 : 0x80400000 + 0x100 * i);
    });
    Harness h;
    // Table entries are 8 bytes, a halfword key and a list address at +4. Key 7 is placed second
    // so that the search has to step past an entry, and -1 ends the table.
    h.rdram.plant_table<int16_t>(table, {3});
    h.rdram.plant_table<int16_t>(table + 8, {7});
    h.rdram.plant_table<int16_t>(table + 16, {-1});
    h.rdram.write_words(table + 4, {0x00001111});
    // The address is stored without its top byte and has to be resolved before use; the resolve
    // fake sets the top bit again.
    h.rdram.write_words(table + 12, {part & 0x00FFFFFF});
    h.rdram.plant_table<int16_t>(part, {3});
    // 0x10007 matches key 7 by its low halfword, and 0x0001FFFE reaches the elements as the signed
    // halfword -2.
    h.args({0x10007, 0x0001FFFE, table & 0x00FFFFFF}).sets({reg::v0}).call(func_802D0BB0, {{0x80310000, 32}});
    ASSERT_EQ(element.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(element.calls()[i].a[0], 0xFFFFFFFEu);
        EXPECT_EQ(element.calls()[i].a[1], part + 2 + 28 * i);
    }
    // Space is taken for every element plus the end command, (3 + 1) * 8 = 32, before it is known
    // which elements yield a list.
    EXPECT_EQ(buffer.calls()[0].a[0], 32u);
    EXPECT_EQ(h.v0(), 0x80310000u);
    // Two calls and the end command fill 24 of the 32 bytes. The targets lose their top bit,
    // 0x80400200 becoming 0x00400200.
    EXPECT_EQ(words(h, 0x80310000, 6), (std::vector<uint32_t>{0x06000000, 0x00400000, 0x06000000, 0x00400200, 0xB8000000, 0}));
    // A key the table lacks: 0 at the -1 entry.
    h.args({8, 0, table & 0x00FFFFFF}).sets({reg::v0}).call(func_802D0BB0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(element.calls().size(), 3u);
    // No elements: only the end command.
    h.rdram.plant_table<int16_t>(part, {0});
    h.args({0, part & 0x00FFFFFF}).sets({reg::v0}).call(func_802D0A84, {{0x80310000, 0x100}});
    EXPECT_EQ(buffer.calls().back().a[0], 8u);
    EXPECT_EQ(words(h, h.v0(), 2), (std::vector<uint32_t>{0xB8000000, 0}));
    // The count is a signed halfword: -1 asks for no space and runs no element.
    h.rdram.plant_table<int16_t>(part, {-1});
    // (-1 + 1) * 8 = 0 bytes. Read as unsigned, the count would be 65535 and the request far
    // larger.
    h.args({0, part & 0x00FFFFFF}).sets({reg::v0}).call(func_802D0A84, {{0x80310000, 0x100}});
    EXPECT_EQ(buffer.calls().back().a[0], 0u);
    EXPECT_EQ(element.calls().size(), 3u);
    Fake<fn::func_80278F2C> full([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    h.args({0, part & 0x00FFFFFF}).sets({reg::v0}).call(func_802D0A84);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group12_137, ByteRamp) {
    struct Case {
        uint32_t v;
        int16_t p, lo, hi;
        uint8_t expected;
    };
    // Between the limits the result is v * (p - lo) / (hi - lo): 200 * (15 - 10) / 10 = 100. A
    // non-negative p below lo gives 0, and p at or above hi gives v, even when both limits are
    // equal. A negative p below lo still goes through the division, and its negative result is
    // stored as 0xFF. 0x1C8 counts as its low byte, 200, so p = 13 gives 200 * 3 / 10 = 60.
    const Case cases[] = {
        {200, 5, 10, 20, 0},    {200, 10, 10, 20, 0},  {200, 15, 10, 20, 100}, {200, 20, 10, 20, 200},
        {200, 25, 10, 20, 200}, {0x1C8, 13, 10, 20, 60}, {200, 11, 10, 13, 66}, // 200 / 3 truncated
        {200, -5, -10, 10, 50}, {200, -20, -10, 10, 0xFF},                         // a negative p skips step 1
        {200, 7, 7, 7, 200},
        {200, 0, 10, 20, 0},    // p = 0 is not negative: step 1
        {200, -3, -3, -3, 200}, // p at both limits, negative
        {200, -5, -2, -2, 0xFF}, {0, -5, -2, -2, 0xFF}, // below both limits: no span, a negative result
    };
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t rec = 0x80306000;
        // The neighbour byte 0x5B guards against a store wider than one byte.
        h.rdram.write(rec + 0x2C, {0x5A, 0x5B});
        // The bits above each halfword are junk: p = -5 is passed as 0x3FFFB and must be read as a
        // signed 16-bit value.
        h.args({rec, c.v, static_cast<uint32_t>(0x30000 | static_cast<uint16_t>(c.p)), static_cast<uint32_t>(static_cast<uint16_t>(c.lo))})
            .stack_args({static_cast<uint32_t>(0x50000 | static_cast<uint16_t>(c.hi))})
            .call(func_802CE2BC, {{rec + 0x2C, 1}});
        EXPECT_EQ(h.rdram.byte(rec + 0x2C), c.expected) << c.v << " " << c.p << " " << c.lo << " " << c.hi;
        EXPECT_EQ(h.rdram.byte(rec + 0x2D), 0x5Bu);
    }
}

TEST(Group12_137, Attenuation) {
    struct Case {
        float v, d, expected;
    };
    const double limit = 500.0, divisor = 1200.0;
    // A distance of zero or less leaves v unchanged. Below the limit the factor is 1 - d * 0.5 /
    // 1200, so d = 100 gives 3 * (1 - 50 / 1200) = 2.875. From the limit on it is a flat half: at
    // 500 the formula would give 2.375, but 1.5 is expected, so the comparison must include the
    // limit itself.
    const Case cases[] = {
        {3.0f, 0.0f, 3.0f},
        {3.0f, -1.0f, 3.0f},
        {3.0f, 500.0f, 1.5f},
        {3.0f, 800.0f, 1.5f},
        {3.0f, 100.0f, static_cast<float>((1.0 - (100.0 * 0.5) / divisor) * 3.0)},
        {0.7f, 77.7f, static_cast<float>((1.0 - (static_cast<double>(77.7f) * 0.5) / divisor) * static_cast<double>(0.7f))},
    };
    for (const Case& c : cases) {
        Harness h;
        // Both constants are read from memory as doubles, so they must be planted before the call.
        h.rdram.write_f64(0x80338070, limit);
        h.rdram.write_f64(0x80338078, divisor);
        h.float_args(c.v, c.d).sets_float({0}).call(func_802CD388);
        EXPECT_EQ(h.f0(), c.expected) << c.v << " " << c.d;
    }
    // Rounded to single once: the single-precision chain differs in its last bit.
    const float v = 0.7f, d = 77.7f;
    const float single = (1.0f - (d * 0.5f) / 1200.0f) * v;
    // Proves that the last case can tell the two chains apart; if they agreed, it would not check
    // the precision of the intermediate steps.
    EXPECT_NE(single, cases[5].expected);
}

TEST(Group12_137, FixedDisplayListRunsInTheInterpreter) {
    for (uint32_t selector : {0u, 1u}) {
        Harness h;
        constexpr uint32_t verts = 0x80030000, dl = 0x80031000;
        for (uint32_t i = 0; i < 9; ++i) {
            // x is 10 * i and y is 20 * i, so a position read back identifies the vertex it came
            // from.
            h.rdram.write_words(verts + 16 * i, {(10 * i) << 16 | (20 * i), 0, 0, 0xFF0000FF});
        }
        // Each list that can be called here is reduced to an end command, so the interpreter
        // returns at once. Segment address 0x020173A8 is offset 0x173A8 from the segment 2 base.
        for (uint32_t target : {0x173A8u, 0x17438u, 0x17480u, 0x17498u}) {
            h.rdram.write_words(0x80000000 + segment_2 + target, {0xB8000000, 0});
        }
        h.args({dl, verts, selector, 10}).call(func_802CE128, {{dl, 40}});
        const auto rig = interpret(h.rdram, dl, 0, {{2, segment_2}});
        // The counts encoded in the two load commands, 0x90 / 16 and 0x40 / 16.
        const uint32_t loaded = selector == 0 ? 9 : 4;
        const auto& positions = rig->state->workload().drawData.positions;
        ASSERT_EQ(positions.size(), loaded) << selector;
        for (uint32_t slot = 0; slot < loaded; ++slot) {
            // Vertices must land in consecutive slots from 0, in memory order.
            EXPECT_EQ(rig->state->rsp.vertexIndices[slot], slot);
            EXPECT_EQ(positions[slot].x, 10.0f * static_cast<float>(slot));
            EXPECT_EQ(positions[slot].y, 20.0f * static_cast<float>(slot));
        }
    }
}
