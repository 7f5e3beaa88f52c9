// Display-list builders and the three-phase screen.
#include "../sub18/object_fixture.h"
#include "game_dl_kit.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::interpret;
using namespace sub18;

namespace {

// This word holds the address of the next free display-list slot. The tests plant it with `list`
// and read it back after the call, so the distance between the two is exactly what was appended.
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t list = 0x80300000;
// Physical base handed to the interpreter for segment 2. An address such as 0x02017350 then
// resolves to 0x00067350.
constexpr uint32_t segment_2 = 0x00050000;
// The counters are one byte per slot and the angles one halfword per slot, so slot 2 uses
// 0x80330EC2 and 0x80330EC8. The textures are a table of four word-sized image addresses that
// starts right after the four angles.
constexpr uint32_t counters = 0x80330EC0, angles = 0x80330EC4, textures = 0x80330ECC;
constexpr uint32_t record = 0x8033BAB4;
constexpr uint32_t verts = 0x80250000;

using Words = std::vector<uint32_t>;

// Copies n words out of memory so that a whole command run can be compared in one expectation. A
// wrong length then shows up as well as a wrong word.
Words words_from(Harness& h, uint32_t at, uint32_t n) {
    Words out;
    for (uint32_t k = 0; k < n; ++k) out.push_back(h.rdram.word(at + 4 * k));
    return out;
}

// What the display list holds from `list` to the head.
Words emitted(Harness& h) { return words_from(h, list, (h.rdram.word(head) - list) / 4); }

// Puts an end command where each segmented list would start, so that the interpreter returns at
// once instead of running into unplanted memory. The mask drops the segment number: 0x02017350
// becomes 0x80000000 + 0x50000 + 0x17350 = 0x80067350. Call it before `interpret` for each list
// the tested commands branch to.
void end_lists(Harness& h, std::initializer_list<uint32_t> segmented) {
    for (uint32_t s : segmented) h.rdram.write_words(0x80000000 + segment_2 + (s & 0xFFFFFF), {0xB8000000, 0});
}

// func_802CB5C0: the slot's counter grows; at the period it and the
// slot's turn return to 0 and v0 = 1.
void advance_counter(uint8_t* rdram, velkor_context* ctx) {
    // The slot is taken from the low byte as a signed value, so upper bits in a0 have no influence
    // on the address.
    const int32_t slot = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t c = counters + static_cast<uint32_t>(slot);
    const uint8_t n = static_cast<uint8_t>(lbu(rdram, c) + 1);
    sb(rdram, c, n);
    // Both sides are compared as bytes. A period passed sign-extended, such as 0xFFFFFFC8,
    // therefore still matches a counter of 0xC8.
    const bool end = n == static_cast<uint8_t>(gpr(ctx, reg::a1));
    if (end) {
        sb(rdram, c, 0);
        // Clearing the turn here makes the order visible: a caller that stored its turned angle
        // after this call would overwrite the 0, and the period-end case would fail.
        sh(rdram, angles + 2 * static_cast<uint32_t>(slot), 0);
    }
    set_gpr(ctx, reg::v0, end ? 1 : 0);
}

// The transition's callees, each giving a distinct result.
struct ShapeFakes {
    // A float result travels in f0, not v0. 37.5 has an exact binary form, so the tests can
    // compare its bits when it comes back as an argument of the centre routines.
    Fake<fn::func_802CBD54> distance{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 37.5f); }};
    Fake<fn::func_802CBE64> heading{returns(0x8123)};
    Fake<fn::func_802CBEE0> centre_x{returns(sext(-40))};
    Fake<fn::func_802CBF64> centre_y{returns(150)};
    Fake<fn::func_802CBC7C> radius{returns(90)};
    Fake<fn::func_80278F2C> alloc;
    Fake<fn::func_802CC180> shape;
    Fake<fn::func_802CB5C0> counter{advance_counter};
    // The block is chosen by the test: `verts` gives a normal allocation, and 0 plays the
    // allocation that fails.
    explicit ShapeFakes(uint32_t block) : alloc(returns(block)) {}
};

// The words of the textured quad with the texture block `format_words` (from the image on).
Words quad_words(const Words& format_words) {
    // Builds the expected list from a fixed opening, the format-dependent block and a fixed tail.
    // The vertex command carries a physical address, hence the mask: 0x80250000 becomes
    // 0x00250000. Its 0x30 encodes four vertices starting at index 0, and 0x40 is their size, 4 x
    // 16 bytes.
    Words w = {0xFCFFFFFF, 0xFFFE793C, 0xFC127E24, 0xFFFFF3F9, 0xB900031D, 0x005041C8, 0xBA000C02, 0x00002000};
    w.insert(w.end(), format_words.begin(), format_words.end());
    const Words tail = {0xBB000001, 0xFFFFFFFF, 0x04300040, verts & 0x1FFFFFFF, 0x06000000, 0x02017350,
                        0xBB000000, 0xFFFFFFFF, 0x06000000, 0x020174F8};
    w.insert(w.end(), tail.begin(), tail.end());
    return w;
}

