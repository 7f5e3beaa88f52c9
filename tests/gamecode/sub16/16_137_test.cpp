// Object spawning, copying and scale utilities.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Three neighbouring slots of 0x260 bytes each. The objects range spans exactly these three, so a
// new object in these tests needs a wider range.
constexpr uint32_t parent = 0x8033D488;
constexpr uint32_t child = 0x8033D488 + 0x260;
constexpr uint32_t other = 0x8033D488 + 2 * 0x260;
constexpr gvda::testing::Range objects{0x8033D488, 3 * 0x260};
constexpr uint32_t script = 0x13001234;

// Gives each word of the object a value that names its place, base plus offset. With a different
// base per object, a copied word shows both the object and the offset it came from: 0x220000A4 can
// only be other's word at +0xA4.
void fill(Harness& h, uint32_t object, uint32_t base) {
    for (uint32_t at = 0; at < 0x260; at += 4) {
        h.rdram.write_words(object + at, {base + at});
    }
}

} // namespace

// Both spawn routines must make the same create and place calls and differ just in the scale.
// Without one, the child's three scale words are expected to stay at the zero they start with;
// with one, all three take 2.5.
TEST(Group16_137, SpawnAtTheParentWithOrWithoutAScale) {
    for (bool scaled : {false, true}) {
        Fake<fn::func_8029ED20> create([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, child); });
        // the copy may leave anything in v0: the result is the child all the same
        Fake<fn::func_8029F0E0> place{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0xDEAD0001); }};
        Harness h;
        if (scaled) {
            h.args({parent, 122, script, f32_to_bits(2.5f)}).sets({reg::v0}).call(func_8029EEB8, {objects});
        } else {
            h.args({parent, 122, script}).sets({reg::v0}).call(func_8029EDCC, {objects});
        }
        EXPECT_EQ(h.v0(), child);
        ASSERT_EQ(create.calls().size(), 1u);
        // The caller's second and third arguments move up one register, because a zero is put in
        // a1 between the parent and the 122.
        EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{parent, 0, 122, script}));
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a[0], child);
        EXPECT_EQ(place.calls()[0].a[1], parent);
        const float expected = scaled ? 2.5f : 0.0f;
        EXPECT_EQ(h.rdram.f32(child + 0x2C), expected);
        EXPECT_EQ(h.rdram.f32(child + 0x30), expected);
        EXPECT_EQ(h.rdram.f32(child + 0x34), expected);
    }
}

TEST(Group16_137, SpawnWithAnOffsetKeepsTheLow16BitsOfItsArguments) {
    Fake<fn::func_8029EF64> create([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, child); });
    Harness h;
    // The arguments are cut to signed halfwords on the way: 0x10005 becomes 5, 70000 - 65536 gives
    // 4464, and 0xFFFF is sign-extended to 0xFFFFFFFF. The scale is the first stack argument and
    // is not handed on, so the parent, 85 and the script each move down one stack slot in the
    // inner call.
    h.args({0x10005, 70000, 0xFFFF, 100}).stack_args({f32_to_bits(0.5f), parent, 85, script});
    h.sets({reg::v0}).call(func_8029EFFC, {objects});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{5, 4464, 0xFFFFFFFF, 100}));
    EXPECT_EQ(create.calls()[0].stack[0], parent);
    EXPECT_EQ(create.calls()[0].stack[1], 85u);
    EXPECT_EQ(create.calls()[0].stack[2], script);
    EXPECT_EQ(h.rdram.f32(child + 0x2C), 0.5f);
    EXPECT_EQ(h.rdram.f32(child + 0x34), 0.5f);
}

TEST(Group16_137, ChildOffsetFromThreeShorts) {
    Harness h;
    // Each offset is read as a signed low half and turned into a float: 0x1FFF6 keeps 0xFFF6,
    // which is -10, and 0x8000 is -32768.
    h.args({child, 0x1FFF6, 7, 0x8000}).call(func_8029E8BC, {objects});
    EXPECT_EQ(h.rdram.f32(child + 0x138), -10.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x13C), 7.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x140), -32768.0f);
}

TEST(Group16_137, CopiesBetweenAndWithinObjects) {
    struct Case {
        const char* what;
        velkor_func_t* func;
        // When set, a0 is the destination and a1 the source. Otherwise the routine gets one object
        // and copies between offsets inside it.
        bool two;
        std::vector<std::pair<uint32_t, uint32_t>> copied; // destination offset <- source offset
    } cases[] = {
        {"position", func_8029F120, true, {{0xA0, 0xA0}, {0xA4, 0xA4}, {0xA8, 0xA8}}},
        {"angles", func_8029F148, true, {{0xC4, 0xC4}, {0xC8, 0xC8}, {0xCC, 0xCC}, {0xD0, 0xD0}, {0xD4, 0xD4}, {0xD8, 0xD8}}},
        {"spawn parameters", func_802A5228, true, {{0x144, 0x144}, {0x188, 0x188}}},
        {"node position", func_8029F188, false, {{0x20, 0xA0}, {0x24, 0xA4}, {0x28, 0xA8}}},
        {"drawn angles", func_8029F8EC, false, {{0xD0, 0xC4}, {0xD4, 0xC8}, {0xD8, 0xCC}}},
    };
    for (const Case& c : cases) {
        Harness h;
        fill(h, child, 0x11000000);
        fill(h, other, 0x22000000);
        if (c.two) {
            h.args({child, other}).call(c.func, {objects});
        } else {
            h.args({child}).call(c.func, {objects});
        }
        const uint32_t source_base = c.two ? 0x22000000 : 0x11000000;
        // The whole destination is compared, not just the copied words, so a stray write fails
        // too. For the position case +0xA0 must hold 0x220000A0 while its neighbour +0x9C keeps
        // 0x1100009C; for the drawn angles +0xD0 must hold 0x110000C4.
        for (uint32_t at = 0; at < 0x260; at += 4) {
            uint32_t expected = 0x11000000 + at;
            for (const auto& [d, s] : c.copied) {
                if (d == at) {
                    expected = source_base + s;
                }
            }
            EXPECT_EQ(h.rdram.word(child + at), expected) << c.what << " +0x" << std::hex << at;
        }
    }
}

