// Current-object operations and value bindings.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::returns;

namespace {

// Global word that holds the address of the object the routines act on. Current points it at
// object; a test that writes 0 here takes the path for having no current object.
constexpr uint32_t current_object = 0x801A83E4;
// Global word for the current entry. Its value comes back as a2 when the position routine reports
// a kind it does not accept.
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t object = 0x80290000;
constexpr uint32_t entry = 0x80288000;
constexpr uint32_t out = 0x80270000;
// First address the child fake hands out. Later children follow in steps of 0x100, so a stored
// pointer shows which child it came from.
constexpr uint32_t memory = 0x80300000;


// Makes one object of the given kind current and fills its fields with their own offsets as
// floats. A read from the wrong place then shows up as the wrong number, such as 32 (0x20) where
// 20 (0x14) was due. Tests that need a null pointer or a zero count in these fields must clear
// them first, because the planted floats are nonzero words.
struct Current {
    Harness h;
    FatalTrap trap;
    explicit Current(uint32_t kind) {
        h.rdram.write_words(object + 0x0C, {kind});
        h.rdram.write_words(current_object, {object});
        h.rdram.write_words(current_entry, {entry});
        // Starts above the kind at +0x0C, so the kind survives. The last float is at +0x7C, the
        // highest offset the position table uses. Whole numbers this small are exact in single
        // precision, so the tests can compare with ==.
        for (uint32_t o = 0x14; o < 0x80; o += 4) {
            h.rdram.write_f32(object + o, static_cast<float>(o));
        }
    }
};

// Vector length as the maths service gives it.
void length_body(uint8_t* rdram, velkor_context* ctx) {
    // The vector's address arrives in a0 and the length goes back in f0, so a test can both check
    // the argument and rely on a true result.
    const uint32_t v = gpr(ctx, reg::a0);
    // Widened to double so that the squares and their sum are rounded once, at the final cast. For
    // (-3, -4, -12) the sum is 169 and the result exactly 13.
    const double x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
    set_f32(ctx, 0, static_cast<float>(std::sqrt(x * x + y * y + z * z)));
}

} // namespace

// The kind decides which fields form the position: one of three stored triples, the midpoint of
// two triples, or plain zero. For kind 0x40 the x value is halfway between +0x28 and +0x34, (40 +
// 52) / 2 = 46; for 0x100000 it is (20 + 32) / 2 = 26.
TEST(Group11_136, ThePositionIsReadAtTheKindsPlace) {
    struct Case {
        uint32_t kind;
        std::array<float, 3> want;
    };
    // Planted: the float at +o is o itself.
    const Case cases[] = {
        {0x2, {0x14, 0x18, 0x1C}},    {0x4, {0x14, 0x18, 0x1C}},    {0x20, {0x14, 0x18, 0x1C}},
        {0x200, {0x14, 0x18, 0x1C}},  {0x2000, {0x14, 0x18, 0x1C}}, {0x8, {0x20, 0x24, 0x28}},
        {0x100, {0x20, 0x24, 0x28}},  {0x10, {0, 0, 0}},             {0x8000, {0, 0, 0}},
        {0x80000, {0x74, 0x78, 0x7C}}, {0x40, {(0x28 + 0x34) / 2.0f, (0x2C + 0x38) / 2.0f, (0x30 + 0x3C) / 2.0f}},
        {0x100000, {(0x14 + 0x20) / 2.0f, (0x18 + 0x24) / 2.0f, (0x1C + 0x28) / 2.0f}},
    };
    for (const Case& c : cases) {
        Current k(c.kind);
        // The -1 values make a missing write visible: kinds 0x10 and 0x8000 must store zeros, not
        // leave the buffer as it was.
        plant_vec3(k.h.rdram, out, -1, -1, -1);
        k.h.rdram.write_words(out + 12, {0xA5A5A5A5}); // past the triple: not written
        // The range covers the 12 bytes of the triple, so the marker word at out + 12 lies outside
        // it.
        k.h.args({out}).call(func_80188B7C, {{out, 12}});
        EXPECT_EQ(vec3_at(k.h.rdram, out), c.want) << "kind 0x" << std::hex << c.kind;
    }
    // Kind 3 is refused although kind 2 is accepted, so the kind is matched as a whole value and
    // not tested bit by bit.
    for (const uint32_t kind : {0x1u, 0x400u, 0x3u}) {
        Current k(kind);
        k.h.args({out});
        const auto report = menu_test::fatal_of([&] { k.h.call(func_80188B7C); });
        // The report is an optional; stop here if no fatal was raised, since the lines below
        // dereference it.
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->format, 0x801B711Cu);
        EXPECT_EQ(report->a1, 0x801B7150u);
        EXPECT_EQ(report->a2, entry);
        EXPECT_EQ(report->a3, kind);
    }
    // Kind 4 has a valid position, so the null current pointer alone causes this report, which has
    // a different message from the one for a bad kind.
    Current none(0x4);
    none.h.rdram.write_words(current_object, {0});
    none.h.args({out});
    EXPECT_FATAL(none.h.call(func_80188B7C), 0x801B70F8);
}

