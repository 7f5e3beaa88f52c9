// Build handlers: making, naming, grouping and attaching objects; a hand-made build list
// run by the interpreter, then walked.
#include "menu_test_support.h"

#include <map>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using menu_test::FatalTrap;

namespace {

// State words and work areas of the build handlers. The texts, the name table and the allocated
// memory each start at their own address, so the growing areas stay apart in these small builds.
constexpr uint32_t current_object = 0x801A83E4;
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t name_count = 0x801BA0BC;
constexpr uint32_t name_table = 0x801A83E0;
constexpr uint32_t table = 0x80280000;
constexpr uint32_t texts = 0x80270000;
constexpr uint32_t memory = 0x80300000;

void returns(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }

// A scene-building environment: objects from a bump allocator, the name table of the
// neighbouring routines (register and look up, suffix appended, names inline at +0x00),
// the group append routine and quiet timers, as their service entries describe them.
struct Build {
    Harness h;
    uint32_t next = memory;
    uint32_t next_text = texts;
    // Hands out addresses that only grow. Adding 15 and clearing the low three bits keeps them
    // multiples of 8 with at least 8 bytes between blocks: a request for 12 moves on by 24, and
    // even one for 0 moves on by 8. Nothing is ever given back.
    Fake<fn::func_8019BC88> allocate{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, next);
        next += (gpr(ctx, reg::a0) + 15) & ~7u;
    }};
    Fake<fn::func_8017C034> names{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801B5900); }};
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_stop;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_803224F0> print;
    // Has the entry made by func_8017C940, which takes the group's last entry and the new member.
    // The group's words must be updated afterwards: +0x1C keeps the first entry, +0x20 the newest,
    // +0x24 collects the kinds of the members and +0x28 counts them. The group and the member are
    // held in locals because the call changes the registers.
    Fake<fn::func_8017DC14> append{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t g = gpr(ctx, reg::a0);
        const uint32_t member = gpr(ctx, reg::a1);
        set_gpr(ctx, reg::a0, lw(rdram, g + 0x20));
        set_gpr(ctx, reg::a1, member);
        GVDA_CALL(func_8017C940);
        const uint32_t e = gpr(ctx, reg::v0);
        if (lw(rdram, g + 0x1C) == 0) {
            sw(rdram, g + 0x1C, e);
        }
        sw(rdram, g + 0x20, e);
        sw(rdram, g + 0x24, lw(rdram, g + 0x24) | lw(rdram, member + 0x0C));
        sw(rdram, g + 0x28, lw(rdram, g + 0x28) + 1);
    }};
    // Writes entry n at table + 20n: the name inline, the object at +8 and the index at +12. A
    // name with its suffix may have at most 7 characters, or the object word would overwrite its
    // end. A null name becomes "g" and the new count, so the second entry would be "g2".
    // Registering also makes the object and its entry current, which later steps rely on.
    Fake<fn::func_801848E8> register_name{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t object = gpr(ctx, reg::a0);
        const uint32_t n = lw(rdram, name_count);
        sw(rdram, name_table, table);
        const uint32_t e = table + 20 * n;
        const std::string name = gpr(ctx, reg::a1) ? full_name(gpr(ctx, reg::a1)) : "g" + std::to_string(n + 1);
        menu_test::plant_text(h.rdram, e, name);
        sw(rdram, e + 8, object);
        sw(rdram, e + 12, n);
        sw(rdram, current_entry, e);
        sw(rdram, current_object, object);
        sw(rdram, name_count, n + 1);
    }};
    // Searches in order of registration with the present suffix appended, so the first of two
    // equal names wins. A missing name gives 0, which the handlers turn into their own reports.
    Fake<fn::func_80184510> look_up{[this](uint8_t* rdram, velkor_context* ctx) {
        const std::string name = full_name(gpr(ctx, reg::a0));
        for (uint32_t i = 0; i < lw(rdram, name_count); ++i) {
            if (menu_test::text_at(h.rdram, table + 20 * i) == name) {
                returns(ctx, table + 20 * i);
                return;
            }
        }
        returns(ctx, 0);
    }};
    // Maker 2: a node, an object of kind 4.
    Fake<fn::func_8018F188> make_node{[](uint8_t* rdram, velkor_context* ctx) {
        set_gpr(ctx, reg::a0, 4);
        GVDA_CALL(func_8017C300);
    }};

    // The suffix is read at each use. A name registered under one suffix is therefore not found
    // under another.
    std::string full_name(uint32_t text) { return menu_test::text_at(h.rdram, text) + menu_test::text_at(h.rdram, 0x801BA0B0); }
    // Each text gets 16 bytes, so it may have 15 characters and a closing zero.
    uint32_t text(const std::string& t) {
        const uint32_t at = next_text;
        menu_test::plant_text(h.rdram, at, t);
        next_text += 16;
        return at;
    }
    // Looks for the complete registered name without adding the suffix, so a check does not depend
    // on the state a handler left behind. A missing name gives 0, and the tests that use the
    // result first make sure the object exists.
    uint32_t object_named(const std::string& name) {
        for (uint32_t i = 0; i < h.rdram.word(name_count); ++i) {
            if (menu_test::text_at(h.rdram, table + 20 * i) == name) {
                return h.rdram.word(table + 20 * i + 8);
            }
        }
        return 0;
    }
    // Calls a handler directly with its arguments from a0 upward and names no ranges. It suits the
    // preparing steps, where memory and registers carry over from one call to the next. Up to four
    // arguments fit, since the registers after a3 carry no arguments.
    uint32_t run(velkor_func_t* func, std::initializer_list<uint32_t> args) {
        int r = reg::a0;
        for (const uint32_t value : args) {
            set_gpr(h.ctx.get(), r++, value);
        }
        func(h.rdram.data(), h.ctx.get());
        return gpr(h.ctx.get(), reg::v0);
    }
};

} // namespace