TEST(Group16_137, ScaleOfAnObjectOrOfTheCurrentObject) {
    Harness h;
    h.args({child, f32_to_bits(3.0f)}).call(func_8029F404, {objects});
    EXPECT_EQ(h.rdram.f32(child + 0x2C), 3.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x30), 3.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x34), 3.0f);
    // The second routine gets no object argument. It takes its target from the pointer stored here
    // and its scale from the first float register, so child must still have 3.0 at the end.
    h.rdram.write_words(0x80361160, {other});
    h.float_args(0.25f).call(func_8029F430, {objects});
    EXPECT_EQ(h.rdram.f32(other + 0x2C), 0.25f);
    EXPECT_EQ(h.rdram.f32(other + 0x34), 0.25f);
    EXPECT_EQ(h.rdram.f32(child + 0x2C), 3.0f);
}

TEST(Group16_137, ScaleIsFoldedIntoTheMatrixRows) {
    struct Case {
        float sx, sy, sz;
    } cases[] = {{1, 1, 1}, {2, 0.5f, 3}, {0, 1, 1}};
    for (const Case& c : cases) {
        Harness h;
        for (uint32_t i = 0; i < 16; ++i) {
            // The sixteen elements are numbered 1 to 16, so each product can be traced to its
            // element.
            h.rdram.write_f32(child + 0x21C + 4 * i, static_cast<float>(i + 1));
        }
        h.rdram.write_f32(child + 0x2C, c.sx);
        h.rdram.write_f32(child + 0x30, c.sy);
        h.rdram.write_f32(child + 0x34, c.sz);
        h.args({child}).call(func_8029F2EC, {objects});
        const float scales[3] = {c.sx, c.sy, c.sz};
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t row = i / 4, column = i % 4;
            // Each of the first three rows is multiplied by its own scale, and the fourth column
            // and fourth row stay as they were. With scales 2, 0.5, 3 the element at row 1, column
            // 1 goes from 6 to 3, while row 0, column 3 stays 4. The zero scale shows that a row
            // may be cleared without touching its last element.
            const float expected = row < 3 && column < 3 ? static_cast<float>(i + 1) * scales[row] : static_cast<float>(i + 1);
            EXPECT_EQ(h.rdram.f32(child + 0x21C + 4 * i), expected) << i;
        }
    }
}

TEST(Group16_137, TransformRebuildOnlyWhenAskedButAlwaysPointsTheNodeAtIt) {
    // 0x20 is the one bit that asks for a rebuild. 0x1F sets all five bits below it, to show that
    // none of them does.
    for (uint32_t flags : {0x20u, 0x1Fu}) {
        Fake<fn::func_802A2930> rebuild;
        Fake<fn::func_8029F2EC> fold;
        Harness h;
        // The current object differs from the one in a0 on purpose: the routine resets the scale
        // of the first and sets the matrix pointer of the second. With the same object in both
        // places a mix-up would go unseen.
        h.rdram.write_words(0x80361160, {other});
        h.rdram.write_words(child + 0x8C, {flags});
        h.args({child}).call(func_802A2A18, {objects});
        EXPECT_EQ(h.rdram.word(child + 0x50), child + 0x21C);
        EXPECT_EQ(h.rdram.f32(other + 0x2C), 1.0f); // the current object's scale, not a0's
        EXPECT_EQ(h.rdram.f32(other + 0x30), 1.0f);
        EXPECT_EQ(h.rdram.f32(other + 0x34), 1.0f);
        EXPECT_EQ(h.rdram.word(child + 0x2C), 0u);
        if (flags & 0x20) {
            ASSERT_EQ(rebuild.calls().size(), 1u);
            EXPECT_EQ(rebuild.calls()[0].a[0], child);
            EXPECT_EQ(rebuild.calls()[0].a[1], 6u);
            EXPECT_EQ(rebuild.calls()[0].a[2], 18u);
            ASSERT_EQ(fold.calls().size(), 1u);
            EXPECT_EQ(fold.calls()[0].a[0], child);
            ASSERT_EQ(call_log().size(), 2u); // the scale is folded into the rebuilt matrix
            EXPECT_EQ(call_log()[0].callee, fn::func_802A2930);
        } else {
            EXPECT_TRUE(rebuild.calls().empty());
            EXPECT_TRUE(fold.calls().empty());
        }
    }
}

TEST(Group16_137, BehaviourScriptFromItsSegmentedAddress) {
    Harness h;
    // The top byte of the segmented address, 0x13, picks this entry of the table of bases. The low
    // 24 bits are added to it and the result is moved to 0x80000000: 0x00210000 + 0x444 gives
    // 0x80210444.
    h.rdram.write_words(0x8033B400 + 4 * 0x13, {0x00210000});
    h.args({child, 0x13000444}).call(func_802A14C4, {objects});
    EXPECT_EQ(h.rdram.word(child + 0x20C), 0x80210444u);
}
