// Shape drawing and kind handlers.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

constexpr uint32_t shape = 0x80290000;
constexpr uint32_t object = 0x80291000;
constexpr uint32_t matrix = 0x80292000;
constexpr uint32_t globals = 0x801A8000; // the segment's data and its zero-filled area
// Globals may change anywhere in this range. The shape and the object lie outside it, so a call
// that stores into them needs their bytes listed as a further range.
constexpr Range segment{globals, 0x16000};


// A recorded call with its float arguments as bits where the callee takes them.
struct FloatCall {
    // The first two float arguments travel in f12 and f14, a third one as bits in a2. Keeping the
    // floats as bits lets float and integer arguments be compared in the same way.
    fn::Id callee;
    uint32_t f12, f14, a1, a2;
    bool operator==(const FloatCall&) const = default;
};
// The whole log is copied with the raw register contents. A register that a callee does not take
// holds leftovers, so callers should compare just the fields that belong to it.
std::vector<FloatCall> float_calls() {
    std::vector<FloatCall> out;
    for (const auto& c : call_log()) {
        out.push_back({c.callee, f32_to_bits(c.f12), f32_to_bits(c.f14), c.a[1], c.a[2]});
    }
    return out;
}

} // namespace

TEST(Group11_113, AShapeDrawAppliesTheSelectedTransformsInOrder) {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    Fake<fn::func_8019F2DC> translate;
    Fake<fn::func_8019F054> multiply;
    Fake<fn::func_8019F404> rotate;
    // This is the entry that the real func_80178ED8 gives for index 7, the index passed below.
    Fake<fn::func_80178ED8> table([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801A8230); });
    Fake<fn::func_801A09AC> lights;
    std::array<float, 3> scene_at{};
    // The triple is read while the call runs, because the memory behind the pointer may be reused
    // once the draw goes on.
    Fake<fn::func_8017AED8> scene([&scene_at](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a1);
        scene_at = {lwc1(rdram, p), lwc1(rdram, p + 4), lwc1(rdram, p + 8)};
    });
    Fake<fn::func_8019F224> scale_call;
    Fake<fn::func_8019F398> size;
    Fake<fn::func_8017A358> emit([](uint8_t* rdram, velkor_context*) {
        EXPECT_EQ(lw(rdram, 0x801B9D94), 1u); // textured while it is emitted
    });
    h.rdram.write_words(0x801B9E80, {6});
    h.rdram.write_words(0x801B9F10, {1});
    // A scene is started for a shape whose +0x2C is set; the next test clears this word and gets
    // no scene.
    h.rdram.write_words(shape + 0x2C, {0x80299000});
    // Offset 0x30 is twelve floats in, the fourth row of the 4 x 4 matrix, which holds its
    // translation.
    menu_test::plant_vec3(h.rdram, matrix + 0x30, 100, 200, 300);
    // a2, a3, [sp+16] scale; [sp+20..28] translation; [sp+32..40] second triple; angles x y z; index; matrix.
    h.args({shape, 0x1F, b(2), b(3)})
        .stack_args({b(4), b(1), b(-2), b(5), b(7), b(8), b(9), b(10), b(0), b(30), 7, matrix})
        .call(func_801785DC, {segment});
    // The draw count goes from 6 to 7. The texture flag, which was 1 during the emit, is 0 again
    // afterwards, while the index entry stays in 0x801A8284.
    EXPECT_EQ(h.rdram.word(0x801B9E80), 7u);
    EXPECT_EQ(h.rdram.word(0x801B9D94), 0u);
    EXPECT_EQ(h.rdram.word(0x801A8284), 0x801A8230u);
    // The order is part of the result, since matrix operations do not commute: translation, matrix
    // and rotations come before the scene start, the two scalings after it. A zero often just
    // fills a field that the callee does not take.
    const std::vector<FloatCall> want = {
        {fn::func_8018CF70, 0, 0, 0, 0},
        {fn::func_8019F2DC, b(1), b(-2), 0, b(5)},
        {fn::func_8019F054, 0, 0, 0, 0},
        {fn::func_8019F404, b(10), 0, 'x', 0}, // y angle is 0.0: skipped
        {fn::func_8019F404, b(30), 0, 'z', 0},
        {fn::func_80178ED8, 0, 0, 0, 0},
        {fn::func_801A09AC, 0, 0, 0x801A8230, 64},
        {fn::func_8017AED8, 0, 0, 0, 0},
        {fn::func_8019F224, b(7), b(8), 0, b(9)},
        {fn::func_8019F398, b(2), b(3), 0, b(4)},
        {fn::func_8017A358, 0, 0, 0, 0},
        {fn::func_8018D02C, 0, 0, 0, 0},
    };
    auto got = float_calls();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Only the fields each callee takes.
        const FloatCall& w = want[i];
        EXPECT_EQ(got[i].callee, w.callee) << i;
        // These three take x and y in f12 and f14 and z as bits in a2.
        if (w.callee == fn::func_8019F2DC || w.callee == fn::func_8019F224 || w.callee == fn::func_8019F398) {
            EXPECT_EQ(got[i].f12, w.f12) << i;
            EXPECT_EQ(got[i].f14, w.f14) << i;
            EXPECT_EQ(got[i].a2, w.a2) << i;
        } else if (w.callee == fn::func_8019F404) {
            EXPECT_EQ(got[i].f12, w.f12) << i;
            EXPECT_EQ(got[i].a1, w.a1) << i;
        } else if (w.callee == fn::func_801A09AC) {
            // A drawn index passes -1 where func_80178C5C passes the surface's own number. The
            // entry and the 64 are the same pair that func_80178C5C uses for a shape textured by
            // index.
            EXPECT_EQ(call_log()[i].a[0], 0xFFFFFFFFu);
            EXPECT_EQ(got[i].a1, w.a1) << i;
            EXPECT_EQ(got[i].a2, w.a2) << i;
        }
    }
    EXPECT_EQ(start.calls()[0].a[0], 0x801B5610u);
    EXPECT_EQ(stop.calls()[0].a[0], 0x801B5638u);
    EXPECT_EQ(multiply.calls()[0].a[0], matrix);
    EXPECT_EQ(table.calls()[0].a[0], 7u);
    // The scene starts at the matrix's translation, not the running position.
    ASSERT_EQ(scene.calls().size(), 1u);
    EXPECT_EQ(scene.calls()[0].a[0], shape);
    EXPECT_EQ(scene_at, (std::array<float, 3>{100, 200, 300}));
    EXPECT_EQ(emit.calls()[0].a[0], shape);
}


