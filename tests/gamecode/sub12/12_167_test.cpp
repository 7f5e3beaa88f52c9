// Display nodes: construction, unlinking, tree walk and object-node set-up.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t memory = 0x80300000;
// Header of four words for the pool; the bytes it hands out follow from +16.
constexpr uint32_t pool = 0x80310000;

// The bump-pool take and the node header as their service entries state them.
void bump_take(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t header = gpr(ctx, reg::a0), size = gpr(ctx, reg::a1);
    // Sizes are rounded up to whole words, so 30 would take 32 while 28 stays 28, and the next
    // free address stays word aligned.
    const uint32_t n = (size + 3) & ~3u;
    const uint32_t used = lw(rdram, header + 4);
    // The header holds the capacity at +0, the bytes used at +4 and the next free address at +12.
    // A refused request returns 0 before any store, which the full-pool test depends on when it
    // compares all of memory.
    if (size < 1 || used + n > lw(rdram, header)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t next = lw(rdram, header + 12);
    set_gpr(ctx, reg::v0, next);
    sw(rdram, header + 12, next + n);
    sw(rdram, header + 4, used + n);
}
// A fresh node has its kind at +0, 1 in the half at +2, and both ring links pointing at itself, so
// it is a ring of one with no parent and no child. That 1 is the low byte of expected values such
// as 0xFF01.
void write_header(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t node = gpr(ctx, reg::a0);
    sh(rdram, node, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, node + 2, 1);
    sw(rdram, node + 4, node);
    sw(rdram, node + 8, node);
    sw(rdram, node + 12, 0);
    sw(rdram, node + 16, 0);
}
// Copies three register words unchanged, so float components arrive and are stored as raw bits.
void set_vector(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t v = gpr(ctx, reg::a0);
    sw(rdram, v, gpr(ctx, reg::a1));
    sw(rdram, v + 4, gpr(ctx, reg::a2));
    sw(rdram, v + 8, gpr(ctx, reg::a3));
}

struct NodeFakes {
    Fake<fn::func_80278AB8> take{bump_take};
    Fake<fn::func_8037B220> header{write_header};
};

// An expected value in node memory. The width is 1, 2 or 4 bytes, and the value is written without
// sign extension: a stored half of -2 is listed as 0xFFFE.
struct Field {
    uint32_t offset, width, value;
};

uint32_t read(Harness& h, uint32_t at, uint32_t width) {
    return width == 1 ? h.rdram.byte(at) : width == 2 ? h.rdram.half(at) : h.rdram.word(at);
}

// A node with its links, written by the test.
void put_node(Harness& h, uint32_t node, int16_t kind, uint32_t prev, uint32_t next, uint32_t parent,
              uint32_t child, uint32_t routine = 0) {
    h.rdram.plant_table<int16_t>(node, {kind, 1});
    // Five words from +4 on, so the routine lands at +0x14, the word the walk takes the callback
    // from.
    h.rdram.write_words(node + 4, {prev, next, parent, child, routine});
}

} // namespace

