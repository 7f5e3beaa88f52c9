// View regions, per-stage view rules and sequence requests.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <functional>
#include <map>
#include <memory>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t area = 0x80300200;
constexpr uint32_t table = 0x80310000;
// Holds one table pointer per stage, four bytes each, so stage 5 is at tables + 20. A zero pointer
// means that the stage has no regions.
constexpr uint32_t tables = 0x8032ECB0;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t previous_mode = 0x8033C78A;
constexpr uint32_t level = 0x8032DDF8;
constexpr uint32_t code = 0x8032DF38;
constexpr uint32_t floor_height = 0x8033C5EC;
constexpr uint32_t floor_type = 0x8033C5F0;
constexpr uint32_t setting = 0x8033C6D5;
constexpr uint32_t yaw776 = 0x8033C776;
constexpr uint32_t stage_value = 0x8033BAC8;
constexpr uint32_t fixed_point = 0x8032DF6C;
constexpr uint32_t routine_base = 0x80400000;

const std::initializer_list<Range> changes = {{view, 0x70}, {flags, 2}, {previous_mode, 2}, {setting, 1}, {yaw776, 2},
                                              {0x8033CA5C, 2}, {0x8032DF50, 0x10}, {0x8033C690, 2}};

// An area of -1 marks a default region, which is run without a box test. Other regions are tested
// only when their area equals the subject's. Centres must differ within a list because they serve
// as keys.
struct Region {
    int8_t area;
    int16_t centre_x; // identifies the region to the inside test
    bool inside;
};

struct WalkKit {
    Harness h;
    std::map<int16_t, bool> inside;
    std::vector<uint32_t> ran; // routine addresses, in order
    uint16_t walk_flags = 0;   // what func_8028D92C leaves in view_flags
    uint8_t mode_seen = 0;
    std::vector<std::unique_ptr<IndirectFake>> routines;

    // Runs in the middle of the walk, so it captures the mode that the walk is working on and can
    // plant flag bits after the walk has begun.
    Fake<fn::func_8028D92C> allow{[this](uint8_t* r, velkor_context* c) {
        mode_seen = lbu(r, gpr(c, reg::a0));
        sh(r, flags, walk_flags);
    }};
    // Recovers the region from its centre x, which the walk has converted to float. A centre that
    // was never planted answers as outside, because the map creates a false entry for it.
    Fake<fn::func_8028A8E8> box{[this](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a0), target + 4);
        const int16_t key = static_cast<int16_t>(lwc1(r, gpr(c, reg::a1)));
        sub16::returns_v0(c, inside[key] ? 1 : 0);
    }};

    // Sets up a walk that finds its regions: stage 5 has the table, the subject is in area 3 and
    // the view is in mode 1. A test overrides just what it varies.
    WalkKit() {
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_words(0x8032DDCC, {area});
        h.rdram.write({area}, {3});
        h.rdram.write({view}, {1});
        h.rdram.write_f32(target + 8, 500.0f);
        set16(level, 5);
        h.rdram.write_words(tables + 4 * 5, {table});
        h.rdram.write_words(0x8033CBD0, {view});
    }
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    // Plants the regions at `at` and a fake routine for each (routine_base + 0x100 * i).
    void regions(uint32_t at, const std::vector<Region>& list, std::function<void(uint8_t*, velkor_context*)> also = {}) {
        for (size_t i = 0; i < list.size(); ++i) {
            const uint32_t e = at + 24 * static_cast<uint32_t>(i);
            const uint32_t routine = routine_base + 0x100 * static_cast<uint32_t>(i);
            const Region& g = list[i];
            // The bytes after the area are non-zero, so reading more than the one signed byte
            // would give a different area.
            h.rdram.write({e}, {static_cast<uint8_t>(g.area), 0xAA, 0xBB, 0xCC});
            h.rdram.write_words(e + 4, {routine});
            // Centre x, y and z, three half extents and an angle, starting at offset 8 of the
            // 24-byte entry. 0xFF38 is -200 as a signed halfword.
            const uint16_t s[] = {static_cast<uint16_t>(g.centre_x), 0xFF38, 300, 40, 50, 60, 0x1234};
            for (uint32_t k = 0; k < 7; ++k) set16(e + 8 + 2 * k, s[k]);
            inside[g.centre_x] = g.inside;
            // The fakes are kept through pointers so that growing the vector does not move them.
            // Their callbacks refer to this kit, so it has to stay in place while they exist.
            routines.push_back(std::make_unique<IndirectFake>(routine, [this, routine, also](uint8_t* r, velkor_context* c) {
                EXPECT_EQ(gpr(c, reg::a0), view);
                ran.push_back(routine);
                if (also) also(r, c);
            }));
        }
        // The list ends at an entry whose routine word is zero; the area byte plays no part in the
        // end mark.
        h.rdram.write_words(at + 24 * static_cast<uint32_t>(list.size()) + 4, {0});
    }
    uint32_t walk() {
        h.args({view}).sets({reg::v0}).call(func_8028EEB0, changes);
        return h.v0();
    }
};