Words format_words(uint32_t image, uint32_t format) {
    // Format 0 describes an image 32 texels wide and 64 high. The tile size word 0x0007C0FC holds
    // (32 - 1) * 4 = 0x7C and (64 - 1) * 4 = 0xFC. The block load ends at texel 0x3FF, that is
    // 1024 texels of 16 bits, or 2048 bytes.
    if (format == 0) {
        return {0xFD700000, image, 0xF5700000, 0x07058150, 0xE6000000, 0, 0xF3000000, 0x073FF200,
                0xE7000000, 0, 0xF5680800, 0x00058150, 0xF2000000, 0x0007C0FC};
    }
    // Format 1 is 64 texels wide, so the load doubles to 0x7FF + 1 = 2048 texels (4096 bytes), the
    // line step halves from 0x200 to 0x100, and the right edge becomes 0xFC.
    if (format == 1) {
        return {0xFD700000, image, 0xF5700000, 0x07058150, 0xE6000000, 0, 0xF3000000, 0x077FF100,
                0xE7000000, 0, 0xF5681000, 0x00058160, 0xF2000000, 0x000FC0FC};
    }
    // An unknown format contributes no words. The expected list then goes straight from the fixed
    // opening to the tail: the quad is still drawn, without a texture load.
    return {};
}

// Sets the state that the transition reads: an empty list, one slot's counter and angle, the turn
// speed at +0x10 of the record, and four different image addresses so that a wrong texture index
// is noticed.
void plant_transition(Harness& h, uint32_t slot, uint8_t count, uint16_t turn, int16_t speed) {
    h.rdram.write_words(head, {list});
    h.rdram.write(counters + slot, {count});
    half(h, angles + 2 * slot, turn);
    half(h, record + 0x10, speed);
    h.rdram.write_words(textures, {0x00110000, 0x00120000, 0x00130000, 0x00140000});
}

} // namespace

