// Object lists, object release and the second overlap pass.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t reference_pointer = 0x80361158;
constexpr uint32_t free_head = 0x803610F0;
constexpr uint32_t released_parent = 0x8038BD88;
// Start of 13 list heads, 0x68 bytes apart. A head uses the same link offsets as an object, next
// at +0x60 and previous at +0x64, so unlinking works alike beside a head and between two objects.
constexpr uint32_t heads = 0x8033CBE0;
constexpr uint32_t pool = 0x8033D488;
constexpr uint32_t object_size = 0x260;

// Address of the object with index i in the pool; obj(1) is 0x8033D488 + 0x260 = 0x8033D6E8.
uint32_t obj(int i) { return pool + object_size * static_cast<uint32_t>(i); }


// The list move and the display-node link as their service entries state them.
void move_to_free_list(uint8_t* rdram, velkor_context* ctx) {
    // Takes the object out of its present list and pushes it on the front of the free list. The
    // free list is linked through +0x60 only, so the previous link of the moved object is left as
    // it was.
    const uint32_t head = gpr(ctx, reg::a0), o = gpr(ctx, reg::a1);
    // Both neighbours are read first, because the push further down overwrites the object's next
    // link.
    const uint32_t next = lw(rdram, o + 0x60), prev = lw(rdram, o + 0x64);
    sw(rdram, prev + 0x60, next);
    sw(rdram, next + 0x64, prev);
    sw(rdram, o + 0x60, lw(rdram, head + 0x60));
    sw(rdram, head + 0x60, o);
}
// Appends a node to the ring of children below a parent. In a node +4 is the previous sibling, +8
// the next and +0x0C the parent; the parent's +0x10 is its first child. It does not detach the
// node from an earlier ring.
void link_last_child(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t parent = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    sw(rdram, node + 0x0C, parent);
    const uint32_t first = lw(rdram, parent + 0x10);
    if (first == 0) {
        // An only child is its own neighbour on both sides, which keeps the ring closed.
        sw(rdram, parent + 0x10, node);
        sw(rdram, node + 4, node);
        sw(rdram, node + 8, node);
    } else {
        // The ring has no separate tail pointer: the last child is the one before the first. The
        // new node goes between the two, and the parent's first child stays the same.
        const uint32_t last = lw(rdram, first + 4);
        sw(rdram, node + 4, last);
        sw(rdram, node + 8, first);
        sw(rdram, last + 8, node);
        sw(rdram, first + 4, node);
    }
    set_gpr(ctx, reg::v0, node);
}

// Objects 0..n-1 on one list with head `head` and as display children of `parent`.
void chain(Harness& h, uint32_t head, uint32_t parent, int n) {
    // Builds both structures at once. The list ends at its head, while the display ring wraps
    // around without one: with four objects the list predecessor of obj(0) is the head, but its
    // ring predecessor is obj(3). Needs n of at least 1, since the head is given obj(0) and obj(n
    // - 1).
    for (int i = 0; i < n; ++i) {
        const uint32_t next = i + 1 < n ? obj(i + 1) : head, prev = i > 0 ? obj(i - 1) : head;
        h.rdram.write_words(obj(i) + 0x60, {next, prev});
        const uint32_t dnext = obj((i + 1) % n), dprev = obj((i + n - 1) % n);
        h.rdram.write_words(obj(i) + 4, {dprev, dnext, parent, 0});
        // Sets the active halfword, which the release is expected to clear.
        h.rdram.plant_table<int16_t>(obj(i) + 0x74, {1});
    }
    h.rdram.write_words(head + 0x60, {obj(0), obj(n - 1)});
    h.rdram.write_words(parent + 0x10, {obj(0)});
}