// Runs real handlers from one list: making, gathering, selecting and attaching. The order matters:
// gathering takes what was registered after grp, and attaching acts on the current object, so n1
// has to be selected first because n2 was made last.
TEST(Group11_122, AHandMadeBuildListMakesNamesGroupsAndAttaches) {
    Build b;
    const uint32_t grp = b.text("grp"), n1 = b.text("n1"), n2 = b.text("n2"), list = 0x80260000;
    b.h.rdram.write_words(list, {0xD1D4, 0, 0, 0, 0, 0,     // header
                                 15, grp, 18, 0, 0, 0,       // a group named grp
                                 15, n1, 2, 0, 0, 0,         // a node named n1
                                 15, n2, 3, 0, 0, 0,         // a node named n2 (maker 3 makes nodes too)
                                 17, grp, 0, 0, 0, 0,        // gather what came after grp into it
                                 30, n1, 0, 0, 0, 0,         // make n1 current
                                 40, n2, 0, 0, 0, 0,         // attach n1 to n2 with flags 0
                                 58, 0, 0, 0, 0, 0});
    b.h.args({list}).sets({reg::v0}).call(func_80183B20, {{memory, 0x4000}, {0x801B9FE4, 0x40}, {0x801BA01C, 4},
                                                          {table, 0x100}, {0x801A83E0, 8}, {0x801BA0BC, 0x14}});
    const uint32_t group = b.object_named("grp"), node1 = b.object_named("n1"), node2 = b.object_named("n2");
    ASSERT_NE(group, 0u);
    EXPECT_EQ(b.h.v0(), node1); // the object current at the end
    EXPECT_EQ(b.h.rdram.word(node1 + 0x0C), 4u);
    // Both nodes were registered after the group, so both are gathered.
    EXPECT_EQ(b.h.rdram.word(group + 0x28), 2);
    EXPECT_EQ(b.h.rdram.word(node1 + 0x1FC), 0u);
    EXPECT_EQ(b.h.rdram.word(node1 + 0x20C), node2);
    // Attaching gives the target a group of its own at +0x1F8. Its first entry, reached through
    // +0x1C, holds the attached object at +8.
    const uint32_t attached = b.h.rdram.word(node2 + 0x1F8);
    ASSERT_NE(attached, 0u);
    EXPECT_EQ(b.h.rdram.word(b.h.rdram.word(attached + 0x1C) + 8), node1);

    // The tree walk of the group visits the two nodes in the order they were gathered.
    IndirectFake visit(0x8018B9D8);
    b.h.args({0x4, 0x8018B9D8, group}).sets({reg::v0}).call(func_8017E520);
    ASSERT_EQ(visit.calls().size(), 2u);
    EXPECT_EQ(visit.calls()[0].a[0], node1);
    EXPECT_EQ(visit.calls()[1].a[0], node2);
}