TEST(Group12_167, ConstructorsWriteTheirKindAndFields) {
    constexpr uint32_t vector = 0x80320000;
    // The inputs of one constructor: a2 and a3 in registers, further arguments on the stack, and
    // the fields they must end up in.
    struct Case {
        const char* name;
        velkor_func_t* func;
        uint32_t kind, a2, a3;
        std::vector<uint32_t> stack;
        std::vector<Field> fields;
    };
    // Many inputs are wider than their field to show the truncation. For kind 22, a2 = 0x1FF
    // leaves 0xFF in the upper byte of the half at +2, beside the header's 1, giving 0xFF01. For
    // kind 40, 0x12345 is stored as 0x2345 and 0x1AB as 0xAB. Kinds 298 and 259 get a callback of
    // 0, so that nothing is called here.
    const Case cases[] = {
        {"22", func_8037B7F8, 22, 0x1FF, 0x11223344, {vector},
         {{2, 2, 0xFF01}, {0x14, 4, 0x11223344}, {0x18, 2, 1}, {0x1A, 2, 0xFFFE}, {0x1C, 2, 3}}},
        {"26", func_8037BBEC, 26, 0x07, 0x55, {vector}, {{2, 2, 0x0701}, {0x14, 4, 0x55}, {0x18, 2, 1}, {0x1C, 2, 3}}},
        {"28", func_8037B940, 28, 0x305, 0x66, {0x77}, {{2, 2, 0x0501}, {0x14, 4, 0x66}, {0x18, 4, 0x77}}},
        {"47", func_8037BAD4, 47, 0xFFFF8001, 0, {}, {{2, 2, 1}, {0x14, 2, 0x8001}}},
        {"40", func_8037BD24, 40, 0x12345, 0x1AB, {0x2CD}, {{0x14, 2, 0x2345}, {0x16, 1, 0xAB}, {0x17, 1, 0xCD}}},
        {"298", func_8037BE28, 298, 0, 0x99, {}, {{0x14, 4, 0}, {0x18, 4, 0x99}}},
        {"259", func_8037B380, 259, 0x42C80000, 0x10007, {0x2FFF9, 0, 0x88},
         {{0x1C, 4, 0x42C80000}, {0x20, 2, 7}, {0x22, 2, 0xFFF9}, {0x14, 4, 0}, {0x18, 4, 0x88}}},
    };
    for (const Case& c : cases) {
        NodeFakes fakes;
        Harness h;
        h.rdram.plant_table<int16_t>(vector, {1, -2, 3});
        // With a pool of 0 the node is built at the address in a1, and the pool routine must stay
        // unused.
        h.args({0, memory, c.a2, c.a3});
        if (!c.stack.empty()) {
            std::vector<uint32_t> s = c.stack;
            // Padding with zeros makes the three reads below valid for cases that list a single
            // stack argument.
            s.resize(3);
            h.stack_args({s[0], s[1], s[2]});
        }
        h.sets({reg::v0}).call(c.func, {{memory, 0x40}});
        EXPECT_EQ(h.v0(), memory) << c.name;
        EXPECT_TRUE(fakes.take.calls().empty());
        ASSERT_EQ(fakes.header.calls().size(), 1u) << c.name;
        EXPECT_EQ(fakes.header.calls()[0].a[1], c.kind) << c.name;
        EXPECT_EQ(h.rdram.word(memory + 4), memory);
        for (const Field& f : c.fields) {
            EXPECT_EQ(read(h, memory + f.offset, f.width), f.value) << c.name << " +" << std::hex << f.offset;
        }
    }
}

TEST(Group12_167, ConstructorsTakeTheirSizeFromAPoolOrReturnZero) {
    struct Case {
        velkor_func_t* func;
        uint32_t size;
    };
    // Each size is the end of the last field rounded up to a word. Kind 22 ends its three halves
    // at 0x1E and takes 32 bytes; kind 47 ends at 0x16 and takes 24.
    const Case cases[] = {{func_8037B7F8, 32}, {func_8037BBEC, 32}, {func_8037B940, 28}, {func_8037BAD4, 24},
                          {func_8037BD24, 24}, {func_8037BE28, 28}, {func_8037B380, 36}};
    for (const Case& c : cases) {
        NodeFakes fakes;
        Harness h;
        h.rdram.write_words(pool, {0x100, 0, pool + 16, pool + 16});
        // The address in a1 must be ignored when a pool is given: the node comes from the start of
        // the pool's free space.
        h.args({pool, 0x80FFFFF0, 0, 0}).stack_args({0x80320000, 0, 0});
        h.sets({reg::v0}).call(c.func, {{pool, 0x110}});
        EXPECT_EQ(h.v0(), pool + 16);
        ASSERT_EQ(fakes.take.calls().size(), 1u);
        EXPECT_EQ(fakes.take.calls()[0].a[1], c.size);

        // 0xF0 of 0x100 bytes are used, which leaves 16, fewer than the smallest node here (24).
        h.rdram.write_words(pool, {0x100, 0xF0, pool + 16, pool + 0x100});
        const std::vector<uint8_t> before = h.rdram.bytes();
        // A usable address in a1 is no fallback for a full pool, and the result is still 0.
        h.args({pool, memory, 0, 0}).sets({reg::v0}).call(c.func);
        EXPECT_EQ(h.v0(), 0u); // a full pool
        // Neither a pool nor an address: the constructor returns 0 without touching memory.
        h.args({0, 0, 0, 0}).sets({reg::v0}).call(c.func);
        EXPECT_EQ(h.v0(), 0u);
        // The count is still the one from the successful call, so the header routine was not run
        // on a null node.
        EXPECT_EQ(fakes.header.calls().size(), 1u);
        EXPECT_EQ(h.rdram.bytes(), before);
    }
}

