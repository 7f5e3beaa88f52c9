// Menu-segment list release and append, box-overlap test and float conversion helpers.
#include "game_test_kit.h"

#include <cmath>
#include <limits>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::stack_top;

namespace {

constexpr uint32_t kind1_tail = 0x801B9CA0;
constexpr uint32_t kind2_tail = 0x801B9CA4;
constexpr uint32_t free_head = 0x801B9CA8;
constexpr uint32_t bytes_out = 0x801BB310;

constexpr uint32_t node_a = 0x80200000; // previous
constexpr uint32_t node_b = 0x80200020; // released
constexpr uint32_t node_c = 0x80200040; // next
constexpr uint32_t node_f = 0x80200060; // free-list head

// Node layout: two words, the kind byte at +8, previous at +0x0C, next at +0x10. The words and the
// bytes after the kind hold patterns, so a cleared field can be told from one left alone.
void plant_node(Harness& h, uint32_t node, uint8_t kind, uint32_t prev, uint32_t next) {
    h.rdram.write_words(node, {0x11111111, 0x22222222});
    h.rdram.write(node + 8, {kind, 0x55, 0x66, 0x77});
    h.rdram.write_words(node + 0x0C, {prev, next});
}

// Two x, y, z triples, low corner then high. Ordered comparisons with NaN are false, so a routine
// that tested y would miss the overlaps expected below.
void plant_box(Harness& h, uint32_t box, float lowx, float lowz, float highx, float highz) {
    h.rdram.write_f32(box + 0x00, lowx);
    h.rdram.write_f32(box + 0x04, std::numeric_limits<float>::quiet_NaN()); // not read
    h.rdram.write_f32(box + 0x08, lowz);
    h.rdram.write_f32(box + 0x0C, highx);
    h.rdram.write_f32(box + 0x10, std::numeric_limits<float>::quiet_NaN()); // not read
    h.rdram.write_f32(box + 0x14, highz);
}

} // namespace

TEST(Group17_140, ReleaseUnlinksMovesTheTailOfItsKindAndPushesOnTheFreeList) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool has_prev;
        bool has_next;
        bool has_free;
        uint32_t kind1_after;
        uint32_t kind2_after;
    };
    // These are not nodes, just markers for a tail that must not move.
    constexpr uint32_t t1 = 0x80300100;
    constexpr uint32_t t2 = 0x80300200;
    // The tail changes only when the released node has no next: the tail of its kind then takes
    // the node's previous, or 0 if there is none. A node with a next was not the tail, so both
    // words keep t1 and t2. Kinds 0 and 3 own neither tail and change neither.
    const Case cases[] = {
        {"kind 1, last", 1, true, false, true, node_a, t2},
        {"kind 1, last, no previous", 1, false, false, false, 0, t2},
        {"kind 1, not last", 1, true, true, true, t1, t2},
        {"kind 2, last", 2, true, false, false, t1, node_a},
        {"kind 2, not last", 2, true, true, true, t1, t2},
        {"kind 2, first and not last", 2, false, true, true, t1, t2},
        {"kind 3, last", 3, true, false, true, t1, t2},
        {"kind 0, last", 0, true, false, false, t1, t2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const uint32_t prev = c.has_prev ? node_a : 0;
        const uint32_t next = c.has_next ? node_c : 0;
        const uint32_t head = c.has_free ? node_f : 0;
        // Both neighbours are planted as pointing to node_b even when node_b does not point to
        // them. A link absent on the released side then has to leave that neighbour alone: without
        // a previous, node_a's next is still node_b.
        plant_node(h, node_a, c.kind, 0x80300000, node_b);
        plant_node(h, node_b, c.kind, prev, next);
        plant_node(h, node_c, c.kind, node_b, 0x80300300);
        plant_node(h, node_f, 9, 0x80300400, 0x80300500);
        h.rdram.write_words(kind1_tail, {t1, t2, head});
        h.args({node_b});
        h.call(func_80177820, {{node_a, 0x80}, {kind1_tail, 12}});

        EXPECT_EQ(h.rdram.word(node_a + 0x10), c.has_prev ? next : node_b);
        EXPECT_EQ(h.rdram.word(node_a + 0x0C), 0x80300000u);
        EXPECT_EQ(h.rdram.word(node_c + 0x0C), c.has_next ? prev : node_b);
        EXPECT_EQ(h.rdram.word(node_c + 0x10), 0x80300300u);
        EXPECT_EQ(h.rdram.word(kind1_tail), c.kind1_after);
        EXPECT_EQ(h.rdram.word(kind2_tail), c.kind2_after);
        EXPECT_EQ(h.rdram.word(free_head), node_b);
        // The free list is chained both ways: the released node takes the old head at +0x0C and 0
        // at +0x10, and the old head, if there is one, gets the released node at +0x10. The kind
        // byte survives the release.
        EXPECT_EQ(h.rdram.word(node_b + 0x0C), head);
        EXPECT_EQ(h.rdram.word(node_b + 0x10), 0u);
        EXPECT_EQ(h.rdram.word(node_b + 0x00), 0u);
        EXPECT_EQ(h.rdram.word(node_b + 0x04), 0u);
        EXPECT_EQ(h.rdram.byte(node_b + 8), c.kind);
        EXPECT_EQ(h.rdram.word(node_f + 0x10), c.has_free ? node_b : 0x80300500u);
        EXPECT_EQ(h.rdram.word(node_f + 0x0C), 0x80300400u);
    }
}