TEST(Group11_113, AShapeDrawWithoutTextureOrShape) {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    Fake<fn::func_80178ED8> table([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_8017AED8> scene([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a1);
        EXPECT_EQ(lwc1(rdram, p), 0.0f);
        EXPECT_EQ(lwc1(rdram, p + 8), 0.0f);
    });
    Fake<fn::func_8017A358> emit;
    Fake<fn::func_8019F2DC> translate;
    // No flags, no index, no matrix, recording on: the scene starts at the origin.
    h.rdram.write_words(0x801B9D94, {1});
    h.rdram.write_words(0x801A8284, {5});
    h.rdram.write_words(0x801B9F10, {1});
    h.rdram.write_words(shape + 0x2C, {0x80299000});
    // The eleventh stack word is the index. With 0 the table is not asked at all, although
    // func_80178ED8 has an entry for 0.
    h.args({shape, 0, 0, 0}).stack_args({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).call(func_801785DC, {segment});
    EXPECT_EQ(h.rdram.word(0x801B9D94), 0u);
    EXPECT_EQ(h.rdram.word(0x801A8284), 0u);
    EXPECT_EQ(table.calls().size(), 0u);
    EXPECT_EQ(scene.calls().size(), 1u);
    EXPECT_EQ(translate.calls().size(), 0u);
    EXPECT_EQ(emit.calls().size(), 1u);
    // Recording without lit surfaces starts no scene.
    h.rdram.write_words(shape + 0x2C, {0});
    h.args({shape, 0, 0, 0}).call(func_801785DC, {segment});
    EXPECT_EQ(scene.calls().size(), 1u);
    // A 0 shape is counted and ends before the meter stops.
    h.rdram.write_words(0x801B9E80, {0});
    h.args({0, 0x1F, 0, 0}).call(func_801785DC, {segment});
    EXPECT_EQ(h.rdram.word(0x801B9E80), 1u);
    EXPECT_EQ(logged({{fn::func_8018CF70, 1}}), (std::vector<Logged>{{fn::func_8018CF70, {0x801B5610}}}));
    // An index without a texture entry is fatal.
    h.args({shape, 0, 0, 0}).stack_args({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0});
    const auto report = menu_test::fatal_of([&] {
        // Throwing keeps the fatal call from returning, so the draw cannot go on with a 0 entry.
        // The report carries the address of the message in a0.
        Fake<fn::func_8018D1F8> fatal([](uint8_t*, velkor_context* ctx) {
            throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
        });
        h.call(func_801785DC, {segment});
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B561Cu);
}

TEST(Group11_113, TheShortDrawTranslatesToThePointInTheView) {
    for (const uint32_t view : {0x80293000u, 0u}) {
        Harness h;
        Fake<fn::func_8018CF70> start;
        Fake<fn::func_8018D02C> stop;
        // Adding 1000 to x marks a point that went through the view transform: 5 becomes 1005 with
        // a view and stays 5 without one.
        Fake<fn::func_80196570> transform([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            swc1(rdram, p, lwc1(rdram, p) + 1000.0f);
        });
        Fake<fn::func_8019F2DC> translate;
        Fake<fn::func_8017A358> emit;
        h.rdram.write_words(0x801A8288, {view});
        // Flag 2 asks for the translation. The scale takes a2, a3 and the first stack word, and
        // the point (5, 6, 7) the three words after it.
        h.args({shape, 2, b(1), b(1)}).stack_args({b(1), b(5), b(6), b(7)}).call(func_8017894C, {segment});
        ASSERT_EQ(translate.calls().size(), 1u);
        EXPECT_EQ(translate.calls()[0].f12, view != 0 ? 1005.0f : 5.0f);
        EXPECT_EQ(translate.calls()[0].f14, 6.0f);
        EXPECT_EQ(translate.calls()[0].a[2], b(7));
        if (view != 0) {
            ASSERT_EQ(transform.calls().size(), 1u);
            // The matrix used is the one inside the view at +0xE8, the same one that func_80179CDC
            // uses to project a point.
            EXPECT_EQ(transform.calls()[0].a[1], view + 0xE8);
        } else {
            EXPECT_TRUE(transform.calls().empty());
        }
        EXPECT_EQ(emit.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], 0x801B5644u);
        EXPECT_EQ(stop.calls()[0].a[0], 0x801B5650u);
        // Without flag 2 the shape is emitted where it is; a 0 shape is only counted.
        h.args({shape, 4}).call(func_8017894C, {segment});
        EXPECT_EQ(translate.calls().size(), 1u);
        EXPECT_EQ(emit.calls().size(), 2u);
        h.args({0, 2}).call(func_8017894C, {segment});
        EXPECT_EQ(emit.calls().size(), 2u);
        EXPECT_EQ(translate.calls().size(), 1u);
        // Three calls give three stops, so the meter is stopped for a 0 shape as well. The long
        // draw func_801785DC differs there: it returns before its stop.
        EXPECT_EQ(stop.calls().size(), 3u);
        EXPECT_EQ(h.rdram.word(0x801B9E80), 3u);
    }
}

TEST(Group11_113, EmittingAShapeTakesItsListOfTheLevelOrItsParts) {
    Harness h;
    Fake<fn::func_801A24B4> reset;
    Fake<fn::func_801A03F8> alpha;
    Fake<fn::func_8019BE4C> call_list;
    Fake<fn::func_801A0178> begin;
    Fake<fn::func_8017A900> parts;
    Fake<fn::func_801A01B0> end;
    h.rdram.write_words(0x801B9E78, {1, 1});
    // Level 1 takes its list from +0x4C, one word after the +0x48 that belongs to level 0, and bit
    // 1 of the mask 0x3 is set for it. The word at +0x50 goes along as the second argument;
    // func_8017A44C and func_80178A40 store their count there.
    h.rdram.write_words(shape + 0x44, {0x3, 0, 0x80295000, 0x77});
    h.rdram.write_words(shape + 0x1C, {0x80296000}); // parts too: the level's list wins
    h.rdram.write_f32(shape + 0x58, 0.25f);
    h.rdram.write_words(0x801A8840, {1});
    h.args({shape}).call(func_8017A358, {segment});
    EXPECT_EQ(h.rdram.word(0x801B9E78), 0u);
    EXPECT_EQ(h.rdram.word(0x801B9E7C), 0u);
    EXPECT_EQ(h.rdram.word(0x801A8290), 1u);
    ASSERT_EQ(reset.calls().size(), 1u);
    EXPECT_EQ(reset.calls()[0].a[0], 0u);
    EXPECT_EQ(alpha.calls()[0].f12, 0.25f);
    ASSERT_EQ(call_list.calls().size(), 1u);
    EXPECT_EQ(call_list.calls()[0].a[0], 0x80295000u);
    EXPECT_EQ(call_list.calls()[0].a[1], 0x77u);
    EXPECT_TRUE(parts.calls().empty());
    // Level 0 has no list: the parts are drawn as one batch.
    h.rdram.write_words(0x801A8840, {0});
    // With the mask 0x2, bit 0 is clear and level 0 has no list to call.
    h.rdram.write_words(shape + 0x44, {0x2});
    h.args({shape}).call(func_8017A358, {segment});
    // The five calls are the reset, the alpha, the batch begin, the parts and the batch end. Begin
    // and end must enclose the parts, which the positions 2 and 4 in the log confirm.
    EXPECT_EQ(logged({{fn::func_8017A900, 1}}).size(), 5u);
    EXPECT_EQ(h.rdram.word(0x801A8290), 0u);
    ASSERT_EQ(parts.calls().size(), 1u);
    EXPECT_EQ(parts.calls()[0].a[0], 0x80296000u);
    EXPECT_EQ(call_log()[2].callee, fn::func_801A0178);
    EXPECT_EQ(call_log()[4].callee, fn::func_801A01B0);
    h.rdram.write_words(shape + 0x1C, {0});
    h.args({shape}).call(func_8017A358, {segment});
    // The count drops from five to two: with neither list nor parts, no empty batch is opened.
    EXPECT_EQ(call_log().size(), 2u);
}

TEST(Group11_113, TheIndexTableGivesItsEntries) {
    Harness h;
    // Entries are 12 bytes apart, room for three floats, but their order does not follow the
    // index: 4 is at 0x801A8224 and 5 at 0x801A8254. 0 and 10 share an entry, and -1 gives
    // 0x801A8278, where points and lights put their colour. 0x10001 has no entry, so the whole
    // word counts and not its low half, which would be 1.
    const std::pair<int32_t, uint32_t> cases[] = {
        {1, 0x801A8200}, {2, 0x801A820C}, {3, 0x801A8218}, {4, 0x801A8224}, {5, 0x801A8254}, {6, 0x801A8260},
        {7, 0x801A8230}, {8, 0x801A826C}, {9, 0x801A823C}, {-1, 0x801A8278}, {0, 0x801A8248}, {10, 0x801A8248},
        {11, 0},         {-2, 0},         {0x10001, 0},
    };
    for (const auto& [index, entry] : cases) {
        h.args({static_cast<uint32_t>(index)}).sets({reg::v0}).call(func_80178ED8);
        EXPECT_EQ(h.v0(), entry) << index;
    }
}

TEST(Group11_113, RectanglesTakeTheColourOfTheirIndex) {
    struct Pair {
        velkor_func_t* func;
        fn::Id draw;
    };
    // Both draw fakes are installed in each round, so a function that called the other one's
    // drawing routine would be caught by the callee check instead of running real code.
    for (const auto& [func, draw] : {Pair{func_80179368, fn::func_8019D4A0}, Pair{func_801793CC, fn::func_8019D848}}) {
        Harness h;
        Fake<fn::func_80178ED8> table([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801A8260); });
        Fake<fn::func_8019E438> colour;
        Fake<fn::func_8019D4A0> fill;
        Fake<fn::func_8019D848> frame;
        h.args({6, b(1), b(2), b(3)}).stack_args({b(4)}).call(func);
        ASSERT_EQ(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].a[0], 6u);
        EXPECT_EQ(call_log()[1].callee, fn::func_8019E438);
        EXPECT_EQ(call_log()[1].a[0], 0x801A8260u);
        // The index is used up by the lookup, so the four floats move forward by one place: the
        // first two go from a1 and a2 into f12 and f14, and the last from the stack into a3.
        const auto& c = call_log()[2];
        EXPECT_EQ(c.callee, draw);
        EXPECT_EQ(c.f12, 1.0f);
        EXPECT_EQ(c.f14, 2.0f);
        EXPECT_EQ(c.a[2], b(3));
        EXPECT_EQ(c.a[3], b(4));
    }
}