// The objects of a list in order, checking the previous links on the way.
std::vector<uint32_t> members(Harness& h, uint32_t head) {
    // Walks forward and compares each previous link with the object just left, so one call checks
    // both directions.
    std::vector<uint32_t> out;
    uint32_t prev = head;
    // The limit of 300 stops the walk if broken links never lead back to the head.
    for (uint32_t o = h.rdram.word(head + 0x60); o != head && out.size() < 300; o = h.rdram.word(o + 0x60)) {
        EXPECT_EQ(h.rdram.word(o + 0x64), prev);
        out.push_back(o);
        prev = o;
    }
    // Closes the circle: the head must point back to the last object, or to itself when the list
    // is empty.
    EXPECT_EQ(h.rdram.word(head + 0x64), prev);
    return out;
}

} // namespace

// An empty list is a head whose two links point to itself. That spares insertion and removal any
// null check.
TEST(Group12_133, ListHeadsStartEmpty) {
    Harness h;
    h.args({heads}).call(func_802C9A3C, {{heads, 13 * 0x68}});
    for (uint32_t i = 0; i < 13; ++i) {
        const uint32_t head = heads + 0x68 * i;
        EXPECT_EQ(h.rdram.word(head + 0x60), head);
        EXPECT_EQ(h.rdram.word(head + 0x64), head);
    }
    // The link position one entry past the thirteenth must still be 0, which shows where the
    // initialisation stops.
    EXPECT_EQ(h.rdram.word(heads + 13 * 0x68 + 0x60), 0u);
}

// Releases a middle object, then the first, then the last, and checks that the active list, the
// free list and both display rings stay intact. The fakes move list links and append to a ring, so
// detaching from the old ring is the job of func_802C9B68 itself.
TEST(Group12_133, ReleasesLeaveTheListsAndTheDisplayRingsConsistent) {
    Fake<fn::func_80321584> sounds;
    Fake<fn::func_8037C044> link([](uint8_t* rdram, velkor_context* ctx) {
        link_last_child(rdram, ctx);
        // Under the calling convention a callee may destroy a0 to a3. Overwriting them shows that
        // the release keeps its object pointer elsewhere for the list move that follows.
        for (int r = reg::a0; r <= reg::a3; ++r) set_gpr(ctx, r, 0xDEAD0000u + r); // argument registers are not kept
    });
    Fake<fn::func_802C9984> move(move_to_free_list);
    Harness h;
    constexpr uint32_t parent = 0x80300000;
    const uint32_t head = heads + 0x68 * 4;
    chain(h, head, parent, 4);
    // Gives the free list an existing entry, so the checks can see that released objects go in
    // front of it.
    h.rdram.write_words(free_head + 0x60, {obj(9)});
    // With all bits set, the later value 0xFFFA shows exactly which flags are cleared: bits 0 and
    // 2.
    h.rdram.plant_table<uint16_t>(obj(1) + 2, {0xFFFF});
    h.rdram.write_words(obj(1) + 0x50, {5});
    h.rdram.write_words(obj(1) + 0x6C, {6});
    const std::initializer_list<gvda::testing::Range> changes = {
        {pool, 4 * object_size}, {head + 0x60, 8}, {free_head + 0x60, 4}, {parent, 0x20}, {released_parent, 0x20}};

    h.args({obj(1)}).call(func_802C9B68, changes);
    const auto& log = gvda::testing::call_log();
    // Three calls in a fixed order: the sounds for the position at +0x54, the link below the
    // released parent, then the move to the free list.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_80321584);
    EXPECT_EQ(log[0].a[0], obj(1) + 0x54);
    EXPECT_EQ(log[1].callee, fn::func_8037C044);
    EXPECT_EQ(log[1].a[0], released_parent);
    EXPECT_EQ(log[1].a[1], obj(1));
    EXPECT_EQ(log[2].callee, fn::func_802C9984);
    EXPECT_EQ(log[2].a[0], free_head);
    EXPECT_EQ(log[2].a[1], obj(1));
    EXPECT_EQ(h.rdram.half(obj(1) + 2), 0xFFFAu);
    EXPECT_EQ(h.rdram.half(obj(1) + 0x74), 0u);
    EXPECT_EQ(h.rdram.word(obj(1) + 0x50), 0u);
    EXPECT_EQ(h.rdram.word(obj(1) + 0x6C), 0u);

    // obj(0) is the parent's first child, so its release also has to advance the parent's child
    // pointer. obj(3) is the tail of the list, so there the head's previous link changes.
    h.args({obj(0)}).call(func_802C9B68, changes);
    h.args({obj(3)}).call(func_802C9B68, changes);
    EXPECT_EQ(members(h, head), (std::vector<uint32_t>{obj(2)}));
    // The free list is last in, first out: after releasing 1, 0 and 3 it reads 3, 0, 1, 9.
    EXPECT_EQ(h.rdram.word(free_head + 0x60), obj(3));
    EXPECT_EQ(h.rdram.word(obj(3) + 0x60), obj(0));
    EXPECT_EQ(h.rdram.word(obj(0) + 0x60), obj(1));
    EXPECT_EQ(h.rdram.word(obj(1) + 0x60), obj(9));
    // The display parent keeps only the object left; the released ones hang below 0x8038BD88.
    EXPECT_EQ(h.rdram.word(parent + 0x10), obj(2));
    // The remaining object must be a ring of one, pointing to itself both ways.
    EXPECT_EQ(h.rdram.word(obj(2) + 4), obj(2));
    EXPECT_EQ(h.rdram.word(obj(2) + 8), obj(2));
    // New children are appended, so this ring keeps the order of release, 1, 0, 3, and then
    // returns to 1.
    EXPECT_EQ(h.rdram.word(released_parent + 0x10), obj(1));
    EXPECT_EQ(h.rdram.word(obj(1) + 8), obj(0));
    EXPECT_EQ(h.rdram.word(obj(0) + 8), obj(3));
    EXPECT_EQ(h.rdram.word(obj(3) + 8), obj(1));
}