TEST(Group12_167, FunctionNodesCallTheirCallbackOnceBuilt) {
    constexpr uint32_t callback = 0x80401000;
    NodeFakes fakes;
    IndirectFake routine(callback);
    Harness h;
    h.rdram.write_words(pool, {0x100, 0, pool + 16, pool + 16});
    // The callback is a2 for kind 298 but the second stack argument for kind 259. Both calls draw
    // on the same pool, so the second node starts 28 bytes after the first.
    h.args({pool, 0, callback, 5}).call(func_8037BE28, {{pool, 0x110}});
    h.args({pool, 0, 0, 0}).stack_args({0, callback, 0}).call(func_8037B380, {{pool, 0x110}});
    ASSERT_EQ(routine.calls().size(), 2u);
    // The callback receives 0, the new node and the pool, in that order.
    EXPECT_EQ(routine.calls()[0].a[0], 0u);
    EXPECT_EQ(routine.calls()[0].a[1], pool + 16);
    EXPECT_EQ(routine.calls()[0].a[2], pool);
    EXPECT_EQ(routine.calls()[1].a[1], pool + 16 + 28);
}

TEST(Group12_167, UnlinkingKeepsTheRingAndTheFirstChild) {
    constexpr uint32_t parent = 0x80300000, a = 0x80300100, b = 0x80300200, c = 0x80300300;
    Harness h;
    // The children form a ring a, b, c in next order, and the parent points at its first child, a.
    // The parent is a ring of its own.
    put_node(h, parent, 1, parent, parent, 0, a);
    put_node(h, a, 2, c, b, parent, 0);
    put_node(h, b, 2, a, c, parent, 0);
    put_node(h, c, 2, b, a, parent, 0);
    const std::initializer_list<gvda::testing::Range> nodes = {{parent, 0x400}};
    h.args({b}).sets({reg::v0}).call(func_8037C0BC, nodes); // a middle one
    EXPECT_EQ(h.v0(), parent);
    EXPECT_EQ(h.rdram.word(a + 8), c);
    EXPECT_EQ(h.rdram.word(c + 4), a);
    EXPECT_EQ(h.rdram.word(parent + 0x10), a);
    EXPECT_EQ(h.rdram.word(b + 4), a); // its own links stay
    EXPECT_EQ(h.rdram.word(b + 0x0C), parent);
    // Removing the first child moves the parent's pointer on to the next one, c, which is then
    // alone and linked to itself.
    h.args({a}).call(func_8037C0BC, nodes); // the first of two
    EXPECT_EQ(h.rdram.word(parent + 0x10), c);
    EXPECT_EQ(h.rdram.word(c + 4), c);
    EXPECT_EQ(h.rdram.word(c + 8), c);
    // A child that is its own neighbour leaves no successor, so the parent's child word becomes 0.
    h.args({c}).call(func_8037C0BC, nodes); // the only child
    EXPECT_EQ(h.rdram.word(parent + 0x10), 0u);
}