namespace {

// Adds fakes for name lookup, child creation and group handling, so a test can follow a child from
// its source to the field or group that ends up holding it.
struct Factory : Current {
    // Declared before the child fake, whose body returns this address and then advances it.
    uint32_t next = memory;
    // Knows a single name, 0x80260000, and answers 0 for the rest, which gives the tests both a
    // hit and a miss.
    Fake<fn::func_80184510> look_up{[](uint8_t*, velkor_context* ctx) {
        returns(ctx, gpr(ctx, reg::a0) == 0x80260000 ? entry : 0);
    }};
    Fake<fn::func_8017CAC4> child{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, next);
        next += 0x100;
    }};
    Fake<fn::func_8017DA04> group{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80310000); }};
    Fake<fn::func_8017DC14> add;
    explicit Factory(uint32_t kind) : Current(kind) {
        // A looked-up entry leads to its object through +8. Tests expect 0x80265000 here, not the
        // entry's own address, to be passed on.
        h.rdram.write_words(entry + 8, {0x80265000});
        // Current planted floats in both group fields. Left in place, their bits would pass for
        // the address of an existing group and no group would be made.
        h.rdram.write_words(object + 0x14, {0}); // no group yet
        h.rdram.write_words(object + 0x4C, {0});
    }
};

} // namespace

// Kind 0x2000 collects children in a group at +0x4C that is made on first use, while kind 0x8000
// keeps one child directly at +0x28. Other outcomes are fatal reports: a kind that takes no
// children, an unknown name, and no current object.
TEST(Group11_136, AChildOfTheFactoryJoinsTheCurrentObject) {
    Factory g(0x2000);
    g.h.args({0x80260000, 0x40000, 7, 9}).call(func_8018973C, {{object, 0x100}});
    ASSERT_EQ(g.look_up.calls().size(), 1u);
    ASSERT_EQ(g.child.calls().size(), 1u);
    // The name has been replaced by the object found through entry + 8; the other three arguments
    // pass through unchanged.
    EXPECT_EQ(g.child.calls()[0].a, (std::array<uint32_t, 4>{0x80265000, 0x40000, 7, 9}));
    EXPECT_EQ(g.h.rdram.word(object + 0x4C), 0x80310000u);
    ASSERT_EQ(g.add.calls().size(), 1u);
    EXPECT_EQ(g.add.calls()[0].a[0], 0x80310000u);
    EXPECT_EQ(g.add.calls()[0].a[1], memory);
    // A second child joins the same group, an object given directly is not looked up.
    g.h.args({0x80277000, 0x20000, 7, 9}).call(func_8018973C, {{object, 0x100}});
    // Both counts stay at 1 after the second call: the direct object needs no lookup, and the
    // group pointer stored at +0x4C is used again.
    EXPECT_EQ(g.look_up.calls().size(), 1u);
    EXPECT_EQ(g.group.calls().size(), 1u);
    EXPECT_EQ(g.child.calls()[1].a[0], 0x80277000u);
    EXPECT_EQ(g.add.calls()[1].a[1], memory + 0x100);

    Factory label(0x8000);
    label.h.args({0x80277000, 1, 2, 3}).call(func_8018973C, {{object, 0x100}});
    EXPECT_EQ(label.h.rdram.word(object + 0x28), memory);

    Factory other(0x4);
    other.h.args({0x80277000, 1, 2, 3});
    const auto report = menu_test::fatal_of([&] { other.h.call(func_8018973C); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B733Cu);
    // The second argument points 52 bytes past the start of the format text.
    EXPECT_EQ(report->a1, 0x801B733Cu + 52);
    EXPECT_EQ(report->a3, 0x4u);

    Factory missing(0x2000);
    // The lookup fake answers 0 for this value. The report carries the unresolved name itself in
    // a1, so the message can show what was asked for.
    missing.h.args({0x80261111, 0x40000, 0, 0});
    const auto lost = menu_test::fatal_of([&] { missing.h.call(func_8018973C); });
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->format, 0x801B7318u);
    EXPECT_EQ(lost->a1, 0x80261111u);

    Factory none(0x2000);
    none.h.rdram.write_words(current_object, {0});
    EXPECT_FATAL(none.h.call(func_8018973C), 0x801B72F4);
    // The check for a current object comes before any child is made, so a failed call leaves no
    // orphan behind.
    EXPECT_TRUE(none.child.calls().empty());
}