TEST(Group11_122, MakerNumbersCallTheirMakersWithTheirArguments) {
    struct Case {
        uint32_t maker;
        fn::Id callee;
        std::array<uint32_t, 4> a;
        uint32_t stack_words; // zero words expected from sp+16
    };
    // Makers 2 and 3 lead to the same routine. Stack arguments start at sp+16 because the first
    // four argument slots belong to a0-a3.
    const Case cases[] = {
        {1, fn::func_801924F4, {0, 0, 0, 0}, 1}, {2, fn::func_8018F188, {0, 0, 0, 0}, 0},
        {3, fn::func_8018F188, {0, 0, 0, 0}, 0}, {4, fn::func_8017D010, {0, 0}, 0},
        {7, fn::func_8017CF7C, {0, 0}, 0},       {8, fn::func_8018FEDC, {0, 0, 0, 0}, 0},
        {9, fn::func_8017D22C, {0, 0, 0}, 0},    {11, fn::func_8018BBC0, {0, 0}, 0},
        {12, fn::func_8018BB00, {0, 0, 8, 0}, 2}, {13, fn::func_8017D3E8, {0, 0xE6018, 2, 0}, 4},
        {14, fn::func_8017D67C, {}, 0},          {16, fn::func_80182630, {0, 0, 0, 0}, 1},
    };
    constexpr uint32_t made = 0x80290000;
    auto make = [](uint8_t*, velkor_context* ctx) { returns(ctx, made); };
    for (const Case& c : cases) {
        Fake<fn::func_801924F4> m1(make);
        Fake<fn::func_8018F188> m2(make);
        Fake<fn::func_8017D010> m4(make);
        Fake<fn::func_8017CF7C> m7(make);
        Fake<fn::func_8018FEDC> m8(make);
        Fake<fn::func_8017D22C> m9(make);
        Fake<fn::func_8018BBC0> m11(make);
        Fake<fn::func_8018BB00> m12(make);
        Fake<fn::func_8017D3E8> m13(make);
        Fake<fn::func_8017D67C> m14(make);
        Fake<fn::func_80182630> m16(make);
        Fake<fn::func_801848E8> register_name;
        Harness h;
        // The slots hold recognisable values beforehand, so a zero found there must have been
        // written for the call.
        h.stack_args({0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD});
        h.args({c.maker, 0x80270000}).sets({reg::v0}).call(func_80184BF8);
        EXPECT_EQ(h.v0(), made);
        const auto& log = gvda::testing::call_log();
        // The maker runs first and its result goes to the registration together with the name, so
        // both calls must be present, in this order.
        ASSERT_EQ(log.size(), 2u) << "maker " << c.maker;
        EXPECT_EQ(log[0].callee, c.callee) << "maker " << c.maker;
        for (size_t i = 0; i < 4; ++i) { // arguments not listed are 0
            EXPECT_EQ(log[0].a[i], c.a[i]) << "maker " << c.maker << " a" << i;
        }
        for (uint32_t w = 0; w < c.stack_words; ++w) {
            EXPECT_EQ(log[0].stack[w], 0u) << "maker " << c.maker << " stack word " << w;
        }
        EXPECT_EQ(log[1].callee, fn::func_801848E8);
        EXPECT_EQ(log[1].a[0], made);
        EXPECT_EQ(log[1].a[1], 0x80270000u);
    }
}