TEST(Group12_133, MarkingInactiveClearsOnlyTheActiveFlags) {
    Harness h;
    // The flags to clear are in the upper halfword, 0x0030. The 0x0011 beside it belongs to the
    // next field and must survive, which is also why the range given to the call is only two bytes
    // long.
    h.rdram.write_words(obj(0) + 0x74, {0x00300011});
    h.args({obj(0)}).call(func_802CA028, {{obj(0) + 0x74, 2}});
    EXPECT_EQ(h.rdram.word(obj(0) + 0x74), 0x00000011u);
}

// The pass follows the +0x60 links from one object up to, but not including, an end address. Each
// object that is not excluded gets the first test, and the second test follows only if the first
// succeeded and the radius at +0x200 is not zero.
TEST(Group12_133, OverlapPassTestsTheRunWithBothTests) {
    struct Case {
        const char* name;
        int32_t a_off;
        uint32_t from, to;
        std::vector<uint32_t> first_tested, second_tested;
    };
    // Run: 0, 1 (excluded by +0x9C), 2 (radius -0.0), 3 (first test fails), 4.
    const Case cases[] = {
        {"whole run", 0, obj(0), heads, {obj(0), obj(2), obj(3), obj(4)}, {obj(0), obj(4)}},
        {"empty run", 0, obj(2), obj(2), {}, {}},
        {"excluded A", 1, obj(0), heads, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> first, second;
        Fake<fn::func_802C8FE4> test1([&](uint8_t*, velkor_context* ctx) {
            first.push_back(gpr(ctx, reg::a1));
            // Fails for obj(3) alone, which should therefore be missing from the second list
            // although its radius is 10.
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a1) == obj(3) ? 0 : 1);
            for (int r = reg::a0; r <= reg::a3; ++r) set_gpr(ctx, r, 0xDEAD0000u + r); // argument registers are not kept
        });
        // Reports no overlap for every object. The pass has to carry on regardless, since obj(4)
        // must still be reached after obj(0).
        Fake<fn::func_802C91EC> test2([&](uint8_t*, velkor_context* ctx) {
            second.push_back(gpr(ctx, reg::a1));
            set_gpr(ctx, reg::v0, 0);
        });
        Harness h;
        constexpr uint32_t a = 0x80300000;
        for (int i = 0; i < 5; ++i) {
            // The last link leads to heads, which the rows covering the whole run use as their end
            // address.
            h.rdram.write_words(obj(i) + 0x60, {i < 4 ? obj(i + 1) : heads});
            h.rdram.write_f32(obj(i) + 0x200, 10.0f);
        }
        h.rdram.write_words(obj(1) + 0x9C, {0xFFFFFFFF});
        // Negative zero has the bits 0x80000000, so it counts as zero only in a floating-point
        // comparison; an integer test would call it nonzero.
        h.rdram.write_f32(obj(2) + 0x200, -0.0f);
        h.rdram.write_f32(obj(4) + 0x200, 2.0f); // 0x40000000: only bit 30 is set
        // A nonzero word at +0x9C excludes A as well, and then no object of the run is tested.
        h.rdram.write_words(a + 0x9C, {static_cast<uint32_t>(c.a_off)});
        h.args({a, c.from, c.to}).call(func_802C93F8);
        EXPECT_EQ(first, c.first_tested) << c.name;
        EXPECT_EQ(second, c.second_tested) << c.name;
        for (const auto& call : test1.calls()) EXPECT_EQ(call.a[0], a);
        for (const auto& call : test2.calls()) EXPECT_EQ(call.a[0], a);
    }
}