namespace {

// Fakes the further routines that attaching reaches for the various kinds. The inherited
// constructor takes the kind, so each block below can build a fresh receiver with empty call
// records.
struct Attach : Factory {
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8017C940> entry_maker{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80320000); }};
    Fake<fn::func_8018FDE4> join;
    Fake<fn::func_80197400> normal;
    Fake<fn::func_801A3F9C> view{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80330000); }};
    Fake<fn::func_80181634> pass;
    using Factory::Factory;
    void attach(uint32_t what) { h.args({what}).call(func_80189990, {{object, 0x100}}); }
};

} // namespace

// One argument is attached in different ways depending on the receiver's kind: wrapped in a new
// entry, joined, stored as it is, turned into a child, or added to a group.
TEST(Group11_136, AttachingFollowsTheReceiversKind) {
    {
        Attach a(0x1);
        a.attach(0x80277000);
        ASSERT_EQ(a.entry_maker.calls().size(), 1u);
        // The first argument is 0 and the object comes second. What lands at +0x1C is the maker's
        // result, not the attached object.
        EXPECT_EQ(a.entry_maker.calls()[0].a[0], 0u);
        EXPECT_EQ(a.entry_maker.calls()[0].a[1], 0x80277000u);
        EXPECT_EQ(a.h.rdram.word(object + 0x1C), 0x80320000u);
        ASSERT_EQ(a.push.calls().size(), 1u);
        EXPECT_EQ(a.push.calls()[0].a[0], 0x801B740Cu);
        // One push must be matched by one pop; an early return between them would leave the pushed
        // item in place.
        EXPECT_EQ(a.pop.calls().size(), 1u);
    }
    {
        Attach a(0x2);
        a.attach(0x80277000);
        ASSERT_EQ(a.join.calls().size(), 1u);
        EXPECT_EQ(a.join.calls()[0].a[0], object);
        EXPECT_EQ(a.join.calls()[0].a[1], 0x80277000u);
    }
    {
        Attach a(0x200);
        a.attach(0x80277000);
        // This kind stores the given pointer unchanged, with no new object in between.
        EXPECT_EQ(a.h.rdram.word(object + 0x30), 0x80277000u);
    }
    {
        Attach a(0x8000);
        a.attach(0x80277000);
        ASSERT_EQ(a.child.calls().size(), 1u);
        // The same child routine as the factory uses, but with fixed values for the last three
        // arguments. The child, not the source, goes to +0x28.
        EXPECT_EQ(a.child.calls()[0].a, (std::array<uint32_t, 4>{0x80277000, 0xFFFFFF, 0, 0}));
        EXPECT_EQ(a.h.rdram.word(object + 0x28), memory);
    }
    {
        Attach a(0x10000);
        a.attach(0x80277000);
        a.attach(0x80278000);
        // Factory cleared +0x14, so the first attach makes the group and the second finds it
        // there: one group, two members.
        EXPECT_EQ(a.group.calls().size(), 1u);
        EXPECT_EQ(a.h.rdram.word(object + 0x14), 0x80310000u);
        ASSERT_EQ(a.add.calls().size(), 2u);
        EXPECT_EQ(a.add.calls()[1].a[1], 0x80278000u);
    }
    {
        Attach a(0x4);
        const auto report = menu_test::fatal_of([&] { a.attach(1); });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->format, 0x801B742Cu);
        EXPECT_EQ(report->a3, 0x4u);
        Attach none(0x1);
        none.h.rdram.write_words(current_object, {0});
        EXPECT_FATAL(none.attach(1), 0x801B73E8);
        // The null check precedes the push, so the fatal path has nothing to pop.
        EXPECT_TRUE(none.push.calls().empty());
    }
}

