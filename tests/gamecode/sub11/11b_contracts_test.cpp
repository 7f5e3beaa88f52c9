// What the neighbouring stretches rely on of the menu segment's scene functions.
#include "scene_test_support.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

// Globals of the code under test lie in this range, while objects planted by the tests mostly lie
// in the one below.
constexpr Range segment{0x801A8000, 0x18000};
constexpr Range scene{0x80300000, 0x40000};

} // namespace

// func_80178280: func_801A047C(2), then func_801A3788 (12, 0.5 x 3) and (16, 1.0, 0.0, 0.0).
TEST(Unit11b_Contracts, TheDrawModeSetUp) {
    Harness h;
    Fake<fn::func_801A047C> mode;
    Fake<fn::func_801A3788> parameter;
    h.call(func_80178280);
    // The number beside each function says how many argument words to compare. The log joins both
    // fakes in call order, so the mode has to be set before the two parameters, and floats are
    // compared by their bits.
    EXPECT_EQ(logged({{fn::func_801A047C, 1}, {fn::func_801A3788, 4}}),
              (std::vector<Logged>{{fn::func_801A047C, {2}},
                                   {fn::func_801A3788, {12, b(0.5f), b(0.5f), b(0.5f)}},
                                   {fn::func_801A3788, {16, b(1.0f), b(0.0f), b(0.0f)}}}));
}

// func_80178ED8: the colour records of numbers 1 .. 10 (its own table ends at 10, so 11 is not checked).
TEST(Unit11b_Contracts, ColourNumbersGiveTheirRecords) {
    Harness h;
    // The first four records follow each other 12 bytes apart, but number 5 jumps from 0x801A8224
    // to 0x801A8254, so the address can't be computed from the number alone.
    const uint32_t want[] = {0x801A8200, 0x801A820C, 0x801A8218, 0x801A8224, 0x801A8254, 0x801A8260};
    for (uint32_t i = 1; i <= 6; ++i) {
        h.args({i}).sets({reg::v0}).call(func_80178ED8);
        EXPECT_EQ(h.v0(), want[i - 1]);
    }
    for (const uint32_t i : {7u, 8u, 9u, 10u}) {
        h.args({i}).sets({reg::v0}).call(func_80178ED8);
        // For these numbers it is enough that some record is found. The call after the loop shows
        // that an unknown number gives 0.
        EXPECT_NE(h.v0(), 0u);
    }
    h.args({12}).sets({reg::v0}).call(func_80178ED8);
    EXPECT_EQ(h.v0(), 0u);
}

// func_801799AC: the camera's eye, target and angle go out through func_8019F458.
TEST(Unit11b_Contracts, ACameraOutputsThroughItsRoutine) {
    Harness h;
    Fake<fn::func_8019F458> output;
    constexpr uint32_t cam = 0x80300000;
    plant_vec3(h.rdram, cam + 0x14, 1, 2, 3);
    plant_vec3(h.rdram, cam + 0x34, 9, 8, 7);
    h.rdram.write_words(cam + 0xA4, {0x4000});
    h.args({cam}).call(func_801799AC);
    ASSERT_EQ(output.calls().size(), 1u);
    EXPECT_EQ(output.calls()[0].a[0], cam);
    // The stack words are the fifth to eighth arguments: the target from +0x34 and then the angle
    // from +0xA4, passed on as the same raw word.
    EXPECT_EQ(output.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{b(9), b(8), b(7), 0x4000}));
}

