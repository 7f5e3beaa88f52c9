// Kind constructors, plane bounds and box tests.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::plant_vec3;

namespace {

// Objects are handed out from here in steps of 0x200, so the 0x2000 bytes that writable() opens
// hold sixteen of them.
constexpr uint32_t memory = 0x80300000;
// This address holds a pointer to an object, not the object itself, so a position reader has to
// load it first.
constexpr uint32_t current_object = 0x801A83E4;

void returns(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }

// Object creation as the object routines make it, from zeroed memory; the position reader
// gives the current object's +0x14 triple.
struct Objects {
    Harness h;
    uint32_t next = memory;
    std::vector<uint32_t> kinds;
    // Each creation notes its kind from a0, stores it at +0x0C and returns the next 0x200-byte
    // slot in v0. A constructor that created two objects would show up as an extra entry in kinds.
    Fake<fn::func_8017C300> create{[this](uint8_t* rdram, velkor_context* ctx) {
        kinds.push_back(gpr(ctx, reg::a0));
        sw(rdram, next + 0x0C, gpr(ctx, reg::a0));
        returns(ctx, next);
        next += 0x200;
    }};
    // The pointer is loaded when the call happens, so the code under test must have stored its
    // object in current_object before it asks for a position; otherwise the triple comes from
    // another object.
    Fake<fn::func_80188B7C> position{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t object = lw(rdram, current_object);
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, object + 0x14 + i));
        }
    }};
    std::initializer_list<gvda::testing::Range> writable() {
        // The list is static because an initializer_list does not own its elements: the array
        // behind a local one would be gone once the function returned.
        static const std::initializer_list<gvda::testing::Range> r = {
            {memory, 0x2000}, {0x801B9F30, 0x80}, {0x801B9FDC, 0x20}, {0x801BA020, 4}, {current_object, 4}, {0x801BA0C0, 4}};
        return r;
    }
};

} // namespace

TEST(Group11_112, SmallConstructorsFillTheirFields) {
    Objects o;
    o.h.rdram.write_words(0x80200000, {1, 2, 3, 4, 5, 6});
    o.h.args({0xA0, 0x80200000, 0xA2}).sets({reg::v0}).call(func_8017C810, o.writable());
    uint32_t obj = o.h.v0();
    EXPECT_EQ(o.h.rdram.read(obj + 0x14, 24), o.h.rdram.read(0x80200000, 24));
    EXPECT_EQ(o.h.rdram.word(obj + 0x2C), 0xA2u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x30), 0xA0u);

    o.h.args({0xB0, 0xB1}).sets({reg::v0}).call(func_8017C8E0, o.writable());
    obj = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(obj + 0x30), 0xB0u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x34), 0xB1u);

    o.h.args({0xC0, 0xC1, 0xC2, 0xC3}).sets({reg::v0}).call(func_8017CAC4, o.writable());
    obj = o.h.v0();
    // The bytes are big-endian words. The first argument stays first and the other three follow in
    // reverse, so C0, C1, C2, C3 in a0 to a3 become C0, C3, C2, C1 from +0x14 on.
    EXPECT_EQ(o.h.rdram.read(obj + 0x14, 16), (std::vector<uint8_t>{0, 0, 0, 0xC0, 0, 0, 0, 0xC3, 0, 0, 0, 0xC2, 0, 0, 0, 0xC1}));

    // Guard words in the tail of the object made before: nothing is written outside the new one.
    const uint32_t guard = o.next - 0x80;
    // The start lies in the previous 0x200-byte slot, so these 32 words end exactly where the
    // object created next will begin.
    for (uint32_t at = guard; at < o.next; at += 4) {
        o.h.rdram.write_words(at, {0xA5A5A5A5});
    }
    o.h.sets({reg::v0}).call(func_8017D67C, o.writable());
    obj = o.h.v0();
    EXPECT_EQ(o.h.rdram.f32(obj + 0x24), 1.0f);
    EXPECT_EQ(o.h.rdram.f32(obj + 0x28), 1.0f);
    EXPECT_EQ(o.h.rdram.word(obj + 0x48), 0u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x4C), 0u);
    // The loop ends at obj and not at o.next, because the creation has moved next on by 0x200 and
    // the new object's own fields must not be compared with the guard value.
    for (uint32_t at = guard; at < obj; at += 4) {
        EXPECT_EQ(o.h.rdram.word(at), 0xA5A5A5A5u) << std::hex << at;
    }

    o.h.args({0xD0, 0xD1, 0xD2, 0xD3}).sets({reg::v0}).call(func_8017D6F4, o.writable());
    obj = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(obj + 0x1C), 0xD1u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x3C), 0xD2u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x38), 0xD3u);

    menu_test::plant_text(o.h.rdram, 0x801B5A7C, "mat");
    menu_test::plant_text(o.h.rdram, 0x80200100, "glass");
    // A name pointer of 0 selects the default text planted at 0x801B5A7C. In both cases the
    // characters themselves stand in the object from +0x20.
    for (const uint32_t name : {0x80200100u, 0u}) {
        o.h.args({0xE0, name, 0xE2}).sets({reg::v0}).call(func_8017D22C, o.writable());
        obj = o.h.v0();
        EXPECT_EQ(menu_test::text_at(o.h.rdram, obj + 0x20), name ? "glass" : "mat");
        EXPECT_EQ(o.h.rdram.word(obj + 0x1C), 0xE2u);
        EXPECT_EQ(o.h.rdram.word(obj + 0x28), 16u);
    }
    // One entry per constructor call, in the order above; 0x800 comes twice because the last
    // constructor ran once for each name.
    EXPECT_EQ(o.kinds, (std::vector<uint32_t>{0x100000, 0x200000, 0x20000, 0x10000, 0x1000, 0x800, 0x800}));
}

