// Menu-segment scene objects, groups and object listings.
#include "../sub11/scene_test_support.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::Logged;
using menu_test::logged;
using scene_test::b;

namespace {

// Runs scene routines on hand-planted groups, objects and faces, with fakes standing in for the
// functions they call. A fake records its arguments and, where the routine needs a result, returns
// a fixed address or writes memory as the real callee would. Tests then compare the planted
// memory, the arguments each fake kept, and the order of calls taken from the shared log. The log
// covers the latest call of a routine, while a fake's own list keeps growing over several calls.
constexpr uint32_t group = 0x80300000;
constexpr uint32_t links = 0x80301000;
constexpr uint32_t object = 0x80302000;
constexpr uint32_t object_b = 0x80302100;
constexpr uint32_t made = 0x80310000;
constexpr uint32_t newest_object = 0x801BA01C;

// func_8017C940 as its service entry gives it: a new 12-byte link {a0, 0, a1}, stored as
// a0's next link when a0 is set; links are handed out 16 bytes apart.
struct Linker {
    // The next free link address lives here, so repeated calls through the same Linker give links,
    // links + 16, links + 32.
    uint32_t next = links;
    // The lambda keeps this, so a Linker must stay where it was built for as long as the fake is
    // in use.
    Fake<fn::func_8017C940> fake{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t link = next;
        next += 16;
        sw(rdram, link + 0, gpr(ctx, reg::a0));
        sw(rdram, link + 4, 0);
        sw(rdram, link + 8, gpr(ctx, reg::a1));
        // A zero a0 means there is no earlier link to patch.
        if (gpr(ctx, reg::a0) != 0) {
            sw(rdram, gpr(ctx, reg::a0) + 4, link);
        }
        set_gpr(ctx, reg::v0, link);
    }};
};

// Neither fake has a body; they just record that the routine opened and closed its trace.
struct Trace {
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
};

} // namespace

// The group keeps its first link at +0x1C, its last at +0x20, the combined type bits of its
// members at +0x24 and a count at +0x28. Each append asks for a link after the last one, ORs in
// the member's word from +0x0C and adds one to the count, with no check for a member already
// there.
TEST(Group12_173, AppendLinksAfterTheLastMemberAndCountsEveryAppend) {
    Harness h;
    Linker linker;
    Trace trace;
    // The first link is 0 but the last holds junk, so an empty group must be recognised by its
    // first link; otherwise 0x11111111 would be passed on as the previous link. A count of 5 on an
    // empty list shows that it is only incremented, not recomputed.
    h.rdram.write_words(group + 0x1C, {0, 0x11111111, 0x00000100, 5});
    h.rdram.write_words(object + 0x0C, {0x00000020});
    h.rdram.write_words(object_b + 0x0C, {0x00000008});
    auto append = [&](uint32_t member) {
        h.args({group, member}).call(func_8017DC14, {{group + 0x1C, 16}, {links, 0x40}});
    };
    append(object);
    ASSERT_EQ(linker.fake.calls().size(), 1u);
    EXPECT_EQ(linker.fake.calls()[0].a[0], 0u);
    EXPECT_EQ(linker.fake.calls()[0].a[1], object);
    EXPECT_EQ(h.rdram.word(group + 0x1C), links);
    EXPECT_EQ(h.rdram.word(group + 0x20), links);
    // 0x100 | 0x20 = 0x120; the later members add 0x8 to give 0x128.
    EXPECT_EQ(h.rdram.word(group + 0x24), 0x120u);
    EXPECT_EQ(h.rdram.word(group + 0x28), 6u);
    ASSERT_EQ(trace.push.calls().size(), 1u);
    EXPECT_EQ(trace.push.calls()[0].a[0], 0x801B5B2Cu);
    EXPECT_EQ(trace.pop.calls().size(), 1u);

    append(object_b); // only the last link moves
    append(object_b); // twice: two links, the bits unchanged
    ASSERT_EQ(linker.fake.calls().size(), 3u);
    EXPECT_EQ(linker.fake.calls()[1].a[0], links);
    EXPECT_EQ(linker.fake.calls()[2].a[0], links + 16);
    EXPECT_EQ(linker.fake.calls()[2].a[1], object_b);
    EXPECT_EQ(h.rdram.word(group + 0x1C), links);
    EXPECT_EQ(h.rdram.word(group + 0x20), links + 32);
    EXPECT_EQ(h.rdram.word(group + 0x24), 0x128u);
    EXPECT_EQ(h.rdram.word(group + 0x28), 8u);
    EXPECT_EQ(trace.pop.calls().size(), 3u);
    // The link is made inside the trace: push, link, pop (the log of the last append).
    const auto log = logged({{fn::func_8018D560, 1}, {fn::func_8017C940, 2}});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_8018D560);
    EXPECT_EQ(log[1].callee, fn::func_8017C940);
    EXPECT_EQ(log[2].callee, fn::func_8018D5F0);
}

