// Build handlers: setters of the current object, by kind.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;

namespace {

constexpr uint32_t current_object = 0x801A83E4;
// The word stored here comes back as a2 of the refused-kind report. Current plants one value and
// that test replaces it, so a setter that reported a fixed address would fail there.
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t object = 0x80290000;
constexpr uint32_t named = 0x80295000;
constexpr uint32_t entry = 0x80280000;
constexpr uint32_t name = 0x80270000;
constexpr uint32_t missing = 0x80270010;
constexpr uint32_t value_word = 0x80271000;

struct Write {
    uint32_t offset;
    uint32_t value;
};

// Each case builds its own current object of one kind, with fakes for the routines the setters
// call. A name resolves in steps: look_up returns entry, the word at entry + 8 is named, and the
// word at named + 0x20 is 0xABCD. These values all differ, so a setter that stops a step early or
// goes a step too far stores a visibly wrong word.
struct Current {
    Harness h;
    // Zero in v0 means "not found". Any argument other than missing finds entry, so a test of
    // something else can pass any other address.
    Fake<fn::func_80184510> look_up{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == missing ? 0 : entry);
    }};
    Fake<fn::func_80185A18> refresh_16;
    Fake<fn::func_8018545C> refresh_10000;
    Fake<fn::func_80187794> position_256;
    Fake<fn::func_8017B1A4> link;
    Fake<fn::func_8017B538> pair;
    // The kind goes to object + 0x0C, the field that selects a setter's branch, so a test must not
    // plant another value at that offset.
    explicit Current(uint32_t kind) {
        h.rdram.write_words(current_object, {object});
        h.rdram.write_words(current_entry, {0x801BA098});
        h.rdram.write_words(object + 0x0C, {kind});
        h.rdram.write_words(entry + 8, {named});
        h.rdram.write_words(named + 0x20, {0xABCD});
        h.rdram.write_words(value_word, {0x77});
    }
};

// These are single-precision bit patterns, because stored floats are compared as words.
constexpr uint32_t X = 0x3F800000, Y = 0x40000000, Z = 0x40400000; // 1, 2, 3

} // namespace