uint32_t routine(int i) { return routine_base + 0x100 * static_cast<uint32_t>(i); }

} // namespace

TEST(Group16_142, RegionsOfTheSubjectsAreaRunWhileItIsInside) {
    struct Case {
        const char* what;
        std::vector<Region> list;
        std::vector<uint32_t> ran;
        size_t box_tests;
    };
    // A default runs unless an area region has already run before it in the list. That is why it
    // runs when placed first, is skipped after a hit and runs after a miss. A default is not
    // itself a hit, so two in a row both run.
    const std::vector<Case> cases = {
        {"inside", {{3, 10, true}}, {routine(0)}, 1},
        {"outside", {{3, 10, false}}, {}, 1},
        {"another area", {{4, 10, true}, {2, 20, true}}, {}, 0},
        {"two boxes", {{3, 10, true}, {3, 20, true}}, {routine(0), routine(1)}, 2},
        {"default before", {{-1, 5, false}, {3, 10, true}}, {routine(0), routine(1)}, 1},
        {"default after", {{3, 10, true}, {-1, 5, false}}, {routine(0)}, 1},
        {"default after a miss", {{3, 10, false}, {-1, 5, false}}, {routine(1)}, 1},
        {"two defaults", {{-1, 5, false}, {-1, 6, false}}, {routine(0), routine(1)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkKit k;
        k.regions(table, c.list);
        EXPECT_EQ(k.walk(), 1u);
        EXPECT_EQ(k.ran, c.ran);
        ASSERT_EQ(k.box.calls().size(), c.box_tests);
        if (c.box_tests > 0) {
            const auto& b = k.box.calls()[0];
            EXPECT_EQ(b.a[3] & 0xFFFF, 0x1234u);
        }
    }
}

TEST(Group16_142, TheBoxIsGivenAsFloats) {
    WalkKit k;
    k.regions(table, {{3, -700, true}});
    std::array<float, 6> seen{};
    // Declared after the kit, this fake answers in place of the kit's own. It reads the vectors
    // during the call because their addresses are supplied by the caller.
    Fake<fn::func_8028A8E8> box{[&](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) {
            seen[i] = lwc1(r, gpr(c, reg::a1) + 4 * i);
            seen[3 + i] = lwc1(r, gpr(c, reg::a2) + 4 * i);
        }
        sub16::returns_v0(c, 1);
    }};
    k.walk();
    EXPECT_EQ(seen, (std::array<float, 6>{-700.0f, -200.0f, 300.0f, 40.0f, 50.0f, 60.0f}));
    EXPECT_EQ(k.ran, (std::vector<uint32_t>{routine(0)}));
}

TEST(Group16_142, TheBoxHalfExtentsAreSigned) {
    WalkKit k;
    k.regions(table, {{3, -700, true}});
    // Offsets 0x0E and 0x12 are the first and third half extents. 0xFFF0 must become -16 and
    // 0x8000 must become -32768, as unsigned reads would give 65520 and 32768.
    k.set16(table + 0x0E, 0xFFF0);
    k.set16(table + 0x12, 0x8000);
    std::array<float, 3> seen{};
    Fake<fn::func_8028A8E8> box{[&](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) seen[i] = lwc1(r, gpr(c, reg::a2) + 4 * i);
        sub16::returns_v0(c, 0);
    }};
    k.walk();
    EXPECT_EQ(seen, (std::array<float, 3>{-16.0f, 50.0f, -32768.0f}));
}

