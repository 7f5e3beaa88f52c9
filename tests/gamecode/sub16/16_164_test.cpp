// Object allocation, object contact test and debug routines.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pool = 0x8033D488;
// The pool is 240 records of 0x260 bytes, 0x23A00 in all, so it ends at 0x80360E88. Both the
// contact and the list test place their objects in it through slot, for example slot(1) at
// 0x8033D6E8.
constexpr gvda::testing::Range objects{pool, 240 * 0x260};
uint32_t slot(uint32_t k) { return pool + 0x260 * k; }

// The contact test depends on the value this callee returns, so the fake has to compute a real
// root: argument in f12, result in f0.
void root(uint8_t*, velkor_context* c) { set_f32(c, 0, std::sqrt(get_f32(c, 12))); }

struct Cylinder {
    float x, y, z, radius, height, below;
    int16_t contacts;
    uint32_t kind;
};

void plant(Harness& h, uint32_t o, const Cylinder& c) {
    h.rdram.write_f32(o + 0xA0, c.x);
    h.rdram.write_f32(o + 0xA4, c.y);
    h.rdram.write_f32(o + 0xA8, c.z);
    h.rdram.write_f32(o + 0x1F8, c.radius);
    h.rdram.write_f32(o + 0x1FC, c.height);
    h.rdram.write_f32(o + 0x208, c.below);
    h.rdram.write(o + 0x76, {0, static_cast<uint8_t>(c.contacts)});
    h.rdram.write_words(o + 0x130, {c.kind});
    // A flag bit set beforehand shows later that the kind of the other object is ORed in: 0x1000
    // becomes 0x1008.
    h.rdram.write_words(o + 0x70, {0x1000});
}

} // namespace