// func_8017B1A4: each face takes the first member of the set with its material index.
TEST(Unit11b_Contracts, FacesTakeTheirMaterial) {
    Harness h;
    constexpr uint32_t faces = 0x80300000, set = 0x80301000, face = 0x80302000, m1 = 0x80303000, m2 = 0x80304000;
    h.rdram.write_words(faces + 0x1C, {faces + 0x40});
    // A list entry holds the previous entry, the next entry and the member, and a group's +0x1C
    // points at its first entry.
    h.rdram.write_words(faces + 0x40, {0, 0, face});
    h.rdram.write_words(set + 0x1C, {set + 0x40});
    h.rdram.write_words(set + 0x40, {0, set + 0x50, m1});
    h.rdram.write_words(set + 0x50, {set + 0x40, 0, m2});
    h.rdram.write_words(m1 + 0x1C, {4});
    h.rdram.write_words(m2 + 0x1C, {6});
    // The face asks for index 6 while the first member of the set has 4, so the search has to move
    // on to the second entry to find m2.
    h.rdram.write_words(face + 0x44, {6});
    h.args({faces, set}).call(func_8017B1A4, {scene});
    EXPECT_EQ(h.rdram.word(face + 0x48), m2);
}

// func_8017F194 with a1 = 0: v0 is not relied on; the object's full matrix is its local one.
TEST(Unit11b_Contracts, TheHierarchyStepOfARoot) {
    Harness h;
    Fake<fn::func_80186C84> select;
    // The three matrix fakes return different addresses, so the copy below shows which matrix is
    // read and which is written.
    Fake<fn::func_8018B5E8> local([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300100); });
    Fake<fn::func_8018B2E8> full([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300200); });
    Fake<fn::func_8018B4D4> rotation([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300300); });
    Fake<fn::func_80188030> scale;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_801964A0> copy;
    Fake<fn::func_8019429C> apply;
    Fake<fn::func_80187E78> children([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    // The second argument is 0, which stands for having no parent. The faked func_80187E78 also
    // returns 0, and the matrix is copied once.
    h.args({0x80300000, 0}).call(func_8017F194);
    ASSERT_EQ(copy.calls().size(), 1u);
    // The local matrix is the first argument of the copy and the full one the second, so swapping
    // them would overwrite the local matrix.
    EXPECT_EQ(copy.calls()[0].a[0], 0x80300100u);
    EXPECT_EQ(copy.calls()[0].a[1], 0x80300200u);
    EXPECT_EQ(select.calls()[0].a[0], 0x80300000u);
}

// func_80180AB4 walks with mask 0xFFFFFF and func_80180764; func_8018159C records the
// view and its word +0x24 and steps its groups inside a trace mark.
TEST(Unit11b_Contracts, TheDragWalkAndTheViewStep) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    h.args({0x80300000}).call(func_80180AB4);
    // The walk is given the address of func_80180764 as its callback, so that routine's address is
    // part of what is relied on.
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0xFFFFFF, 0x80180764, 0x80300000}}}));
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_801814F0> step;
    // The words at +0x24, +0x28 and +0x2C are planted together. The first is the one published at
    // 0x801B9F48, and these values lead to a single step.
    h.rdram.write_words(0x80310024, {0x80320000, 0x80330000, 0});
    h.args({0x80310000}).call(func_8018159C, {segment});
    EXPECT_EQ(h.rdram.word(0x801B9F4C), 0x80310000u);
    EXPECT_EQ(h.rdram.word(0x801B9F48), 0x80320000u);
    EXPECT_EQ(step.calls().size(), 1u);
    // One push and one pop, so the mark opened for the step is closed again.
    EXPECT_EQ(push.calls().size(), 1u);
    EXPECT_EQ(pop.calls().size(), 1u);
}

// func_8018AD00: the point of the current object: type 2048 at +0x3C, 0x80000 at +0x50.
TEST(Unit11b_Contracts, ThePointSetter) {
    for (const auto& [kind, at] : {std::pair{0x800u, 0x3Cu}, {0x80000u, 0x50u}}) {
        Harness h;
        // The setter takes no object argument. It finds the current object through this pointer
        // and chooses the offset by the kind at +0x0C.
        h.rdram.write_words(0x801A83E4, {0x80300000});
        h.rdram.write_words(0x8030000C, {kind});
        // The first two floats travel in float registers and the third in a2, which is why a0 and
        // a1 are filled with 0 to reach it.
        h.float_args(1, 2).args({0, 0, b(3)}).call(func_8018AD00, {scene});
        EXPECT_EQ(vec3_at(h.rdram, 0x80300000 + at), (std::array<float, 3>{1, 2, 3}));
    }
}