TEST(Group11_112, PlanesGetTheirAxesConstantAndAPaddedBox) {
    // The box holds the smallest x, y, z and then the largest x, y, z, as the object keeps them
    // from +0x28. The axes are the two left over when the axis with the largest absolute normal
    // component is dropped.
    struct Case {
        std::array<float, 3> normal;
        std::array<int32_t, 2> axes;
        std::vector<std::array<float, 3>> vertices;
        std::array<float, 6> box;
    };
    // In these cases y grows by 200 on both sides, and x or z by 50 where the vertices span less
    // than 100. In the second case x runs from 10 to 20 and becomes -40 to 70, while y from 0 to
    // 60 becomes -200 to 260.
    const Case cases[] = {
        // A flat polygon: 400 high; x and z wide enough stay.
        {{0, 1, 0}, {0, 2}, {{0, 5, 0}, {200, 5, 0}, {200, 5, 300}}, {0, -195, 0, 200, 205, 300}},
        // Equal largest x and z components keep axis 0; narrow x and z get 50 on each side.
        {{0.6f, 0, -0.6f}, {1, 2}, {{10, 0, 10}, {20, 30, 40}, {15, 60, 12}}, {-40, -200, -40, 70, 260, 90}},
        {{0, 0.2f, -1}, {0, 1}, {{0, 0, 0}, {150, 0, 0}}, {0, -200, -50, 150, 200, 50}},
        // 100 wide in x and in z is not below 100: no padding.
        {{0, 1, 0}, {0, 2}, {{0, 5, 0}, {100, 5, 0}, {100, 5, 100}}, {0, -195, 0, 100, 205, 100}},
    };
    for (const Case& c : cases) {
        Objects o;
        Fake<fn::func_8018D560> push;
        Fake<fn::func_8018D5F0> pop;
        Fake<fn::func_80197400> prepare;
        // The products are added in x, y, z order and returned in f0. The expected plane constant
        // below is written in the same order, so the float rounding agrees and an exact compare
        // works.
        Fake<fn::func_80194EF8> dot([](uint8_t* rdram, velkor_context* ctx) {
            float sum = 0;
            for (uint32_t i = 0; i < 12; i += 4) {
                sum += lwc1(rdram, gpr(ctx, reg::a0) + i) * lwc1(rdram, gpr(ctx, reg::a1) + i);
            }
            set_f32(ctx, 0, sum);
        });
        constexpr uint32_t polygon = 0x80200000, vertex_objects = 0x80210000;
        // A polygon keeps its normal at +0x24, its vertex count at +0x30 and its vertex pointers
        // from +0x34. The box comes from the vertices' +0x14. The triple at +0x20 is the same in
        // each vertex, so the expected constant does not depend on which vertex supplies it.
        plant_vec3(o.h.rdram, polygon + 0x24, c.normal[0], c.normal[1], c.normal[2]);
        o.h.rdram.write_words(polygon + 0x30, {static_cast<uint32_t>(c.vertices.size())});
        for (uint32_t i = 0; i < c.vertices.size(); ++i) {
            const uint32_t v = vertex_objects + 0x100 * i;
            o.h.rdram.write_words(polygon + 0x34 + 4 * i, {v});
            plant_vec3(o.h.rdram, v + 0x14, c.vertices[i][0], c.vertices[i][1], c.vertices[i][2]);
            plant_vec3(o.h.rdram, v + 0x20, 1, 2, 3); // the point of the plane constant
        }
        // Minimums start at 1e9 and maximums at -1e9, so the first vertex replaces both. Starting
        // from 0 would pull the origin into the box.
        o.h.rdram.plant_table<float>(0x801B5CBC, {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f});
        // The serial is raised before it is stored, so 6 here gives the plane 7. The view
        // constructor further down stores its serial before raising it.
        o.h.rdram.write_words(0x801B9FF0, {6});
        o.h.args({0x77, polygon}).sets({reg::v0}).call(func_8017CF7C, o.writable());
        const uint32_t plane = o.h.v0();
        EXPECT_EQ(o.kinds, (std::vector<uint32_t>{0x40}));
        EXPECT_EQ(o.h.rdram.word(plane + 0x14), 7u);
        EXPECT_EQ(o.h.rdram.word(plane + 0x18), 0x77u);
        EXPECT_EQ(o.h.rdram.word(plane + 0x40), polygon);
        EXPECT_EQ(o.h.rdram.f32(plane + 0x1C), 1 * c.normal[0] + 2 * c.normal[1] + 3 * c.normal[2]);
        EXPECT_EQ(static_cast<int32_t>(o.h.rdram.word(plane + 0x20)), c.axes[0]);
        EXPECT_EQ(static_cast<int32_t>(o.h.rdram.word(plane + 0x24)), c.axes[1]);
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(o.h.rdram.f32(plane + 0x28 + 4 * i), c.box[i]) << "box " << i;
        }
        EXPECT_EQ(prepare.calls().at(0).a[0], polygon);
        EXPECT_EQ(push.calls().at(0).a[0], 0x801B5A70u);
        EXPECT_EQ(pop.calls().size(), 1u);
    }
}