TEST(Group11_113, AScreenRectangleIsFramedWhileMarked) {
    Harness h;
    Fake<fn::func_80179368> fill;
    Fake<fn::func_801793CC> frame;
    // The far corner is computed from these fields: x = 10 + 3 x 0.5 = 11.5 and y = 20 + 7 = 27.
    // The fill takes its index from +0x5C, while the frame uses the fixed index 8.
    h.rdram.write_f32(object + 0x14, 10);
    h.rdram.write_f32(object + 0x18, 20);
    h.rdram.write_f32(object + 0x28, 3);
    h.rdram.write_f32(object + 0x40, 0.5f);
    h.rdram.write_f32(object + 0x44, 7);
    h.rdram.write_words(object + 0x5C, {4});
    // The flags are the low half of this word, at +0x12. Drawing the frame clears bit 0x10, so
    // 0x0013 becomes 0x0003 and the second call below fills without a frame: a mark lasts for one
    // draw.
    h.rdram.write_words(object + 0x10, {0x00050013});
    h.args({object}).call(func_801798AC, {{object, 0x60}});
    ASSERT_EQ(fill.calls().size(), 1u);
    EXPECT_EQ(fill.calls()[0].a, (std::array<uint32_t, 4>{4, b(10), b(20), b(11.5f)}));
    EXPECT_EQ(fill.calls()[0].stack[0], b(27));
    ASSERT_EQ(frame.calls().size(), 1u);
    EXPECT_EQ(frame.calls()[0].a, (std::array<uint32_t, 4>{8, b(10), b(20), b(11.5f)}));
    EXPECT_EQ(frame.calls()[0].stack[0], b(27));
    EXPECT_EQ(h.rdram.half(object + 0x12), 0x0003u);
    h.args({object}).call(func_801798AC, {{object, 0x60}});
    EXPECT_EQ(frame.calls().size(), 1u);
    EXPECT_EQ(fill.calls().size(), 2u);
}

TEST(Group11_113, GroupHandlerAndEmptyHandlers) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_8018D1F8> fatal([](uint8_t*, velkor_context* ctx) {
        throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
    });
    h.args({0x80297000}).call(func_8017A900);
    ASSERT_EQ(walk.calls().size(), 1u);
    // The walk visits the group's members with the mask 0xFFFFFF and the handler at 0x8017A9E0. A
    // group pointer of 0 is fatal, so a caller has to check it first.
    EXPECT_EQ(walk.calls()[0].a[0], 0xFFFFFFu);
    EXPECT_EQ(walk.calls()[0].a[1], 0x8017A9E0u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80297000u);
    h.args({0});
    EXPECT_FATAL(h.call(func_8017A900), 0x801B5748);
    // These handlers do nothing but save a0 in the argument slot at the top of the caller's stack,
    // which is the one trace they leave.
    for (velkor_func_t* f : {func_8017A690, func_8017A344}) {
        h.args({object}).call(f);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), object);
    }
    h.call(func_8017BDD4);
}

TEST(Group11_113, NodesAndBodiesDrawTheirShapesWithTheirMatrices) {
    // The two functions do the same work on objects with different layouts, so the offsets of the
    // shape, the matrix and the index are part of the case.
    struct Case {
        velkor_func_t* func;
        uint32_t shape_at, matrix_at, index_at;
    };
    for (const Case& c : {Case{func_8017A7E4, 0x20, 0x128, 0x1C8}, Case{func_80179768, 0x1A8, 0x168, 0x40}}) {
        for (const uint16_t flags : {uint16_t{0x0010}, uint16_t{0x000F}}) {
            Harness h;
            Fake<fn::func_801785DC> draw;
            Fake<fn::func_8017A900> group;
            h.rdram.write_words(object + c.shape_at, {shape});
            h.rdram.write_words(object + c.index_at, {5});
            // The first layout keeps its index at +0x1C8, but the second keeps its group pointer
            // there. It is cleared just for the second; for the first the zero goes to a harmless
            // address, as it would otherwise wipe the index written above.
            h.rdram.write_words(object + 0x1C8 == object + c.index_at ? 0x80000000 : object + 0x1C8, {0});
            h.rdram.write(object + 0x12, {static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags)});
            h.args({object}).call(c.func);
            ASSERT_EQ(draw.calls().size(), 1u);
            const auto& d = draw.calls()[0];
            EXPECT_EQ(d.a[0], shape);
            EXPECT_EQ(d.a[1], 16u);
            // The last two stack words are the index and the matrix, in the order func_801785DC
            // takes them. Flag 0x10 replaces the object's own index 5 by 8, the same index that
            // frames a marked screen rectangle.
            EXPECT_EQ(d.stack[10], flags == 0x0010 ? 8u : 5u);
            EXPECT_EQ(d.stack[11], object + c.matrix_at);
            EXPECT_TRUE(group.calls().empty());
        }
    }
    // A body without a shape still runs its group; in the pick pass it does nothing.
    Harness h;
    Fake<fn::func_801785DC> draw;
    Fake<fn::func_8017A900> group;
    h.rdram.write_words(object + 0x1C8, {0x80297000});
    h.args({object}).call(func_80179768);
    EXPECT_TRUE(draw.calls().empty());
    ASSERT_EQ(group.calls().size(), 1u);
    EXPECT_EQ(group.calls()[0].a[0], 0x80297000u);
    // The value 27 selects the pick pass. The group count stays at 1 below, so the body returns
    // before it reaches its group.
    h.rdram.write_words(0x801B9D90, {27});
    h.args({object}).call(func_80179768);
    EXPECT_EQ(group.calls().size(), 1u);
    h.rdram.write_words(object + 0x20, {0});
    h.args({object}).call(func_8017A7E4);
    EXPECT_TRUE(draw.calls().empty());
}

TEST(Group11_113, APointFadesItsColourByItsCount) {
    struct Case {
        int32_t n;
        std::array<float, 3> colour;
        bool drawn;
    };
    // A = (10, 20, 30), B = (0, 4, -10): B + n/10 (A - B).
    const Case cases[] = {{0, {0, 0, 0}, false}, {-3, {0, 0, 0}, false}, {5, {5, 12, 10}, true}, {10, {10, 20, 30}, true}};
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_8017894C> draw;
        Fake<fn::func_8017A900> group;
        // The colour starts at -1 so that the black of an empty count shows as a real store. This
        // address is also the table entry for index -1.
        plant_vec3(h.rdram, 0x801A8278, -1, -1, -1);
        h.rdram.write_words(0x801A8294, {0x80298000});
        h.rdram.write_words(0x801A82AC, {0x80298010});
        plant_vec3(h.rdram, 0x80298000, 10, 20, 30);
        plant_vec3(h.rdram, 0x80298010, 0, 4, -10);
        h.rdram.write_words(object + 0x1C, {shape});
        plant_vec3(h.rdram, object + 0x20, 7, 8, 9);
        // The count is at +0x5C and the group pointer, the fifth word here, at +0x6C.
        h.rdram.write_words(object + 0x5C, {static_cast<uint32_t>(c.n), 3, 0, 0, 0x80297000});
        h.args({object}).call(func_8017A44C, {segment, {shape, 0x60}});
        EXPECT_EQ(vec3_at(h.rdram, 0x801A8278), c.colour) << c.n;
        ASSERT_EQ(draw.calls().size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            // The count is also stored in the shape at +0x50, from where the emit passes it on
            // with the list. This is why the shape is in the writable ranges.
            EXPECT_EQ(h.rdram.word(shape + 0x50), static_cast<uint32_t>(c.n));
            const auto& d = draw.calls()[0];
            EXPECT_EQ(d.a, (std::array<uint32_t, 4>{shape, 2, b(1), b(1)}));
            EXPECT_EQ(d.stack_words<4>(), (std::array<uint32_t, 4>{b(1), b(7), b(8), b(9)}));
        }
        ASSERT_EQ(group.calls().size(), 1u);
        EXPECT_EQ(group.calls()[0].a[0], 0x80297000u);
    }
    // n = 3: s = 0.3, the colour B + s (A - B) per component.
    Harness h;
    Fake<fn::func_8017894C> draw;
    h.rdram.write_words(0x801A8294, {0x80298000});
    h.rdram.write_words(0x801A82AC, {0x80298010});
    plant_vec3(h.rdram, 0x80298000, 10, 20, 30);
    plant_vec3(h.rdram, 0x80298010, 0.1f, 4, -10);
    h.rdram.write_words(object + 0x1C, {shape});
    h.rdram.write_words(object + 0x5C, {3, 0});
    h.args({object}).call(func_8017A44C, {segment, {shape, 0x60}});
    // The factor is divided in double and then narrowed. The expected values repeat the same float
    // steps so that the compare can be exact.
    const float s3 = static_cast<float>(3.0 / 10.0);
    EXPECT_EQ(vec3_at(h.rdram, 0x801A8278),
              (std::array<float, 3>{0.1f + s3 * (10 - 0.1f), 4 + s3 * 16.0f, -10 + s3 * 40.0f}));
}

TEST(Group11_113, APointWithoutAShapeIsDrawnWithoutStoringItsCount) {
    // A point (+0x1C) or light (+0x9C) without a shape has no +0x50 to take its count or
    // frame: the short draw still counts it.
    Harness h;
    Fake<fn::func_8017894C> draw;
    h.rdram.write_words(0x801A8294, {0x80298000});
    h.rdram.write_words(0x801A82AC, {0x80298010});
    h.rdram.write_words(object + 0x1C, {0});
    h.rdram.write_words(object + 0x5C, {4, 0});
    // Just the globals are writable here, so a store to +0x50 of a 0 shape would fall outside the
    // permitted range.
    h.args({object}).call(func_8017A44C, {segment});
    ASSERT_EQ(draw.calls().size(), 1u);
    EXPECT_EQ(draw.calls()[0].a[0], 0u);
}