// func_8018E16C, func_8018E37C (one element), func_8018E4A8, func_8018E4C4.
TEST(Unit11b_Contracts, TheFileRecordServices) {
    Harness h;
    Fake<fn::func_801A5AEC> pass([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0)); });
    // The comparison follows the strcmp convention, 0 for equal. It looks at the first word alone,
    // which is enough for the name planted here.
    Fake<fn::func_8018DFF0> compare([](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, lw(rdram, gpr(ctx, reg::a0)) == lw(rdram, gpr(ctx, reg::a1)) ? 0 : 1);
    });
    Fake<fn::func_8018E098> contains([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_8019BD58> allocate([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80320000); });
    h.rdram.write_words(0x801BA320, {0x80300000});
    // An entry starts with its size, here 4, then its name at +4. The contents begin at +0x44, and
    // a zero word follows directly after those 4 bytes.
    h.rdram.write_words(0x80300000, {4, 0x61626300});
    h.rdram.write_words(0x80300044, {0x01020304, 0});
    h.rdram.write_words(0x80310000, {0x61626300});
    // The returned record is the allocated block itself, and the calls below use it as the handle
    // of the open file.
    h.args({0x80310000, 0x80310100}).sets({reg::v0}).call(func_8018E16C, {{0x80320000, 0x60}});
    const uint32_t f = h.v0();
    EXPECT_EQ(f, 0x80320000u);
    h.args({f}).sets({reg::v0}).call(func_8018E4C4);
    EXPECT_EQ(h.v0(), 4u);
    h.args({0x80330000, 4, 1, f}).sets({reg::v0}).call(func_8018E37C, {{0x80330000, 4}, {f, 0x60}});
    // The result is 4 for one element of 4 bytes, so it counts bytes and not elements as fread
    // does.
    EXPECT_EQ(h.v0(), 4u);
    EXPECT_EQ(h.rdram.word(0x80330000), 0x01020304u);
    h.args({f}).call(func_8018E4A8);
}

// func_8019764C, func_80197764, func_80197904.
TEST(Unit11b_Contracts, PointAndFaceMakers) {
    Harness h;
    uint32_t next = 0x80300000;
    // Each new object is 0x100 after the last, so the point is at 0x80300000 and the face at
    // 0x80300100.
    Fake<fn::func_8017C300> create([&next](uint8_t*, velkor_context* ctx) {
        returns(ctx, next);
        next += 0x100;
    });
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    h.float_args(1, 2).args({0, 0, b(3)}).sets({reg::v0}).call(func_8019764C, {scene});
    const uint32_t p = h.v0();
    // The kind asked of the creator tells the two makers apart: 256 for a point here and 128 for a
    // face below.
    EXPECT_EQ(create.calls()[0].a[0], 256u);
    EXPECT_EQ(vec3_at(h.rdram, p + 0x20), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(h.rdram.f32(p + 0x3C), 1.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x40), 1.0f);
    EXPECT_EQ(h.rdram.word(p + 0x44), 0u);
    EXPECT_EQ(h.rdram.half(p + 0x38), 0xD1D4u);
    h.float_args(4, 5).args({0, 0, b(6)}).sets({reg::v0}).call(func_80197764, {scene});
    const uint32_t f = h.v0();
    EXPECT_EQ(create.calls()[1].a[0], 128u);
    EXPECT_EQ(vec3_at(h.rdram, f + 0x14), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(h.rdram.word(f + 0x30), 0u);
    // The material index starts as all ones and the material pointer at +0x48 as 0. func_8017B1A4
    // later matches the index against a set and fills in the pointer.
    EXPECT_EQ(h.rdram.word(f + 0x44), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.word(f + 0x48), 0u);
    // The normal routine is faked because the real one follows the face's three references, and
    // 0x11, 0x22 and 0x33 are no real points.
    Fake<fn::func_80197400> normal;
    h.args({f, 0x11, 0x22, 0x33}).call(func_80197904, {scene});
    // The word at +0x30 is the number of points, which goes from 0 to 3, and the points follow it
    // in argument order.
    EXPECT_EQ(h.rdram.read(f + 0x30, 16), (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33}));
    EXPECT_EQ(normal.calls()[0].a[0], f);
}