// Covers the makers whose arguments are not plain integers. Number 5 takes zero floats, number 6 a
// double 1.0 on the stack with its high word 0x3FF00000 first, and number 10 a text that is first
// passed through func_80184B84.
TEST(Group11_122, FloatMakersAndTheModelMaker) {
    constexpr uint32_t made = 0x80290000;
    Fake<fn::func_8019764C> m5([](uint8_t*, velkor_context* ctx) { returns(ctx, made); });
    Fake<fn::func_80197764> m6([](uint8_t*, velkor_context* ctx) { returns(ctx, made); });
    Fake<fn::func_80184B84> format([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801BA090); });
    Fake<fn::func_8019797C> m10([](uint8_t*, velkor_context* ctx) { returns(ctx, made); });
    Fake<fn::func_801848E8> register_name;
    Harness h;
    h.args({5, 0x80270000}).sets({reg::v0}).call(func_80184BF8);
    EXPECT_EQ(m5.calls().at(0).f12, 0.0f);
    EXPECT_EQ(m5.calls().at(0).f14, 0.0f);
    EXPECT_EQ(m5.calls().at(0).a[2], 0u);
    h.args({6, 0x80270000}).sets({reg::v0}).call(func_80184BF8);
    EXPECT_EQ(m6.calls().at(0).stack[0], 0x3FF00000u);
    EXPECT_EQ(m6.calls().at(0).stack[1], 0u);
    h.args({10, 0x80270000}).sets({reg::v0}).call(func_80184BF8);
    EXPECT_EQ(format.calls().at(0).a[0], 0x80270000u);
    EXPECT_EQ(m10.calls().at(0).a[0], 0u);
    // The model maker gets the address returned by the formatting call, not the name given to the
    // handler.
    EXPECT_EQ(m10.calls().at(0).a[1], 0x801BA090u);
}

TEST(Group11_122, MakerFifteenIsAGroupMarkedAtThirtyAndRegisteredOnce) {
    Build b;
    const uint32_t name = b.text("sub");
    const uint32_t made = b.run(func_80184BF8, {15, name});
    // Kind 1 is a group. The word at +0x30 sets it apart, and a single registration shows that
    // making the group inside the maker does not take a second name.
    EXPECT_EQ(b.h.rdram.word(made + 0x0C), 1u);
    EXPECT_EQ(b.h.rdram.word(made + 0x30), 1u);
    EXPECT_EQ(b.register_name.calls().size(), 1u);
    EXPECT_EQ(b.h.rdram.word(name_count), 1u);
}

// The handler takes only a name and picks the maker itself. The returned object, the registered
// one and the current one must be the same, since later commands work on the current object.
TEST(Group11_122, TheGroupHandlerMakesANamedGroup) {
    FatalTrap trap; // a report fails the test instead of parking the thread
    Build b;
    const uint32_t name = b.text("parts");
    b.h.args({name}).sets({reg::v0}).call(func_80186CAC, {{memory, 0x1000}, {table, 0x100}, {name_count, 4},
                                                          {name_table, 4}, {current_object, 4}, {current_entry, 4},
                                                          {0x801B9FE4, 12}, {0x801BA01C, 4}});
    const uint32_t made = b.h.v0();
    EXPECT_EQ(b.h.rdram.word(made + 0x0C), 1u); // a group, of maker number 18
    EXPECT_EQ(b.object_named("parts"), made);
    EXPECT_EQ(b.h.rdram.word(current_object), made);
    EXPECT_EQ(b.register_name.calls().size(), 1u);
}

TEST(Group11_122, MakerSeventeenJoinsTheTopGroup) {
    Fake<fn::func_8017D2D4> m17([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80290000); });
    Fake<fn::func_8017DC14> append;
    Fake<fn::func_801848E8> register_name;
    Harness h;
    // This word holds the address of the top group. The append must receive that address as the
    // group and the object just made as the member.
    h.rdram.write_words(0x801B9D48, {0x80295000});
    h.args({17, 0x80270000}).sets({reg::v0}).call(func_80184BF8);
    ASSERT_EQ(append.calls().size(), 1u);
    EXPECT_EQ(append.calls()[0].a[0], 0x80295000u);
    EXPECT_EQ(append.calls()[0].a[1], 0x80290000u);
}

// Numbers above 18 and the number 0 are both refused, but with different reports, so the two cases
// have to be tested apart.
TEST(Group11_122, BadMakerNumbersAreFatal) {
    FatalTrap trap;
    Harness h;
    EXPECT_FATAL(h.args({19, 0}).call(func_80184BF8), 0x801B617C);
    EXPECT_FATAL(h.args({0, 0}).call(func_80184BF8), 0x801B6154);
}