TEST(Group11_113, ALightWithoutAMarkerShapeStillCountsItsFrame) {
    Harness k;
    Fake<fn::func_8017894C> light_draw;
    k.rdram.write_words(object + 0x9C, {0});
    // The frame counter is a global and not a field of the light, so it goes on from 3 to 4 even
    // when there is no shape to receive it.
    k.rdram.write_words(0x801A8330, {3});
    k.args({object}).call(func_80178A40, {segment});
    EXPECT_EQ(k.rdram.word(0x801A8330), 4u);
    ASSERT_EQ(light_draw.calls().size(), 1u);
    EXPECT_EQ(light_draw.calls()[0].a[0], 0u);
}

TEST(Group11_113, ALightMarkerCountsItsFramesOrTakesTheLightShape) {
    Harness h;
    Fake<fn::func_8017894C> draw;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_80194498> orient;
    plant_vec3(h.rdram, object + 0x5C, 0.1f, 0.2f, 0.3f);
    plant_vec3(h.rdram, object + 0x74, 1, 2, 3);
    h.rdram.write_words(object + 0x9C, {shape});
    h.rdram.write_words(0x801A8330, {15});
    size_t n = 0;
    // The counter runs from 1 to 16 and wraps to 1, never to 0: from 15 it goes to 16, 1 and 2.
    // The shape gets the new value, not the one from before the step.
    for (const uint32_t want : {16u, 1u, 2u}) {
        h.args({object}).call(func_80178A40, {segment, {shape, 0x60}});
        EXPECT_EQ(h.rdram.word(0x801A8330), want);
        EXPECT_EQ(h.rdram.word(shape + 0x50), want);
        ASSERT_EQ(draw.calls().size(), ++n);
        EXPECT_EQ(draw.calls().back().a, (std::array<uint32_t, 4>{shape, 2, b(1), b(1)}));
        EXPECT_EQ(draw.calls().back().stack_words<4>(), (std::array<uint32_t, 4>{b(1), b(1), b(2), b(3)}));
    }
    EXPECT_EQ(vec3_at(h.rdram, 0x801A8278), (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    // A directed light is drawn with the light shape at its size over the ROM constant.
    h.rdram.write_words(object + 0x2C, {0x2});
    h.rdram.write_f32(object + 0x38, 30.0f);
    plant_vec3(h.rdram, object + 0x80, 1, -2, 0.5f);
    h.rdram.write_words(0x801B58B8, {0x40200000, 0}); // 8.0
    h.rdram.write_words(0x801A8474, {0x80295000});
    // This second fake of the same function takes over from orient. It receives the direction at
    // +0x80 with its sign turned, (1, -2, 0.5) as (-1, 2, -0.5), which is checked during the call.
    Fake<fn::func_80194498> check([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t d = gpr(ctx, reg::a1);
        EXPECT_EQ(lwc1(rdram, d), -1.0f);
        EXPECT_EQ(lwc1(rdram, d + 4), 2.0f);
        EXPECT_EQ(lwc1(rdram, d + 8), -0.5f);
        EXPECT_EQ(gpr(ctx, reg::a2), 0u);
    });
    h.args({object}).call(func_80178A40, {segment, {shape, 0x60}});
    ASSERT_EQ(check.calls().size(), 1u);
    // The orientation must be built in the matrix that was set to identity just before.
    EXPECT_EQ(identity.calls()[0].a[0], check.calls()[0].a[0]);
    // The counter still holds 2, so a directed light does not use up a frame.
    EXPECT_EQ(h.rdram.word(0x801A8330), 2u);
    ASSERT_EQ(draw.calls().size(), 4u);
    EXPECT_EQ(draw.calls().back().a, (std::array<uint32_t, 4>{0x80295000, 2, b(3.75f), b(3.75f)}));
    EXPECT_EQ(draw.calls().back().stack[0], b(3.75f));
    h.rdram.write_words(0x801B9D90, {27});
    h.args({object}).call(func_80178A40, {segment});
    EXPECT_EQ(draw.calls().size(), 4u);
}

TEST(Group11_113, ALitSurfaceTakesTheCurrentLightOrMode4) {
    constexpr uint32_t light = 0x80294000, view = 0x80293000;
    struct Case {
        uint32_t mode;
        uint32_t light;
        float intensity;
        bool directed;
        uint32_t mode_passed;
    };
    // Mode 16 needs a current light with an intensity other than 0; without one the surface is
    // passed on as mode 4. Another mode, such as 3, goes through unchanged even when a light is
    // current.
    const Case cases[] = {
        {16, light, 0.5f, true, 16}, {16, light, 0.0f, false, 4}, {16, 0, 1.0f, false, 4}, {3, light, 1.0f, false, 3},
    };
    for (const Case& c : cases) {
        Harness h;
        FatalTrap trap;
        Fake<fn::func_801A05B8> direction;
        Fake<fn::func_801A09AC> block;
        h.rdram.write_words(object + 0x28, {c.mode});
        h.rdram.write_words(object + 0x5C, {0x55});
        h.rdram.write_words(0x801B9E88, {c.light});
        h.rdram.write_f32(light + 0x30, c.intensity);
        h.rdram.write_words(0x801A8288, {view});
        h.args({object}).call(func_80178C5C);
        ASSERT_EQ(direction.calls().size(), c.directed ? 1u : 0u);
        if (c.directed) {
            // The position of the light, the place of the scene and the light's direction come
            // together here. func_8017AED8 fills 0x801B9EA0 and func_8017AAF0 fills 0x801B9E90, so
            // both must have run before a surface is drawn.
            EXPECT_EQ(direction.calls()[0].a, (std::array<uint32_t, 4>{0x55, view, light + 0x74, 0x801B9EA0}));
            EXPECT_EQ(direction.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{0x801B9E90, light + 0x5C}));
        }
        ASSERT_EQ(block.calls().size(), 1u);
        EXPECT_EQ(block.calls()[0].a[0], 0x55u);
        EXPECT_EQ(block.calls()[0].a[1], object + 0x3C);
        EXPECT_EQ(block.calls()[0].a[2], c.mode_passed);
        // The fallback to mode 4 holds for this call alone. The surface keeps its own mode and can
        // use it again when a light returns.
        EXPECT_EQ(h.rdram.word(object + 0x28), c.mode);
        // A shape textured by index passes its entry and 64.
        h.rdram.write_words(0x801B9D94, {1});
        h.rdram.write_words(0x801A8284, {0x801A8224});
        h.args({object}).call(func_80178C5C);
        EXPECT_EQ(block.calls().back().a[1], 0x801A8224u);
        EXPECT_EQ(block.calls().back().a[2], 64u);
    }
    // With a lit mode 16 surface but no view at 0x801A8288, the direction cannot be set up and the
    // call is fatal.
    Harness h;
    FatalTrap trap;
    h.rdram.write_words(object + 0x28, {16});
    h.rdram.write_words(0x801B9E88, {light});
    h.rdram.write_f32(light + 0x30, 1.0f);
    h.args({object});
    EXPECT_FATAL(h.call(func_80178C5C), 0x801B565C);
}

namespace {

// The label object has its format at +0x20, its record at +0x28, a callback at +0x2C and a tag at
// +0x30. The record gives a base and an offset at +0x14 and +0x18, the value type at +0x1C and
// flags at +0x20.
struct Label {
    Harness h;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_80188B7C> position{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        swc1(rdram, p, 100.0f);
        swc1(rdram, p + 4, 200.0f);
        swc1(rdram, p + 8, 300.0f);
    }};
    // The value is loaded from base plus offset, 0x80297000 + 0x10, where the constructor plants
    // 0x40490FDB. A copy from the base alone would give another word.
    Fake<fn::func_8018B830> copy{[](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a0), lw(rdram, gpr(ctx, reg::a2) + gpr(ctx, reg::a3)));
    }};
    Fake<fn::func_803224F0> print;
    Fake<fn::func_8018DDD8> text;
    Fake<fn::func_801A4578> at;
    Fake<fn::func_801A4A04> tag;
    Fake<fn::func_801A4A18> show;
    static constexpr uint32_t record = 0x80296000;
    Label() {
        plant_vec3(h.rdram, object + 0x14, 1, 2, 3);
        h.rdram.write_words(object + 0x20, {0x801B7000, 0, record, 0, 0x44});
        h.rdram.write_words(record + 0x14, {0x80297000, 0x10, 1, 0});
        h.rdram.write_words(0x80297010, {0x40490FDB});
    }
};

} // namespace