// Runs the whole transition with faked callees and checks three things: which values flow from one
// callee to the next, the order of the calls, and the exact words and state left behind.
TEST(Group17_164, TransitionShapeCallsAndCommands) {
    struct Case {
        uint32_t a0, a1, a3, format;
        uint8_t count;
        uint32_t slot, period, texture, v0;
        uint16_t turn_after;
    };
    // The first row carries junk above the low byte of each argument: 0x12345602 must act as slot
    // 2, 0x11E as period 30, 0xFFFFFF00 as texture 0 and 0x100 as format 0. The second shows that
    // a period byte of 0xC8 is widened with its sign to -56. In the third, counter 9 reaches
    // period 10, so v0 is 1 and the angle ends at 0.
    const Case cases[] = {
        {0x12345602, 0x0000011E, 0xFFFFFF00, 0x00000100, 3, 2, 30, 0x00110000, 0, 0x0134}, // low bytes only
        {0x00000003, 0x000000C8, 0x00000003, 0x00000001, 4, 3, sext(-56), 0x00140000, 0, 0x0134},
        {0x00000001, 0x0000000A, 0x00000002, 0x00000000, 9, 1, 10, 0x00130000, 1, 0}, // the period ends: turned back
        {0x00000000, 0x0000000A, 0x00000001, 0x00000002, 0, 0, 10, 0x00120000, 0, 0x0134}, // no such format
    };
    for (const Case& c : cases) {
        ShapeFakes f(verts);
        Harness h;
        // The angle is a halfword that wraps: 0xFF00 + 0x0234 = 0x10134, of which 0x0134 is kept.
        // That is the `turn_after` of the rows whose period does not end.
        plant_transition(h, c.slot, c.count, 0xFF00, 0x0234);
        h.sets({reg::v0}).args({c.a0, c.a1, record, c.a3}).stack_args({c.format}).call(
            func_802CC4D8, {{head, 4}, {list, 0x100}, {counters, 4}, {angles, 8}});
        ASSERT_EQ(f.distance.calls().size(), 1u);
        EXPECT_EQ(f.distance.calls()[0].a[0], c.slot);
        EXPECT_EQ(f.distance.calls()[0].a[1], c.period);
        EXPECT_EQ(f.distance.calls()[0].a[2], record);
        ASSERT_EQ(f.heading.calls().size(), 1u);
        EXPECT_EQ(f.heading.calls()[0].a[0], record);
        for (const auto* calls : {&f.centre_x.calls(), &f.centre_y.calls()}) {
            ASSERT_EQ(calls->size(), 1u);
            EXPECT_EQ((*calls)[0].a[0], record);
            // The distance result and the heading result are passed on unchanged to both centre
            // routines. The distance goes as raw float bits in an integer register, and the
            // heading 0x8123 is not sign-extended.
            EXPECT_EQ((*calls)[0].a[1], bits(37.5f));
            EXPECT_EQ((*calls)[0].a[2], 0x8123u);
        }
        ASSERT_EQ(f.radius.calls().size(), 1u);
        EXPECT_EQ(f.radius.calls()[0].a[0], c.slot);
        EXPECT_EQ(f.radius.calls()[0].a[1], c.period);
        EXPECT_EQ(f.radius.calls()[0].a[2], record);
        ASSERT_EQ(f.alloc.calls().size(), 1u);
        // At 16 bytes a vertex, 128 bytes is room for twice the four vertices that the quad's
        // vertex command loads.
        EXPECT_EQ(f.alloc.calls()[0].a[0], 128u); // eight vertices
        ASSERT_EQ(f.shape.calls().size(), 1u);
        const auto& s = f.shape.calls()[0];
        EXPECT_EQ(s.a, (std::array<uint32_t, 4>{verts, sext(-40), 150, 90}));
        // The slot and the format are the fifth and sixth arguments, so they are on the stack. The
        // format arrives already cut to its low byte: 0x100 is seen as 0.
        EXPECT_EQ(s.stack_words<2>(), (std::array<uint32_t, 2>{c.slot, c.format & 0xFF}));
        ASSERT_EQ(f.counter.calls().size(), 1u);
        EXPECT_EQ(f.counter.calls()[0].a[0], c.slot);
        // Only the low byte is compared, because the callee uses no more of it; the upper bits may
        // be either extension of the byte.
        EXPECT_EQ(f.counter.calls()[0].a[1] & 0xFF, c.period & 0xFF);
        // The counter routine has to come last, since it may reset the angle that the transition
        // has just turned. The allocation has to precede the shape routine, which receives the
        // block.
        EXPECT_EQ(callee_order(),
                  (std::vector<uint32_t>{fn::func_802CBD54, fn::func_802CBE64, fn::func_802CBEE0, fn::func_802CBF64,
                                         fn::func_802CBC7C, fn::func_80278F2C, fn::func_802CC180, fn::func_802CB5C0}));
        EXPECT_EQ(emitted(h), quad_words(format_words(c.texture, c.format & 0xFF))) << c.a0;
        EXPECT_EQ(h.rdram.half(angles + 2 * c.slot), c.turn_after) << c.a0;
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// With no vertex block the transition must neither draw nor turn, yet the counter still runs.
// Otherwise a failed allocation would hold the transition back by a frame.
TEST(Group17_164, TransitionWithoutVerticesOnlyAdvancesTheCounter) {
    // With period 10, count 2 moves to 3 and returns 0, while count 9 reaches 10 and returns 1.
    for (uint8_t count : {uint8_t{2}, uint8_t{9}}) {
        ShapeFakes f(0);
        Harness h;
        plant_transition(h, 1, count, 0x1000, 0x0234);
        h.sets({reg::v0}).args({1, 10, record, 0}).stack_args({0}).call(func_802CC4D8, {{counters, 4}, {angles, 8}});
        EXPECT_TRUE(f.shape.calls().empty());
        EXPECT_EQ(h.rdram.word(head), list); // nothing appended
        ASSERT_EQ(f.counter.calls().size(), 1u);
        EXPECT_EQ(h.v0(), count == 9 ? 1u : 0u);
        // The 0 after count 9 comes from the counter routine's own reset. With count 2 the angle
        // stays 0x1000, although the planted speed of 0x0234 would have moved it.
        EXPECT_EQ(h.rdram.half(angles + 2), count == 9 ? 0u : 0x1000u); // not turned
    }
}

// The quad's state through the display-list interpreter: the texture loaded whole for both
// formats, drawn with vertices 0-3 and the texture turned off afterwards.
TEST(Group17_164, TransitionShapeRunsInTheInterpreter) {
    struct Case {
        uint32_t format, width, line, masks;
    };
    // The line is counted in 64-bit words and the mask is a power of two. A 32-texel row of 8-bit
    // texels gives 32 / 8 = 4 words and mask 5 (2^5 = 32); 64 texels give 8 and 6.
    for (const Case& c : {Case{0, 32, 4, 5}, Case{1, 64, 8, 6}}) {
        ShapeFakes f(verts);
        Harness h;
        plant_transition(h, 0, 0, 0, 0);
        // Each vertex gets different bytes, so loading from a wrong offset cannot pass the memory
        // comparison at the end.
        for (uint32_t i = 0; i < 8; ++i) {
            h.rdram.write_words(verts + 16 * i, {(100 + i) << 16 | (20 + i), 0xFFFF0000 | (32 * i), 0x000000FF});
        }
        end_lists(h, {0x02017350, 0x020174F8});
        // The texture number is format + 1, so format 0 must select the second table entry,
        // 0x00120000, and format 1 the third, 0x00130000. Neither number equals its format, which
        // would expose the two arguments being swapped.
        h.args({0, 20, record, c.format + 1}).stack_args({c.format}).call(func_802CC4D8, {{head, 4}, {list, 0x100}, {counters, 4}});
        // The routine appends to an open list and does not close it. Without an end command at the
        // new head the interpreter would read past the emitted words.
        h.rdram.write_words(h.rdram.word(head), {0xB8000000, 0});
        const auto rig = interpret(h.rdram, list, 0, {{2, segment_2}});
        const auto& rdp = rig->state->rdp;
        const auto& rsp = rig->state->rsp;
        EXPECT_EQ(rdp.combines[rdp.combineDepth - 1], 0xFFFFF3F9FC127E24ull); // first word low
        // The mode command writes 29 bits starting at bit 3, so the lowest three bits are not its
        // business and are masked out.
        EXPECT_EQ(rdp.otherModeL & ~7u, 0x005041C8u);
        EXPECT_EQ(rdp.otherModeH & 0x3000u, 0x2000u); // bilinear filtering
        EXPECT_EQ(rdp.textureImage.address, 0x00120000u + 0x10000u * c.format);
        // The image is declared with 16-bit texels for the load, while the tile that draws it uses
        // 8-bit texels of the same format. This is why the load counts below are half the number
        // of drawn texels.
        EXPECT_EQ(rdp.textureImage.fmt, 3u);
        EXPECT_EQ(rdp.textureImage.siz, 2u);
        const auto& tile = rdp.tiles[0];
        EXPECT_EQ(tile.fmt, 3u);
        EXPECT_EQ(tile.siz, 1u);
        EXPECT_EQ(tile.line, c.line);
        EXPECT_EQ(tile.masks, c.masks);
        EXPECT_EQ(tile.maskt, 6u);
        // Tile edges are in quarter texels and inclusive: width 32 gives 31 << 2 = 124.
        EXPECT_EQ(tile.lrs, (c.width - 1) << 2);
        EXPECT_EQ(tile.lrt, 63u << 2);
        const auto& loads = rig->state->workload().drawData.loadOperations;
        ASSERT_EQ(loads.size(), 1u);
        const auto load = QELD::readRecord<QELD::LoadOperation>(loads[0]);
        EXPECT_EQ(load.type, QELD::LoadOperationType::Block);
        EXPECT_EQ(load.tileIndex, 7);
        // For format 0 the last texel is 1023, so 1024 * 2 = 2048 bytes, equal to 32 x 64.
        EXPECT_EQ((load.lrs + 1u) * 2u, c.width * 64u); // the whole 8-bit image, two texels a load texel
        // In a block load this field is the line step in 1/2048 units. Width 32 has 4 words a row
        // and step 512, width 64 has 8 and step 256; both products are 2048, one full line.
        EXPECT_EQ(load.lrt * (c.width / 8u), 2048u);     // dxt: one row of 64-bit words per line
        // The second texture command switches texturing off but repeats the full scale, which is
        // why the scale is still 0xFFFF.
        EXPECT_EQ(rsp.textureOn, 0u);
        EXPECT_EQ(rsp.textureScaleS, 0xFFFFu);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(std::memcmp(rsp.vertexInput[i], rig->rdram.data() + (verts & 0x1FFFFFFF) + 16 * i, 16), 0) << i;
        }
    }
}

// Checks how one 16-byte source element and a colour row are turned into the arguments of the
// vertex routine, and that an unknown layout produces no call.
TEST(Group17_164, VertexFromSourceElement) {
    constexpr uint32_t buffer = 0x80260000, source = 0x80261000, row = 0x80262000;
    struct Case {
        uint32_t index, layout;
        bool writes;
        uint32_t s, t, r, g, b;
    };
    // Layout 0 takes s and t from +8 and +0xA and the colour from the row. Layout 1 takes s and t
    // from +0xE and +0x10, and the colour from the low bytes of the halfwords at +8, +0xA and
    // +0xC: 0x0B1B gives 0x1B, -7 gives 0xF9 and 0x0901 gives 0x01.
    const Case cases[] = {
        {3, 0x00000000, true, 0x0B1B, sext(-7), 0x91, 0x92, 0x93},
        {3, 0xABCD0100, true, 0x0B1B, sext(-7), 0x91, 0x92, 0x93}, // the low byte is the layout
        {0, 0x00000000, true, 0x0B1B, sext(-7), 0x91, 0x92, 0x93},
        {2, 0x00000001, true, sext(-2), 0x0F0F, 0x1B, 0xF9, 0x01},
        {2, 0x00000002, false, 0, 0, 0, 0, 0},
        {2, 0x000000FF, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802D2210> vertex;
        Harness h;
        const uint32_t e = source + 16 * c.index;
        // Every field distinct; the element before and after hold other values.
        for (uint32_t k : {c.index - 1, c.index + 1}) {
            // For index 0 the previous index wraps to 0xFFFFFFFF, and 16 times that wraps again to
            // -16, so the filler still lands just before the source.
            h.rdram.plant_table<int16_t>(source + 16 * k, {0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555});
        }
        // This has to follow the filler. The ninth halfword lies in the first halfword of the next
        // element, and the filler would otherwise replace 0x0F0F with 0x5555.
        h.rdram.plant_table<int16_t>(e, {0x1111, -300, 0x0202, 0x0303, 0x0B1B, -7, 0x0901, -2, 0x0F0F}); // layout 1's t at +0x10
        h.rdram.write(row + 0x1C, {0x91, 0x92, 0x93, 0x94});
        h.args({buffer, c.index, source, row}).stack_args({c.layout}).call(func_802D1574);
        if (!c.writes) {
            EXPECT_TRUE(vertex.calls().empty()) << c.layout;
            continue;
        }
        ASSERT_EQ(vertex.calls().size(), 1u);
        const auto& v = vertex.calls()[0];
        EXPECT_EQ(v.a[0], buffer);
        EXPECT_EQ(v.a[1], c.index);
        // Halfword and byte arguments are compared in their low bits, so the check does not depend
        // on how the caller extended them.
        EXPECT_EQ(v.a[2] & 0xFFFF, 0xFED4u); // -300
        EXPECT_EQ(v.a[3] & 0xFFFF, 0x0202u);
        const auto w = v.stack_words<7>();
        EXPECT_EQ(w[0] & 0xFFFF, 0x0303u);
        EXPECT_EQ(w[1] & 0xFFFF, c.s & 0xFFFF) << c.layout;
        EXPECT_EQ(w[2] & 0xFFFF, c.t & 0xFFFF);
        EXPECT_EQ(w[3] & 0xFF, c.r);
        EXPECT_EQ(w[4] & 0xFF, c.g);
        EXPECT_EQ(w[5] & 0xFF, c.b);
        EXPECT_EQ(w[6] & 0xFF, 0x94u); // alpha from the row in both layouts
    }
}

namespace {

// Matrix emitters: each appends its matrix command (0x01040040 pushed
// for mode 1, 0x01000040 for mode 2) with a block of its own.
struct MatrixFakes {
    // Modes other than 1 and 2 append nothing. Moving the head here is essential: the tested
    // routine reads it again for its own commands, so matrix and drawing commands end up
    // interleaved in call order.
    static void append(uint8_t* rdram, velkor_context* ctx, uint32_t block) {
        const uint32_t mode = gpr(ctx, reg::a0) & 0xFF;
        if (mode == 1 || mode == 2) {
            const uint32_t at = lw(rdram, head);
            sw(rdram, at, mode == 1 ? 0x01040040 : 0x01000040);
            sw(rdram, at + 4, block & 0x1FFFFFFF);
            sw(rdram, head, at + 8);
        }
    }
    // The three emitters use blocks 0x40 bytes apart, the size of one matrix, so the address in
    // the list tells which emitter wrote the command.
    Fake<fn::func_802D7070> translate{[](uint8_t* rdram, velkor_context* ctx) { append(rdram, ctx, 0x80270000); }};
    Fake<fn::func_802D7280> scale{[](uint8_t* rdram, velkor_context* ctx) { append(rdram, ctx, 0x80270040); }};
    Fake<fn::func_802D7174> rotate{[](uint8_t* rdram, velkor_context* ctx) { append(rdram, ctx, 0x80270080); }};
};

void identity_matrices(Harness& h) {
    for (uint32_t m = 0; m < 3; ++m) {
        // Writes the integer half of a fixed-point identity matrix, two 16-bit entries to a word.
        // Rows 0 and 2 have their 1 in the upper halfword and rows 1 and 3 in the lower. The r / 2
        // term moves rows 2 and 3 to their second word: row 2 lands at 16 + 4 = 20.
        for (uint32_t r = 0; r < 4; ++r) h.rdram.write_words(0x80270000 + 0x40 * m + 8 * r + 4 * (r / 2), {r % 2 == 0 ? 0x00010000u : 1u});
    }
}

} // namespace

// Compares the full command list of the framed element: one pushed group for the box and one for
// the two arrows, each closed by a pop.
TEST(Group17_164, FramedElementCommands) {
    struct Case {
        int32_t x, y;
        uint16_t alpha;
    };
    // The fade alpha is a halfword of which the low byte is used: 0x01C8 must appear as 0xC8. The
    // position (10, 5) also drives the offsets below zero, to (-68, -27) for the box.
    for (const Case& c : {Case{160, 143, 0x01C8}, Case{10, 5, 0x0000}}) {
        MatrixFakes m;
        Harness h;
        h.rdram.write_words(head, {list});
        half(h, 0x803613F8, c.alpha);
        h.args({sext(c.x), sext(c.y)}).call(func_802DC15C, {{head, 4}, {list, 0x100}});
        ASSERT_EQ(m.translate.calls().size(), 2u);
        const float at[2][2] = {{float(c.x - 78), float(c.y - 32)}, {float(c.x + 6), float(c.y - 28)}};
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(m.translate.calls()[k].a, (std::array<uint32_t, 4>{1, bits(at[k][0]), bits(at[k][1]), 0}));
        }
        ASSERT_EQ(m.scale.calls().size(), 1u);
        EXPECT_EQ(m.scale.calls()[0].a, (std::array<uint32_t, 4>{2, bits(1.2f), bits(0.8f), bits(1.0f)}));
        ASSERT_EQ(m.rotate.calls().size(), 2u);
        for (int k = 0; k < 2; ++k) {
            // Both rotations are about the z axis and multiply onto the same pushed matrix, with
            // no pop between them. The second arrow therefore stands at 90 + 270 = 360 degrees,
            // not at 270.
            EXPECT_EQ(m.rotate.calls()[k].a, (std::array<uint32_t, 4>{2, bits(k == 0 ? 90.0f : 270.0f), 0, 0}));
            EXPECT_EQ(m.rotate.calls()[k].stack[0], bits(1.0f));
        }
        const uint32_t white = 0xFFFFFF00u | (c.alpha & 0xFF);
        // The white colour is set once for both arrows, so the second one relies on the state left
        // by the first. The box has its own fixed alpha of 0x69 = 105, independent of the fade.
        EXPECT_EQ(emitted(h), (Words{0x01040040, 0x00270000, 0x01000040, 0x00270040, 0xFB000000, 0x00000069,
                                     0x06000000, 0x02011C48, 0xBD000000, 0,          0x01040040, 0x00270000,
                                     0x01000040, 0x00270080, 0xFB000000, white,      0x06000000, 0x02011DC0,
                                     0x01000040, 0x00270080, 0x06000000, 0x02011DC0, 0xBD000000, 0}));
    }
}

// Through the interpreter: the box in black with alpha 105, the arrows in white with the fade
// alpha, and the matrix stack back where it was.
TEST(Group17_164, FramedElementRunsInTheInterpreter) {
    MatrixFakes m;
    Harness h;
    // The faked emitters only point at their blocks. The interpreter really loads them, so they
    // need valid contents first.
    identity_matrices(h);
    end_lists(h, {0x02011C48, 0x02011DC0});
    h.rdram.write_words(head, {list});
    half(h, 0x803613F8, 200);
    h.args({160, 143}).call(func_802DC15C, {{head, 4}, {list, 0x100}});
    h.rdram.write_words(h.rdram.word(head), {0xB8000000, 0});
    {
        // Stops after five commands: translate, scale, colour, box list and pop. The box colour
        // has to be read here, because the arrow group replaces it later.
        const auto box = interpret(h.rdram, list, list + 5 * 8, {{2, segment_2}});
        const auto& rdp = box->state->rdp;
        EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].x, 0.0f);
        EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].w, 105.0f / 255.0f);
        EXPECT_EQ(box->state->rsp.modelViewDepth, 1);
    }
    const auto all = interpret(h.rdram, list, 0, {{2, segment_2}});
    const auto& rdp = all->state->rdp;
    EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].x, 1.0f);
    EXPECT_FLOAT_EQ(rdp.envColors[rdp.envDepth - 1].w, 200.0f / 255.0f);
    EXPECT_EQ(all->state->rsp.modelViewDepth, 1); // two pushes, two pops
}