// Two upright cylinders overlap when the horizontal distance is below the sum of the radii and
// their height ranges meet. Touching sideways does not count, but touching at top or bottom does.
TEST(Group12_133, SecondOverlapTestOfTwoCylinders) {
    struct Case {
        const char* name;
        float bx, by, bz;
        bool overlap;
    };
    // A at (0, 100, 0): radius 30, height 50, offset 10 (bottom 90, top 140).
    // B: radius 20, height 40, offset 5 (bottom by - 5, top by + 35).
    const Case cases[] = {
        {"apart sideways", 50.0f, 100.0f, 0.0f, false},  // distance equals the radii
        {"diagonal at the radii", 30.0f, 100.0f, 40.0f, false},
        {"close", 29.0f, 100.0f, 40.0f, true},
        {"b's top at a's bottom", 0.0f, 55.0f, 0.0f, true},
        {"b just below", 0.0f, 54.5f, 0.0f, false},
        {"b's bottom at a's top", 0.0f, 145.0f, 0.0f, true},
        {"b just above", 0.0f, 145.5f, 0.0f, false},
    };
    for (bool a_is_reference : {false, true}) {
        for (const Case& c : cases) {
            Fake<fn::func_80323A50> root(sqrt_f12);
            Harness h;
            constexpr uint32_t a = 0x80300000, b = 0x80301000;
            h.rdram.plant_table<float>(a + 0xA0, {0.0f, 100.0f, 0.0f});
            // The height of A is taken from +0x1FC and that of B from +0x204. The 999 in the other
            // slot of each object would turn the near misses in height into hits if the wrong
            // field were read.
            h.rdram.plant_table<float>(a + 0x1FC, {50.0f, 30.0f, 999.0f, 10.0f});
            h.rdram.plant_table<float>(b + 0xA0, {c.bx, c.by, c.bz});
            h.rdram.plant_table<float>(b + 0x1FC, {999.0f, 20.0f, 40.0f, 5.0f});
            h.rdram.write_words(b + 0x190, {0x100});
            // The routine compares A with the object named here. In the second case the pointer
            // holds an address that is neither A nor B.
            h.rdram.write_words(reference_pointer, {a_is_reference ? a : 0x80399000});
            h.args({a, b}).sets({reg::v0}).call(func_802C91EC, {{b + 0x190, 4}});
            EXPECT_EQ(h.v0(), c.overlap ? 1u : 0u) << c.name;
            // A miss sets bit 1 in B's flags, but only when A is the reference object: 0x100
            // becomes 0x102. On a hit the flags stay unchanged.
            const uint32_t flags = a_is_reference && !c.overlap ? 0x102u : 0x100u;
            EXPECT_EQ(h.rdram.word(b + 0x190), flags) << c.name;
            // The square root is taken once in every row, including those decided by height alone.
            ASSERT_EQ(root.calls().size(), 1u);
            EXPECT_EQ(root.calls()[0].f12, c.bz * c.bz + c.bx * c.bx) << c.name;
        }
    }
}