TEST(Group11_123, EachSetterWritesTheFieldsOfTheCurrentObjectsKind) {
    // Arg selects what the argument registers hold: a name to look up, the address of a word to
    // read, a null address, the plain value 0x55, or a vector of three or two floats.
    enum class Arg { name, value_at, none_at, b, xyz, xy };
    struct Case {
        velkor_func_t* func;
        Arg arg;
        uint32_t kind;
        std::vector<Write> writes;
        fn::Id refresh; // fn::count: none
    };
    const fn::Id none = fn::count;
    // The kind decides both where and how often a value is stored: func_801861B0 writes named
    // twice for kind 0x20 but once for 0x2000. func_801868A4 stores the word behind its argument,
    // 0x77, and stores 0 when the address is null. func_80186588 follows the name one step further
    // than the other setters and stores 0xABCD.
    const std::vector<Case> cases = {
        {func_80186E74, Arg::xyz, 0x4, {{0x14, X}, {0x18, Y}, {0x1C, Z}, {0x3C, X}, {0x40, Y}, {0x44, Z}, {0x54, X}, {0x58, Y}, {0x5C, Z}}, none},
        {func_80186E74, Arg::xyz, 0x8, {{0x20, X}, {0x24, Y}, {0x28, Z}}, none},
        {func_80186E74, Arg::xyz, 0x20, {{0x14, X}, {0x18, Y}, {0x1C, Z}, {0x20, X}, {0x24, Y}, {0x28, Z}}, none},
        {func_80186E74, Arg::xyz, 0x100, {{0x14, X}, {0x18, Y}, {0x1C, Z}}, fn::func_80187794},
        {func_80186E74, Arg::xyz, 0x200, {{0x14, X}, {0x18, Y}, {0x1C, Z}}, none},
        {func_801868A4, Arg::value_at, 0x2, {{0xF0, 0x77}}, none},
        {func_801868A4, Arg::value_at, 0x4, {{0x20, 0x77}, {0x1C8, 0}}, none},
        {func_801868A4, Arg::value_at, 0x8, {{0x1C, 0x77}}, none},
        {func_801868A4, Arg::value_at, 0x20, {{0x1A8, 0x77}}, none},
        {func_801868A4, Arg::value_at, 0x2000, {{0x50, 0x77}}, none},
        {func_801868A4, Arg::value_at, 0x80000, {{0x9C, 0x77}}, none},
        {func_801868A4, Arg::none_at, 0x8, {{0x1C, 0}}, none},
        {func_80186A60, Arg::name, 0x2, {{0xF0, named}}, none},
        {func_80186A60, Arg::name, 0x4, {{0x20, named}, {0x1C8, 0}}, none},
        {func_80186A60, Arg::name, 0x2000, {{0x50, named}}, none},
        {func_80186784, Arg::name, 0x10, {{0x1C, named}}, fn::func_80185A18},
        {func_80186784, Arg::name, 0x20, {{0x1CC, named}}, none},
        {func_801861B0, Arg::name, 0x10, {{0x20, named}}, fn::func_80185A18},
        {func_801861B0, Arg::name, 0x20, {{0x1C8, named}, {0x1D0, named}}, none},
        {func_801861B0, Arg::name, 0x2000, {{0x54, named}}, none},
        {func_801861B0, Arg::name, 0x10000, {{0x18, named}}, fn::func_8018545C},
        {func_80186350, Arg::name, 0x10, {{0x2C, named}}, fn::func_80185A18},
        {func_80186588, Arg::name, 0x20, {{0x1C4, 0xABCD}}, none},
        {func_801864DC, Arg::b, 0x800, {{0x58, 0x55}}, none},
        {func_80186440, Arg::xy, 0x100, {}, none},
    };
    for (const Case& c : cases) {
        Current s(c.kind);
        // The filler makes an expected zero provable: without it, the cleared word at +0x1C8 for
        // kind 0x4 could not be told from one left untouched in zeroed memory.
        for (const Write& w : c.writes) {
            s.h.rdram.write_words(object + w.offset, {0x11111111});
        }
        std::vector<Range> ranges;
        for (const Write& w : c.writes) {
            ranges.push_back({object + w.offset, 4});
        }
        switch (c.arg) {
        case Arg::name: s.h.args({name}); break;
        case Arg::value_at: s.h.args({value_word}); break;
        case Arg::none_at: s.h.args({0}); break;
        case Arg::b: s.h.args({0x55}); break;
        // Under the o32 calling convention, the first two leading float arguments travel in f12
        // and f14 and the third in a2 as raw bits, hence Z in the integer list.
        case Arg::xyz: s.h.args({0, 0, Z}).float_args(1.0f, 2.0f); break;
        case Arg::xy: s.h.float_args(1.0f, 2.0f); break;
        }
        // The harness's ranges must be given as a list; a setter writes at most nine words.
        ranges.resize(9, Range{object + 0x1000, 0});
        // The resize pads short lists with zero-length ranges, so all nine indexes exist. It would
        // also drop a tenth range, so a longer case needs both the resize and this list extended.
        s.h.call(c.func, {ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5], ranges[6], ranges[7], ranges[8]});
        for (const Write& w : c.writes) {
            EXPECT_EQ(s.h.rdram.word(object + w.offset), w.value) << "kind " << std::hex << c.kind << " +" << w.offset;
        }
        const auto& log = gvda::testing::call_log();
        // Name look-ups are left out because only some setters make them; the rest must match the
        // expected refresh exactly.
        std::vector<fn::Id> others;
        for (const Call& call : log) {
            if (call.callee != fn::func_80184510) {
                others.push_back(call.callee);
                if (c.refresh != fn::func_80187794) { // that one takes the vector (its own test)
                    EXPECT_EQ(call.a[0], object);
                }
            }
        }
        // Whole lists are compared, so a missing, repeated or additional call fails, including any
        // call at all where refresh is none.
        EXPECT_EQ(others, c.refresh == none ? std::vector<fn::Id>{} : std::vector<fn::Id>{c.refresh});
    }
}