// The vertex count is at +0x30 and the four slots start at +0x34, which puts the last at +0x40. A
// fifth vertex is reported before it can be stored or counted.
TEST(Group11_136, AFaceTakesFourVerticesAndGetsItsNormalFromTheThird) {
    Attach a(0x80);
    // Current left the bits of 48.0f here. The field is used as an integer count, so it must start
    // at 0.
    a.h.rdram.write_words(object + 0x30, {0});
    // Running totals after each vertex. The normal is computed when the third arrives and again on
    // the fourth, giving 0, 0, 1, 2.
    const size_t normals[] = {0, 0, 1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        a.attach(0x80270100 + i);
        EXPECT_EQ(a.h.rdram.word(object + 0x34 + 4 * i), 0x80270100 + i);
        EXPECT_EQ(a.normal.calls().size(), normals[i]);
    }
    EXPECT_EQ(a.normal.calls()[0].a[0], object);
    const auto report = menu_test::fatal_of([&] { a.attach(0x80270104); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B741Cu);
    // The refused vertex did not raise the count.
    EXPECT_EQ(a.h.rdram.word(object + 0x30), 4u);
}

TEST(Group11_136, AViewHolderGetsItsViewFromTruncatedBounds) {
    Attach a(0x4000);
    a.h.rdram.write_words(object + 0x6C, {0x80340000});
    a.h.rdram.write_f32(object + 0x3C, -2.75f);
    a.h.rdram.write_f32(object + 0x40, 20.5f);
    a.h.rdram.write_f32(object + 0x54, 319.9f);
    a.h.rdram.write_f32(object + 0x58, -0.5f);
    a.attach(0x80277000);
    EXPECT_EQ(a.h.rdram.word(object + 0x28), 0x80277000u);
    ASSERT_EQ(a.view.calls().size(), 1u);
    const auto& v = a.view.calls()[0];
    EXPECT_EQ(v.a, (std::array<uint32_t, 4>{0x80340000, object, static_cast<uint32_t>(-2), 20}));
    // The call has six arguments. Four fit in registers, so the bounds from +0x54 and +0x58 travel
    // on the stack.
    EXPECT_EQ(v.stack_words<2>(), (std::array<uint32_t, 2>{319, 0}));
    EXPECT_EQ(a.h.rdram.word(object + 0x1C), 0x80330000u);
    ASSERT_EQ(a.pass.calls().size(), 1u);
    EXPECT_EQ(a.pass.calls()[0].a[0], 0x80277000u);
}

// The name is resolved to an object, which is then both attached and selected. The current entry
// must read the same afterwards, so a caller can go on using it.
TEST(Group11_136, AttachingByNameKeepsTheCurrentEntry) {
    Attach a(0x200);
    // Replaces the attach routine tested above, so that here its argument is what counts, not the
    // receiver's kind.
    Fake<fn::func_80189990> attach;
    Fake<fn::func_80186C84> select;
    a.h.rdram.write_words(entry + 8, {0x80265000});
    a.h.args({0x80260000}).call(func_80189CD8);
    ASSERT_EQ(attach.calls().size(), 1u);
    EXPECT_EQ(attach.calls()[0].a[0], 0x80265000u);
    ASSERT_EQ(select.calls().size(), 1u);
    EXPECT_EQ(select.calls()[0].a[0], 0x80265000u);
    EXPECT_EQ(a.h.rdram.word(current_entry), entry);
    // 0 attaches nothing; a missing name is reported.
    a.h.args({0}).call(func_80189CD8);
    EXPECT_EQ(attach.calls().size(), 1u);
    a.h.args({0x80261111});
    EXPECT_FATAL(a.h.call(func_80189CD8), 0x801B7494);
    // The name is valid again here, so the report comes from the missing current object.
    a.h.rdram.write_words(current_object, {0});
    a.h.args({0x80260000});
    EXPECT_FATAL(a.h.call(func_80189CD8), 0x801B7470);
}

// The routine selects each object in turn to read its position. Selecting the second is a lasting
// side effect that callers must expect.
TEST(Group11_136, TheDistanceOfTwoObjectsLeavesTheSecondCurrent) {
    Harness h;
    // Carries out the selection for real, since the position routine reads through current_object;
    // a fake that merely recorded the call would yield the same position twice.
    Fake<fn::func_80186C84> select([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, current_object, gpr(ctx, reg::a0));
    });
    Fake<fn::func_80194CD8> length(length_body);
    for (const uint32_t o : {0x80290000u, 0x80291000u}) {
        // Kind 4 has its position at +0x14, where the vectors below are planted.
        h.rdram.write_words(o + 0x0C, {0x4});
    }
    plant_vec3(h.rdram, 0x80290014, 1, 2, 3);
    plant_vec3(h.rdram, 0x80291014, 4, 6, 15);
    h.args({0x80290000, 0x80291000}).sets_float({0}).call(func_8018B6BC, {{current_object, 4}});
    EXPECT_EQ(h.f0(), 13.0f);
    EXPECT_EQ(h.rdram.word(current_object), 0x80291000u);
    ASSERT_EQ(length.calls().size(), 1u);
    // First minus second: (1 - 4, 2 - 6, 3 - 15). Its length is the square root of 9 + 16 + 144,
    // which is 13.
    EXPECT_EQ(menu_test::vec3_at(h.rdram, length.calls()[0].a[0]), (std::array<float, 3>{-3, -4, -12}));
    h.args({0x80290000, 0x80290000}).call(func_8018B6BC, {{current_object, 4}});
    EXPECT_EQ(h.f0(), 0.0f);
}