TEST(Group17_140, AppendLinksANewElementAfterTheTailOrStartsTheList) {
    constexpr uint32_t owner = 0x80210000;
    constexpr uint32_t item = 0x80210100;
    constexpr uint32_t old_tail = 0x80210200;
    constexpr uint32_t head = 0x80210300;
    constexpr uint32_t element = 0x80210400;
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty list" : "list with a tail");
        Harness h;
        // From 0x1C the owner holds tail, head, a bit mask and a count. Appending ORs the item's
        // word at 0x0C into the mask, 0x00F0000F | 0x0F00F0F1 = 0x0FF0F0FF, and raises the count
        // from 5 to 6.
        h.rdram.write_words(owner + 0x1C, {empty ? 0u : old_tail, empty ? 0u : head, 0x00F0000F, 5});
        h.rdram.write_words(item + 0x0C, {0x0F00F0F1});
        h.rdram.write_words(old_tail, {0, 0x80219990, 0x80219994});
        // The lock may change its argument registers: the item is passed again in a1.
        Fake<fn::func_8018D560> lock([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a1, 0x22);
            set_gpr(ctx, reg::a2, 0x33);
        });
        Fake<fn::func_8017C940> make([&](uint8_t* rdram, velkor_context* ctx) {
            // A new element with next 0, previous 0 and the item.
            sw(rdram, element + 0, 0);
            sw(rdram, element + 4, 0);
            sw(rdram, element + 8, gpr(ctx, reg::a1));
            set_gpr(ctx, reg::v0, element);
        });
        Fake<fn::func_8018D5F0> unlock;
        h.args({owner, item});
        h.call(func_8017DD00, {{owner + 0x1C, 16}, {old_tail, 12}, {element, 12}});

        ASSERT_EQ(lock.calls().size(), 1u);
        EXPECT_EQ(lock.calls()[0].a[0], 0x801B5B54u);
        ASSERT_EQ(make.calls().size(), 1u);
        EXPECT_EQ(make.calls()[0].a[0], 0u);
        EXPECT_EQ(make.calls()[0].a[1], item);
        ASSERT_EQ(unlock.calls().size(), 1u);
        // Indexed from the end, so that earlier log entries do not matter. The element has to be
        // made after func_8018D560 and before func_8018D5F0.
        const auto& log = gvda::testing::call_log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 3].callee, fn::func_8018D560);
        EXPECT_EQ(log[log.size() - 2].callee, fn::func_8017C940);
        EXPECT_EQ(log[log.size() - 1].callee, fn::func_8018D5F0);

        EXPECT_EQ(h.rdram.word(owner + 0x1C), element);
        EXPECT_EQ(h.rdram.word(owner + 0x20), empty ? element : head);
        EXPECT_EQ(h.rdram.word(owner + 0x24), 0x0FF0F0FFu);
        EXPECT_EQ(h.rdram.word(owner + 0x28), 6u);
        // Linking works in both directions: the element's previous is the old tail, whose next
        // becomes the element. With an empty list the element is head and tail at once and its
        // previous stays 0.
        EXPECT_EQ(h.rdram.word(element + 4), empty ? 0u : old_tail);
        EXPECT_EQ(h.rdram.word(element + 0), 0u);
        EXPECT_EQ(h.rdram.word(element + 8), item);
        EXPECT_EQ(h.rdram.word(old_tail), empty ? 0u : element);
        EXPECT_EQ(h.rdram.word(old_tail + 4), 0x80219990u);
    }
}