// The text line services: the current character peeked or taken, line ends and blanks.
TEST(Unit11b_Contracts, TheLineBufferCharacters) {
    Harness h;
    h.rdram.write(0x801BACD8, {'a', 0});
    // The current position is kept at 0x801BADD8, 0x100 bytes after the start of the line buffer.
    h.rdram.write_words(0x801BADD8, {0});
    // Peeking leaves the position alone, so the take that follows returns the same character.
    h.sets({reg::v0}).call(func_80197B44);
    EXPECT_EQ(h.v0(), static_cast<uint32_t>('a'));
    h.sets({reg::v0}).call(func_80197B70, {segment});
    EXPECT_EQ(h.v0(), static_cast<uint32_t>('a'));
    // At the terminating 0 a take returns 0 and does not move on: after two takes the position is
    // still 1, so the end can be read repeatedly.
    h.sets({reg::v0}).call(func_80197B70, {segment});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(0x801BADD8), 1u);
    // Line feed and carriage return are line ends and not blanks, space and tab are the reverse,
    // and a letter is neither.
    for (const auto& [c, end, blank] : {std::tuple{10u, 1u, 0u}, std::tuple{13u, 1u, 0u}, std::tuple{32u, 0u, 1u},
                                        std::tuple{9u, 0u, 1u}, std::tuple{65u, 0u, 0u}}) {
        h.args({c}).sets({reg::v0}).call(func_80197C54);
        EXPECT_EQ(h.v0(), end);
        h.args({c}).sets({reg::v0}).call(func_80197C8C);
        EXPECT_EQ(h.v0(), blank);
    }
}

// func_8019A024: a body from the face holders of the group's faces, its +0x1EC set to 1;
// a 0 object is fatal with 0x801B8D10.
TEST(Unit11b_Contracts, APlaneBodyForAModel) {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_8017D76C> collect([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80310000); });
    Fake<fn::func_801924F4> body([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80320000); });
    // The walk starts from the group's first child at +0x1C, not from the group itself, as its
    // third argument shows below.
    h.rdram.write_words(0x8030001C, {0x80330000});
    h.args({0x80300000}).sets({reg::v0}).call(func_8019A024, {segment, scene});
    EXPECT_EQ(h.v0(), 0x80320000u);
    EXPECT_EQ(h.rdram.word(0x80320000 + 0x1EC), 1u);
    // 0x80 is the kind number func_80197764 uses to create a face, so the walk is limited to
    // faces.
    EXPECT_EQ(walk.calls()[0].a[0], 0x80u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80330000u);
    h.args({0});
    EXPECT_FATAL(h.call(func_8019A024), 0x801B8D10);
}