TEST(Group16_164, ContactTestOfTwoHitCylinders) {
    // Two cylinders touch if their distance in x and z is below the sum of the radii and their
    // height spans meet. The radius limit is strict: 60 and 80 give 100, equal to 50 + 50, so no
    // touch. The height limit includes equality: a bottom at 100 touches a top at 100, but at 101
    // it does not. The below value lowers the bottom, so 150 - 60 = 90 reaches into a span ending
    // at 100. Four contacts on either side block the pair.
    struct Case {
        const char* what;
        Cylinder a, b;
        uint32_t touch;
    } cases[] = {
        {"overlapping", {0, 0, 0, 50, 100, 0, 0, 0x1}, {30, 50, 40, 50, 100, 0, 1, 0x8}, 1},
        {"exactly the radius sum apart", {0, 0, 0, 50, 100, 0, 0, 0x1}, {60, 0, 80, 50, 100, 0, 0, 0x8}, 0},
        {"stacked with a gap", {0, 0, 0, 50, 100, 0, 0, 0x1}, {10, 101, 0, 50, 100, 0, 0, 0x8}, 0},
        {"stacked, tops touching", {0, 0, 0, 50, 100, 0, 0, 0x1}, {10, 100, 0, 50, 100, 0, 0, 0x8}, 1},
        {"reaching below", {0, 0, 0, 50, 100, 0, 0, 0x1}, {10, 150, 0, 50, 100, 60, 0, 0x8}, 1},
        {"a above with a gap", {0, 101, 0, 50, 100, 0, 0, 0x1}, {10, 0, 0, 50, 100, 0, 0, 0x8}, 0},
        {"a resting on b", {0, 100, 0, 50, 100, 0, 0, 0x1}, {10, 0, 0, 50, 100, 0, 0, 0x8}, 1},
        {"a reaching below", {0, 150, 0, 50, 100, 60, 0, 0x1}, {10, 0, 0, 50, 100, 0, 0, 0x8}, 1},
        {"a has three contacts", {0, 0, 0, 50, 100, 0, 3, 0x1}, {10, 0, 0, 50, 100, 0, 0, 0x8}, 1},
        {"b has three contacts", {0, 0, 0, 50, 100, 0, 0, 0x1}, {10, 0, 0, 50, 100, 0, 3, 0x8}, 1},
        {"a has four contacts", {0, 0, 0, 50, 100, 0, 4, 0x1}, {10, 0, 0, 50, 100, 0, 0, 0x8}, 0},
        {"b has four contacts", {0, 0, 0, 50, 100, 0, 0, 0x1}, {10, 0, 0, 50, 100, 0, 4, 0x8}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> sqrt_fake(root);
        Harness h;
        const uint32_t a = slot(1), b = slot(2);
        plant(h, a, c.a);
        plant(h, b, c.b);
        h.args({a, b}).sets({reg::v0}).call(func_802C8FE4, {objects});
        EXPECT_EQ(h.v0(), c.touch) << c.what;
        // A refused pair must leave the count and flags of a as they were.
        if (c.touch == 0) {
            EXPECT_EQ(h.rdram.half(a + 0x76), static_cast<uint16_t>(c.a.contacts)) << c.what;
            EXPECT_EQ(h.rdram.word(a + 0x70), 0x1000u) << c.what;
            continue;
        }
        // The old count is the index of the new entry: with three contacts it lands at 0x78 + 12 =
        // 0x84. Four entries end at 0x87, which fits the refusal at a count of four.
        EXPECT_EQ(h.rdram.word(a + 0x78 + 4 * c.a.contacts), b) << c.what;
        EXPECT_EQ(h.rdram.word(b + 0x78 + 4 * c.b.contacts), a) << c.what;
        EXPECT_EQ(h.rdram.word(a + 0x70), 0x1008u) << c.what;
        EXPECT_EQ(h.rdram.word(b + 0x70), 0x1001u) << c.what;
        EXPECT_EQ(h.rdram.half(a + 0x76), c.a.contacts + 1) << c.what;
        EXPECT_EQ(h.rdram.half(b + 0x76), c.b.contacts + 1) << c.what;
    }
}

// The routine pops the first record of the singly linked free list at holder + 0x60 and appends it
// to a circular list, with the next link at +0x60 and the previous link at +0x64.
TEST(Group16_164, TakingAFreeObjectIntoAList) {
    const uint32_t head = slot(0), holder = slot(1), free1 = slot(5), free2 = slot(6), member = slot(7), last = slot(8);
    for (int members : {0, 1, 2}) {
        const bool empty_list = members == 0;
        Fake<fn::func_8037C0BC> unlink;
        Fake<fn::func_8037C044> link;
        Harness h;
        h.rdram.write_words(holder + 0x60, {free1});
        h.rdram.write_words(free1 + 0x60, {free2});
        if (empty_list) {
            // An empty circular list is a head linked to itself in both directions, so the head is
            // its own last member and becomes the predecessor of the new record.
            h.rdram.write_words(head + 0x60, {head, head});
        } else if (members == 1) {
            h.rdram.write_words(head + 0x60, {member, member});
            h.rdram.write_words(member + 0x60, {head, head});
        } else {
            h.rdram.write_words(head + 0x60, {member, last});
            h.rdram.write_words(member + 0x60, {last, head});
            h.rdram.write_words(last + 0x60, {head, member});
        }
        h.args({head, holder}).sets({reg::v0}).call(func_802C98A4, {objects});
        EXPECT_EQ(h.v0(), free1);
        EXPECT_EQ(h.rdram.word(holder + 0x60), free2);
        const uint32_t before = empty_list ? head : members == 1 ? member : last;
        EXPECT_EQ(h.rdram.word(free1 + 0x60), head);
        EXPECT_EQ(h.rdram.word(free1 + 0x64), before);
        EXPECT_EQ(h.rdram.word(before + 0x60), free1);
        EXPECT_EQ(h.rdram.word(head + 0x64), free1);
        EXPECT_EQ(h.rdram.word(head + 0x60), empty_list ? free1 : member);
        ASSERT_EQ(call_log().size(), 2u);
        // The log fixes the order as well: func_8037C0BC gets the record before func_8037C044
        // does.
        EXPECT_EQ(call_log()[0].callee, fn::func_8037C0BC);
        EXPECT_EQ(call_log()[0].a[0], free1);
        EXPECT_EQ(call_log()[1].callee, fn::func_8037C044);
        EXPECT_EQ(call_log()[1].a[0], 0x8038BD88u);
        EXPECT_EQ(call_log()[1].a[1], free1);
    }
    Harness h;
    h.args({head, holder}).sets({reg::v0}).call(func_802C98A4);
    EXPECT_EQ(h.v0(), 0u); // an empty free list changes nothing
}

TEST(Group16_164, PendingValueResetAndEmptyRoutines) {
    Harness h;
    h.rdram.write_words(0x80330E34, {0x1234});
    h.call(func_802C8F28, {{0x80330E34, 4}});
    EXPECT_EQ(h.rdram.word(0x80330E34), 0u);
    h.call(func_802CA390);
    h.call(func_802CB0B0);
}

namespace {

constexpr uint32_t pad = 0x8033AF90;
constexpr uint32_t values = 0x8033D280;
constexpr uint32_t defaults = 0x8033D380;

struct EditorCase {
    const char* what;
    uint16_t pressed, held;
    uint32_t repeat;
    int8_t column, off;
    int8_t column_after, off_after;
    int16_t entry_after; // the entry of row 2 at the column after
};

} // namespace

TEST(Group16_164, DebugEditorChangesTheTuningValues) {
    // Z is handled before any edit, so switching on and changing a value work in one call. Up
    // comes before right, so from column 3 they edit column 2. Left comes before right: with A,
    // left copies the default -5 and right then makes it -4. B raises the step from 1 to 100, but
    // on left A wins over B, so held 0xC000 copies the default.
    const EditorCase cases[] = {
        {"up at column 0 stays", 0, 0, 0x0800, 0, 0, 0, 0, 100},
        {"down at column 7 stays", 0, 0, 0x0400, 7, 0, 7, 0, 100},
        {"up then right", 0, 0, 0x0900, 3, 0, 2, 0, 101},
        {"left", 0, 0, 0x0200, 3, 0, 3, 0, 99},
        {"left with B", 0, 0x4000, 0x0200, 3, 0, 3, 0, 0},
        {"right with B", 0, 0x4000, 0x0100, 3, 0, 3, 0, 200},
        {"left with A copies the default", 0, 0xC000, 0x0200, 3, 0, 3, 0, -5},
        {"left with A then right", 0, 0x8000, 0x0300, 3, 0, 3, 0, -4},
        {"L held: nothing", 0, 0x0020, 0x0100, 3, 0, 3, 0, 100},
        {"R held: nothing", 0, 0x0010, 0x0100, 3, 0, 3, 0, 100},
        {"switched off", 0, 0, 0x0100, 3, 1, 3, 1, 100},
        {"Z switches it on", 0x2000, 0, 0x0100, 3, 1, 3, 0, 101},
        {"Z switches it off", 0x2000, 0, 0x0100, 3, 0, 3, 1, 100},
        {"wraps as s16", 0, 0x4000, 0x0100, 5, 0, 5, 0, -32768 + 99},
    };
    for (const EditorCase& c : cases) {
        Harness h;
        h.rdram.write_words(0x8032D5E4, {pad});
        h.rdram.write(pad + 0x10, {static_cast<uint8_t>(c.held >> 8), static_cast<uint8_t>(c.held),
                                   static_cast<uint8_t>(c.pressed >> 8), static_cast<uint8_t>(c.pressed)});
        h.rdram.write_words(0x80330E88, {c.repeat});
        h.rdram.write(0x80330E94, {2});
        h.rdram.write(0x80330EA0, {static_cast<uint8_t>(c.column)});
        h.rdram.write(0x80330E98, {static_cast<uint8_t>(c.off)});
        // Row 2 starts at 2 * 16 = 32, as a row is eight halfwords. All columns are filled because
        // the check reads the column valid after the call. Column 5 holds 32767, and adding 100
        // wraps it to -32669.
        for (uint32_t k = 0; k < 8; ++k) {
            h.rdram.plant_table<int16_t>(values + 32 + 2 * k, {static_cast<int16_t>(k == 5 ? 32767 : 100)});
            h.rdram.plant_table<int16_t>(defaults + 32 + 2 * k, {-5});
        }
        h.call(func_802CAE9C, {{values, 0x80}, {0x80330E98, 1}, {0x80330EA0, 1}});
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80330EA0)), c.column_after) << c.what;
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80330E98)), c.off_after) << c.what;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(values + 32 + 2 * c.column_after)), c.entry_after) << c.what;
    }
}