TEST(Group12_167, WalkCallsFunctionNodesWithTheirAncestors) {
    // outer (kind 4) > { inner (kind 4) > { f1 }, f2 }, then plain (kind 2), f3 with no routine.
    constexpr uint32_t outer = 0x80300000, inner = 0x80300100, f1 = 0x80300200, f2 = 0x80300300;
    constexpr uint32_t plain = 0x80300400, f3 = 0x80300500, routine = 0x80401000;
    Harness h;
    // The top-level ring runs outer, plain, f3 and back to outer; the walk starts at outer and
    // goes down into children before it moves on.
    put_node(h, outer, 4, f3, plain, 0, inner);
    put_node(h, inner, 4, f2, f2, outer, f1);
    put_node(h, f1, 0x10A, f1, f1, inner, 0, routine);
    put_node(h, f2, 0x10B, inner, inner, outer, 0, routine);
    put_node(h, plain, 2, outer, f3, 0, 0);
    put_node(h, f3, 0x10C, plain, outer, 0, 0, 0);
    std::vector<std::pair<uint32_t, uint32_t>> seen; // node, kind-4 slot
    IndirectFake callback(routine, [&](uint8_t* rdram, velkor_context* ctx) {
        // The slot must be read during the callback, because the walk changes it again before it
        // returns.
        seen.emplace_back(gpr(ctx, reg::a1), lw(rdram, 0x8032DEF4));
    });
    // A stale value from before the walk; it must not survive to the end.
    h.rdram.write_words(0x8032DEF4, {0x12345678});
    h.args({outer, 0xABCD}).call(func_8037C1E4, {{0x8032DEF4, 4}});
    // f3 has bit 0x100 in its kind but a routine of 0, so it is passed over without a call.
    ASSERT_EQ(seen.size(), 2u);
    // The slot holds the nearest kind-4 ancestor: inner, which replaced outer on the way down.
    EXPECT_EQ(seen[0], std::make_pair(f1, inner));
    EXPECT_EQ(seen[1], std::make_pair(f2, 0u)); // cleared when the inner node's children end
    // The walk's second argument is handed to each callback as a0.
    EXPECT_EQ(callback.calls()[0].a[0], 0xABCDu);
    EXPECT_EQ(callback.calls()[0].a[2], 0u);
    EXPECT_EQ(h.rdram.word(0x8032DEF4), 0u);
}

TEST(Group12_167, EachAncestorKindHasItsSlotAndTheCallbackRunsBeforeTheChildren) {
    struct Case {
        int16_t kind;
        uint32_t slot; // 0: a kind with no slot
    };
    const Case cases[] = {{259, 0x8032DEF8}, {276, 0x8032DEFC}, {24, 0x8032DF00}, {4, 0x8032DEF4}, {25, 0}};
    // Four consecutive words, which is why the call below lists 16 bytes from the first one.
    constexpr uint32_t slots[] = {0x8032DEF4, 0x8032DEF8, 0x8032DEFC, 0x8032DF00};
    constexpr uint32_t parent = 0x80300000, child = 0x80300100, routine = 0x80401000;
    for (const Case& c : cases) {
        Harness h;
        // The parent is a function node only when its kind has bit 0x100 (259, 276).
        put_node(h, parent, c.kind, parent, parent, 0, child, routine);
        put_node(h, child, 0x10A, child, child, parent, 0, routine);
        std::vector<std::pair<uint32_t, std::array<uint32_t, 4>>> seen;
        IndirectFake callback(routine, [&](uint8_t* rdram, velkor_context* ctx) {
            std::array<uint32_t, 4> at{};
            for (int i = 0; i < 4; ++i) at[i] = lw(rdram, slots[i]);
            seen.emplace_back(gpr(ctx, reg::a1), at);
        });
        h.args({parent, 0}).call(func_8037C1E4, {{0x8032DEF4, 16}});
        // 259 is 0x103 and 276 is 0x114, so both have the bit; 24, 25 and 4 do not, although a
        // routine is planted in them as well.
        const bool function_parent = (c.kind & 0x100) != 0;
        ASSERT_EQ(seen.size(), function_parent ? 2u : 1u) << c.kind;
        if (function_parent) {
            EXPECT_EQ(seen[0].first, parent);
            EXPECT_EQ(seen[0].second, (std::array<uint32_t, 4>{})) << c.kind; // before its slot is set
        }
        const auto& inner = seen.back();
        EXPECT_EQ(inner.first, child);
        for (int i = 0; i < 4; ++i) {
            // Exactly the slot of the parent's kind is filled; for kind 25 all four stay 0.
            EXPECT_EQ(inner.second[i], slots[i] == c.slot ? parent : 0u) << c.kind << " slot " << i;
            EXPECT_EQ(h.rdram.word(slots[i]), 0u);
        }
    }
}

TEST(Group12_167, AWalkOverABrokenRingEndsAtItsBound) {
    constexpr uint32_t a = 0x80300000, b = 0x80300100;
    Harness h;
    put_node(h, a, 2, b, b, 0, 0);
    put_node(h, b, 2, a, b, 0, 0); // b's next never returns to a
    // The walk can't end by coming back to its start node, so returning at all is what is tested.
    h.args({a, 0}).call(func_8037C1E4);
    SUCCEED();
}