// func_801A36B4 (9 or 10), func_801A371C (3, v0 = 1), func_801A3788 (11, 12, 16).
TEST(Unit11b_Contracts, CodeChecksAndRenderParameters) {
    Harness h;
    FatalTrap trap;
    // An accepted code has no result to check. The call just has to return, unlike the fatal 8 at
    // the end of this test.
    h.args({10}).call(func_801A36B4);
    h.args({3, 0}).sets({reg::v0}).call(func_801A371C);
    EXPECT_EQ(h.v0(), 1u);
    uint32_t count = 0;
    // Each command slot is 8 bytes, so code 11 writes at 0x80300000 and code 16 at 0x80300008.
    Fake<fn::func_8019B158> slot([&count](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000 + 8 * count++); });
    h.args({11, b(1.0f), 0, 0}).call(func_801A3788, {scene});
    h.args({16, b(0.0f), 0, 0}).call(func_801A3788, {scene});
    // Code 12 stores its three values in the segment and writes no command in the scene range,
    // which is why its allowed range differs.
    h.args({12, b(0.5f), b(0.5f), b(0.5f)}).call(func_801A3788, {segment});
    EXPECT_EQ(h.rdram.word(0x80300000), 0xB7000000u);
    EXPECT_EQ(h.rdram.word(0x80300004), 0x00020000u);
    EXPECT_EQ(h.rdram.word(0x80300008), 0xB6000000u);
    EXPECT_EQ(h.rdram.word(0x8030000C), 0x00002000u);
    EXPECT_EQ(vec3_at(h.rdram, 0x801BB320), (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    h.args({8});
    EXPECT_FATAL(h.call(func_801A36B4), 0x801B93B8);
}

// func_801A3C30 and func_801A3DCC: each builds its projection in the next matrix slot and
// writes its commands.
TEST(Unit11b_Contracts, TheCamerasUseTheNextMatrixSlot) {
    for (const bool perspective : {false, true}) {
        Harness h;
        uint32_t count = 0;
        Fake<fn::func_8019B158> slot([&count](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000 + 8 * count++); });
        Fake<fn::func_8019B278> advance;
        Fake<fn::func_80324D74> ortho;
        Fake<fn::func_80325010> persp;
        Fake<fn::func_80325874> rotate;
        Fake<fn::func_801A3464> origin;
        h.rdram.write_words(0x801A888C, {0x80310000});
        // The 1 is the slot in use and the last word the start of the matrices. At 64 bytes each,
        // slot 1 is 0x80320000 + 0x40, the address both cameras must pass on.
        h.rdram.write_words(0x8031000C, {1, 8, 0x80320000});
        if (perspective) {
            h.float_args(45, 1).args({0, 0, b(1), b(100)}).call(func_801A3DCC, {scene, segment});
            EXPECT_EQ(persp.calls()[0].a[0], 0x80320040u);
        } else {
            // Six values are passed: two in float registers, two in a2 and a3 and the last two on
            // the stack. The perspective camera needs no stack words for its four.
            h.float_args(-1, 1).args({0, 0, b(-1), b(1)}).stack_args({b(1), b(10)}).call(func_801A3C30, {scene});
            EXPECT_EQ(ortho.calls()[0].a[0], 0x80320040u);
        }
        EXPECT_EQ(h.rdram.word(0x80300008), 0x01030040u);
        // The command carries the physical address, so the matrix at 0x80320040 appears as
        // 0x00320040.
        EXPECT_EQ(h.rdram.word(0x8030000C), 0x00320040u);
        // Both cameras take three command slots, and the one checked above is the second.
        EXPECT_EQ(count, 3u);
    }
}

// func_801A4468: the queue, the serial-interface event and the first read.
TEST(Unit11b_Contracts, TheControllerSetUp) {
    Harness h;
    Fake<fn::osCreateMesgQueue_velkor> create;
    Fake<fn::osSetEventMesg_velkor> event;
    Fake<fn::osContInit_velkor> init;
    Fake<fn::osContStartReadData_velkor> read;
    h.call(func_801A4468, {segment});
    EXPECT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(event.calls()[0].a[0], 5u);
    // The queue made first is the one handed to both the controller start and the first read.
    // Another queue would leave their replies where nobody waits.
    EXPECT_EQ(init.calls()[0].a[0], create.calls()[0].a[0]);
    EXPECT_EQ(read.calls()[0].a[0], create.calls()[0].a[0]);
}