TEST(Group16_142, StagesAbove40UseTheTableOfStage40) {
    struct Case {
        int16_t level;
        bool uses_40;
    };
    // 40 is the highest index used, so 41 and 1000 share its table. Stage 39 has its own table,
    // whose first routine word is zero, and therefore runs nothing.
    for (const Case& c : {Case{40, true}, Case{41, true}, Case{1000, true}, Case{39, false}}) {
        SCOPED_TRACE(c.level);
        WalkKit k;
        k.set16(level, static_cast<uint16_t>(c.level));
        k.h.rdram.write_words(tables + 4 * 40, {table});
        k.h.rdram.write_words(tables + 4 * 39, {table + 0x100});
        k.regions(table, {{3, 10, true}});
        k.h.rdram.write_words(table + 0x104, {0});
        k.walk();
        EXPECT_EQ(k.ran.size(), c.uses_40 ? 1u : 0u);
    }
}

TEST(Group16_142, TheRegionsOffBitStopsRoutinesAndRulesAndIsClearedAfter) {
    // Bit 0x1000 arrives from the fake callee, after the walk has started. It suppresses even the
    // default region, and only that bit is removed at the end, so 0x1003 leaves 3.
    for (uint16_t f : {0x1000, 0x1003}) {
        WalkKit k;
        k.walk_flags = f;
        k.regions(table, {{3, 10, true}, {-1, 5, false}});
        // Code 369 normally sets the byte at 0x8033C6D5 to 2, so finding 0 there proves that the
        // stage rule was skipped.
        k.h.rdram.write_words(code, {369});
        k.walk();
        EXPECT_TRUE(k.ran.empty());
        EXPECT_EQ(k.h.rdram.byte(setting), 0u);
        EXPECT_EQ(k.h.rdram.half(flags), f & ~0x1000);
    }
    // a routine that sets it stops the routines after it and the rule
    WalkKit k;
    k.regions(table, {{3, 10, true}, {3, 20, true}}, [](uint8_t* r, velkor_context*) { sh(r, flags, 0x1002); });
    k.h.rdram.write_words(code, {369});
    k.walk();
    EXPECT_EQ(k.ran, (std::vector<uint32_t>{routine(0)}));
    EXPECT_EQ(k.h.rdram.byte(setting), 0u);
    EXPECT_EQ(k.h.rdram.half(flags), 0x0002u);
}

TEST(Group16_142, ModeSixWalksOnTheSavedModeAndIsRestored) {
    struct Case {
        uint8_t mode;
        uint8_t set_by_region; // 0: none
        uint32_t v0;
        uint16_t previous_after;
    };
    // In mode 6 the walk works on the low byte of the saved mode, 2 from 0x0102. Whatever mode
    // results is saved back as an unsigned halfword, so 0x85 becomes 0x0085, and the view returns
    // to 6. In other modes a region's change stays in the view and the saved mode is untouched.
    for (const Case& c : {Case{6, 0, 6, 2}, Case{6, 5, 6, 5}, Case{1, 5, 5, 0x0102}, Case{7, 0, 7, 0x0102},
                          Case{6, 0x85, 6, 0x0085}}) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << int(c.set_by_region));
        WalkKit k;
        k.h.rdram.write({view}, {c.mode});
        k.set16(previous_mode, 0x0102);
        const uint8_t to = c.set_by_region;
        // The region is inside only when a mode is to be set, so with 0 its routine never runs and
        // cannot write mode 0.
        k.regions(table, {{3, 10, to != 0}}, [to](uint8_t* r, velkor_context*) { sb(r, view, to); });
        EXPECT_EQ(k.walk(), c.v0);
        EXPECT_EQ(k.mode_seen, c.mode == 6 ? 2u : c.mode);
        EXPECT_EQ(k.h.rdram.byte(view), c.v0);
        EXPECT_EQ(k.h.rdram.half(previous_mode), c.previous_after);
    }
}

// A zero table pointer skips the regions alone: no box is tested, yet the rule for code 369 still
// stores its 2.
TEST(Group16_142, NoTableStillAppliesTheRule) {
    WalkKit k;
    k.h.rdram.write_words(tables + 4 * 5, {0});
    k.h.rdram.write_words(code, {369});
    k.walk();
    EXPECT_TRUE(k.box.calls().empty());
    EXPECT_EQ(k.h.rdram.byte(setting), 2u);
}