// Each maker gets its object from the faked allocator, fills in fields and returns the object's
// address. A zero name argument makes it copy a default text from a fixed address instead.
TEST(Group12_173, MakersStoreTheirFieldsOverTheZeroFill) {
    struct Field {
        uint32_t offset;
        uint32_t value;
    };
    struct Case {
        velkor_func_t* func;
        // The type is what the allocator must be asked for; the size sets how many bytes are
        // dirtied beforehand and may be written.
        uint32_t type, size;
        std::vector<uint32_t> args;
        uint32_t name_at, name_from; // 0: no name copy
        std::vector<Field> fields;
    };
    const uint32_t name = 0x80320000;
    // In the first case flags 0x103 come out as 0x113, since the maker adds bit 0x10; in the
    // second, 0x10 already has that bit and is unchanged.
    const std::vector<Case> cases = {
        {func_8017D2D4, 0x80000, 160, {0x00000103, name, 0xCAFE0001}, made + 0x20, name,
         {{0x1C, 0xCAFE0001}, {0x2C, 0x113}, {0x30, b(1.0f)}, {0x40, 0}, {0x4C, 0}, {0x98, 0}, {0x68, 0}, {0x6C, 0}, {0x70, 0}}},
        {func_8017D2D4, 0x80000, 160, {0x00000010, 0, 7}, made + 0x20, 0x801B5A84, {{0x1C, 7}, {0x2C, 0x10}}},
        {func_8018BBC0, 0x2000, 96, {0xDEAD0000, 0xCAFE0002}, 0, 0,
         {{0x20, 0xCAFE0002}, {0x28, b(1.0f)}, {0x38, 0}, {0x3C, b(1.0f)}, {0x40, b(100.0f)}, {0x44, b(10.0f)}, {0x48, b(10.0f)}, {0x4C, 0}, {0x5C, 0}}},
        {func_8019797C, 0x10, 156, {0xCAFE0003, name}, made + 0x5C, name,
         {{0x44, 0xCAFE0003}, {0x58, b(1.0f)}, {0x1C, 0}, {0x20, 0}, {0x2C, 0}, {0x30, 0}, {0x34, 0}, {0x38, 0}, {0x3C, 0}, {0x48, 0}, {0x4C, 0}, {0x50, 0}}},
        {func_8019797C, 0x10, 156, {4, 0}, made + 0x5C, 0x801B8A9C, {{0x44, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Harness h;
        // With 0xEE in each byte beforehand, a field expected to be 0 passes only if the maker
        // stores that zero itself.
        std::vector<uint8_t> dirty(c.size, 0xEE); // every field a maker sets is written
        h.rdram.write(made, dirty);
        Fake<fn::func_8017C300> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made); }};
        // The copy leaves 0x5A5A in v0, so a maker that failed to put the object's address back
        // after the copy would return the wrong value.
        Fake<fn::func_8018DDD8> copy{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x5A5A); }};
        if (c.args.size() == 2) {
            h.args({c.args[0], c.args[1]});
        } else {
            h.args({c.args[0], c.args[1], c.args[2]});
        }
        // The 8 bytes at 0x801BADE0 are the list head and count that func_8019797C updates.
        h.sets({reg::v0}).call(c.func, {{made, c.size}, {0x801BADE0, 8}});
        EXPECT_EQ(h.v0(), made);
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], c.type);
        ASSERT_EQ(copy.calls().size(), c.name_at != 0 ? 1u : 0u);
        if (c.name_at != 0) {
            EXPECT_EQ(copy.calls()[0].a[0], c.name_at);
            EXPECT_EQ(copy.calls()[0].a[1], c.name_from);
        }
        for (const Field& f : c.fields) {
            EXPECT_EQ(h.rdram.word(made + f.offset), f.value) << std::hex << f.offset;
        }
    }
}