// func_801A45E0: the buffer in the next image entry and a closed record of kind 7.
TEST(Unit11b_Contracts, AnImageIsRegistered) {
    Harness h;
    Fake<fn::func_8019E9F4> begin([](uint8_t*, velkor_context* ctx) { returns(ctx, 5); });
    Fake<fn::func_8019EBAC> close;
    h.args({0x80300000, 31, 33, 0}).stack_args({0}).sets({reg::v0}).call(func_801A45E0, {segment});
    // The result is the record number 5, while the image's index in the tables is 1.
    EXPECT_EQ(h.v0(), 5u);
    EXPECT_EQ(h.rdram.word(0x801BB1B4), 0x80300000u);
    EXPECT_EQ(h.rdram.word(0x801BB1F4), 5u);
    EXPECT_EQ(begin.calls()[0].a[0], 7u);
    EXPECT_EQ(close.calls().size(), 1u);
}

// func_801A5B14, func_801A5B8C and func_801A5C98.
TEST(Unit11b_Contracts, TheHitBufferAndTheScales) {
    Harness h;
    h.args({0x80300000, 100}).call(func_801A5B14, {segment, scene});
    EXPECT_EQ(h.rdram.word(0x801BE918), 0x80300000u);
    EXPECT_EQ(h.rdram.word(0x801BE910), 100u);
    EXPECT_EQ(h.rdram.word(0x801BE914), 0u);
    // The count is planted directly, so the triangle count is taken from this word alone: 9 / 3
    // gives 3.
    h.rdram.write_words(0x801BE914, {9});
    h.args({0x80300000}).sets({reg::v0}).call(func_801A5B8C);
    EXPECT_EQ(h.v0(), 3u);
    h.float_args(0.25f, 2.0f).call(func_801A5C98, {segment});
    // The scale factor is 512: 0.25 gives 128 and 2.0 gives 1024.
    EXPECT_EQ(h.rdram.half(0x801BB230), 128u);
    EXPECT_EQ(h.rdram.half(0x801BB232), 1024u);
}

// The scene code elsewhere relies on this: func_8018273C keeps A and B at +0x1C and +0x20 of a 44-byte record.
TEST(Unit11b_Contracts, ALinkItem) {
    Harness h;
    Fake<fn::func_8019BD58> allocate([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000); });
    Fake<fn::func_80183A50> save;
    Fake<fn::func_80183A80> restore;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_80188B7C> position;
    // A float result is returned in register f0, so the fake sets it there and not in v0. The 1.0
    // gives the link a nonzero length.
    Fake<fn::func_80194CD8> length([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.0f); });
    h.args({0x80310000, 0x80320000}).sets({reg::v0}).call(func_8018273C, {scene});
    EXPECT_EQ(h.v0(), 0x80300000u);
    EXPECT_EQ(allocate.calls()[0].a[0], 44u);
    EXPECT_EQ(h.rdram.word(0x8030001C), 0x80310000u);
    EXPECT_EQ(h.rdram.word(0x80300020), 0x80320000u);
}

// The scene code elsewhere relies on this: func_8018F188 counts the node, heads the chain and sets its matrices, +0x1CC and +0x1BC.
TEST(Unit11b_Contracts, ASceneObjectOfType4) {
    Harness h;
    Fake<fn::func_8017C300> create([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000); });
    Fake<fn::func_801963C0> identity;
    // An older node is already at the head of the chain, so that both directions of the new link
    // can be checked.
    h.rdram.write_words(0x801BA014, {0x80310000});
    h.args({0x40, b(1), b(2), b(3)}).sets({reg::v0}).call(func_8018F188, {scene, segment});
    EXPECT_EQ(h.v0(), 0x80300000u);
    EXPECT_EQ(h.rdram.word(0x801BA014), 0x80300000u);
    EXPECT_EQ(h.rdram.word(0x80300028), 0x80310000u);
    // The old head's +0x24 points back to the new node, while the new node's +0x28 points on to
    // the old head.
    EXPECT_EQ(h.rdram.word(0x80310024), 0x80300000u);
    // The node's number is compared with the counter as it stands after the call, so it equals the
    // count including this node.
    EXPECT_EQ(h.rdram.word(0x803001B4), h.rdram.word(0x801BAB04));
    EXPECT_EQ(h.rdram.word(0x803001BC), 0x40u);
    EXPECT_EQ(h.rdram.word(0x803001CC), 0u);
    EXPECT_EQ(identity.calls().size(), 2u);
}