TEST(Group16_142, RulesByStageArea) {
    using Want = std::vector<std::pair<fn::Id, std::vector<uint32_t>>>;
    struct Case {
        int32_t code;
        uint16_t type = 0;
        uint32_t state = 0;
        float ty = 500.0f, fh = 0.0f;
        uint8_t mode = 1;
        int16_t stage = 0;
        uint32_t ed30 = 0, same = 1;
        Want want = {};
        uint8_t setting = 0, second = 0;
        uint16_t yaw = 0x1111;
    };
    const fn::Id change = fn::func_80286088, ed30 = fn::func_8028ED30, d5fc = fn::func_8028D5FC, d698 = fn::func_8028D698,
                 ed98 = fn::func_8028ED98, same = fn::func_80289198;
    const uint32_t p = fixed_point, x = f32_to_bits(210.0f), y = f32_to_bits(420.0f), z = f32_to_bits(3109.0f);
    // Names the type for the braced list, so that a row can use designated initialisers and list
    // only the fields that differ from the defaults. The designators must follow the order of
    // declaration in Case.
    auto c = [](Case v) { return v; };
    // Rows pair each limit with a value beside it. For 65 the point check comes first, and the
    // change then needs y below 1800. For 370 a floor above 800 asks for mode 14 and takes
    // precedence over mode 16, which is seen with the floor at exactly 800 and y under 800. Modes
    // 3 and 8 block the change but not the setting.
    const std::vector<Case> cases = {
        c({.code = 65, .ty = 1799.5f, .want = {{same, {p, x, y, z}}, {change, {view, 4, 30}}}}),
        c({.code = 65, .ty = 1800.0f, .want = {{same, {p, x, y, z}}}}),
        c({.code = 65, .ty = 0.0f, .same = 0, .want = {{same, {p, x, y, z}}}}),
        c({.code = 129, .want = {{ed30, {view, 1}}}}),
        c({.code = 130, .want = {{ed30, {view, 2}}}}),
        c({.code = 225, .want = {{ed30, {view, 2}}}}),
        c({.code = 145, .ed30 = 1, .want = {{ed30, {view, 0}}}}),
        c({.code = 145, .type = 101, .want = {{ed30, {view, 0}}, {d5fc, {view}}}}),
        c({.code = 145, .mode = 4, .want = {{ed30, {view, 0}}, {change, {view, 1, 60}}}}),
        c({.code = 145, .mode = 2, .want = {{ed30, {view, 0}}, {d698, {view, 60}}}}),
        c({.code = 177, .type = 27, .second = 1}),
        c({.code = 177, .type = 28}),
        c({.code = 178, .type = 28, .second = 4}),
        c({.code = 178, .type = 27}),
        c({.code = 210, .want = {{ed98, {view}}}}),
        c({.code = 369, .setting = 2}),
        c({.code = 370, .state = 0x00100000, .want = {{change, {view, 14, 60}}}, .setting = 16}),
        c({.code = 370, .fh = 800.5f, .want = {{change, {view, 14, 60}}}, .setting = 16}),
        c({.code = 370, .ty = 799.5f, .fh = 800.0f, .want = {{change, {view, 16, 60}}}, .setting = 16}),
        c({.code = 370, .ty = 800.0f, .fh = 800.0f, .setting = 16}),
        c({.code = 370, .state = 0x00100000, .mode = 3, .setting = 16}),
        c({.code = 370, .state = 0x00100000, .mode = 8, .setting = 16}),
        c({.code = 385, .state = 1192, .want = {{change, {view, 9, 60}}}}),
        c({.code = 385, .type = 101, .stage = 1, .want = {{d5fc, {view}}}}),
        c({.code = 385, .type = 101, .stage = 2, .want = {{d698, {view, 60}}}}),
        c({.code = 385, .type = 105, .want = {{change, {view, 14, 90}}}, .yaw = 0x4000}),
        c({.code = 385, .type = 3, .want = {{d698, {view, 60}}}}),
        c({.code = 386, .type = 101}),
        c({.code = 0x10000 + 369}),
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.code << " type " << t.type << " mode " << int(t.mode) << " y " << t.ty);
        WalkKit k;
        // With no region table, the recorded calls and stored values come from the stage rule
        // alone.
        k.h.rdram.write_words(tables + 4 * 5, {0});
        k.h.rdram.write_words(code, {static_cast<uint32_t>(t.code)});
        k.set16(floor_type, t.type);
        k.h.rdram.write_words(target, {t.state});
        k.h.rdram.write_f32(target + 8, t.ty);
        k.h.rdram.write_f32(floor_height, t.fh);
        k.h.rdram.write({view}, {t.mode});
        k.set16(stage_value, static_cast<uint16_t>(t.stage));
        k.set16(yaw776, 0x1111);
        Fake<fn::func_80286088> f_change;
        Fake<fn::func_8028ED30> f_ed30{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, t.ed30); }};
        Fake<fn::func_8028D5FC> f_d5fc;
        Fake<fn::func_8028D698> f_d698;
        Fake<fn::func_8028ED98> f_ed98;
        Fake<fn::func_80289198> f_same{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, t.same); }};
        call_log().clear();
        k.walk();
        Want got;
        for (const auto& call : call_log()) {
            // Every walk makes this call before the rules, so it is left out of the comparison.
            if (call.callee == fn::func_8028D92C) continue;
            std::vector<uint32_t> args;
            // Only as many registers as the callee takes are compared, since the rest may hold
            // leftovers. Later arguments are cut to 16 bits, except for the point check, whose
            // arguments are an address and full float patterns.
            const size_t n = call.callee == same ? 4 : call.callee == change ? 3 : (call.callee == d5fc || call.callee == ed98) ? 1 : 2;
            for (size_t i = 0; i < n; ++i) args.push_back(i > 0 && call.callee != same ? (call.a[i] & 0xFFFF) : call.a[i]);
            got.push_back({call.callee, args});
        }
        EXPECT_EQ(got, t.want);
        EXPECT_EQ(k.h.rdram.byte(setting), t.setting);
        EXPECT_EQ(k.h.rdram.byte(view + 1), t.second);
        EXPECT_EQ(k.h.rdram.half(yaw776), t.yaw);
    }
}