TEST(Group11_136, AKind4StepTakesAHundredthOfItsValue) {
    Current k(0x4);
    Fake<fn::func_8018FC08> make;
    // The float travels as raw bits in an integer register. 250 divided by 100 gives 2.5, which is
    // exact in single precision.
    k.h.args({0x55, f32_to_bits(250.0f)}).call(func_8018B758);
    ASSERT_EQ(make.calls().size(), 1u);
    EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{object, 0x55, 0, f32_to_bits(2.5f)}));
    Current other(0x20);
    other.h.args({0x55, 0});
    const auto report = menu_test::fatal_of([&] { other.h.call(func_8018B758); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B7E90u);
    EXPECT_EQ(report->a3, 0x20u);
    other.h.rdram.write_words(current_object, {0});
    EXPECT_FATAL(other.h.call(func_8018B758), 0x801B7E6C);
}

// Two routines keep the same rule and differ in their messages. The source is a base plus an
// offset, here 0x80260000 + 0x10, and one whole word is copied.
TEST(Group11_136, ValueCopiesTakeTypesOneAndTwoOnly) {
    struct Copy {
        velkor_func_t* func;
        uint32_t message, text;
    };
    for (const auto& [func, message, text] : {Copy{func_8018B830, 0x801B8130u, 0x801B8148u},
                                               Copy{func_8018BC9C, 0x801B8240u, 0x801B8258u}}) {
        Harness h;
        FatalTrap trap;
        h.rdram.write_words(0x80260010, {0xCAFE1234});
        for (const uint32_t type : {1u, 2u}) {
            // Cleared before each pass, so the value from the previous type cannot make this one
            // succeed.
            h.rdram.write_words(out, {0});
            h.args({out, type, 0x80260000, 0x10}).call(func, {{out, 4}});
            EXPECT_EQ(h.rdram.word(out), 0xCAFE1234u);
        }
        // The values just below and just above the accepted pair. The type is checked before the
        // write, so out stays 0.
        for (const uint32_t type : {0u, 3u}) {
            h.rdram.write_words(out, {0});
            h.args({out, type, 0x80260000, 0x10});
            const auto report = menu_test::fatal_of([&] { h.call(func); });
            ASSERT_TRUE(report.has_value());
            EXPECT_EQ(report->format, message);
            EXPECT_EQ(report->a1, text);
            EXPECT_EQ(h.rdram.word(out), 0u);
        }
    }
}