namespace {

// Replaces the callees of the screen routine. The real framed-element routine stays in place, so
// its matrix calls appear in the recorded order between the content and the text of phase 2.
struct ScreenFakes {
    Fake<fn::func_8024B798> open_close;
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_802DC418> prepare_2;
    Fake<fn::func_802DB368> prepare_1;
    Fake<fn::func_802DB3B8> background;
    Fake<fn::func_802DB760> content_1;
    Fake<fn::func_802DB6E8> closing_1;
    Fake<fn::func_802DBE68> marker;
    Fake<fn::func_802DC478> content_2;
    Fake<fn::func_802DC718> text_2;
    MatrixFakes matrices; // func_802DC15C runs for real
};

struct Screen {
    uint8_t phase, result;
    int16_t count;
    uint16_t fade, pressed;
    uint32_t action;
};

// Spreads the fields over the addresses the screen reads. The buttons are reached through a
// pointer, at +0x12 of the pad. The halfword at 0x803314F8 gets 0x0123 as a marker, so a test can
// tell "left alone" from the 0xFFFF written on leaving.
void plant_screen(Harness& h, const Screen& s) {
    constexpr uint32_t pad = 0x80205000;
    h.rdram.write_words(head, {list});
    h.rdram.write(0x80331470, {s.phase});
    h.rdram.write(0x80331490, {s.result});
    half(h, 0x8033BAC6, s.count);
    half(h, 0x803613F8, s.fade);
    half(h, 0x803314F8, 0x0123);
    h.rdram.write_words(0x8032D5EC, {pad});
    half(h, pad + 0x12, s.pressed);
    h.rdram.write_words(0x8033B17C, {s.action});
}

// func_8024B798(a0, 0) and the sound a1 at the fixed position, once each.
void expect_open_close(const ScreenFakes& f, uint32_t a0, uint32_t sound) {
    ASSERT_EQ(f.open_close.calls().size(), 1u);
    EXPECT_EQ(f.open_close.calls()[0].a[0], a0);
    EXPECT_EQ(f.open_close.calls()[0].a[1], 0u);
    ASSERT_EQ(f.sound.calls().size(), 1u);
    EXPECT_EQ(f.sound.calls()[0].a[0], sound);
    EXPECT_EQ(f.sound.calls()[0].a[1], 0x803331F0u);
}

void call_screen(Harness& h) {
    h.sets({reg::v0}).call(func_802DCA88, {{0x80331470, 1}, {0x80331490, 1}, {0x803613F8, 2}, {0x803314F8, 2}, {head, 4}, {list, 0x100}});
}

} // namespace