TEST(Group12_167, RootIsFoundOnlyWhenOfKindOne) {
    constexpr uint32_t root = 0x80300000, mid = 0x80300100, leaf = 0x80300200;
    for (int16_t kind : {int16_t{1}, int16_t{3}}) {
        Harness h;
        put_node(h, root, kind, root, root, 0, mid);
        put_node(h, mid, 2, mid, mid, root, leaf);
        put_node(h, leaf, 2, leaf, leaf, mid, 0);
        // The search climbs the parent links, leaf to mid to root, and checks the kind of the node
        // that has no parent: 1 gives root, 3 gives 0.
        h.args({leaf}).sets({reg::v0}).call(func_8037CB10);
        EXPECT_EQ(h.v0(), kind == 1 ? root : 0u);
    }
}

TEST(Group12_167, ObjectNodeFromValuesAndFromAPlacement) {
    Fake<fn::func_80378840> vector(set_vector);
    constexpr uint32_t obj = 0x80300000, translation = 0x80310000, rotation = 0x80310020, placement = 0x80310040;
    Harness h;
    h.rdram.plant_table<uint16_t>(obj + 2, {0x0014});
    // The words at +0x3C, +0x4C and +0x50 start non-zero so that their clearing can be seen.
    h.rdram.write_words(obj + 0x3C, {1});
    h.rdram.write_words(obj + 0x4C, {2, 3});
    h.rdram.plant_table<float>(translation, {1.5f, -2.0f, 3.0f});
    h.rdram.plant_table<int16_t>(rotation, {0x100, -0x200, 0x300});
    h.args({obj, 0xCAFE, translation, rotation}).call(func_8037C448, {{obj, 0x54}});
    EXPECT_EQ(h.rdram.half(obj + 2), 0x0021u); // +0x1 +0x20, -0x10 -0x4
    EXPECT_EQ(h.rdram.word(obj + 0x14), 0xCAFEu);
    EXPECT_EQ(h.rdram.read(obj + 0x20, 12), h.rdram.read(translation, 12));
    EXPECT_EQ(h.rdram.read(obj + 0x1A, 6), h.rdram.read(rotation, 6));
    // The scale is set to one on each axis through the faked vector routine.
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(h.rdram.f32(obj + 0x2C + 4 * k), 1.0f);
    EXPECT_EQ(h.rdram.word(obj + 0x3C), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0x4C), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0x50), 0u);

    // Three position halves, then three angle halves from +6. The position is converted to float,
    // while the angles are copied as they are.
    h.rdram.plant_table<int16_t>(placement, {-100, 200, 32767, 0x1000, 0x2000, -1});
    h.rdram.write(placement + 0x0C, {0x5A, 0xA5});
    h.rdram.write_words(placement + 0x18, {0x13001234});
    // With all bits set beforehand, the result 0xFFEB shows that just 0x10 and 0x4 are cleared.
    h.rdram.plant_table<uint16_t>(obj + 2, {0xFFFF});
    h.args({obj, placement}).call(func_8037C51C, {{obj, 0x54}});
    EXPECT_EQ(h.rdram.half(obj + 2), 0xFFEBu);
    EXPECT_EQ(h.rdram.f32(obj + 0x20), -100.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x24), 200.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x28), 32767.0f);
    EXPECT_EQ(h.rdram.read(obj + 0x1A, 6), h.rdram.read(placement + 6, 6));
    EXPECT_EQ(h.rdram.byte(obj + 0x18), 0x5Au);
    EXPECT_EQ(h.rdram.byte(obj + 0x19), 0xA5u);
    EXPECT_EQ(h.rdram.word(obj + 0x14), 0x13001234u);
    // The node keeps the placement's address here, where the first routine stored 0.
    EXPECT_EQ(h.rdram.word(obj + 0x4C), placement);
    EXPECT_EQ(vector.calls().size(), 2u);
}