// The registration order is g, x, in, y, and gathering depends on it. From g the routine takes the
// entries after it but passes over the group, so x and y are added and "in" is not.
TEST(Group11_122, SelectingGatheringAndAddingByName) {
    Build b;
    const uint32_t g = b.text("g"), x = b.text("x"), y = b.text("y"), inner = b.text("in");
    b.run(func_80184BF8, {18, g});
    b.run(func_80184BF8, {2, x});
    b.run(func_80184BF8, {18, inner}); // a group registered later: skipped by the gathering
    b.run(func_80184BF8, {2, y});
    b.h.args({x}).sets({reg::v0}).call(func_80186BFC, {{current_object, 4}, {current_entry, 4}});
    EXPECT_EQ(b.h.v0(), b.object_named("x"));
    // x was registered second, so its entry is one step of 20 bytes into the table.
    EXPECT_EQ(b.h.rdram.word(current_entry), table + 20);
    // Appends made before this point are left out of the comparison, so only the members added by
    // the gathering count.
    const size_t before = b.append.calls().size();
    b.run(func_80186CDC, {g});
    std::vector<uint32_t> added;
    for (size_t i = before; i < b.append.calls().size(); ++i) {
        EXPECT_EQ(b.append.calls()[i].a[0], b.object_named("g"));
        added.push_back(b.append.calls()[i].a[1]);
    }
    EXPECT_EQ(added, (std::vector<uint32_t>{b.object_named("x"), b.object_named("y")}));
    const size_t after = b.append.calls().size();
    b.run(func_80186CDC, {y}); // the last registered name: nothing to add
    EXPECT_EQ(b.append.calls().size(), after);
    // Adds the current object to the named group. It is still x, although gatherings ran in
    // between, so those must not leave another object selected.
    b.run(func_80186DE0, {inner});
    EXPECT_EQ(b.append.calls().back().a[0], b.object_named("in"));
    EXPECT_EQ(b.append.calls().back().a[1], b.object_named("x"));

    FatalTrap trap;
    const uint32_t missing = b.text("zz");
    // Each handler reports a missing name with its own message; the address of the format tells
    // which one stopped.
    EXPECT_FATAL(b.run(func_80186BFC, {missing}), 0x801B66DC);
    EXPECT_FATAL(b.run(func_80186CDC, {missing}), 0x801B68FC);
    EXPECT_FATAL(b.run(func_80186DE0, {missing}), 0x801B6920);
    EXPECT_FATAL(b.run(func_80184828, {missing}), 0x801B6044);
}

