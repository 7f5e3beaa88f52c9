// Drawing the root node and an object node of the scene graph.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// Scratch address for the node under test. Each Harness plants only the fields the routine reads,
// so a test that needs another field of the node has to write it first.
constexpr uint32_t node = 0x80320000;
// Where drawing commands are written: the word at 0x8033B06C points here before the call, and the
// commands follow from this address up.
constexpr uint32_t head = 0x80330000;
// Matrix stack, 64 bytes a slot, indexed by the halfword at depth. The slots run up to fixed:
// 0x8033BAE8 + 32 x 64 = 0x8033C2E8, so there is room for depths 0 to 31.
constexpr uint32_t matrices = 0x8033BAE8;
// One word per stack slot, holding the address of that slot's converted matrix. 32 words end at
// 0x8033C368, where the object test expects the 16 saved draw-state bytes.
constexpr uint32_t fixed = 0x8033C2E8;
constexpr uint32_t depth = 0x8033BAE0;

// func_80278F2C taking blocks from the top of a region.
struct Pool {
    // Blocks are handed out downward from here. The handler captures this, so a Pool has to stay
    // where it was constructed. A request for 16 bytes and then one for 64 give 0x8033FFF0 and
    // 0x8033FFB0.
    uint32_t top = 0x80340000;
    Fake<fn::func_80278F2C> alloc{[this](uint8_t*, velkor_context* ctx) {
        top -= gpr(ctx, reg::a0);
        returns(ctx, top);
    }};
};

// The matrix services, as their callers use them (row-major 4x4 f32, translation in row 3).
float at(uint8_t* rdram, uint32_t m, int row, int col) { return lwc1(rdram, m + 16 * row + 4 * col); }
// Same addressing as at(): element (3, 1) lies at m + 0x34.
void put(uint8_t* rdram, uint32_t m, int row, int col, float v) { swc1(rdram, m + 16 * row + 4 * col, v); }

// Copies 16 words from a1 to a0 as raw bits, so no float conversion can change a value.
void copy_matrix(uint8_t* rdram, velkor_context* ctx) { // func_80378E68
    for (uint32_t i = 0; i < 64; i += 4) sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
}
// Writes the identity to a0 first, then puts the three floats at a1 over row 3. Element (3, 3)
// keeps its 1, which lets a product with this matrix carry the other factor's translation along.
void translation_matrix(uint8_t* rdram, velkor_context* ctx) { // func_80378F24
    const uint32_t m = gpr(ctx, reg::a0), v = gpr(ctx, reg::a1);
    for (int i = 0; i < 16; ++i) put(rdram, m, i / 4, i % 4, i / 4 == i % 4 ? 1.0f : 0.0f);
    for (int c = 0; c < 3; ++c) put(rdram, m, 3, c, lwc1(rdram, v + 4 * c));
}
void product(uint8_t* rdram, velkor_context* ctx) { // func_80379F60: a0 = a1 . a2
    const uint32_t out = gpr(ctx, reg::a0), a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2);
    // The result is collected here before anything is written, because the output may be one of
    // the inputs: the object test expects the call (md1, t, md1). Writing straight to out would
    // spoil rows of b that later sums still need.
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] = at(rdram, a, i, 0) * at(rdram, b, 0, j) + at(rdram, a, i, 1) * at(rdram, b, 1, j) +
                           at(rdram, a, i, 2) * at(rdram, b, 2, j) + at(rdram, a, i, 3) * at(rdram, b, 3, j);
        }
    }
    for (int i = 0; i < 16; ++i) put(rdram, out, i / 4, i % 4, r[i]);
}
// Each element depends only on the same element of the input, so scaling in place works. Row 3,
// the translation, is passed through unscaled.
void scaled(uint8_t* rdram, velkor_context* ctx) { // func_8037A29C: rows 0-2 times the factors
    const uint32_t out = gpr(ctx, reg::a0), in = gpr(ctx, reg::a1), f = gpr(ctx, reg::a2);
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) put(rdram, out, row, c, row < 3 ? at(rdram, in, row, c) * lwc1(rdram, f + 4 * row) : at(rdram, in, row, c));
    }
}

} // namespace