// The destination is the base held in a global plus 0x30. A binding has its source base at +0x14,
// source offset at +0x18 and type at +0x1C.
TEST(Group11_136, ABindingCopiesIntoItsTarget) {
    Harness h;
    Fake<fn::func_8018BC9C> copy;
    h.rdram.write_words(0x801BA31C, {0x80290000});
    constexpr uint32_t binding = 0x80280000;
    h.rdram.write_words(binding + 0x14, {0x80260000, 0x24, 2});
    h.args({binding}).call(func_8018BD54);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a, (std::array<uint32_t, 4>{0x80290030, 2, 0x80260000, 0x24}));
    h.rdram.write_words(binding + 0x1C, {1});
    h.args({binding}).call(func_8018BD54);
    EXPECT_EQ(copy.calls().size(), 2u);
    // Unlike the copy routine itself, this caller passes over a bad type without a report: the
    // copy is not reached and the count stays at 2.
    for (const uint32_t type : {0u, 3u}) {
        h.rdram.write_words(binding + 0x1C, {type});
        h.args({binding}).call(func_8018BD54);
    }
    EXPECT_EQ(copy.calls().size(), 2u);
}

// One routine checks the type at +0x24 and hands the record on. The other follows record, group,
// cell and binding to copy a value into the record.
TEST(Group11_136, EvaluatedRecordsCheckTheirTypeAndHandOn) {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8018BDF8> hand_on;
    Fake<fn::func_8018B830> copy;
    constexpr uint32_t record = 0x80280000, group = 0x80281000, cell = 0x80282000, binding = 0x80283000;
    for (const uint32_t type : {1u, 2u}) {
        h.rdram.write_words(record + 0x24, {type});
        h.args({record, 5, 6}).call(func_8018BE40);
    }
    ASSERT_EQ(hand_on.calls().size(), 2u);
    EXPECT_EQ(hand_on.calls()[1].a[0], record);
    h.rdram.write_words(record + 0x24, {3});
    h.args({record});
    const auto report = menu_test::fatal_of([&] { h.call(func_8018BE40); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B8268u);
    EXPECT_EQ(report->a1, 0x801B8280u);

    // The interpolated record reads its first binding into +0x30.
    h.rdram.write_words(record + 0x4C, {group});
    // Each pointer leads to the next: record + 0x4C to the group, group + 0x1C to its first cell,
    // cell + 8 to the binding.
    h.rdram.write_words(group + 0x1C, {cell});
    h.rdram.write_words(cell + 0x08, {binding});
    h.rdram.write_words(binding + 0x14, {0x80260000, 0x30, 2});
    h.rdram.write_f32(record + 0x38, 1.0f);
    h.rdram.write_f32(record + 0x3C, 1.0f);
    h.args({record}).call(func_8018C0F4);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a, (std::array<uint32_t, 4>{record + 0x30, 2, 0x80260000, 0x30}));
    h.rdram.write_words(binding + 0x1C, {1});
    h.args({record}).call(func_8018C0F4);
    ASSERT_EQ(copy.calls().size(), 2u);
    EXPECT_EQ(copy.calls()[1].a, (std::array<uint32_t, 4>{record + 0x30, 1, 0x80260000, 0x30}));
    // Here a bad type in the binding is fatal, where the routine for plain bindings skips it.
    for (const uint32_t type : {0u, 3u, 7u}) {
        h.rdram.write_words(binding + 0x1C, {type});
        h.args({record});
        const auto bad = menu_test::fatal_of([&] { h.call(func_8018C0F4); });
        ASSERT_TRUE(bad.has_value()) << type;
        EXPECT_EQ(bad->format, 0x801B82B4u);
        EXPECT_EQ(bad->a1, 0x801B82CCu);
    }
    // The binding still has type 7 from the last pass. With no group it is not reached, so the
    // call returns with neither a copy nor a report.
    h.rdram.write_words(record + 0x4C, {0});
    h.args({record}).call(func_8018C0F4);
    EXPECT_EQ(copy.calls().size(), 2u);
}

TEST(Group11_136, TheInterpolationWalkTakesKind8192) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    // The walk gets the kind to visit, 0x2000 or 8192, the address of the record routine tested
    // above, and the starting group.
    h.args({0x80280000}).call(func_8018C2B0);
    ASSERT_EQ(walk.calls().size(), 1u);
    EXPECT_EQ(walk.calls()[0].a[0], 0x2000u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x8018C0F4u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80280000u);
}