TEST(Group11_113, ALabelShowsItsValueFormatted) {
    {
        Label l;
        l.h.args({object}).call(func_80179490);
        EXPECT_TRUE(l.select.calls().empty());
        ASSERT_EQ(l.copy.calls().size(), 1u);
        EXPECT_EQ(l.copy.calls()[0].a[1], 1u);
        EXPECT_EQ(l.copy.calls()[0].a[2], 0x80297000u);
        EXPECT_EQ(l.copy.calls()[0].a[3], 0x10u);
        ASSERT_EQ(l.print.calls().size(), 1u);
        EXPECT_EQ(l.print.calls()[0].a[1], 0x801B7000u);
        // Type 1 passes the loaded word as it is; type 2 in the next block reads the same bits as
        // a float.
        EXPECT_EQ(l.print.calls()[0].a[2], 0x40490FDBu); // the integer word
        EXPECT_TRUE(l.text.calls().empty());
        ASSERT_EQ(l.at.calls().size(), 1u);
        EXPECT_EQ(l.at.calls()[0].f12, 1.0f);
        EXPECT_EQ(l.at.calls()[0].f14, 2.0f);
        EXPECT_EQ(l.at.calls()[0].a[2], b(3));
        EXPECT_EQ(l.tag.calls()[0].a[0], 0x44u);
        // The buffer that was printed into must be the one that is shown.
        EXPECT_EQ(l.show.calls()[0].a[0], l.print.calls()[0].a[0]);
    }
    {
        // A single value is printed as a double in a2:a3; the callback sees the local first.
        Label l;
        // The flag 0x40000 makes the label's position relative to the record's base object: that
        // object is selected and its position (100, 200, 300) is added to (1, 2, 3). In the block
        // above the label stands at (1, 2, 3) itself.
        l.h.rdram.write_words(Label::record + 0x1C, {2, 0x40000});
        l.h.rdram.write_words(object + 0x2C, {0x80200000});
        // The callback gets the address of the local copy in a0 and its first two words in a1 and
        // a2. It works on the copy, so the value in the object stays as it is.
        IndirectFake convert(0x80200000, [](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a1), lw(rdram, gpr(ctx, reg::a0)));
            EXPECT_EQ(gpr(ctx, reg::a2), lw(rdram, gpr(ctx, reg::a0) + 4));
        });
        l.h.args({object}).call(func_80179490);
        ASSERT_EQ(convert.calls().size(), 1u);
        EXPECT_EQ(convert.calls()[0].a[1], 0x40490FDBu);
        ASSERT_EQ(l.select.calls().size(), 1u);
        EXPECT_EQ(l.select.calls()[0].a[0], 0x80297000u);
        // A float passed to a variable argument list is widened to double, so the expected
        // registers hold the high and low halves of the widened value.
        const double d = static_cast<double>(bits_to_f32(0x40490FDB));
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof(bits));
        ASSERT_EQ(l.print.calls().size(), 1u);
        EXPECT_EQ(l.print.calls()[0].a[1], 0x801B7000u); // the object's format
        EXPECT_EQ(l.print.calls()[0].a[2], static_cast<uint32_t>(bits >> 32));
        EXPECT_EQ(l.print.calls()[0].a[3], static_cast<uint32_t>(bits));
        EXPECT_EQ(l.at.calls()[0].f12, 101.0f);
        EXPECT_EQ(l.at.calls()[0].a[2], b(303));
    }
    // Without a value type the text is copied: the object's own, else a default.
    for (const auto& [record, own, want] : {std::tuple{Label::record, 0u, 0x801B56B0u}, std::tuple{0u, 0u, 0x801B56B8u},
                                            std::tuple{0u, 0x801B7000u, 0x801B7000u}}) {
        Label l;
        l.h.rdram.write_words(Label::record + 0x1C, {3});
        l.h.rdram.write_words(object + 0x20, {own, 0, record});
        l.h.args({object}).call(func_80179490);
        EXPECT_TRUE(l.print.calls().empty());
        ASSERT_EQ(l.text.calls().size(), 1u);
        EXPECT_EQ(l.text.calls()[0].a[1], want);
    }
}

TEST(Group11_113, ACameraOutputsItsEyeAndTarget) {
    Label l; // its position fake gives (100, 200, 300)
    Fake<fn::func_8019F458> output;
    Fake<fn::func_8019B53C> say;
    plant_vec3(l.h.rdram, object + 0x14, 1, 2, 3);
    l.h.rdram.write_words(object + 0x30, {0x80297000});
    plant_vec3(l.h.rdram, object + 0x34, 0.5f, 0.25f, -1);
    l.h.rdram.write_words(object + 0xA4, {0xABCD});
    l.h.args({object}).call(func_801799AC);
    ASSERT_EQ(output.calls().size(), 1u);
    EXPECT_EQ(output.calls()[0].a, (std::array<uint32_t, 4>{object, b(1), b(2), b(3)}));
    // The target is the followed object's position plus the offset: 100 + 0.5, 200 + 0.25 and 300
    // - 1.
    EXPECT_EQ(output.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{b(100.5f), b(200.25f), b(299), 0xABCD}));
    // Without a target the offset alone is the target; a target straight above says so.
    l.h.rdram.write_words(object + 0x30, {0});
    // The eye is at (1, 2, 3), so this target has the same x and z. Looking straight up leaves no
    // sideways direction to build a view from, and a message is given instead of an output. A
    // difference of 0.5 in z, as set below, is enough to go on.
    plant_vec3(l.h.rdram, object + 0x34, 1, 50, 3);
    l.h.args({object}).call(func_801799AC);
    EXPECT_EQ(output.calls().size(), 1u);
    ASSERT_EQ(say.calls().size(), 1u);
    EXPECT_EQ(say.calls()[0].a[0], 0x801B56CCu);
    plant_vec3(l.h.rdram, object + 0x34, 1, 50, 3.5f);
    l.h.args({object}).call(func_801799AC);
    ASSERT_EQ(output.calls().size(), 2u);
    EXPECT_EQ(output.calls()[1].stack_words<3>(), (std::array<uint32_t, 3>{b(1), b(50), b(3.5f)}));
}

TEST(Group11_113, TheDrawModeSetsAmbientAndCulling) {
    Harness h;
    Fake<fn::func_801A047C> mode;
    Fake<fn::func_801A3788> parameter;
    h.call(func_80178280);
    // The number after a callee is how many of its arguments are kept for the compare. Callees not
    // named there still appear in the list, but without arguments.
    EXPECT_EQ(logged({{fn::func_801A047C, 1}, {fn::func_801A3788, 4}}),
              (std::vector<Logged>{{fn::func_801A047C, {2}},
                                   {fn::func_801A3788, {12, b(0.5f), b(0.5f), b(0.5f)}},
                                   {fn::func_801A3788, {16, b(1), b(0), b(0)}}}));
}

TEST(Group11_113, TheFirstLightIsProjectedOntoEachPlane) {
    Harness h;
    Fake<fn::func_80194EF8> dot(scene_test::dot_body);
    constexpr uint32_t record = 0x80296000, group = 0x80296100, e1 = 0x80296200, e2 = 0x80296210;
    constexpr uint32_t lights = 0x80296300, le = 0x80296320, light = 0x80296400;
    constexpr uint32_t m1 = 0x80297000, m2 = 0x80297100, poly = 0x80297200, t1 = 0x80297300, t2 = 0x80297400;
    // The planes hang on a list: the record points to the group, the group's +0x1C to the first
    // entry, and an entry has the next one at +4 and its member at +8. The lights use the same
    // layout, and the first entry's member is the light that counts.
    h.rdram.write_words(record + 0x30, {group});
    h.rdram.write_words(group + 0x1C, {e1});
    h.rdram.write_words(e1 + 4, {e2, m1});
    h.rdram.write_words(e2 + 4, {0, m2});
    h.rdram.write_words(0x801B9D48, {lights});
    h.rdram.write_words(lights + 0x1C, {le});
    h.rdram.write_words(le + 8, {light});
    plant_vec3(h.rdram, light + 0x74, 10, 300, 20);
    plant_vec3(h.rdram, light + 0x5C, 1.0f, 0.5f, 0.25f);
    for (const auto& [m, t, height] : {std::tuple{m1, t1, 100.0f}, std::tuple{m2, t2, -1000.0f}}) {
        // A member has its target at +0x30 and its polygon at +0x34. The target's +0x20 starts as
        // a point on the plane and is overwritten with the foot of the light, so a second run
        // would start from that foot.
        h.rdram.write_words(m + 0x30, {t, poly});
        plant_vec3(h.rdram, t + 0x20, 0, height, 0);
    }
    plant_vec3(h.rdram, poly + 0x24, 0, 1, 0);
    h.rdram.write_words(0x801B58B0, {0x40890000, 0}); // 800.0
    h.args({record}).call(func_8017831C, {{t1, 0x40}, {t2, 0x40}});
    // 200 above the first plane: the foot is (10, 100, 20), k = 1 - 200/800.
    EXPECT_EQ(vec3_at(h.rdram, t1 + 0x20), (std::array<float, 3>{10, 100, 20}));
    // The light's colour (1, 0.5, 0.25) is multiplied by k = 0.75.
    EXPECT_EQ(vec3_at(h.rdram, t1 + 0x2C), (std::array<float, 3>{0.75f, 0.375f, 0.1875f}));
    // 1300 above the second: capped at 600, k = 0.25.
    EXPECT_EQ(vec3_at(h.rdram, t2 + 0x20), (std::array<float, 3>{10, -1000, 20}));
    // Without the cap, 1 - 1300 / 800 would be negative and the colour with it; the cap keeps a
    // quarter of the light at any greater height.
    EXPECT_EQ(vec3_at(h.rdram, t2 + 0x2C), (std::array<float, 3>{0.25f, 0.125f, 0.0625f}));
    EXPECT_EQ(vec3_at(h.rdram, light + 0x74), (std::array<float, 3>{10, 300, 20}));
}