// Refusal depends on the setter, not on the kind alone: func_801868A4 refuses 0x10 here, while
// func_80186784 accepts it in the table above.
TEST(Group11_123, RefusedKindsReportTheSettersFormatTextEntryAndKind) {
    struct Case {
        velkor_func_t* func;
        uint32_t kind;
        uint32_t format, text;
    };
    const Case cases[] = {
        {func_80186E74, 0x2, 0x801B6968, 0x801B699C},  {func_801868A4, 0x10, 0x801B6828, 0x801B685C},
        {func_80186A60, 0x80000, 0x801B6898, 0x801B68CC}, {func_80186784, 0x4, 0x801B67BC, 0x801B67F0},
        {func_801861B0, 0x4, 0x801B64AC, 0x801B64E0},  {func_80186350, 0x20, 0x801B6538, 0x801B656C},
        {func_80186588, 0x10, 0x801B6698, 0x801B66CC}, {func_801864DC, 0x4, 0x801B6608, 0x801B663C},
        {func_80186440, 0x4, 0x801B65A0, 0x801B65D4},
    };
    FatalTrap trap;
    for (const Case& c : cases) {
        Current s(c.kind);
        s.h.rdram.write_words(current_entry, {0x80288000});
        const auto report = menu_test::fatal_of([&] { s.h.args({name}).call(c.func); });
        // The assertion must come before the reads through report, which is empty if the setter
        // returned normally.
        ASSERT_TRUE(report) << std::hex << c.format;
        EXPECT_EQ(report->format, c.format);
        EXPECT_EQ(report->a1, c.text);
        EXPECT_EQ(report->a2, 0x80288000u);
        EXPECT_EQ(report->a3, c.kind);
    }
}

TEST(Group11_123, MissingCurrentObjectsAndNamesAreFatal) {
    struct Case {
        velkor_func_t* func;
        uint32_t no_current, not_found;
    };
    // A zero address means that the setter has no such failure to test: func_80186E74 takes no
    // name, and func_80186A60 has no message for a missing current object.
    const Case cases[] = {
        {func_80186E74, 0x801B6944, 0}, {func_801868A4, 0x801B6804, 0},         {func_80186A60, 0, 0x801B6870},
        {func_80186784, 0x801B6770, 0x801B6794}, {func_801861B0, 0x801B6460, 0x801B6484},
        {func_80186350, 0x801B64F0, 0x801B6514}, {func_80186588, 0x801B664C, 0x801B6670},
        {func_801864DC, 0x801B65E4, 0},  {func_80186440, 0x801B657C, 0},
        {func_8018666C, 0x801B66DC, 0x801B6700}, {func_801866F8, 0x801B6728, 0x801B674C},
    };
    FatalTrap trap;
    for (const Case& c : cases) {
        if (c.no_current != 0) {
            // Each half builds its own Current, so the pointer cleared here cannot cause the
            // failure that the second half expects from the name.
            Current s(0x20);
            s.h.rdram.write_words(current_object, {0});
            EXPECT_FATAL(s.h.args({name}).call(c.func), c.no_current);
        }
        if (c.not_found != 0) {
            Current s(0x20);
            const auto report = menu_test::fatal_of([&] { s.h.args({missing}).call(c.func); });
            ASSERT_TRUE(report);
            EXPECT_EQ(report->format, c.not_found);
            EXPECT_EQ(report->a1, missing);
        }
    }
}

// A null name returns before the look-up: the log stays empty and the cleared current object
// raises no fatal error.
TEST(Group11_123, TheNamedSetterWithNoNameNeedsNoCurrentObject) {
    Current s(0x2);
    s.h.rdram.write_words(current_object, {0});
    s.h.args({0}).call(func_80186A60);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group11_123, LinkAndPairHandTheCurrentAndTheNamedObjectOn) {
    for (velkor_func_t* func : {func_8018666C, func_801866F8}) {
        // 0x40 is in none of the setter tables above, so passing with it shows that these two
        // routines do not filter by kind.
        Current s(0x40); // any kind
        s.h.args({name}).call(func);
        const auto& calls = func == func_8018666C ? s.link.calls() : s.pair.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a[0], object);
        // The second argument is the object behind the entry, not the entry that the look-up
        // returned.
        EXPECT_EQ(calls[0].a[1], named);
    }
}

TEST(Group11_123, TheKind256PositionSetterCallsItsRoutineFirstWithTheVector) {
    Current s(0x100);
    // One 12-byte range covers the three words at +0x14, +0x18 and +0x1C that the table lists
    // separately.
    s.h.args({0, 0, Z}).float_args(1.0f, 2.0f).call(func_80186E74, {{object + 0x14, 12}});
    ASSERT_EQ(s.position_256.calls().size(), 1u);
    EXPECT_EQ(s.position_256.calls()[0].f12, 1.0f);
    EXPECT_EQ(s.position_256.calls()[0].f14, 2.0f);
    EXPECT_EQ(s.position_256.calls()[0].a[2], Z);
}