TEST(Group12_167, IndexOfAFrameClampsToTheLastValue) {
    struct Case {
        uint16_t count, start;
        uint32_t frame;
        int32_t expected;
    };
    // The result is start + frame while frame is below count, else start + count - 1: frame 25 of
    // 10 gives 100 + 9 = 109, and a count of 0 gives 99. The frame is taken as a signed half, so
    // 0xFFFF is -1 and gives 99 with no lower clamp, and 0x10002 is 2.
    const Case cases[] = {{10, 100, 3, 103}, {10, 100, 25, 109}, {0, 100, 0, 99}, {10, 100, 0xFFFF, 99},
                          {10, 100, 0x10002, 102},
                          {0x8000, 100, 5, 105},      // the count is unsigned
                          {10, 0xFFF0, 3, 0xFFF3}};   // and so is the start
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t cursor = 0x80300000, stream = 0x80300100;
        h.rdram.write_words(cursor, {stream});
        h.rdram.plant_table<uint16_t>(stream, {c.count, c.start});
        h.args({c.frame, cursor}).sets({reg::v0}).call(func_8037C7D8, {{cursor, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.expected) << c.frame;
        // The cursor moves past the count and start pair in the clamped cases too, so the next
        // call reads the next pair.
        EXPECT_EQ(h.rdram.word(cursor), stream + 4);
    }
}

TEST(Group12_167, AnimatedVectorOfTheCurrentFrame) {
    Fake<fn::func_80378840> vector(set_vector);
    Fake<fn::func_80277F50> segment([](uint8_t*, velkor_context* ctx) {
        // 0x04320000 becomes 0x80320000, the address of the values, and 0x04330000 becomes that of
        // the stream.
        set_gpr(ctx, reg::v0, (gpr(ctx, reg::a0) & 0xFFFFFF) | 0x80000000); // segment base 0 for the test
    });
    constexpr uint32_t obj = 0x80300000, record = 0x80310000, values = 0x80320000, stream = 0x80330000;
    constexpr uint32_t out = 0x80340000;
    for (int16_t frame : {int16_t{-5}, int16_t{0}, int16_t{2}}) {
        Harness h;
        h.rdram.write_words(obj + 0x3C, {record});
        h.rdram.plant_table<int16_t>(obj + 0x40, {frame});
        h.rdram.write_words(record + 0x0C, {0x04320000, 0x04330000});
        // Pairs of count and start, one for each axis. At frame 2, x is clamped to index 0 (-7), y
        // takes 1 + 2 = 3 (12) and z takes 5 + 2 = 7 (22).
        h.rdram.plant_table<uint16_t>(stream, {1, 0, 4, 1, 3, 5}); // x constant, y 1..4, z 5..7
        h.rdram.plant_table<int16_t>(values, {-7, 10, 11, 12, 13, 20, 21, 22});
        h.rdram.write_f32(out + 12, 123.0f); // past the vector: stays
        h.args({obj, out}).call(func_8037C9E8, {{out, 12}});
        EXPECT_EQ(h.rdram.f32(out + 12), 123.0f);
        // A negative frame counts as 0 here, unlike in the index routine above, where it is added
        // as it is.
        const int f = frame < 0 ? 0 : frame;
        EXPECT_EQ(h.rdram.f32(out + 0), -7.0f);
        EXPECT_EQ(h.rdram.f32(out + 4), static_cast<float>(10 + f));
        EXPECT_EQ(h.rdram.f32(out + 8), static_cast<float>(20 + f));
        // The fake outlives the loop, so its log grows by two calls a round: 2, 4, then 6.
        ASSERT_EQ(segment.calls().size(), 2u * (frame == -5 ? 1 : frame == 0 ? 2 : 3));
        EXPECT_EQ(segment.calls().end()[-2].a[0], 0x04330000u); // the index stream first
        EXPECT_EQ(segment.calls().end()[-1].a[0], 0x04320000u);
    }
    // No animation record is planted in this harness, and the result is the zero vector.
    Harness h;
    h.rdram.write_f32(out, 9.0f);
    h.args({obj, out}).call(func_8037C9E8, {{out, 12}});
    EXPECT_EQ(h.rdram.f32(out), 0.0f);
    // The log covers the whole test, so this also shows that the animated frames did not use the
    // vector routine.
    ASSERT_EQ(vector.calls().size(), 1u);
    EXPECT_EQ(vector.calls()[0].a, (std::array<uint32_t, 4>{out, 0, 0, 0}));
}