TEST(Group16_142, UpdateStepRunsTheWalkAndTheFixedPointModes) {
    struct Case {
        uint8_t mode;
        uint32_t state;
        bool stops_sequence;
    };
    // The subject's state alone decides whether the sequence stops: 0x1320, 0x1321 and 0x1331 keep
    // it and the other states here end it. Modes 12 and 13 are paired with both outcomes to show
    // that the mode does not matter.
    for (const Case& c : {Case{13, 0x1331, false}, Case{12, 0x1320, false}, Case{1, 0x1321, false}, Case{13, 0x1322, true},
                          Case{2, 0, true}, Case{12, 0x00001330, true}}) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << std::hex << c.state);
        WalkKit k;
        k.h.rdram.write_words(tables + 4 * 5, {0});
        k.h.rdram.write({view}, {c.mode});
        k.h.rdram.write({view + 0x30}, {7});
        k.h.rdram.write_words(target, {c.state});
        k.set16(view + 0x3A, 0x2222);
        k.set16(0x8033CA5C, 0x0042);
        Fake<fn::func_8029051C> clear_lean;
        Fake<fn::func_80282280> mode13{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0xFFFF9013); }};
        Fake<fn::func_80281904> mode12{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x1012); }};
        call_log().clear();
        k.h.args({view}).call(func_80299404, changes);
        ASSERT_EQ(clear_lean.calls().size(), 1u);
        EXPECT_EQ(clear_lean.calls()[0].a[0], view);
        // The front of the log must be this callee, so it runs ahead of the walk and the mode
        // functions.
        EXPECT_EQ(call_log().front().callee, fn::func_8029051C);
        EXPECT_EQ(k.allow.calls().size(), 1u);
        ASSERT_EQ(mode13.calls().size(), c.mode == 13 ? 1u : 0u);
        ASSERT_EQ(mode12.calls().size(), c.mode == 12 ? 1u : 0u);
        for (const auto* calls : {&mode13.calls(), &mode12.calls()}) {
            if (calls->empty()) continue;
            EXPECT_EQ((*calls)[0].a[0], view);
            EXPECT_EQ((*calls)[0].a[1], view + 4);
            EXPECT_EQ((*calls)[0].a[2], view + 0x10);
        }
        // The mode function's result is cut to its low half, 0xFFFF9013 to 0x9013, and stored at
        // view + 0x3A. That field is then copied to view + 0x02, so modes without such a function
        // copy the 0x2222 already there.
        const uint16_t yaw = c.mode == 13 ? 0x9013 : c.mode == 12 ? 0x1012 : 0x2222;
        EXPECT_EQ(k.h.rdram.half(view + 0x3A), yaw);
        EXPECT_EQ(k.h.rdram.half(view + 0x02), yaw);
        // Stopping stores 0x8000 outright, since ORing it into 0x0042 would leave 0x8042. It also
        // clears the byte at view + 0x30.
        EXPECT_EQ(k.h.rdram.half(0x8033CA5C), c.stops_sequence ? 0x8000u : 0x0042u);
        EXPECT_EQ(k.h.rdram.byte(view + 0x30), c.stops_sequence ? 0u : 7u);
    }
}