TEST(Group11_113, ThePlaneLightFactorIsTakenInDouble) {
    Harness h;
    Fake<fn::func_80194EF8> dot(scene_test::dot_body);
    constexpr uint32_t record = 0x80296000, group = 0x80296100, e1 = 0x80296200;
    constexpr uint32_t lights = 0x80296300, le = 0x80296320, light = 0x80296400;
    constexpr uint32_t m1 = 0x80297000, poly = 0x80297200, t1 = 0x80297300;
    h.rdram.write_words(record + 0x30, {group});
    h.rdram.write_words(group + 0x1C, {e1});
    h.rdram.write_words(e1 + 4, {0, m1});
    h.rdram.write_words(0x801B9D48, {lights});
    h.rdram.write_words(lights + 0x1C, {le});
    h.rdram.write_words(le + 8, {light});
    plant_vec3(h.rdram, light + 0x74, 0, 300, 0);
    // With a colour of 1 the stored component is the factor itself, so its last bit can be
    // checked.
    plant_vec3(h.rdram, light + 0x5C, 1.0f, 1.0f, 1.0f);
    h.rdram.write_words(m1 + 0x30, {t1, poly});
    plant_vec3(h.rdram, t1 + 0x20, 0, 100, 0);
    plant_vec3(h.rdram, poly + 0x24, 0, 1, 0);
    h.rdram.write_f64(0x801B58B0, 600.0);
    h.args({record}).call(func_8017831C, {{t1, 0x40}});
    // 1 - 200 / 600 in double rounds to 0x3F2AAAAB; in single it would be 0x3F2AAAAA.
    EXPECT_EQ(h.rdram.word(t1 + 0x2C), 0x3F2AAAABu);
}

TEST(Group11_113, ALitSurfaceGetsItsLightListOnce) {
    Harness h;
    Fake<fn::func_801A0494> make([](uint8_t*, velkor_context* ctx) { returns(ctx, 41); });
    h.rdram.write_words(object + 0x28, {16});
    h.args({object}).call(func_80178D90, {{object, 0x60}});
    // The second call finds the number 41 at +0x5C and makes nothing new. func_80178C5C later
    // passes this word as its first argument.
    h.args({object}).call(func_80178D90, {{object, 0x60}});
    ASSERT_EQ(make.calls().size(), 1u);
    EXPECT_EQ(make.calls()[0].a[0], 16u);
    EXPECT_EQ(h.rdram.word(object + 0x5C), 41u);
}

TEST(Group11_113, ATriangleFromTwoCorners) {
    Harness h;
    Fake<fn::func_801A0094> triangle([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        std::array<float, 9> got{};
        for (uint32_t i = 0; i < 9; ++i) {
            got[i] = lwc1(rdram, p + 4 * i);
        }
        EXPECT_EQ(got, (std::array<float, 9>{1, 2, 0, 5, 2, 0, 5, 7, 0}));
    });
    // The first corner is in f12 and f14, so a0 and a1 are just filled and the second corner
    // follows in a2 and a3. The corners (1, 2) and (5, 7) are joined through (5, 2), which gives a
    // right angle, with z = 0 throughout.
    h.float_args(1, 2).args({0, 0, b(5), b(7)}).call(func_8017900C);
    EXPECT_EQ(triangle.calls().size(), 1u);
}

TEST(Group11_113, AnObjectIsLabelledAtItsPosition) {
    Label l;
    Fake<fn::func_8017D838> describe;
    l.h.args({object}).call(func_80179430);
    ASSERT_EQ(describe.calls().size(), 1u);
    // The text is built in a local buffer, a0 of this call, and the same buffer has to reach the
    // show call at the end.
    EXPECT_EQ(describe.calls()[0].a[1], object);
    EXPECT_EQ(l.select.calls()[0].a[0], object);
    EXPECT_EQ(l.at.calls()[0].f12, 100.0f);
    EXPECT_EQ(l.at.calls()[0].f14, 200.0f);
    EXPECT_EQ(l.at.calls()[0].a[2], b(300));
    EXPECT_EQ(l.show.calls()[0].a[0], describe.calls()[0].a[0]);
}

TEST(Group11_113, PickMarksAreClearedBelowBodies) {
    Harness h;
    Fake<fn::func_80179CA4> below;
    Fake<fn::func_8017E520> walk;
    // The kind at +0x0C decides whether the clearing goes deeper: 0x20 has a group at +0x1C8 and
    // passes it on, 0x4 does not. Bit 0 of the half at +0x12 is cleared for both, so 0xFFFF
    // becomes 0xFFFE.
    h.rdram.write_words(object + 0x0C, {0x20, 0x0007FFFF});
    h.rdram.write_words(object + 0x1C8, {0x80297000});
    h.args({object}).call(func_80179C0C, {{object, 0x20}});
    ASSERT_EQ(below.calls().size(), 1u);
    EXPECT_EQ(below.calls()[0].a[0], 0x80297000u);
    EXPECT_EQ(h.rdram.half(object + 0x12), 0xFFFEu);
    h.rdram.write_words(object + 0x0C, {0x4, 0x00070001});
    h.args({object}).call(func_80179C0C, {{object, 0x20}});
    EXPECT_EQ(below.calls().size(), 1u);
    EXPECT_EQ(h.rdram.half(object + 0x12), 0u);
    h.args({0x80297000}).call(func_80179CA4);
    // The walk applies func_80179C0C to the members again, so the two functions call each other
    // down through nested groups. The mask 0xA226 includes both kinds used above. The fourth
    // register is compared with itself, as its content does not matter here.
    EXPECT_EQ(walk.calls()[0].a, (std::array<uint32_t, 4>{0xA226, 0x80179C0C, 0x80297000, walk.calls()[0].a[3]}));
}

TEST(Group11_113, PointsAtOrBeyondTheNearDistanceAreProjected) {
    struct Case {
        float z;
        std::array<float, 2> want;
    };
    // Screen 320 x 240; the view transform is the identity.
    const Case cases[] = {
        {-256.0f, {10 + 160, -20 + 120}},
        {-512.0f, {5 + 160, -10 + 120}},
        // 256 / 384 is taken first: 10 x (256 / 384) is 0x40D55556, (10 x 256) / 384 would be 0x40D55555.
        {-384.0f, {10.0f * static_cast<float>(256.0 / 384.0) + 160, 20.0f * static_cast<float>(256.0 / -384.0) + 120}},
        {-255.5f, {10, 20}},
        {100.0f, {10, 20}},
    };
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_80196570> transform;
        constexpr uint32_t point = 0x80296000, view = 0x80293000, screen = 0x80294000;
        plant_vec3(h.rdram, point, 10, 20, c.z);
        h.rdram.write_f32(screen + 0x54, 320);
        h.rdram.write_f32(screen + 0x58, 240);
        h.args({point, view, screen}).call(func_80179CDC, {{point, 12}});
        ASSERT_EQ(transform.calls().size(), 1u);
        EXPECT_EQ(transform.calls()[0].a[0], point);
        EXPECT_EQ(transform.calls()[0].a[1], view + 0xE8);
        EXPECT_EQ(h.rdram.f32(point), c.want[0]) << c.z;
        EXPECT_EQ(h.rdram.f32(point + 4), c.want[1]) << c.z;
        EXPECT_EQ(h.rdram.f32(point + 8), c.z);
    }
}