TEST(Group11_112, TheKind200ConstructorChainsAndInitialisesItsObject) {
    Objects o;
    // This word is the head of a chain. The new object becomes the head, keeps the old one at
    // +0x24 and is entered in the old one's +0x20.
    o.h.rdram.write_words(0x801B9FDC, {0x80290000});
    o.h.rdram.write_words(0x801B9FF4, {4});
    o.h.rdram.write_f32(0x801B5DD4, 0.125f);
    // The list is narrower than writable(): of the old head, just the link at +0x20 may change.
    o.h.args({0x3, 0x55}).sets({reg::v0}).call(func_8017D010,
                                                {{memory, 0x2000}, {0x801B9FDC, 4}, {0x801B9FF4, 4}, {0x80290020, 4}});
    const uint32_t obj = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(0x801B9FDC), obj);
    EXPECT_EQ(o.h.rdram.word(0x80290000 + 0x20), obj);
    EXPECT_EQ(o.h.rdram.word(obj + 0x24), 0x80290000u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x28), 5u);
    // The first argument 0x3 comes back with the bit 0x10 added.
    EXPECT_EQ(o.h.rdram.word(obj + 0x2C), 0x13u);
    EXPECT_EQ(o.h.rdram.word(obj + 0x30), 0x55u);
    for (const uint32_t m : {0x64u, 0xA8u}) {
        EXPECT_EQ(menu_test::matrix_at(o.h.rdram, obj + m),
                  (menu_test::Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }
    EXPECT_EQ(o.h.rdram.f32(obj + 0x138), 4.0f);
    EXPECT_EQ(o.h.rdram.word(obj + 0x170), 0xFFFFFFFFu);
    EXPECT_EQ(o.h.rdram.f32(obj + 0x17C), 0.25f);
    EXPECT_EQ(o.h.rdram.f32(obj + 0x184), 0.125f);
    EXPECT_EQ(o.h.rdram.f32(obj + 0x188), 1.0f);
}

TEST(Group11_112, TheViewConstructorJoinsTheViewGroupAndSetsItsFields) {
    for (const uint32_t name : {0x801A961Cu, 0u}) {
        Objects o;
        Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80295000); });
        Fake<fn::func_8017DC14> append;
        Fake<fn::func_80181634> set_up;
        Fake<fn::func_801A3F9C> buffers;
        o.h.rdram.write_words(0x801B9FF8, {3});
        o.h.rdram.write_words(0x801B5DE0, {0x3FE00000, 0}); // 0.5
        o.h.rdram.write_f32(0x801B5DD8, 0.7f);
        o.h.rdram.write_f32(0x801B5DE8, 0.9f);
        // The first four arguments travel in a0 to a3 and the rest on the stack. The second is
        // stored as 0xC0010 | 0x200800 = 0x2C0810, and the integers 12, 34, 320 and 240 are
        // converted to floats.
        o.h.args({name, 0xC0010, 1, 12}).stack_args({34, 320, 240, 0x80296000}).sets({reg::v0}).call(func_8017D3E8,
                                                                                                     o.writable());
        const uint32_t view = o.h.v0();
        EXPECT_EQ(o.h.rdram.word(0x801BA020), 0x80295000u);
        EXPECT_EQ(append.calls().at(0).a[0], 0x80295000u);
        EXPECT_EQ(append.calls().at(0).a[1], view);
        EXPECT_EQ(o.h.rdram.word(view + 0x20), 3u); // before the increment
        EXPECT_EQ(o.h.rdram.word(0x801B9FF8), 4u);
        EXPECT_EQ(o.h.rdram.word(view + 0x28), 0x80296000u);
        EXPECT_EQ(o.h.rdram.word(view + 0x34), 0x2C0810u);
        EXPECT_EQ(o.h.rdram.word(view + 0x38), 1u);
        EXPECT_EQ(o.h.rdram.f32(view + 0x3C), 12.0f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x40), 34.0f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x54), 320.0f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x58), 240.0f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x60), 30.0f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x64), 0.7f);
        EXPECT_EQ(o.h.rdram.f32(view + 0x68), 45.0f);
        EXPECT_EQ(o.h.rdram.word(view + 0x6C), name);
        EXPECT_EQ(o.h.rdram.f32(view + 0x7C), 1.5f); // serial 3 x 0.5
        EXPECT_EQ(o.h.rdram.f32(view + 0x80), 0.9f);
        EXPECT_EQ(set_up.calls().at(0).a[0], 0x80296000u);
        if (name != 0) {
            // The buffer call gets the integers as they came in, not the floats stored in the
            // view; its fifth and sixth arguments are on the stack.
            const Call& b = buffers.calls().at(0);
            EXPECT_EQ((std::array<uint32_t, 6>{b.a[0], b.a[1], b.a[2], b.a[3], b.stack[0], b.stack[1]}),
                      (std::array<uint32_t, 6>{name, view, 12, 34, 320, 240}));
        } else {
            EXPECT_TRUE(buffers.calls().empty());
        }
    }
}