TEST(Group16_142, SequenceRequestsAndTheirResult) {
    struct Case {
        const char* what;
        uint32_t id;
        uint8_t running, pending, last, result;
        uint32_t parameter;
        uint32_t v0;
        bool requests;
        uint16_t parameter_after;
        uint8_t last_after;
    };
    // With nothing running or pending, a last id equal to the low byte of the request returns its
    // result once and clears the id, so 0x1205 matches 5. Otherwise a new request is made and 0
    // returned. The parameter keeps its low half, except that 0xFFFF becomes 1. While busy,
    // nothing changes and a finished id stays for later.
    const Case cases[] = {
        {"ended", 5, 0, 0, 5, 0x81, 9, 0x81, false, 0x7777, 0},
        {"ended, low byte", 0x1205, 0, 0, 5, 2, 9, 2, false, 0x7777, 0},
        {"ended, an id above 127", 163, 0, 0, 163, 4, 9, 4, false, 0x7777, 0},
        {"another ended", 5, 0, 0, 6, 2, 9, 0, true, 9, 0},
        {"none ended", 5, 0, 0, 0, 2, 0x12340003, 0, true, 3, 0},
        {"parameter -1", 5, 0, 0, 0, 2, 0xFFFFFFFF, 0, true, 1, 0},
        {"parameter low half -1", 5, 0, 0, 0, 2, 0x0000FFFF, 0, true, 1, 0},
        {"a sequence runs", 5, 3, 0, 5, 2, 9, 0, false, 0x7777, 5},
        {"a request is pending", 5, 0, 4, 5, 2, 9, 0, false, 0x7777, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkKit k;
        k.h.rdram.write({view + 0x30}, {c.running});
        k.h.rdram.write({0x8032DF50}, {c.pending});
        k.h.rdram.write({0x8032DF54}, {c.last});
        k.h.rdram.write({0x8032DF5C}, {c.result});
        // A marker that no row passes as its parameter, so finding it afterwards means that no
        // parameter was stored.
        k.set16(0x8033C690, 0x7777);
        // Imitates the callee's writes: the id becomes pending and the last id is cleared. The
        // zero expected there after a request therefore comes from this fake, while in the ended
        // rows the tested function clears it.
        Fake<fn::func_8028FE24> request{[](uint8_t* r, velkor_context* ctx) {
            sb(r, 0x8032DF50, static_cast<uint8_t>(gpr(ctx, reg::a0)));
            sb(r, 0x8032DF54, 0);
            sw(r, 0x8032DF24, gpr(ctx, reg::a1));
            sw(r, 0x8033CBC8, 0);
        }};
        k.h.args({c.id, 0x80345678, c.parameter}).sets({reg::v0}).call(func_8028FF04, {{0x8032DF20, 0x40}, {0x8033C690, 2}, {0x8033CBC8, 4}});
        EXPECT_EQ(k.h.v0(), c.v0);
        ASSERT_EQ(request.calls().size(), c.requests ? 1u : 0u);
        if (c.requests) {
            EXPECT_EQ(request.calls()[0].a[0] & 0xFF, c.id & 0xFF);
            EXPECT_EQ(request.calls()[0].a[1], 0x80345678u);
            EXPECT_EQ(k.h.rdram.byte(0x8032DF50), c.id & 0xFF);
        }
        EXPECT_EQ(k.h.rdram.half(0x8033C690), c.parameter_after);
        EXPECT_EQ(k.h.rdram.byte(0x8032DF54), c.last_after);
    }
}