TEST(Group11_113, ThePointerPicksObjectsWithin20) {
    struct Case {
        int32_t px, py;
        uint16_t flags;
        uint32_t view;
        bool hit;
    };
    // The object projects to (100, 50).
    const Case cases[] = {
        {119, 31, 0x0008, 0x80293000, true},  {120, 50, 0x0008, 0x80293000, false}, {100, 70, 0x0008, 0x80293000, false},
        {81, 69, 0x000F, 0x80293000, true},   {100, 50, 0x0007, 0x80293000, false}, {100, 50, 0x0008, 0, false},
    };
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_80186C84> select;
        Fake<fn::func_8018B2E8> world([](uint8_t*, velkor_context* ctx) { returns(ctx, matrix); });
        Fake<fn::func_80179CDC> project([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, p + 8), 3.0f);
            swc1(rdram, p, 100.0f);
            swc1(rdram, p + 4, 50.0f);
        });
        Fake<fn::func_801A5B44> hit;
        // The point that is projected comes from the fourth row of the object's matrix; the fake
        // checks that its z of 3 arrives.
        plant_vec3(h.rdram, matrix + 0x30, 1, 2, 3);
        h.rdram.write_words(0x801A8288, {c.view});
        h.rdram.write_words(0x801B9E74, {0x80294000});
        h.rdram.write_words(0x801B9B80, {static_cast<uint32_t>(c.px), static_cast<uint32_t>(c.py)});
        h.rdram.write_words(object + 0x0C, {0x4});
        // The serial is the half at +0x10. It is signed, so 0xFFFE is reported as -2, which is
        // 0xFFFFFFFE in the third hit call.
        h.rdram.write(object + 0x10, {0xFF, 0xFE, static_cast<uint8_t>(c.flags >> 8), static_cast<uint8_t>(c.flags)});
        h.args({object}).call(func_80179E08, {segment});
        ASSERT_EQ(hit.calls().size(), c.hit ? 3u : 0u) << c.px << "," << c.py;
        if (c.hit) {
            EXPECT_EQ(hit.calls()[0].a[0], 2u);
            EXPECT_EQ(hit.calls()[1].a[0], 4u);
            EXPECT_EQ(hit.calls()[2].a[0], 0xFFFFFFFEu);
            // The projected position stays in these globals after the hit.
            EXPECT_EQ(h.rdram.f32(0x801B9F18), 100.0f);
            EXPECT_EQ(h.rdram.f32(0x801B9F1C), 50.0f);
            EXPECT_EQ(project.calls()[0].a[1], c.view);
            EXPECT_EQ(project.calls()[0].a[2], 0x80294000u);
        }
    }
}

TEST(Group11_113, ALightSetUpSelectsItsSlot) {
    Harness h;
    Fake<fn::func_801A0464> slot;
    Fake<fn::func_801A3788> parameter;
    h.rdram.write_words(object + 0x1C, {1});
    h.rdram.write_words(object + 0x2C, {0x31});
    h.args({object}).call(func_8017AA5C, {segment, {object, 0x40}});
    EXPECT_EQ(logged({{fn::func_801A0464, 1}, {fn::func_801A3788, 4}}),
              (std::vector<Logged>{{fn::func_801A0464, {1}}, {fn::func_801A3788, {11, b(2), 0, 0}}}));
    EXPECT_EQ(h.rdram.word(0x801B9E80), 1u);
    // Bit 0x10 of the flags marks a light whose set-up is due. It is cleared once done, 0x31 to
    // 0x21, so the second call does not raise the count again.
    EXPECT_EQ(h.rdram.word(object + 0x2C), 0x21u);
    h.args({object}).call(func_8017AA5C, {segment, {object, 0x40}});
    EXPECT_EQ(h.rdram.word(0x801B9E80), 1u);
}

TEST(Group11_113, ALightSlotTakesTheDirectionToTheScene) {
    struct Case {
        uint32_t flags;
        float cut; // +0x38
        float level;
        bool current;
    };
    // Direction to the scene (0, 1, 0); the cone axis (0, 0.5, 0): dot 0.5; gain 4.
    const Case cases[] = {
        {0x00, 0.0f, 2.0f, false}, {0x20, 0.0f, 2.0f, true}, {0x02, 0.375f, 1.0f, false},
        {0x02, 0.6f, 0.0f, false}, {0x22, -1.0f, 2.0f, true},
    };
    for (const Case& c : cases) {
        Harness h;
        // Dividing y by 100 is enough here, since the light at (5, 150, -7) and the scene at (5,
        // 50, -7) differ by (0, 100, 0).
        Fake<fn::func_80194D34> normalise([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t v = gpr(ctx, reg::a0);
            const float y = lwc1(rdram, v + 4);
            swc1(rdram, v + 4, y / 100.0f);
        });
        Fake<fn::func_80194EF8> dot(scene_test::dot_body);
        Fake<fn::func_801A0464> slot;
        Fake<fn::func_801A3788> parameter;
        constexpr uint32_t light = 0x80294000;
        h.rdram.write_words(light + 0x1C, {1});
        h.rdram.write_words(light + 0x2C, {c.flags});
        h.rdram.write_f32(light + 0x30, 2.0f);
        h.rdram.write_f32(light + 0x38, c.cut);
        plant_vec3(h.rdram, light + 0x50, 0.5f, 0.25f, 1.0f);
        plant_vec3(h.rdram, light + 0x74, 5, 150, -7);
        plant_vec3(h.rdram, light + 0x80, 0, 0.5f, 0);
        plant_vec3(h.rdram, 0x801B9EA0, 5, 50, -7);
        h.rdram.write_words(0x801B5908, {0x40100000, 0}); // 4.0
        h.args({light}).call(func_8017AAF0, {segment, {light, 0x90}});
        // The light's colour is +0x50 times the intensity and does not depend on the cone; the
        // cone factor goes just into the values sent to the slot.
        EXPECT_EQ(vec3_at(h.rdram, light + 0x5C), (std::array<float, 3>{1.0f, 0.5f, 2.0f}));
        EXPECT_EQ(vec3_at(h.rdram, 0x801B9EBC), (std::array<float, 3>{0, 1, 0}));
        // Flag 0x20 makes this the current light and copies its direction to 0x801B9E90, where lit
        // surfaces find both.
        EXPECT_EQ(h.rdram.word(0x801B9E88), c.current ? light : 0u);
        if (c.current) {
            EXPECT_EQ(vec3_at(h.rdram, 0x801B9E90), (std::array<float, 3>{0, 1, 0}));
        }
        const float l = c.level;
        std::vector<Logged> out = logged({{fn::func_801A0464, 1}, {fn::func_801A3788, 4}});
        // The log also holds the normalise and dot calls. They are dropped so that the order of
        // the slot settings alone is compared: the slot must be selected before its parameters are
        // sent.
        std::erase_if(out, [](const Logged& x) { return x.callee != fn::func_801A0464 && x.callee != fn::func_801A3788; });
        EXPECT_EQ(out,
                  (std::vector<Logged>{{fn::func_801A0464, {1}},
                                       {fn::func_801A3788, {13, b(l * 0.5f), b(l * 0.25f), b(l)}},
                                       {fn::func_801A3788, {15, b(0), b(1), b(0)}},
                                       {fn::func_801A3788, {11, b(2), 0, 0}}}))
            << c.flags << " " << c.cut;
    }
}