// A new object becomes the list head, keeps the former head at +0x18, and is stored in that former
// head at +0x14. The count rises from 41 to 42 before it is used, so the serial at +0x40 equals
// the new count.
TEST(Group12_173, TheType16MakerHeadsItsListAndTakesTheCountAsSerial) {
    for (const uint32_t older : {0u, 0x80330000u}) {
        Harness h;
        h.rdram.write_words(0x801BADE0, {older, 41});
        // This marker must survive when the list was empty, as there is then no former head to
        // link back.
        h.rdram.write_words(0x80330014, {0xEEEEEEEE});
        Fake<fn::func_8017C300> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made); }};
        Fake<fn::func_8018DDD8> copy;
        h.args({1, 0}).sets({reg::v0}).call(func_8019797C, {{made, 156}, {0x801BADE0, 8}, {0x80330014, 4}});
        EXPECT_EQ(h.rdram.word(0x801BADE0), made);
        EXPECT_EQ(h.rdram.word(0x801BADE4), 42u);
        EXPECT_EQ(h.rdram.word(made + 0x40), 42u);
        EXPECT_EQ(h.rdram.word(made + 0x18), older);
        EXPECT_EQ(h.rdram.word(0x80330014), older == 0 ? 0xEEEEEEEEu : made);
    }
}

// Members are tried in list order, and a match needs type 0x800 at +0x0C and equal coordinates at
// +0x3C. Comparison is by float value, not by bits: -0.0 finds the member at 0.0, while a NaN
// equals nothing and leads to a new point.
TEST(Group12_173, FindPointReturnsTheFirstType2048MemberAtThePointElseAddsOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t other = 0x80303000, far = 0x80303100, first = 0x80303200, second = 0x80303300;
    struct Case {
        float x, y, z;
        uint32_t found; // 0: a new point is made
    };
    const std::vector<Case> cases = {
        {1.0f, 2.0f, 3.0f, first},  {1.0f, 2.0f, 3.5f, 0}, {1.5f, 2.0f, 3.0f, 0},
        {1.0f, 2.5f, 3.0f, 0},      {nan, 2.0f, 3.0f, 0},  {-0.0f, 5.0f, 6.0f, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.y + c.z);
        Harness h;
        // The wrong-type member stands first and two equal points stand last, so skipping the type
        // check or taking the last match would give a different address.
        scene_test::plant_group(h.rdram, group, {other, far, first, second});
        h.rdram.write_words(other + 0x0C, {0x1000}); // the point's words, but another type
        menu_test::plant_vec3(h.rdram, other + 0x3C, 1.0f, 2.0f, 3.0f);
        for (const uint32_t m : {far, first, second}) {
            h.rdram.write_words(m + 0x0C, {0x800});
        }
        menu_test::plant_vec3(h.rdram, far + 0x3C, 0.0f, 5.0f, 6.0f);
        menu_test::plant_vec3(h.rdram, first + 0x3C, 1.0f, 2.0f, 3.0f);
        menu_test::plant_vec3(h.rdram, second + 0x3C, 1.0f, 2.0f, 3.0f);
        Fake<fn::func_8017D22C> make{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made); }};
        Fake<fn::func_80186C84> current;
        Fake<fn::func_8018AD00> place;
        Fake<fn::func_8017DC14> append;
        // After two integer arguments the calling convention passes x and y as raw bits in a2 and
        // a3, and z on the stack.
        h.args({group, 0x12345678, b(c.x), b(c.y)}).stack_args({b(c.z)}).sets({reg::v0}).call(func_801991F4);
        if (c.found != 0) {
            EXPECT_EQ(h.v0(), c.found);
            // A hit must neither make, place nor append anything.
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), made);
        // The new object goes to func_80186C84 before the coordinates are placed, and joins the
        // group last.
        const auto log = logged({{fn::func_8017D22C, 3}, {fn::func_80186C84, 1}, {fn::func_8017DC14, 2}, {fn::func_8018AD00, 3}});
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0], (Logged{fn::func_8017D22C, {0, 0, 1}}));
        EXPECT_EQ(log[1], (Logged{fn::func_80186C84, {made}}));
        EXPECT_EQ(log[2].callee, fn::func_8018AD00);
        EXPECT_EQ(log[3], (Logged{fn::func_8017DC14, {group, made}}));
        ASSERT_EQ(place.calls().size(), 1u);
        // Bits are compared because the NaN case would fail an ordinary float comparison, even
        // with the right value.
        EXPECT_EQ(b(place.calls()[0].f12), b(c.x));
        EXPECT_EQ(b(place.calls()[0].f14), b(c.y));
        EXPECT_EQ(place.calls()[0].a[2], b(c.z));
    }
}