TEST(Group17_140, AppendUsesTheTailReadAfterTheFirstCall) {
    constexpr uint32_t owner = 0x80210000;
    constexpr uint32_t item = 0x80210100;
    constexpr uint32_t late_tail = 0x80210200;
    constexpr uint32_t element = 0x80210400;
    Harness h;
    h.rdram.write_words(owner + 0x1C, {0, 0, 0, 0});
    h.rdram.write_words(item + 0x0C, {0x1});
    // The tail changes from 0 to late_tail inside the first call. A tail read before that call
    // would see an empty list and make the element the head; the head staying 0 at the end proves
    // the later read.
    Fake<fn::func_8018D560> lock([&](uint8_t* rdram, velkor_context*) { sw(rdram, owner + 0x1C, late_tail); });
    // The element is returned without being filled in, so the previous link checked below comes
    // from the append routine itself.
    Fake<fn::func_8017C940> make([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, element); });
    Fake<fn::func_8018D5F0> unlock;
    h.args({owner, item});
    h.call(func_8017DD00, {{owner + 0x1C, 16}, {late_tail, 4}, {element, 8}});
    EXPECT_EQ(h.rdram.word(late_tail), element);
    EXPECT_EQ(h.rdram.word(element + 4), late_tail);
    EXPECT_EQ(h.rdram.word(owner + 0x1C), element);
    EXPECT_EQ(h.rdram.word(owner + 0x20), 0u);
    EXPECT_EQ(h.rdram.word(owner + 0x28), 1u);
}

TEST(Group17_140, BoxOverlapIsOneWhenACornerOfALiesInsideB) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float a[4]; // lowx, lowz, highx, highz
        float b[4];
        uint32_t expected;
    };
    // The routine looks for corners of A in B, so it is not symmetric: A around B has no corner
    // inside and gives 0. Edges count as inside, 10 against 0..10. A NaN coordinate fails its
    // comparisons and rules out the corners that use it, but with a NaN low x the corner at high x
    // 2 and z 1 still gives 1.
    const Case cases[] = {
        {"A inside B", {1, 1, 2, 2}, {0, 0, 10, 10}, 1},
        {"A encloses B", {-5, -5, 20, 20}, {0, 0, 10, 10}, 0},
        {"disjoint", {11, 11, 12, 12}, {0, 0, 10, 10}, 0},
        {"only (highx, lowz) inside", {-5, 2, 3, 20}, {0, 0, 10, 10}, 1},
        {"only (highx, highz) inside", {-5, -5, 3, 3}, {0, 0, 10, 10}, 1},
        {"only (lowx, highz) inside", {5, -5, 20, 3}, {0, 0, 10, 10}, 1},
        {"only (lowx, lowz) inside", {5, 5, 20, 20}, {0, 0, 10, 10}, 1},
        {"corner on the edges of B", {10, 10, 20, 20}, {0, 0, 10, 10}, 1},
        {"corner on the low edges of B", {-3, -3, 0, 0}, {0, 0, 10, 10}, 1},
        {"corner just past x", {10.5f, 0, 20, 5}, {0, 0, 10, 10}, 0},
        {"x inside, z below B", {5, -5, 20, -3}, {0, 0, 10, 10}, 0},
        {"A's low x unordered", {nan, 1, nan, 2}, {0, 0, 10, 10}, 0},
        {"B's high z unordered", {1, 1, 2, 2}, {0, 0, 10, nan}, 0},
        {"one unordered coordinate, other corner inside", {nan, 1, 2, 2}, {0, 0, 10, 10}, 1},
    };
    constexpr uint32_t box_a = 0x80220000;
    constexpr uint32_t box_b = 0x80220020;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        plant_box(h, box_a, c.a[0], c.a[1], c.a[2], c.a[3]);
        plant_box(h, box_b, c.b[0], c.b[1], c.b[2], c.b[3]);
        h.args({box_a, box_b}).sets({reg::v0});
        h.call(func_8017EF9C);
        EXPECT_EQ(h.v0(), c.expected);
    }
}