TEST(Group11_136, ALabelObjectIsFilledFromItsArguments) {
    Harness h;
    Fake<fn::func_8017C300> create([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80290000); });
    h.rdram.write(object - 0x40, std::vector<uint8_t>(0x80, 0xEE)); // no field is 0 before the call
    // The first four arguments go in registers and the last two on the stack. The range is the
    // eight words from +0x14 to +0x33.
    h.args({0xA0, 0xA1, 0xA2, 0xA3}).stack_args({0xB0, 0xB1}).sets({reg::v0}).call(func_8018BB00, {{object + 0x14, 0x20}});
    EXPECT_EQ(h.v0(), object);
    ASSERT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(create.calls()[0].a[0], 0x8000u);
    // Read as big-endian words, the order differs from that of the arguments: A3, B0, B1, A1, A2,
    // A0, then the constants 0 and 4. Distinct argument values reveal any swap.
    EXPECT_EQ(h.rdram.read(object + 0x14, 32),
              (std::vector<uint8_t>{0, 0, 0, 0xA3, 0, 0, 0, 0xB0, 0, 0, 0, 0xB1, 0, 0, 0, 0xA1,
                                    0, 0, 0, 0xA2, 0, 0, 0, 0xA0, 0, 0, 0, 0,    0, 0, 0, 4}));
}

// Selects the object, reads its position into a local, adds the global offset and writes the sum
// back: (10 + 0.5, 20 - 1, 30 + 2).
TEST(Group11_136, TheOffsetMoveAddsTheOffsetVector) {
    Harness h;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_80187480> read([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        swc1(rdram, p, 10.0f);
        swc1(rdram, p + 4, 20.0f);
        swc1(rdram, p + 8, 30.0f);
    });
    Fake<fn::func_80188738> write;
    plant_vec3(h.rdram, 0x801BA300, 0.5f, -1.0f, 2.0f);
    h.args({0x80290000}).call(func_8018B8E8);
    ASSERT_EQ(select.calls().size(), 1u);
    EXPECT_EQ(select.calls()[0].a[0], 0x80290000u);
    // The position is read into a word-aligned local of the routine's own frame.
    ASSERT_EQ(read.calls().size(), 1u);
    EXPECT_EQ(read.calls()[0].a[0] % 4, 0u);
    EXPECT_GE(read.calls()[0].a[0], read.calls()[0].sp);
    ASSERT_EQ(write.calls().size(), 1u);
    EXPECT_EQ(write.calls()[0].f12, 10.5f);
    EXPECT_EQ(write.calls()[0].f14, 19.0f);
    // The first two floats go in f12 and f14; the third is passed as bits in a2.
    EXPECT_EQ(write.calls()[0].a[2], f32_to_bits(32.0f));
}

TEST(Group11_136, TheLabelReportPassesItsRoutinesOn) {
    Harness h;
    Fake<fn::func_8018DDD8> copy;
    Fake<fn::func_8017E520> walk;
    int n = 0;
    // Returns 0x701, 0x702 and 0x703 in turn, so each result can be traced to the place that uses
    // it.
    Fake<fn::func_801A4530> report([&n](uint8_t*, velkor_context* ctx) { returns(ctx, 0x700 + ++n); });
    h.args({0x80280000}).sets({reg::v0}).call(func_8018BA40);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], 0x801BA200u);
    EXPECT_EQ(copy.calls()[0].a[1], 0x801B8164u);
    ASSERT_EQ(walk.calls().size(), 1u);
    // Pins the first three arguments; the fourth is taken from the call itself and may be
    // anything.
    EXPECT_EQ(walk.calls()[0].a, (std::array<uint32_t, 4>{1, 0x8018B9D8, 0x80280000, walk.calls()[0].a[3]}));
    ASSERT_EQ(report.calls().size(), 3u);
    EXPECT_EQ(report.calls()[0].a[0], 0x801BA200u);
    EXPECT_EQ(report.calls()[0].a[1], 0x8018B97Cu);
    EXPECT_EQ(report.calls()[1].a[0], 0x801B817Cu);
    EXPECT_EQ(report.calls()[1].a[1], 0x801A4550u);
    // The first two reports must come first, because their results are arguments of the third. The
    // third result is then the return value.
    EXPECT_EQ(report.calls()[2].a, (std::array<uint32_t, 4>{0x801B81C8, 0x8017E3F8, 0x701, 0x702}));
    EXPECT_EQ(report.calls()[2].stack_words<2>(), (std::array<uint32_t, 2>{0x801A4564, 0x8019BB0C}));
    EXPECT_EQ(h.v0(), 0x703u);
}