// The scene code elsewhere relies on this: func_80192204 publishes the item, clears 0x801BAC84, resets +0x168 and +0xE8
// and turns +0xE8 by the angles +0x68; func_80191744 resets a node; func_80197400 uses the
// first three referenced items' +0x20 vectors.
TEST(Unit11b_Contracts, TheResetsAndTheFinishedFace) {
    Harness h;
    Fake<fn::func_80192050> box;
    Fake<fn::func_801970CC> stub_a;
    Fake<fn::func_801970E8> stub_b;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_80194360> rotate;
    Fake<fn::func_80194424> translate;
    Fake<fn::func_801964A0> copy;
    Fake<fn::func_8019429C> scale;
    // A value other than 0 is planted so that the reset can be seen.
    h.rdram.write_words(0x801BAC84, {3});
    h.args({0x80300000}).call(func_80192204, {scene, segment});
    EXPECT_EQ(h.rdram.word(0x801BAC80), 0x80300000u);
    EXPECT_EQ(h.rdram.word(0x801BAC84), 0u);
    EXPECT_EQ(identity.calls()[0].a[0], 0x80300168u);
    EXPECT_EQ(identity.calls()[1].a[0], 0x803000E8u);
    EXPECT_EQ(rotate.calls()[0].a[1], 0x80300068u);
    h.args({0x80310000}).call(func_80191744, {scene});
    // The identity log keeps growing over both calls: entries 0 and 1 belong to the item above, 2
    // and 3 to the node. The node resets +0x128 where the item resets +0xE8.
    ASSERT_EQ(identity.calls().size(), 4u);
    EXPECT_EQ(identity.calls()[2].a[0], 0x80310168u);
    EXPECT_EQ(identity.calls()[3].a[0], 0x80310128u);
    Fake<fn::func_80194D34> normalise;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    constexpr uint32_t f = 0x80320000;
    // The first point is left at the origin, so the corners are (0,0,0), (1,0,0) and (1,1,0).
    // Their order gives a normal along +z, and reversing it would turn the sign.
    h.rdram.write_words(f + 0x30, {3, 0x80330000, 0x80330100, 0x80330200});
    plant_vec3(h.rdram, 0x80330100 + 0x20, 1, 0, 0);
    plant_vec3(h.rdram, 0x80330200 + 0x20, 1, 1, 0);
    h.args({f}).call(func_80197400, {scene});
    // Normalising is faked and leaves the vector as it is, so the length of 1000 comes from the
    // routine's own scaling.
    EXPECT_EQ(vec3_at(h.rdram, f + 0x24), (std::array<float, 3>{0, 0, 1000}));
}

// The scene code elsewhere relies on this: func_801906B4 as the position pass calls it: level 1, no predecessor.
TEST(Unit11b_Contracts, ThePositionPassWalk) {
    Harness h;
    constexpr uint32_t n = 0x80300000;
    h.rdram.write_words(n + 0x0C, {4});
    // The position is split between the last argument register and the stack: x goes in a3, y and
    // z in the fifth and sixth places.
    h.args({1, 0, n, b(100)}).stack_args({b(200), b(300)}).call(func_801906B4, {scene});
    EXPECT_EQ(vec3_at(h.rdram, n + 0x3C), (std::array<float, 3>{100, 200, 300}));
    EXPECT_EQ(h.rdram.word(n + 0x1C0), 1u);
}