TEST(Group17_140, SingleWrapperWidensCallsAndNarrows) {
    struct Case {
        float x;
        double result;
        float expected;
    };
    // The results are unrelated to x, so they can come only from the wrapped routine. 1 + 1e-12
    // needs a double and narrows to 1.0, as singles near 1 are about 1.2e-7 apart.
    const Case cases[] = {
        {0.5f, 0.25, 0.25f},
        {-3.0f, 1.0 + 1e-12, 1.0f},
        {1e-3f, 1.0 / 3.0, 0.333333343f},
    };
    for (const Case& c : cases) {
        Harness h;
        double seen = 0.0;
        Fake<fn::func_8019B49C> routine([&](uint8_t*, velkor_context* ctx) {
            seen = get_f64(ctx, 12);
            set_f64(ctx, 0, c.result);
        });
        h.float_args(c.x).sets_float({0});
        h.call(func_80193C70);
        ASSERT_EQ(routine.calls().size(), 1u);
        EXPECT_EQ(seen, static_cast<double>(c.x));
        EXPECT_EQ(h.f0(), c.expected);
    }
}

TEST(Group17_140, DisplayListWriterWritesASegmentLoadAndAnEnd) {
    constexpr uint32_t slot1 = 0x80230000;
    constexpr uint32_t slot2 = 0x80230008;
    Harness h;
    h.rdram.write_words(slot1, {1, 2, 3, 4});
    int taken = 0;
    // Hands out the two adjacent 8-byte slots in turn. The planted 1 to 4 make a slot left partly
    // unwritten visible.
    Fake<fn::func_8019B158> take([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, taken++ == 0 ? slot1 : slot2);
    });
    Fake<fn::osVirtualToPhysical_velkor> physical([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0x001B5318);
    });
    h.call(func_8019D42C, {{slot1, 16}});
    ASSERT_EQ(take.calls().size(), 2u);
    ASSERT_EQ(physical.calls().size(), 1u);
    EXPECT_EQ(physical.calls()[0].a[0], 0x801B5318u);
    const auto& log = gvda::testing::call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3].callee, fn::func_8019B158);
    EXPECT_EQ(log[log.size() - 2].callee, fn::osVirtualToPhysical_velkor);
    EXPECT_EQ(log[log.size() - 1].callee, fn::func_8019B158);
    // The routine's frame is 32 bytes, and it leaves the two slot pointers in its locals at +0x1C
    // and +0x18; the last two checks read them there after the return.
    EXPECT_EQ(take.calls()[0].sp, stack_top - 32);
    EXPECT_EQ(h.rdram.word(slot1 + 0), 0x06000000u);
    EXPECT_EQ(h.rdram.word(slot1 + 4), 0x001B5318u);
    EXPECT_EQ(h.rdram.word(slot2 + 0), 0xE7000000u);
    EXPECT_EQ(h.rdram.word(slot2 + 4), 0u);
    EXPECT_EQ(h.rdram.word(stack_top - 32 + 0x1C), slot1);
    EXPECT_EQ(h.rdram.word(stack_top - 32 + 0x18), slot2);
}

TEST(Group17_140, ThreeSinglesTimes127AreTruncatedToBytes) {
    struct Case {
        float in[3];
        uint8_t out[3];
    };
    // Products are cut toward zero, then the low byte is kept: -127 is 0x81, and 63.5 becomes 63,
    // 0x3F. There is no clamping, so 2.0 gives 254, stored as 0xFE, which read as a signed byte is
    // -2.
    const Case cases[] = {
        {{1.0f, -1.0f, 0.5f}, {0x7F, 0x81, 0x3F}},
        {{0.0f, -0.5f, 0.999f}, {0x00, 0xC1, 0x7E}},   // -63.5 -> -63; 126.873 -> 126
        {{2.0f, -0.01f, 0.01f}, {0xFE, 0xFF, 0x01}},   // 254; -1.27 -> -1; 1.27 -> 1
    };
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t src = 0x80240000;
        h.rdram.plant_table<float>(src, {c.in[0], c.in[1], c.in[2]});
        h.rdram.write(bytes_out, {0xAA, 0xBB, 0xCC, 0xDD});
        h.args({src});
        h.call(func_801A1804, {{bytes_out, 3}});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(h.rdram.byte(bytes_out + i), c.out[i]) << "component " << i;
        }
        // The fourth byte guards against a word store or a fourth component.
        EXPECT_EQ(h.rdram.byte(bytes_out + 3), 0xDD);
    }
}