// Both routines pass a type mask, a per-member routine and the group to the walker; only the first
// wraps the walk in a timer. The timer functions are faked for both, so a stray timer call would
// break the comparison.
TEST(Group12_173, GroupStepsWalkTheirTypesWithTheirRoutinesAndTimers) {
    struct Case {
        velkor_func_t* func;
        std::vector<Logged> calls;
    };
    const std::vector<Case> cases = {
        {func_80180A64,
         {{fn::func_8018CF70, {0x801B5C90}}, {fn::func_8017E520, {0x10000, 0x8017F704, group}}, {fn::func_8018D02C, {0x801B5CA0}}}},
        {func_80181114, {{fn::func_8017E520, {0x200, 0x80180AF0, group}}}},
    };
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_8018CF70> start;
        Fake<fn::func_8017E520> walk{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 3); }};
        Fake<fn::func_8018D02C> stop;
        h.args({group}).call(c.func);
        EXPECT_EQ(logged({{fn::func_8018CF70, 1}, {fn::func_8017E520, 3}, {fn::func_8018D02C, 1}}), c.calls);
    }
}

// Any nonzero word at +0x1E8 skips the step and its timer; 0x80000000 is included to rule out a
// signed greater-than-zero test. The step receives 0 as its second argument, not the caller's
// 0x55.
TEST(Group12_173, BodyStepRunsTimedOnlyWhileItsWordIsClear) {
    for (const uint32_t word : {0u, 1u, 0x80000000u}) {
        Harness h;
        h.rdram.write_words(object + 0x1E8, {word});
        Fake<fn::func_8018CF70> start;
        Fake<fn::func_8017F194> step{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 9); }};
        Fake<fn::func_8018D02C> stop;
        h.args({object, 0x55}).call(func_801923D4);
        const auto log = logged({{fn::func_8018CF70, 1}, {fn::func_8017F194, 2}, {fn::func_8018D02C, 1}});
        if (word != 0) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ(log, (std::vector<Logged>{{fn::func_8018CF70, {0x801B8758}},
                                            {fn::func_8017F194, {object, 0}},
                                            {fn::func_8018D02C, {0x801B8764}}}));
    }
}