// With every helper faked, only the sequence of calls and the state words are tested. The suffix
// is saved before the numbered one is set and put back afterwards, so names outside the
// sub-assembly are not affected.
TEST(Group11_122, SubAssembliesOpenAndCloseAroundANumberedSuffix) {
    Fake<fn::func_80184BF8> make;
    Fake<fn::func_8018A530> property;
    Fake<fn::func_803224F0> print;
    Fake<fn::func_8018A590> opcode19;
    Fake<fn::func_801844A8> save_suffix;
    Fake<fn::func_8018435C> set_suffix;
    Fake<fn::func_80186CAC> group;
    Fake<fn::func_801844DC> restore_suffix;
    // The fake sets the current entry as a real selection would. The opening routine must copy it
    // to 0x801BA0C4 afterwards, and copying before the selection would pick up the old entry.
    Fake<fn::func_80186BFC> select([](uint8_t* rdram, velkor_context*) { sw(rdram, current_entry, 0x80288000); });
    Fake<fn::func_80186CDC> gather;
    Fake<fn::func_801861B0> opcode21;
    Harness h;
    // The counter goes from 4 to 5 before it is printed, so the suffix carries 5. The printed text
    // at 0x801BA0D8 is kept, and the closing routine sets the same suffix again from it.
    h.rdram.write_words(0x801BA0D0, {4});
    h.args({0x1234, 0x80270000}).call(func_8018468C, {{0x801BA0D0, 4}, {0x801BA0C0, 8}});
    struct Step {
        fn::Id callee;
        uint32_t a0;
    };
    const std::vector<Step> open = {{fn::func_80184BF8, 1},          {fn::func_8018A530, 2},
                                    {fn::func_803224F0, 0x801BA0D8}, {fn::func_8018A590, 4},
                                    {fn::func_801844A8, 0},          {fn::func_8018435C, 0x801BA0D8},
                                    {fn::func_80186CAC, 0x80270000}, {fn::func_801844DC, 0},
                                    {fn::func_80186BFC, 0x80270000}};
    // Compares the calls of the latest run only: closing expects six, not the nine of the opening
    // as well. An expected a0 of 0 means the argument is not compared. The size check returns from
    // this lambda alone, so the rest of the test still runs.
    auto check = [](const std::vector<Step>& steps) {
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(log[i].callee, steps[i].callee) << i;
            if (steps[i].a0 != 0) {
                EXPECT_EQ(log[i].a[0], steps[i].a0) << i;
            }
        }
    };
    check(open);
    EXPECT_EQ(print.calls().at(0).a[1], 0x801B6040u);
    EXPECT_EQ(print.calls().at(0).a[2], 5u);
    EXPECT_EQ(make.calls().at(0).a[1], 0x80270000u);
    EXPECT_EQ(h.rdram.word(0x801BA0C4), 0x80288000u);

    h.args({0x80270000}).call(func_80184740, {{0x801BA0C0, 8}});
    // The selection comes before the suffix is set because the sub-assembly's own name was used
    // without it. The parts are then gathered under the numbered suffix.
    check({{fn::func_80186BFC, 0x80270000},
           {fn::func_801844A8, 0},
           {fn::func_8018435C, 0x801BA0D8},
           {fn::func_80186CDC, 0x80270000},
           {fn::func_801861B0, 0x80270000},
           {fn::func_801844DC, 0}});
    // Closing clears the remembered entry, which marks that no sub-assembly is open.
    EXPECT_EQ(h.rdram.word(0x801BA0C4), 0u);
}

TEST(Group11_122, ACopyIsRegisteredUnderAGeneratedName) {
    Build b;
    const uint32_t x = b.text("x");
    b.run(func_80184BF8, {2, x});
    // The copy gets an address of its own, so the checks can tell it from the object that was
    // looked up.
    Fake<fn::func_8019A024> copy([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80299000); });
    b.run(func_80184828, {x});
    EXPECT_EQ(copy.calls().at(0).a[0], b.object_named("x"));
    EXPECT_EQ(b.register_name.calls().back().a[0], 0x80299000u);
    // A null name asks the registration to generate one. The registration also makes the copy
    // current, so following commands change the copy and not x.
    EXPECT_EQ(b.register_name.calls().back().a[1], 0u);
    EXPECT_EQ(b.h.rdram.word(current_object), 0x80299000u);
}