TEST(Group11_113, ASceneStartsWithItsLightsAndSurfaces) {
    Harness h;
    Fake<fn::func_8018CF70> start;
    Fake<fn::func_8018D02C> stop;
    Fake<fn::func_8019E9B4> keep;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_8019E9D4> end;
    plant_vec3(h.rdram, 0x80296000, 4, 5, 6);
    // The word starts with an old light and must be 0 after the call. Otherwise a scene in which
    // no light becomes current would go on using the previous one.
    h.rdram.write_words(0x801B9E88, {0x1234});
    h.rdram.write_words(0x801B9D48, {0x80297000});
    h.rdram.write_words(shape + 0x2C, {0x80298000});
    h.args({shape, 0x80296000}).call(func_8017AED8, {segment});
    EXPECT_EQ(vec3_at(h.rdram, 0x801B9EA0), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(h.rdram.word(0x801B9E88), 0u);
    // The lights are walked before the surfaces, because a lit surface reads the current light
    // that func_8017AAF0 chooses during the first walk.
    EXPECT_EQ(logged({{fn::func_8018CF70, 1}, {fn::func_8017E520, 3}, {fn::func_8018D02C, 1}}),
              (std::vector<Logged>{{fn::func_8018CF70, {0x801B5778}},
                                   {fn::func_8019E9B4, {}},
                                   {fn::func_8017E520, {0x80000, 0x8017AAF0, 0x80297000}},
                                   {fn::func_8017E520, {0x800, 0x8017A9E0, 0x80298000}},
                                   {fn::func_8019E9D4, {}},
                                   {fn::func_8018D02C, {0x801B5788}}}));
}

TEST(Group11_113, AShapeInARecordOfItsOwn) {
    for (const uint32_t hidden : {0u, 1u}) {
        Harness h;
        Fake<fn::func_8017AFC8> lists;
        Fake<fn::func_8019E9F4> begin([](uint8_t*, velkor_context* ctx) { returns(ctx, 17); });
        Fake<fn::func_80178280> mode;
        Fake<fn::func_8017A358> emit;
        Fake<fn::func_8019EBAC> close;
        h.rdram.write_words(0x801B9D94, {1});
        h.rdram.write_words(shape + 0x3C, {hidden});
        // The number of the record is returned and stored in both words +0x48 and +0x4C, the
        // places where the emit looks for the lists of levels 0 and 1.
        h.args({shape}).sets({reg::v0}).call(func_8017B088, {segment, {shape, 0x60}});
        EXPECT_EQ(h.v0(), 17u);
        EXPECT_EQ(h.rdram.word(shape + 0x48), 17u);
        EXPECT_EQ(h.rdram.word(shape + 0x4C), 17u);
        EXPECT_EQ(h.rdram.word(0x801B9D94), 0u);
        EXPECT_EQ(begin.calls()[0].a[0], 7u);
        EXPECT_EQ(lists.calls()[0].a[0], shape);
        // A hidden shape is left out of its record, but the record is still begun and closed, so
        // its number stays valid as an empty list.
        EXPECT_EQ(emit.calls().size(), hidden ? 0u : 1u);
        EXPECT_EQ(close.calls().size(), 1u);
        // Position 1 shows that the light lists are made before the record is begun.
        EXPECT_EQ(call_log()[1].callee, fn::func_8019E9F4);
    }
    Harness h;
    Fake<fn::func_8017AFC8> lists;
    Fake<fn::func_8019E9F4> begin([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    h.args({shape}).sets({reg::v0}).call(func_8017B088);
    EXPECT_EQ(h.v0(), 0xFFFFFFFFu);
    // When no record can be begun the result is -1 and the work stops after these two calls:
    // nothing is emitted and there is nothing to close.
    EXPECT_EQ(call_log().size(), 2u);
}

TEST(Group11_113, ShapeWalks) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    h.rdram.write_words(shape + 0x2C, {0x80297000});
    h.args({0x80298000}).call(func_8017B168);
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0x10, 0x8017B088, 0x80298000}}}));
    h.args({shape}).call(func_8017AFC8);
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0x800, 0x80178D90, 0x80297000}}}));
    h.rdram.write_words(shape + 0x2C, {0});
    h.args({shape}).call(func_8017AFC8);
    // The log covers the latest call alone, while a fake's own calls() add up over the test. So
    // the log is empty here although the walk has been seen twice.
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(walk.calls().size(), 2u);
}

namespace {

// A group of `members` at `at`: entries from at + 0x100, 16 bytes apart.
void plant_group(gvda::testing::Rdram& rdram, uint32_t at, std::vector<uint32_t> members) {
    rdram.write_words(at + 0x1C, {members.empty() ? 0 : at + 0x100});
    for (uint32_t i = 0; i < members.size(); ++i) {
        const uint32_t e = at + 0x100 + 16 * i;
        rdram.write_words(e, {i == 0 ? 0 : e - 16, i + 1 < members.size() ? e + 16 : 0, members[i]});
    }
}

} // namespace

TEST(Group11_113, FacesTakeTheFirstMaterialOfTheirWord) {
    Harness h;
    constexpr uint32_t faces = 0x80296000, materials = 0x80297000;
    constexpr uint32_t f1 = 0x80298000, f2 = 0x80298100, m1 = 0x80299000, m2 = 0x80299100, m3 = 0x80299200;
    plant_group(h.rdram, faces, {f1, f2});
    plant_group(h.rdram, materials, {m1, m2, m3});
    h.rdram.write_words(m1 + 0x1C, {5});
    h.rdram.write_words(m2 + 0x1C, {9});
    h.rdram.write_words(m3 + 0x1C, {9});
    h.rdram.write_words(f1 + 0x44, {9, 0x1111});
    h.rdram.write_words(f2 + 0x44, {7, 0x2222});
    // f1 asks for 9 and gets m2, the earlier of the two materials with that word. f2 asks for 7,
    // which none has, and must keep its old value; its field is also left out of the writable
    // range.
    h.args({faces, materials}).call(func_8017B1A4, {{f1 + 0x48, 4}});
    EXPECT_EQ(h.rdram.word(f1 + 0x48), m2);
    EXPECT_EQ(h.rdram.word(f2 + 0x48), 0x2222u);
}

TEST(Group11_113, GroupPairsAreResolvedBothWays) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8017B3DC> first;
    Fake<fn::func_8017B258> second;
    Fake<fn::func_8017C010> nothing;
    // These addresses hide the helper b that turns a float into bits, so in this test b means the
    // second group.
    constexpr uint32_t a = 0x80296000, b = 0x80297000;
    plant_group(h.rdram, a, {0x80298000, 0x80298100});
    plant_group(h.rdram, b, {0x80299000});
    h.args({a, b}).call(func_8017B538);
    // Members of a are resolved against b first, then members of b against a, all between one push
    // and its pop.
    EXPECT_EQ(logged({{fn::func_8018D560, 1}, {fn::func_8017B3DC, 2}, {fn::func_8017B258, 2}}),
              (std::vector<Logged>{{fn::func_8018D560, {0x801B5834}},
                                   {fn::func_8017B3DC, {0x80298000, b}},
                                   {fn::func_8017B3DC, {0x80298100, b}},
                                   {fn::func_8017B258, {0x80299000, a}},
                                   {fn::func_8018D5F0, {}}}));
    h.args({a}).call(func_8017B01C);
    EXPECT_EQ(logged({{fn::func_8017C010, 1}}),
              (std::vector<Logged>{{fn::func_8017C010, {0x80298000}}, {fn::func_8017C010, {0x80298100}}}));
}

TEST(Group11_113, PickedMarksAndTheNearestPick) {
    Harness h;
    h.rdram.write_words(object + 0x10, {0x0000FFFF});
    h.args({object}).call(func_8017B608, {{object + 0x10, 4}});
    // Bits 0x14 are cleared where flag 0x8 is set: 0xFFFF becomes 0xFFEB. The value 0x0017 below
    // has both bits but not 0x8, and stays as it is.
    EXPECT_EQ(h.rdram.half(object + 0x12), 0xFFEBu);
    h.rdram.write_words(object + 0x10, {0x00000017});
    h.args({object}).call(func_8017B608, {{object + 0x10, 4}});
    EXPECT_EQ(h.rdram.half(object + 0x12), 0x0017u);

    struct Case {
        uint16_t serial, flags;
        int32_t wanted;
        uint32_t camera;
        float distance, best;
        bool chosen;
    };
    // An object is chosen when its signed serial matches, flag 0x8 is set and its distance is
    // strictly smaller than the best so far; an equal distance of 6 keeps the earlier choice.
    // Without a camera the distance counts as 0, so the last case wins against 0.5.
    const Case cases[] = {
        {0xFFFE, 0x0008, -2, 0x80293000, 5.0f, 6.0f, true},   {0x0003, 0x0008, 3, 0x80293000, 6.0f, 6.0f, false},
        {0x0003, 0x0007, 3, 0x80293000, 1.0f, 6.0f, false},   {0x0003, 0x0008, 4, 0x80293000, 1.0f, 6.0f, false},
        {0x0003, 0x0008, 3, 0, 9.0f, 0.5f, true},
    };
    for (const Case& c : cases) {
        Harness k;
        Fake<fn::func_8018B6BC> measure([&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        k.rdram.write_words(object + 0x10, {static_cast<uint32_t>(c.serial) << 16 | c.flags});
        k.rdram.write_words(0x801B9E60, {static_cast<uint32_t>(c.wanted)});
        k.rdram.write_f32(0x801B9E64, c.best);
        k.rdram.write_words(0x801B9E68, {0x1111});
        k.rdram.write_words(0x801A8288, {c.camera});
        k.args({object}).call(func_8017B654, {segment});
        EXPECT_EQ(k.rdram.word(0x801B9E68), c.chosen ? object : 0x1111u);
        if (c.chosen) {
            EXPECT_EQ(k.rdram.f32(0x801B9E64), c.camera ? c.distance : 0.0f);
        }
        // The measuring is checked just for cases that pass the serial and the flag; for the
        // others nothing is said about whether it happens.
        if (c.camera != 0 && (c.flags & 8) && static_cast<int16_t>(c.serial) == c.wanted) {
            ASSERT_EQ(measure.calls().size(), 1u);
            EXPECT_EQ(measure.calls()[0].a[0], object);
            EXPECT_EQ(measure.calls()[0].a[1], c.camera);
        }
    }
    h.rdram.write_words(0x801A8288, {0x80293000});
    // The new view is stored and the previous one returned, so a caller can put the old view back
    // later.
    h.args({0x80294000}).sets({reg::v0}).call(func_8017B730, {segment});
    EXPECT_EQ(h.v0(), 0x80293000u);
    EXPECT_EQ(h.rdram.word(0x801A8288), 0x80294000u);
}