// The walk starts at the newest object and follows the next pointers at +0x04, describing just the
// objects whose type at +0x0C matches. Types 8 and 0x40 match nothing here, so they print the
// opening message and their type's heading and end there.
TEST(Group12_173, ListingPrintsTheObjectsOfOneTypeWithTheirMembers) {
    // The object list, newest first: a group, a type-2 and a type-4 object, another group.
    const uint32_t g1 = 0x80340000, t2 = 0x80341000, t4 = 0x80342000, g2 = 0x80343000;
    const uint32_t members2 = 0x80344000, members4 = 0x80345000;
    const uint32_t m1 = 0x80346000, m2 = 0x80346100, m3 = 0x80346200;
    struct Case {
        uint32_t type;
        std::vector<uint32_t> prints; // messages, in order
        std::vector<uint32_t> described;
    };
    const std::vector<Case> cases = {
        {1,
         {0x801B5B68, 0x801B5B7C, 0x801B5BB0, 0x801B5BC4, 0x801B5BE0, 0x801B5BEC, 0x801B5C10, 0x801B5C18, 0x801B5C18, 0x801B5C1C,
          0x801B5BB0, 0x801B5C1C},
         {g1, m1, m2, g2}},
        {2, {0x801B5B68, 0x801B5B84, 0x801B5C20, 0x801B5C2C, 0x801B5C30}, {t2, m3}},
        {4, {0x801B5B68, 0x801B5B8C, 0x801B5C34, 0x801B5C40, 0x801B5C40, 0x801B5C44}, {t4, m1, m2}},
        {8, {0x801B5B68, 0x801B5B94}, {}},
        {0x40, {0x801B5B68, 0x801B5BA0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Harness h;
        h.rdram.write_words(newest_object, {g1});
        const uint32_t chain[] = {g1, t2, t4, g2};
        const uint32_t types[] = {1, 2, 4, 1};
        for (int i = 0; i < 4; ++i) {
            // Three words from +0x04: the next object, a zero, and the type. The last object's
            // next is 0, which ends the walk.
            h.rdram.write_words(chain[i] + 0x04, {i < 3 ? chain[i + 1] : 0, 0, types[i]});
        }
        scene_test::plant_group(h.rdram, g1, {m1, m2});
        // Five bits are set, but the expected output has four label messages, since the unlabelled
        // bit prints nothing.
        h.rdram.write_words(g1 + 0x24, {0x2 | 0x200 | 0x20 | 0x100 | 0x40000}); // a bit without a label
        scene_test::plant_group(h.rdram, members2, {m3});
        scene_test::plant_group(h.rdram, members4, {m1, m2});
        // Objects of type 2 and 4 reach their members through a separate group, whose address sits
        // at +0x10C or +0x1C4.
        h.rdram.write_words(t2 + 0x10C, {members2});
        h.rdram.write_words(t4 + 0x1C4, {members4});
        Fake<fn::func_8019B53C> print;
        Fake<fn::func_8017D838> describe{[](uint8_t*, velkor_context* ctx) { EXPECT_EQ(gpr(ctx, reg::sp) % 8, 0u); }};
        h.args({c.type}).call(func_8017DE80);
        std::vector<uint32_t> prints;
        for (const auto& call : print.calls()) {
            prints.push_back(call.a[0]);
        }
        EXPECT_EQ(prints, c.prints);
        std::vector<uint32_t> described;
        for (const auto& call : describe.calls()) {
            described.push_back(call.a[1]);
        }
        EXPECT_EQ(described, c.described);
        // Descriptions go to one buffer, which the messages that show them are given.
        if (!describe.calls().empty()) {
            const uint32_t buffer = describe.calls()[0].a[0];
            // The stack grows down and sp is back at its old value after the call, so a buffer
            // below it lies in stack space used during the call.
            EXPECT_LT(buffer, gpr(h.ctx.get(), reg::sp));
            for (const auto& call : print.calls()) {
                if (call.a[0] == 0x801B5BB0 || call.a[0] == 0x801B5C18 || call.a[0] == 0x801B5C20 || call.a[0] == 0x801B5C2C ||
                    call.a[0] == 0x801B5C40) {
                    EXPECT_EQ(call.a[1], buffer);
                }
            }
        }
    }
}

TEST(Group12_173, FaceCheckEndsAtEntry39AndStopsOnAVertexHolding1) {
    const uint32_t face = 0x80350000, v0 = 0x80351000, v1 = 0x80351100;
    struct Case {
        int32_t count;
        std::vector<uint32_t> vertices;
        uint32_t print_count, fatal_count;
    };
    // v1 stands in the faces with count 0 and -1 to show that no entry is read there. In the last
    // case the 39 lies past the count and prints nothing.
    const std::vector<Case> cases = {
        {0, {v1}, 0, 0},          {-1, {v1}, 0, 0},         {2, {v0, v0}, 0, 0},
        {3, {v0, 39, v1}, 1, 0},  {2, {v0, v1}, 0, 1},      {1, {v1, 39}, 0, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(face + 0x30, {static_cast<uint32_t>(c.count)});
        for (uint32_t i = 0; i < c.vertices.size(); ++i) {
            h.rdram.write_words(face + 0x34 + 4 * i, {c.vertices[i]});
        }
        // One bit above 1.0f, so a comparison with any tolerance would wrongly report this vertex.
        h.rdram.write_words(v0 + 0x44, {0x3F800001});
        h.rdram.write_words(v1 + 0x0C, {0x00000080});
        h.rdram.write_words(v1 + 0x38, {0xFFFE0000}); // -2
        h.rdram.write_f32(v1 + 0x3C, -1.5f);
        h.rdram.write_words(v1 + 0x44, {0x3F800000});
        Fake<fn::func_8019B53C> print;
        Fake<fn::func_8018D298> fatal;
        h.args({face}).call(func_80178DEC);
        ASSERT_EQ(print.calls().size(), c.print_count);
        if (c.print_count != 0) {
            EXPECT_EQ(print.calls()[0].a[0], 0x801B5688u);
        }
        ASSERT_EQ(fatal.calls().size(), c.fatal_count);
        if (c.fatal_count != 0) {
            const auto& f = fatal.calls()[0];
            EXPECT_EQ(f.a[0], 0x801B5690u);
            EXPECT_EQ(f.a[1], v1);
            // The double needs an even register pair, so it fills a2:a3 and the last two values go
            // on the stack. The upper half of the word at +0x38, 0xFFFE, arrives sign-extended as
            // 0xFFFFFFFE.
            EXPECT_EQ(f.a[2], 0xBFF80000u); // -1.5 as a double in a2:a3
            EXPECT_EQ(f.a[3], 0u);
            EXPECT_EQ(f.stack[0], 0xFFFFFFFEu);
            EXPECT_EQ(f.stack[1], 0x80u);
        }
    }
}