// Runs the root node routine with both records, with the scissor alone and with neither, then once
// with a node whose flag bit 0x1 is clear. The second case also turns the report on, so both
// settings of that byte are covered.
TEST(Group13_127, RootNode) {
    constexpr uint32_t viewport = 0x80321000, scissor = 0x80321100, pool_record = 0x80322000;
    struct Case {
        uint32_t viewport, scissor;
        uint8_t report;
    };
    // The first case passes both records to show that the viewport wins; the second reaches the
    // scissor branch; the third has neither, so no clear is expected.
    const Case cases[] = {{viewport, scissor, 0}, {0, scissor, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        // A new Pool for each case puts the top back at 0x80340000, which keeps the block
        // addresses computed below the same in all three.
        Pool pool;
        Fake<fn::func_802783C8> free_bytes([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1000); });
        Fake<fn::func_80278A14> frame_pool([](uint8_t*, velkor_context* ctx) { returns(ctx, pool_record); });
        // Writes a1, a2 and a3 as three halfwords at a0. This fake has to store for real, since
        // the block at v is read back later. The cast keeps the low 16 bits, so -160 becomes
        // 0xFF60.
        Fake<fn::func_8037897C> store([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t to = gpr(ctx, reg::a0);
            sh(rdram, to, static_cast<uint16_t>(gpr(ctx, reg::a1)));
            sh(rdram, to + 2, static_cast<uint16_t>(gpr(ctx, reg::a2)));
            sh(rdram, to + 4, static_cast<uint16_t>(gpr(ctx, reg::a3)));
        });
        Fake<fn::func_802474B8> clear;
        Fake<fn::func_802479BC> scissors;
        Fake<fn::func_80378EB4> identity;
        Fake<fn::func_8037A434> convert;
        std::vector<uint32_t> root_seen;
        // Reads 0x8032DEF0 while the children are being walked. The word is back at 0 after the
        // call, so this is the only moment at which the current root can be observed.
        Fake<fn::func_8027DEA8> children([&](uint8_t* rdram, velkor_context*) { root_seen.push_back(lw(rdram, 0x8032DEF0)); });
        Fake<fn::func_802D62D8> report;
        Fake<fn::func_80278238> release;
        Harness h;
        h.rdram.write_words(0x8033B06C, {head});
        // Bit 0x1 of this halfword is what gets the node drawn; the last part of the test plants
        // 0x0002 and expects nothing.
        h.rdram.plant_table<int16_t>(node + 0x02, {0x0001});
        h.rdram.write_words(node + 0x10, {0x80323000});
        // Two centre values and two extents. The routine passes them on times 4: 10 and 20 become
        // 40 and 80 at v, 30 and -40 become 120 and -160 - see the two store calls below for which
        // pair goes to which half.
        h.rdram.plant_table<int16_t>(node + 0x16, {10, 20, 30, -40});
        h.rdram.write_words(viewport, {0x11111111, 0x22222222, 0x33333333, 0x44444444});
        // Depth 5 here and the 9 in the next line are deliberately nonzero, so that the reset of
        // both to 0 shows.
        h.rdram.plant_table<int16_t>(depth, {5});
        h.rdram.write(0x8033C378, {9});
        h.rdram.write(0x8032D598, {c.report});
        // The report's last argument comes from these two words: 0x500 - 0x120 = 0x3E0.
        h.rdram.write_words(pool_record, {0x500, 0x120});
        // The ranges cover what the call writes: two 8-byte commands at head, the pointer to the
        // next command, and the 80 bytes below 0x80340000 that make up the 16-byte and 64-byte
        // blocks. 0x8032DEF0 is not listed, as it holds the node only during the walk.
        h.args({node, c.viewport, c.scissor, 0xABCD}).call(func_8027E130, {{head, 16}, {0x8033B06C, 4}, {0x80340000 - 80, 80}, {depth, 2},
                                                                         {0x8033C378, 1}, {0x8033C388, 4}, {fixed, 4}});
        // The 16-byte block is requested first and so lies on top, with the matrix block directly
        // below it. Swapping the two requests in the routine would move both addresses.
        const uint32_t v = 0x80340000 - 16, m = 0x80340000 - 80;
        ASSERT_EQ(pool.alloc.calls().size(), 2u);
        EXPECT_EQ(pool.alloc.calls()[0].a[0], 16u);
        EXPECT_EQ(pool.alloc.calls()[1].a[0], 64u);
        // The frame pool is sized from the free bytes read after the viewport block is accounted
        // for: 0x1000 - 16 = 0xFF0.
        EXPECT_EQ(frame_pool.calls()[0].a[0], 0x1000u - 16);
        EXPECT_EQ(frame_pool.calls()[0].a[1], 0u);
        EXPECT_EQ(h.rdram.word(0x8033C388), pool_record);
        EXPECT_EQ(h.rdram.half(depth), 0u);
        EXPECT_EQ(h.rdram.byte(0x8033C378), 0u);
        ASSERT_EQ(store.calls().size(), 2u);
        // The pair at node + 0x16 goes to the second half of the block and the pair at node + 0x1A
        // to the first, each times 4 and with 511 as third value.
        EXPECT_EQ(store.calls()[0].a, (std::array<uint32_t, 4>{v + 8, 40, 80, 511}));
        EXPECT_EQ(store.calls()[1].a, (std::array<uint32_t, 4>{v, 120, static_cast<uint32_t>(-160), 511}));
        // The store calls happen in every case, yet with a viewport the block ends up holding that
        // record's four words. The copy therefore has to come after the stores, or 120 would be
        // left in the first halfword.
        if (c.viewport) {
            EXPECT_EQ(h.rdram.word(v), 0x11111111u);
            EXPECT_EQ(h.rdram.word(v + 12), 0x44444444u);
            EXPECT_EQ(scissors.calls()[0].a[0], viewport);
        } else if (c.scissor) {
            EXPECT_EQ(scissors.calls()[0].a[0], scissor);
            EXPECT_EQ(h.rdram.half(v + 8), 40u);
        }
        // The fourth argument, 0xABCD, reaches the clear call only when a viewport or a scissor
        // was given.
        ASSERT_EQ(clear.calls().size(), c.viewport || c.scissor ? 1u : 0u);
        if (!clear.calls().empty()) {
            EXPECT_EQ(clear.calls()[0].a[0], 0xABCDu);
        }
        // Slot 0 of the matrix stack is set up and then converted into the pool block m, whose
        // address goes into the first word of fixed.
        EXPECT_EQ(identity.calls()[0].a[0], matrices);
        EXPECT_EQ(convert.calls()[0].a[0], m);
        EXPECT_EQ(convert.calls()[0].a[1], matrices);
        EXPECT_EQ(h.rdram.word(fixed), m);
        EXPECT_EQ(h.rdram.word(head), 0x03800010u);
        // Commands carry physical addresses: the mask drops the top three bits, so 0x8033FFF0
        // becomes 0x0033FFF0.
        EXPECT_EQ(h.rdram.word(head + 4), v & 0x1FFFFFFF);
        EXPECT_EQ(h.rdram.word(head + 8), 0x01020040u);
        EXPECT_EQ(h.rdram.word(head + 12), m & 0x1FFFFFFF);
        EXPECT_EQ(h.rdram.word(0x8033B06C), head + 16);
        EXPECT_EQ(root_seen, std::vector<uint32_t>{node});
        EXPECT_EQ(children.calls()[0].a[0], 0x80323000u);
        // The current root is cleared once the walk is over.
        EXPECT_EQ(h.rdram.word(0x8032DEF0), 0u);
        ASSERT_EQ(report.calls().size(), c.report ? 1u : 0u);
        if (c.report) {
            EXPECT_EQ(report.calls()[0].a, (std::array<uint32_t, 4>{180, 36, 0x80336F90, 0x3E0}));
        }
        // The frame pool is released once in each case, after having been kept at 0x8033C388.
        ASSERT_EQ(release.calls().size(), 1u);
        EXPECT_EQ(release.calls()[0].a[0], pool_record);
    }
    // Not drawn: nothing at all happens.
    Harness h;
    // Bit 0x1 is clear here. The call log has to stay empty, so the routine must test the bit
    // before it allocates anything.
    h.rdram.plant_table<int16_t>(node + 0x02, {0x0002});
    h.args({node, 0, 0, 0}).call(func_8027E130);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

// Draws one object node per case and checks the callback calls, the matrix built for the next
// stack level, what the walked lists see, and that depth, draw state and current object are put
// back afterwards.
TEST(Group13_127, ObjectNode) {
    const uint32_t o = object_at(3);
    constexpr uint32_t graph_object = 0x80324000, parent_matrix = 0x80324100;
    // A zero in callback, children, model or animation means the node or object lacks that part.
    // The object field is only a yes or no; the address planted is o.
    struct Case {
        uint32_t callback, object, children, model, animation;
        int16_t depth;
    };
    // The first two rows have a callback, without and with an object. The later rows drop one part
    // at a time, and the last two sit on either side of the stack limit.
    const Case cases[] = {
        {0x80390000, 0, 0x80325000, 0, 0, 2},
        {0x80390000, 1, 0x80325000, 0x80326000, 1, 2},
        {0, 1, 0, 0x80326000, 0, 2},
        {0, 1, 0, 0, 0, 2},           // no model: no object part
        {0, 1, 0x80325000, 0x80326000, 0, 30}, // the last depth with room for the object
        {0, 1, 0x80325000, 0x80326000, 0, 31}, // no room left on the stack
    };
    for (const Case& c : cases) {
        Pool pool;
        std::vector<std::array<uint32_t, 3>> callback_calls;
        // The routine reaches this handler through the address stored in the node, so the fake is
        // placed at that address and not bound to a function id.
        IndirectFake callback(0x80390000, [&](uint8_t*, velkor_context* ctx) {
            callback_calls.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
        });
        // These four matrix fakes really compute, because the finished matrix is compared number
        // by number below. The conversion after them only records its arguments.
        Fake<fn::func_80378F24> translation(translation_matrix);
        Fake<fn::func_80378E68> copy(copy_matrix);
        Fake<fn::func_80379F60> multiply(product);
        Fake<fn::func_8037A29C> scale(scaled);
        Fake<fn::func_8037A434> convert;
        // Leaves a mark in the first draw-state byte. The model's walk must see 0x44, which shows
        // that the animation runs after the state is cleared and before the walk.
        Fake<fn::func_8027CF38> animate([](uint8_t* rdram, velkor_context*) { sb(rdram, 0x8033C378, 0x44); });
        struct Seen {
            uint32_t list, object, depth;
            uint8_t state;
        };
        std::vector<Seen> walks;
        // Takes a snapshot at each walk, since the routine restores all of these values before it
        // returns.
        Fake<fn::func_8027DEA8> walk([&](uint8_t* rdram, velkor_context* ctx) {
            walks.push_back({gpr(ctx, reg::a0), lw(rdram, 0x8032DF04), lhu(rdram, depth), lbu(rdram, 0x8033C378)});
        });
        Harness h;
        h.rdram.write_words(node + 0x10, {c.children, c.callback});
        h.rdram.write_words(node + 0x1C, {c.object ? o : 0});
        h.rdram.plant_table<int16_t>(o + 0x02, {0x0020});
        h.rdram.write_words(o + 0x14, {c.model});
        // Position in quarter units: 4, -6, 10 give the translation 1, -1.5, 2.5.
        h.rdram.plant_table<int16_t>(o + 0x20, {4, -6, 10});
        h.rdram.write_words(o + 0x3C, {c.animation});
        h.rdram.write_words(0x8032DF00, {graph_object});
        h.rdram.write_words(graph_object + 0x50, {parent_matrix});
        // Rows of the parent matrix. The translation 100, 200, 300 must not turn up in the result;
        // it is replaced by that of the current stack slot.
        h.rdram.plant_table<float>(parent_matrix, {1, 2, 0, 0, 0, 1, 3, 0, 2, 0, 1, 0, 100, 200, 300, 1});
        h.rdram.plant_table<float>(o + 0x2C, {2.0f, 3.0f, 4.0f});
        h.rdram.plant_table<int16_t>(depth, {c.depth});
        // md is the slot of the current depth and md1 the one the object fills. At depth 30, md1
        // is slot 31, the last. At depth 31 it would start at fixed and overwrite the pointers
        // there, hence the limit.
        const uint32_t md = matrices + 64 * static_cast<uint32_t>(c.depth), md1 = md + 64;
        // Only the translation row of the current slot is planted, as that is the part of it the
        // object's matrix takes over.
        h.rdram.plant_table<float>(md + 0x30, {7.0f, 8.0f, 9.0f});
        // Sixteen different bytes, so that a save or restore which skips or shifts one would show.
        h.rdram.write(0x8033C378, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8});
        h.args({node}).call(func_8027DA84, {{md1, 64}, {fixed + 4 * static_cast<uint32_t>(c.depth) + 4, 4}, {0x8033C368, 16}});
        // The 64-byte block is requested even when no object is drawn.
        ASSERT_EQ(pool.alloc.calls().size(), 1u);
        const uint32_t block = 0x80340000 - 64;
        // All three conditions are needed: an object, a model in it, and a free slot above the
        // current depth.
        const bool object_part = c.object && c.model && c.depth < 31;
        std::vector<std::array<uint32_t, 3>> expected_callbacks;
        if (c.callback) {
            // The callback gets 1 with the current matrix in every case, and 5 with the object's
            // matrix only when that matrix was built.
            expected_callbacks.push_back({1, node, md});
            if (object_part) expected_callbacks.push_back({5, node, md1});
        }
        EXPECT_EQ(callback_calls, expected_callbacks);
        EXPECT_EQ(h.rdram.half(depth), static_cast<uint16_t>(c.depth));
        EXPECT_EQ(h.rdram.read(0x8033C378, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
        EXPECT_EQ(h.rdram.word(0x8032DF04), 0u);
        std::vector<uint32_t> lists;
        for (const Seen& s : walks) lists.push_back(s.list);
        std::vector<uint32_t> expected_lists;
        // The model's list is walked before the node's own children.
        if (object_part) expected_lists.push_back(c.model);
        if (c.children) expected_lists.push_back(c.children);
        EXPECT_EQ(lists, expected_lists) << c.depth;
        if (!object_part) {
            EXPECT_TRUE(copy.calls().empty());
            continue;
        }
        // The object's children are walked one level deeper, with the object node current
        // and the draw state cleared (or set by the animation).
        EXPECT_EQ(walks[0].object, node);
        EXPECT_EQ(walks[0].depth, static_cast<uint32_t>(c.depth) + 1);
        EXPECT_EQ(walks[0].state, c.animation ? 0x44u : 0u);
        // By the time the node's own children are walked, the object is no longer current and the
        // depth is back, so they are placed relative to the node and not to the object.
        if (c.children) {
            EXPECT_EQ(walks[1].object, 0u);
            EXPECT_EQ(walks[1].depth, static_cast<uint32_t>(c.depth));
        }
        ASSERT_EQ(translation.calls().size(), 1u);
        // The routine picks where the translation matrix goes; the fake's first argument tells the
        // address, and the matrix can still be read there after the call.
        const uint32_t t = translation.calls()[0].a[0];
        EXPECT_EQ(h.rdram.f32(t + 0x30), 1.0f);
        EXPECT_EQ(h.rdram.f32(t + 0x34), -1.5f);
        EXPECT_EQ(h.rdram.f32(t + 0x38), 2.5f);
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], md1);
        EXPECT_EQ(copy.calls()[0].a[1], parent_matrix);
        // The parent's matrix with the translation of depth d, (7, 8, 9), then T times it and
        // the scale: row 3 = 1 r0 - 1.5 r1 + 2.5 r2 + (7, 8, 9, 1).
        std::vector<float> m1;
        // First column of row 3: 1 x 1 - 1.5 x 0 + 2.5 x 2 + 7 = 13. Rows 0 to 2 are the parent's
        // times 2, 3 and 4. Row 3 is not scaled, so the scale has to follow the product.
        for (uint32_t i = 0; i < 64; i += 4) m1.push_back(h.rdram.f32(md1 + i));
        EXPECT_EQ(m1, (std::vector<float>{2, 4, 0, 0, 0, 3, 9, 0, 8, 0, 4, 0, 13, 8.5f, 7, 1}));
        // The translation is the left factor and md1 is both right factor and output. Exchanging
        // the factors would give another row 3.
        EXPECT_EQ(a3(multiply.calls()[0]), (std::array<uint32_t, 3>{md1, t, md1}));
        EXPECT_EQ(a3(scale.calls()[0]), (std::array<uint32_t, 3>{md1, md1, o + 0x2C}));
        EXPECT_EQ(convert.calls()[0].a[0], block);
        EXPECT_EQ(convert.calls()[0].a[1], md1);
        EXPECT_EQ(h.rdram.word(fixed + 4 * static_cast<uint32_t>(c.depth) + 4), block);
        ASSERT_EQ(animate.calls().size(), c.animation ? 1u : 0u);
        if (c.animation) {
            EXPECT_EQ(animate.calls()[0].a[0], o + 0x38);
            EXPECT_EQ(animate.calls()[0].a[1], 1u);
        }
        // The saved copy still matches the draw state after the call, so all 16 bytes were
        // restored, including those the animation or the walk may have touched.
        EXPECT_EQ(h.rdram.read(0x8033C368, 16), h.rdram.read(0x8033C378, 16));
    }
}