// Places A away from the origin, so the distance is right only if both centres enter into it.
// Measured from the origin, B at (15, 30) would be about 33.5 away and count as a hit instead of
// lying exactly 50 from A.
TEST(Group12_133, SecondOverlapTestMeasuresBetweenTheTwoCentres) {
    struct Case {
        float bx, bz;
        bool overlap;
    };
    // A at (15, 100, -20), radius 30; B at the same height, radius 20: they overlap below 50 apart.
    const Case cases[] = {
        {15.0f, 30.0f, false},  // 50 apart along z
        {-25.0f, 10.0f, false}, // 40 and 30 apart
        {-24.0f, 10.0f, true},  // 39 and 30 apart
        {35.0f, -50.0f, true},  // 20 and 30 apart
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> root(sqrt_f12);
        Harness h;
        constexpr uint32_t a = 0x80300000, b = 0x80301000;
        constexpr float ax = 15.0f, az = -20.0f;
        h.rdram.plant_table<float>(a + 0xA0, {ax, 100.0f, az});
        h.rdram.plant_table<float>(a + 0x1FC, {50.0f, 30.0f, 999.0f, 10.0f});
        h.rdram.plant_table<float>(b + 0xA0, {c.bx, 100.0f, c.bz});
        // At the same height B spans 95 to 135, inside A's 90 to 140, so the horizontal distance
        // alone decides.
        h.rdram.plant_table<float>(b + 0x1FC, {999.0f, 20.0f, 40.0f, 5.0f});
        h.rdram.write_words(reference_pointer, {0x80399000});
        h.args({a, b}).sets({reg::v0}).call(func_802C91EC);
        EXPECT_EQ(h.v0(), c.overlap ? 1u : 0u) << c.bx << ", " << c.bz;
        ASSERT_EQ(root.calls().size(), 1u);
        const float dx = ax - c.bx, dz = az - c.bz;
        EXPECT_EQ(root.calls()[0].f12, dz * dz + dx * dx) << c.bx << ", " << c.bz;
    }
}

// The call needs three things at once: bit 0x40 clear in the flag word, a reference object, and a
// carried object.
TEST(Group12_133, HandOverOnlyWithEverythingInPlace) {
    struct Case {
        uint32_t flags, reference, carried;
        bool called;
    };
    // 0xFFBF sets every bit of the low half except 0x40 and still lets the call through. The last
    // three rows each break exactly one condition.
    const Case cases[] = {{0, 0x80300000, 0x80301000, true},
                          {0xFFBF, 0x80300000, 0x80301000, true},
                          {0x40, 0x80300000, 0x80301000, false},
                          {0, 0, 0x80301000, false},
                          {0, 0x80300000, 0, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802C8BC8> carry;
        Harness h;
        h.rdram.write_words(0x8033D480, {c.flags});
        h.rdram.write_words(reference_pointer, {c.reference});
        h.rdram.write_words(0x80330E34, {c.carried});
        h.call(func_802C8EC0);
        ASSERT_EQ(carry.calls().size(), c.called ? 1u : 0u);
        if (c.called) {
            // The reference object serves only as a condition here; the routine receives the
            // constant 1 and the carried object.
            EXPECT_EQ(carry.calls()[0].a[0], 1u);
            EXPECT_EQ(carry.calls()[0].a[1], c.carried);
        }
    }
}