TEST(Group11_112, PointAndObjectBoxTestsAreInclusiveInXAndZ) {
    struct Case {
        std::array<float, 3> point;
        uint32_t inside;
    };
    // Points on the border count as inside, and y is ignored: (-10, 99, 20) is inside although the
    // box ends at y = 1.
    const Case cases[] = {{{0, 0, 0}, 1},      {{-10, 99, 20}, 1},  {{10, -99, -20}, 1},
                          {{10.5f, 0, 0}, 0},  {{0, 0, 20.5f}, 0},  {{-10.5f, 0, 0}, 0},
                          {{0, 0, -20.5f}, 0}};
    for (const Case& c : cases) {
        Objects o;
        constexpr uint32_t point = 0x80200000, box = 0x80200100, plane = 0x80200200, object = 0x80200300;
        plant_vec3(o.h.rdram, point, c.point[0], c.point[1], c.point[2]);
        o.h.rdram.plant_table<float>(box, {-10, -1, -20, 10, 1, 20});
        // The same box and point are offered as a bare box, as a plane with its box at +0x28 and
        // as an object with its position at +0x14, so one expectation serves the three calls.
        o.h.rdram.plant_table<float>(plane + 0x28, {-10, -1, -20, 10, 1, 20});
        plant_vec3(o.h.rdram, object + 0x14, c.point[0], c.point[1], c.point[2]);
        o.h.args({point, box}).sets({reg::v0}).call(func_8017EF0C);
        EXPECT_EQ(o.h.v0(), c.inside);
        o.h.args({point, plane}).sets({reg::v0}).call(func_8017EBD4);
        EXPECT_EQ(o.h.v0(), c.inside);
        o.h.args({object, box}).sets({reg::v0}).call(func_8017EE40, {{current_object, 4}, {0x801BA0C0, 4}});
        EXPECT_EQ(o.h.v0(), c.inside);
    }
}