// In phase 0 the routine resets its state, makes the opening sound and prepares one of two
// variants. Nothing is drawn in this frame and the pressed buttons are ignored.
TEST(Group17_164, ScreenOpens) {
    struct Case {
        int16_t count;
        uint8_t phase;
    };
    // Counts from 1 to 25 lead to phase 1 and anything else to phase 2. Both edges are covered,
    // and the negative rows show that the count is not taken for a large positive number.
    for (const Case& c : {Case{1, 1}, Case{25, 1}, Case{26, 2}, Case{0, 2}, Case{-1, 2}, Case{-32768, 2}}) {
        ScreenFakes f;
        Harness h;
        plant_screen(h, {0, 7, c.count, 200, 0x9000, 0});
        call_screen(h);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.byte(0x80331470), c.phase) << c.count;
        EXPECT_EQ(h.rdram.byte(0x80331490), 1u);
        // The planted 200 would give 225 if the fade were not cleared first.
        EXPECT_EQ(h.rdram.half(0x803613F8), 25u); // cleared, then the frame's step
        EXPECT_EQ(h.rdram.half(0x803314F8), 0x0123u);
        expect_open_close(f, 0xFFFFFFFF, 0x7002FF81);
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8024B798, fn::func_8031EB00,
                                                         c.phase == 1 ? fn::func_802DB368 : fn::func_802DC418}));
    }
}