TEST(Group11_122, TheCheckWantsANamedEntryAndACurrentObjectOfKindFour) {
    FatalTrap trap;
    Build b;
    const uint32_t x = b.text("x"), g = b.text("g");
    // Without a current object the check stops before it looks at anything else, so even a valid
    // name would not help.
    b.h.rdram.write_words(current_object, {0});
    EXPECT_FATAL(b.run(func_80184EFC, {x}), 0x801B619C);
    b.run(func_80184BF8, {2, x});
    b.run(func_80184EFC, {x}); // passes: a node of kind 4
    EXPECT_FATAL(b.run(func_80184EFC, {b.text("none")}), 0x801B61C0);
    // The new group becomes current while x remains a valid name. The report must therefore come
    // from the kind of the current object, not from the named one.
    b.run(func_80184BF8, {18, g});
    const auto report = menu_test::fatal_of([&] { b.run(func_80184EFC, {x}); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->format, 0x801B61E0u);
    EXPECT_EQ(report->a1, 0x801B6214u);
    // g is the second entry, at table + 20. Names lie at the start of an entry, so this address
    // also serves as the text of the name. The last argument is the kind found, 1 for a group.
    EXPECT_EQ(report->a2, table + 20);
    EXPECT_EQ(report->a3, 1u);
}

// The source s is registered last and so is the current object that gets attached. Flags 0 store
// only the link, while flags 9 also pass on the difference of the two positions.
TEST(Group11_122, AttachingStoresFlagsAndTargetAndPassesTheOffsetWhenAsked) {
    Build b;
    const uint32_t s_name = b.text("s"), t_name = b.text("t");
    const uint32_t t = b.run(func_80184BF8, {2, t_name});
    const uint32_t s = b.run(func_80184BF8, {2, s_name});
    // The position reader of the accessors: the current object's +0x14 triple.
    Fake<fn::func_80188B7C> position([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t object = lw(rdram, current_object);
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, object + 0x14 + i));
        }
    });
    Fake<fn::func_801881B8> offset_handler;
    b.h.rdram.write_words(s + 0x14, {f32_to_bits(5.0f), f32_to_bits(1.0f), f32_to_bits(-2.0f)});
    b.h.rdram.write_words(t + 0x14, {f32_to_bits(2.0f), f32_to_bits(1.5f), f32_to_bits(-2.0f)});

    b.h.args({0, t_name}).call(func_8018536C, {{memory, 0x4000}, {current_object, 4}, {current_entry, 4},
                                               {0x801BA0C8, 8}, {0x801B9FE4, 0x40}, {0x801BA01C, 4}});
    EXPECT_TRUE(position.calls().empty());
    EXPECT_TRUE(offset_handler.calls().empty());
    EXPECT_EQ(b.h.rdram.word(s + 0x1FC), 0u);
    EXPECT_EQ(b.h.rdram.word(s + 0x20C), t);
    const uint32_t group = b.h.rdram.word(t + 0x1F8);
    EXPECT_EQ(b.h.rdram.word(group + 0x28), 1);

    b.run(func_8018536C, {9, t_name}); // again, with an offset: no second membership
    // The target's group already holds s, so attaching again renews the flags but leaves the count
    // at 1.
    EXPECT_EQ(b.h.rdram.word(group + 0x28), 1);
    EXPECT_EQ(b.h.rdram.word(s + 0x1FC), 9u);
    ASSERT_EQ(offset_handler.calls().size(), 1u);
    // The offset is source minus target: (5 - 2, 1 - 1.5, -2 + 2) = (3, -0.5, 0). It is read
    // through the recorded address after the run, so the buffer must not have been rewritten
    // since.
    EXPECT_EQ(menu_test::vec3_at(b.h.rdram, offset_handler.calls()[0].a[0]), (std::array<float, 3>{3.0f, -0.5f, 0.0f}));
    EXPECT_EQ(b.h.rdram.word(current_object), s); // restored after reading the target

    // A null name ends the routine before any work, even with flags that are not 0.
    b.run(func_8018536C, {1, 0}); // no name: nothing
    EXPECT_EQ(offset_handler.calls().size(), 1u);
}

TEST(Group11_122, AttachmentFailures) {
    FatalTrap trap;
    Build b;
    const uint32_t t_name = b.text("t"), g_name = b.text("g");
    b.run(func_80184BF8, {2, t_name});
    const uint32_t g = b.run(func_80184BF8, {18, g_name});
    b.h.rdram.write_words(current_object, {0});
    // The current object is checked before the name, so a valid name still gives this report.
    EXPECT_FATAL(b.run(func_8018536C, {0, t_name}), 0x801B62C4);
    b.run(func_80186BFC, {t_name});
    EXPECT_FATAL(b.run(func_8018536C, {0, b.text("none")}), 0x801B62E8);
    // This routine takes the target as an address and needs no look-up. The node t is current
    // here, so only the group passed as the target can cause the report.
    EXPECT_FATAL(b.run(func_80184FC4, {0, g}), 0x801B6244); // a group is no target
    b.run(func_80186BFC, {g_name});
    // Now the target is a node and the current object is the group, so the report concerns the
    // source and carries its kind, 1.
    const auto report = menu_test::fatal_of([&] { b.run(func_80184FC4, {0, b.object_named("t")}); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->format, 0x801B6284u);
    EXPECT_EQ(report->a1, 0x801B62B8u);
    EXPECT_EQ(report->a3, 1u);
    b.h.rdram.write_words(current_object, {0});
    // The inner routine makes its own check for a current object, with a report different from the
    // one given by the routine that takes a name.
    EXPECT_FATAL(b.run(func_80184FC4, {0, b.object_named("t")}), 0x801B6220);
}