TEST(Group11_112, TwoObjectsOverlapWhenTheirOffsetLiesInTheSumOfTheirBoxes) {
    struct Case {
        float bx, bz;
        uint32_t overlap;
    };
    // The half widths add up to 2 + 3 = 5 in x and 3 + 3 = 6 in z. An offset of exactly 5 or -6
    // still overlaps; 5.5 or 6.5 does not.
    const Case cases[] = {{3, 0, 1}, {5, 0, 1}, {5.5f, 0, 0}, {0, -6, 1}, {0, -6.5f, 0}, {-5.5f, 0, 0}, {0, 6.5f, 0}};
    for (const Case& c : cases) {
        Objects o;
        constexpr uint32_t a = 0x80200000, b = 0x80200100;
        plant_vec3(o.h.rdram, a + 0x14, 1, 2, 3);
        // The y offset is 7 - 2 = 5, more than the 1 + 1 = 2 that the box heights allow. Overlaps
        // are still expected, so the height is stored but does not decide.
        plant_vec3(o.h.rdram, b + 0x14, 1 + c.bx, 7, 3 + c.bz);
        o.h.rdram.plant_table<float>(a + 0x40, {-2, -1, -3, 2, 1, 3});
        o.h.rdram.plant_table<float>(b + 0x40, {-3, -1, -3, 3, 1, 3});
        // The six floats come from whichever object is current, so the code has to make a and b
        // current in turn to get their different boxes.
        Fake<fn::func_8018AEDC> box([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t object = lw(rdram, current_object);
            for (uint32_t i = 0; i < 24; i += 4) {
                sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, object + 0x40 + i));
            }
        });
        o.h.args({a, b}).sets({reg::v0}).call(func_8017EC64, {{current_object, 4}, {0x801BA0C0, 4}, {0x801B9F98, 12}});
        EXPECT_EQ(o.h.v0(), c.overlap) << c.bx << ", " << c.bz;
        EXPECT_EQ(o.h.rdram.f32(0x801B9F98), c.bx);
        EXPECT_EQ(o.h.rdram.f32(0x801B9F9C), 5.0f);
        EXPECT_EQ(o.h.rdram.f32(0x801B9FA0), c.bz);
    }
}

TEST(Group11_112, TheBoxAccumulatorResetsAndCopiesOut) {
    Harness h;
    // Six different values take the place of the 1e9 limits, so the reset followed by the copy
    // must bring the whole table through in order.
    h.rdram.plant_table<float>(0x801B5CBC, {1, 2, 3, 4, 5, 6});
    h.call(func_8017BDF0, {{0x801B9F30, 24}});
    h.args({0x80200000}).call(func_8017BFA0, {{0x80200000, 24}});
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(h.rdram.f32(0x80200000 + 4 * i), static_cast<float>(i + 1));
    }
}