// Covers running frames, both exit buttons and an unknown phase. A leaving frame is still drawn in
// full before the closing calls are made.
TEST(Group17_164, ScreenRunsAndLeaves) {
    struct Case {
        Screen s;
        uint32_t v0;
        bool leaves, marker;
        uint16_t fade_after;
    };
    // The fade is tested before the step: 249 goes to 274, while 250 stays. Leaving frames do not
    // step it. 0x6FFF holds each button except 0x1000 and 0x8000 and must not leave. In phase 1 a
    // result of 2 is returned as 2, but 1 and 3 both give 1; phase 2 returns 1 even with result 2.
    const Case cases[] = {
        {{1, 1, 3, 225, 0x0000, 0x08000000}, 0, false, true, 250},
        {{1, 1, 3, 249, 0x6FFF, 0xF7FFFFFF}, 0, false, false, 274}, // below 250: one more step
        {{1, 1, 3, 250, 0x4000, 0x08000000}, 0, false, true, 250},
        {{1, 2, 3, 100, 0x8000, 0}, 2, true, false, 100},
        {{1, 1, 3, 100, 0x1000, 0x08000000}, 1, true, true, 100},
        {{1, 3, 3, 100, 0x9000, 0}, 1, true, false, 100},
        {{2, 2, 30, 0, 0x0000, 0x08000000}, 0, false, false, 25},
        {{2, 2, 30, 250, 0x1000, 0}, 1, true, false, 250},
        {{2, 2, 30, 0, 0x8000, 0}, 1, true, false, 0},
        {{3, 2, 30, 0, 0x8000, 0}, 0, false, false, 0}, // no such phase
    };
    for (const Case& c : cases) {
        ScreenFakes f;
        Harness h;
        plant_screen(h, c.s);
        call_screen(h);
        const int phase = c.s.phase;
        EXPECT_EQ(h.v0(), c.v0) << phase << " " << c.s.pressed;
        EXPECT_EQ(h.rdram.half(0x803613F8), c.fade_after) << phase << " " << c.s.fade;
        EXPECT_EQ(h.rdram.byte(0x80331470), c.leaves ? 0u : c.s.phase);
        EXPECT_EQ(h.rdram.half(0x803314F8), c.leaves ? 0xFFFFu : 0x0123u);
        EXPECT_EQ(h.rdram.byte(0x80331490), c.s.result);
        std::vector<uint32_t> order;
        if (phase == 1) {
            order = {fn::func_802DB3B8, fn::func_802DB760, fn::func_802DB6E8};
            // The marker depends on bit 0x08000000 of the action word, not on the buttons: it is
            // absent for 0xF7FFFFFF, which has all the other bits set. Phase 2 never calls it.
            if (c.marker) order.push_back(fn::func_802DBE68);
        } else if (phase == 2) {
            order = {fn::func_802DB3B8, fn::func_802DC478, fn::func_802D7070, fn::func_802D7280, fn::func_802D7070,
                     fn::func_802D7174, fn::func_802D7174, fn::func_802DC718};
        }
        if (c.leaves) order.insert(order.end(), {fn::func_8024B798, fn::func_8031EB00});
        EXPECT_EQ(callee_order(), order) << phase << " " << c.s.pressed;
        if (c.marker) {
            ASSERT_EQ(f.marker.calls().size(), 1u);
            EXPECT_EQ(f.marker.calls()[0].a, (std::array<uint32_t, 4>{99, 93, 0x80331490, 15}));
        }
        if (phase == 2) {
            ASSERT_EQ(f.matrices.translate.calls().size(), 2u);
            EXPECT_EQ(f.matrices.translate.calls()[0].a[1], bits(160.0f - 78.0f)); // at (160, 143)
            EXPECT_EQ(f.matrices.translate.calls()[0].a[2], bits(143.0f - 32.0f));
            ASSERT_EQ(f.text_2.calls().size(), 1u);
            EXPECT_EQ(f.text_2.calls()[0].a[0], 104u);
            EXPECT_EQ(f.text_2.calls()[0].a[1], 60u);
        }
        if (c.leaves) expect_open_close(f, 0, 0x7003FF81);
    }
}

// Checks that the texture number is 1-based: number 1 must load the first table entry, 0x00071000,
// and number 3 the third, 0x00073000.
TEST(Group17_164, OverlayTextureCommands) {
    constexpr uint32_t table = 0x80123000;
    for (uint32_t number : {1u, 3u}) {
        // Answers for one segmented address and gives 0 for any other, so a wrong table address
        // would also spoil the emitted image address.
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x030293E0 ? table : 0);
        });
        Harness h;
        h.rdram.write_words(head, {list});
        h.rdram.write_words(table, {0x00071000, 0x00072000, 0x00073000, 0x00074000});
        h.args({number}).call(func_802E30B4, {{head, 4}, {list, 0x100}});
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], 0x030293E0u);
        // The triangle words hold vertex indices times ten: 2580 is 0x0A14, the bytes 10 and 20
        // after a 0, so vertices 0, 1, 2. 5150 is 0x141E and gives 0, 2, 3.
        EXPECT_EQ(emitted(h), (Words{0xE7000000, 0, 0xFD100000, 0x00070000 + 0x1000 * number, 0xE6000000, 0, 0xF3000000,
                                     0x073FF100, 0xBF000000, 2580, 0xBF000000, 5150}));
    }
}

// Through the interpreter, after the vertices 0-3 and tile 7 that the caller's lists set: the
// 32 x 32 16-bit texture loaded whole and two triangles over the four vertices.
TEST(Group17_164, OverlayTextureRunsInTheInterpreter) {
    constexpr uint32_t table = 0x80123000, quad = 0x80124000;
    Fake<fn::func_80277F50> resolve(returns(table));
    Harness h;
    h.rdram.write_words(table, {0x00071000, 0x00072000});
    for (uint32_t i = 0; i < 4; ++i) h.rdram.write_words(quad + 16 * i, {(10 + 20 * (i % 2)) << 16 | (10 + 20 * (i / 2)), 0xFFFF0000, 0, 0xFFFFFFFF});
    // These two commands stand for the caller's part. The routine neither loads vertices nor
    // describes tile 7, yet its block load and its triangles need both, so they come first and the
    // head starts 16 bytes in.
    h.rdram.write_words(list, {0x04300040, quad & 0x1FFFFFFF, 0xF5100000, 0x07000000});
    h.rdram.write_words(head, {list + 16});
    h.args({2}).call(func_802E30B4, {{head, 4}, {list, 0x100}});
    h.rdram.write_words(h.rdram.word(head), {0xB8000000, 0});
    const auto rig = interpret(h.rdram, list);
    const auto& rdp = rig->state->rdp;
    EXPECT_EQ(rdp.textureImage.address, 0x00072000u);
    EXPECT_EQ(rdp.textureImage.fmt, 0u);
    EXPECT_EQ(rdp.textureImage.siz, 2u);
    const auto& data = rig->state->workload().drawData;
    ASSERT_EQ(data.loadOperations.size(), 1u);
    const auto load = QELD::readRecord<QELD::LoadOperation>(data.loadOperations[0]);
    EXPECT_EQ(load.tileIndex, 7);
    // 1024 texels of 16 bits make 2048 bytes, the full 32 x 32 image.
    EXPECT_EQ((load.lrs + 1u) * 2u, 32u * 32u * 2u);
    ASSERT_EQ(data.triangleIndices.size(), 6u);
    const std::vector<uint32_t> corners(data.triangleIndices.begin(), data.triangleIndices.end());
    EXPECT_EQ(corners, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}
