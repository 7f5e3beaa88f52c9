// Menu-segment named-entry table and current-object setters.
#include "../sub11/scene_test_support.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_text;
using menu_test::text_at;
using scene_test::b;

namespace {

// Checks how objects are registered in a table of named entries and how setters then act on the
// current one. Registration builds a name, fills the next 20-byte entry and updates the current
// entry and object; the setters look at that object's type to choose which field to read or write.
// The text functions are faked but work on game memory, so the stored names can be read back.
// Failures go through a fatal call, which the tests catch in order to compare its message address,
// its arguments and the state left behind.
constexpr uint32_t table_word = 0x801A83E0;
constexpr uint32_t current_object = 0x801A83E4;
constexpr uint32_t naming_switch = 0x801A8400;
// Eight bytes of text, directly followed by the counter for numbered parts.
constexpr uint32_t suffix = 0x801BA0B0;
constexpr uint32_t suffix_counter = 0x801BA0B8;
constexpr uint32_t count_word = 0x801BA0BC;
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t previous_entry = 0x801BA0C4;
constexpr uint32_t table = 0x80400000;
constexpr uint32_t name = 0x80380000;
constexpr uint32_t value = 0x80390000;

// The text services, as their callers use them, on the game memory.
struct Texts {
    // The loop copies before it tests, so the terminating zero is copied too and an empty text
    // still writes one byte.
    Fake<fn::func_8018DDD8> copy{[](uint8_t* rdram, velkor_context* ctx) {
        uint32_t to = gpr(ctx, reg::a0), from = gpr(ctx, reg::a1);
        uint8_t c;
        do {
            c = lbu(rdram, from++);
            sb(rdram, to++, c);
        } while (c != 0);
    }};
    Fake<fn::func_8018DF18> length{[](uint8_t* rdram, velkor_context* ctx) {
        uint32_t n = 0;
        while (lbu(rdram, gpr(ctx, reg::a0) + n) != 0) {
            ++n;
        }
        set_gpr(ctx, reg::v0, n);
    }};
    Fake<fn::func_8018DF6C> append{[](uint8_t* rdram, velkor_context* ctx) {
        uint32_t to = gpr(ctx, reg::a0), from = gpr(ctx, reg::a1);
        // Appending starts on the target's terminator and overwrites it, then ends with the
        // source's own.
        while (lbu(rdram, to) != 0) {
            ++to;
        }
        uint8_t c;
        do {
            c = lbu(rdram, from++);
            sb(rdram, to++, c);
        } while (c != 0);
    }};
    // The formatter, for the three formats used here: "%d" (numbered name, suffix part),
    // "%s" under the naming switch; the format texts are the game's, so the fake stands in
    // for them by address.
    Fake<fn::func_803224F0> format{[](uint8_t* rdram, velkor_context* ctx) {
        // The text is formed in the caller's frame, whose sp keeps the stack's 8-byte alignment.
        EXPECT_EQ(gpr(ctx, reg::sp) % 8, 0u);
        // The first 16 bytes above sp are reserved for the callee's register arguments, so a text
        // buffer there could be overwritten during the call.
        EXPECT_GE(gpr(ctx, reg::a0), gpr(ctx, reg::sp) + 0x10);
        std::string out;
        const uint32_t f = gpr(ctx, reg::a1);
        // This format puts "f" before a text, giving "fbox" for "box". The format at 0x801B6034
        // puts "p" before a number, and any other yields the bare number.
        if (f == 0x801B60C8) {
            uint32_t at = gpr(ctx, reg::a2);
            out = "f";
            while (lbu(rdram, at) != 0) {
                out.push_back(static_cast<char>(lbu(rdram, at++)));
            }
        } else {
            out = (f == 0x801B6034 ? "p" : "") + std::to_string(gpr_s(ctx, reg::a2));
        }
        // The extra pass at i == out.size() writes the terminator.
        for (uint32_t i = 0; i <= out.size(); ++i) {
            sb(rdram, gpr(ctx, reg::a0) + i, i < out.size() ? static_cast<uint8_t>(out[i]) : 0);
        }
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(out.size()));
    }};
};

// Sets up one registration: memory, text functions, timers, allocator and name lookup. The
// allocator and lookup read block and found when they are called, so a test can change them after
// construction. Both lambdas hold this, so the object must not be moved.
struct Registry {
    Harness h;
    Texts texts;
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_end;
    uint32_t block = table;
    Fake<fn::func_8019BD90> alloc{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, block); }};
    // The address the name lookup returns; 0 means that the name is still free.
    uint32_t found = 0;
    Fake<fn::func_80184510> look_up{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, found); }};
    Registry(int32_t count, const std::string& suffix_text, uint32_t table_address = table) {
        h.rdram.write_words(table_word, {table_address});
        h.rdram.write_words(count_word, {static_cast<uint32_t>(count)});
        plant_text(h.rdram, suffix, suffix_text);
        // Recognisable markers, so a test can tell whether registration reached the point of
        // setting the current object and entry.
        h.rdram.write_words(current_object, {0xC0C0C0C0});
        h.rdram.write_words(current_entry, {0xC1C1C1C1});
    }
    void run(uint32_t v, uint32_t n) {
        // The ranges cover the table pointer with the current object, the whole table, and the
        // count with the current and previous entries.
        h.args({v, n}).call(func_801848E8, {{table_word, 8}, {table, 60000}, {count_word, 12}});
    }
    // Entries are 20 bytes: name at +0, value at +8 and index at +0x0C are the parts checked here.
    uint32_t entry(int32_t i) const { return table + 20 * static_cast<uint32_t>(i); }
};

} // namespace

// Without a given name the entry is named by its number counted from one, so count 4 with suffix
// "ab" stores "5ab" in entry 4. The index at +0x0C keeps the count from before the increment, here
// 4.
TEST(Group12_174, RegistrationFillsTheNextEntryAndMakesItCurrent) {
    struct Case {
        int32_t count;
        bool switch_on;
        std::string given; // "" : no name
        std::string suffix;
        std::string stored;
        bool allocates;
    };
    const std::vector<Case> cases = {
        {0, false, "", "", "1", true},         {4, false, "", "ab", "5ab", false},
        {9, false, "box", "_s", "box_s", false}, {2, true, "box", "", "fbox", false},
        {0, false, "abcd", "xyz", "abcdxyz", true}, // 7 characters with the suffix
        {2998, false, "", "", "2999", false},    // the last registration the table takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The cases that allocate begin with a table pointer of 0 and a count of 0; the others use
        // a table already in place.
        Registry r(c.count, c.suffix, c.allocates ? 0 : table);
        r.h.rdram.write_words(naming_switch, {c.switch_on ? 1u : 0u});
        plant_text(r.h.rdram, name, c.given);
        r.found = 0x80400100; // a name under the switch is not looked up
        if (!c.switch_on) {
            r.found = 0;
        }
        r.run(value, c.given.empty() ? 0 : name);
        ASSERT_EQ(r.alloc.calls().size(), c.allocates ? 1u : 0u);
        if (c.allocates) {
            // 3000 entries of 20 bytes.
            EXPECT_EQ(r.alloc.calls()[0].a[0], 60000u);
        }
        EXPECT_EQ(r.h.rdram.word(table_word), table);
        const uint32_t e = r.entry(c.count);
        EXPECT_EQ(text_at(r.h.rdram, e), c.stored);
        EXPECT_EQ(r.h.rdram.word(e + 0x08), value);
        EXPECT_EQ(r.h.rdram.word(e + 0x0C), static_cast<uint32_t>(c.count));
        EXPECT_EQ(r.h.rdram.word(current_entry), e);
        EXPECT_EQ(r.h.rdram.word(current_object), value);
        EXPECT_EQ(r.h.rdram.word(count_word), static_cast<uint32_t>(c.count + 1));
        // The lookup runs just for a given name with the switch off; numbered names and names
        // under the switch skip it.
        EXPECT_EQ(r.look_up.calls().size(), (!c.given.empty() && !c.switch_on) ? 1u : 0u);
        ASSERT_EQ(r.timer_start.calls().size(), 1u);
        EXPECT_EQ(r.timer_start.calls()[0].a[0], 0x801B608Cu);
        ASSERT_EQ(r.timer_end.calls().size(), 1u);
        EXPECT_EQ(r.timer_end.calls()[0].a[0], 0x801B60C0u);
    }
}

// Four ways to fail: no memory for the table, a name already taken, a name too long, and a full
// table. The first three stop before the count changes or are not checked for it; the full table
// is noticed only after the entry is filled.
TEST(Group12_174, RegistrationFailuresStopTheGame) {
    FatalTrap trap;
    {
        Registry r(0, "", 0);
        r.block = 0;
        EXPECT_FATAL(r.run(value, 0), 0x801B6094);
    }
    {
        Registry r(3, "", table);
        plant_text(r.h.rdram, name, "box");
        // Any nonzero result counts as a taken name; the report then carries the name's address
        // and the count stays 3.
        r.found = 0x80400020;
        const auto report = menu_test::fatal_of([&] { r.run(value, name); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->format, 0x801B60D0u);
        EXPECT_EQ(report->a1, name);
        EXPECT_EQ(r.h.rdram.word(count_word), 3u);
    }
    // "abcde" with "xyz" also makes 8 characters, so the length limit covers the name together
    // with its suffix.
    for (const auto& [given, sfx] : {std::pair<std::string, std::string>{"abcdefgh", ""}, {"abcde", "xyz"}}) {
        // 8 characters: refused with the entry, before anything is copied into it.
        Registry r(1, sfx, table);
        r.h.rdram.write_words(r.entry(1), {0x11111111, 0x22222222, 0x33333333, 0x44444444});
        plant_text(r.h.rdram, name, given);
        const auto report = menu_test::fatal_of([&] { r.run(value, name); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->format, 0x801B6108u);
        EXPECT_EQ(report->a1, r.entry(1));
        EXPECT_EQ(r.h.rdram.word(r.entry(1)), 0x11111111u);
        EXPECT_EQ(r.h.rdram.word(r.entry(1) + 8), 0x33333333u);
        EXPECT_EQ(r.h.rdram.word(count_word), 1u);
    }
    {
        // The last of the 3000 entries is written and the count reaches 3000 before the stop. The
        // current object still holds its marker, so it is set after the limit check.
        Registry r(2999, "", table);
        EXPECT_FATAL(r.run(value, 0), 0x801B6128);
        EXPECT_EQ(r.h.rdram.word(count_word), 3000u);
        EXPECT_EQ(r.h.rdram.word(r.entry(2999) + 8), value);
        EXPECT_EQ(r.h.rdram.word(current_object), 0xC0C0C0C0u);
    }
}

// A text is appended as it is, and an empty text raises the counter from 5 to 6 and appends "p6".
// Address 0 leaves both the suffix text and the counter unchanged, although the append function is
// still called once.
TEST(Group12_174, SuffixPartsAppendTextACountedPartOrNothing) {
    struct Case {
        std::string text; // "-": address 0
        std::string suffix_after;
        uint32_t counter_after;
    };
    const std::vector<Case> cases = {{"ab", "_ab", 5}, {"", "_p6", 6}, {"-", "_", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Harness h;
        Texts texts;
        plant_text(h.rdram, suffix, "_");
        h.rdram.write_words(suffix_counter, {5});
        // For address 0 a text is planted at name anyway; if it were used, "zz" would show up in
        // the suffix.
        plant_text(h.rdram, name, c.text == "-" ? "zz" : c.text);
        h.args({c.text == "-" ? 0 : name}).call(func_80184400, {{suffix, 12}});
        EXPECT_EQ(text_at(h.rdram, suffix), c.suffix_after);
        EXPECT_EQ(h.rdram.word(suffix_counter), c.counter_after);
        ASSERT_EQ(texts.append.calls().size(), 1u);
        EXPECT_EQ(texts.append.calls()[0].a[0], suffix);
    }
}

// Three thin wrappers are checked by the calls they make and by the values carried from one call
// to the next.
TEST(Group12_174, BuilderStepsCallTheBuilderAndSetters) {
    {
        Harness h;
        const uint32_t prev = 0x80381000, made_entry = 0x80381100;
        h.rdram.write_words(previous_entry, {prev});
        // The value at +8 of the previous entry must reach func_80184FC4 as its second argument.
        h.rdram.write_words(prev + 8, {0x80382000});
        Fake<fn::func_80184BF8> build{[&](uint8_t* rdram, velkor_context* ctx) {
            // Building changes the current entry, and the routine must copy this new address to
            // the previous entry afterwards. Reading the current entry before the build would
            // store a stale one.
            sw(rdram, current_entry, made_entry);
            set_gpr(ctx, reg::v0, 0x80383000);
        }};
        Fake<fn::func_8018A590> flags;
        Fake<fn::func_801868A4> link;
        Fake<fn::func_80184FC4> file;
        h.args({0x99, name}).call(func_801847AC, {{previous_entry, 4}, {current_entry, 4}});
        EXPECT_EQ(logged({{fn::func_80184BF8, 2}, {fn::func_8018A590, 1}, {fn::func_801868A4, 1}, {fn::func_80184FC4, 2}}),
                  (std::vector<Logged>{{fn::func_80184BF8, {2, name}},
                                       {fn::func_8018A590, {3}},
                                       {fn::func_801868A4, {0}},
                                       {fn::func_80184FC4, {13, 0x80382000}}}));
        EXPECT_EQ(h.rdram.word(previous_entry), made_entry);
    }
    {
        Harness h;
        h.rdram.write_words(name, {0x80384000});
        Fake<fn::func_8019A024> make{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80385000); }};
        Fake<fn::func_801848E8> reg;
        h.args({name}).call(func_801848A0);
        // The word stored at name is what goes to func_8019A024, not its address, and the result
        // is registered without a name.
        EXPECT_EQ(logged({{fn::func_8019A024, 1}, {fn::func_801848E8, 2}}),
                  (std::vector<Logged>{{fn::func_8019A024, {0x80384000}}, {fn::func_801848E8, {0x80385000, 0}}}));
    }
    {
        Harness h;
        menu_test::plant_vec3(h.rdram, name, 1.5f, -2.25f, 8.0f);
        Fake<fn::func_80184BF8> build{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80383000); }};
        Fake<fn::func_80186E74> place;
        h.args({name}).call(func_801891F4);
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(build.calls()[0].a[0], 5u);
        EXPECT_EQ(build.calls()[0].a[1], 0u);
        ASSERT_EQ(place.calls().size(), 1u);
        // With floats first, the convention passes x and y in f12 and f14 and the third value in
        // a2.
        EXPECT_EQ(b(place.calls()[0].f12), b(1.5f));
        EXPECT_EQ(b(place.calls()[0].f14), b(-2.25f));
        EXPECT_EQ(place.calls()[0].a[2], b(8.0f));
        EXPECT_EQ(call_log()[0].callee, fn::func_80184BF8);
    }
}

// One type can use different fields for different operations: type 0x4 is read at 0x54 but written
// at 0x14. It can also be accepted by one and refused by another, as type 0x200 is written but not
// read.
TEST(Group12_174, SettersReadAndWriteTheFieldsOfTheCurrentObjectsType) {
    enum class Op { read, write, flags };
    struct Case {
        Op op;
        uint32_t type;
        uint32_t offset; // 0: the type is refused
    };
    const std::vector<Case> cases = {
        {Op::read, 0x4, 0x54},     {Op::read, 0x20, 0x20},     {Op::read, 0x100, 0x14},    {Op::read, 0x1, 0},
        {Op::read, 0x200, 0},      {Op::read, 0x4000, 0},      {Op::write, 0x4, 0x14},     {Op::write, 0x20, 0x14},
        {Op::write, 0x100, 0x20},  {Op::write, 0x200, 0x14},   {Op::write, 0x2000, 0x14},  {Op::write, 0x4000, 0x3C},
        {Op::write, 0x1, 0},       {Op::write, 0x800, 0},      {Op::flags, 0x1, 0x2C},     {Op::flags, 0x4, 0x1CC},
        {Op::flags, 0x8, 0x60},    {Op::flags, 0x20, 0x1EC},   {Op::flags, 0x800, 0x28},   {Op::flags, 0x2000, 0x24},
        {Op::flags, 0x100, 0},     {Op::flags, 0x4000, 0},
    };
    const uint32_t object = 0x80386000, dest = 0x80387000, entry = 0x80388000;
    FatalTrap trap;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " " + std::to_string(c.type));
        Harness h;
        h.rdram.write_words(current_object, {object});
        h.rdram.write_words(current_entry, {entry});
        h.rdram.write_words(object + 0x0C, {c.type});
        // Each word contains its own offset, so a read of type 0x4 must yield 0xA0000054,
        // 0xA0000058 and 0xA000005C. The loop starts at 0x14 to leave the type at +0x0C intact.
        for (uint32_t o = 0x14; o < 0x200; o += 4) {
            h.rdram.write_words(object + o, {0xA0000000 | o}); // every field distinct
        }
        h.rdram.write_words(dest, {1, 2, 3});
        // Each operation has its own refusal message; the report's second argument is expected
        // 0x34 bytes after it.
        const uint32_t message = c.op == Op::read ? 0x801B6AC4 : c.op == Op::write ? 0x801B6FE0 : 0x801B77CC;
        auto run = [&] {
            switch (c.op) {
            case Op::read: h.args({dest}).call(func_80187480, {{dest, 12}}); break;
            // The first two floats use up the slots of a0 and a1, hence the two zeros before the
            // third coordinate in a2.
            case Op::write:
                h.float_args(4.5f, -6.0f).args({0, 0, b(7.25f)}).call(func_80188738, {{object, 0x200}});
                break;
            case Op::flags: h.args({0x00C0FFEE}).call(func_8018A590, {{object, 0x200}}); break;
            }
        };
        // A refused type is fatal, and the report names the current entry and the type.
        if (c.offset == 0) {
            const auto report = menu_test::fatal_of(run);
            ASSERT_TRUE(report);
            EXPECT_EQ(report->format, message);
            EXPECT_EQ(report->a1, message + 0x34);
            EXPECT_EQ(report->a2, entry);
            EXPECT_EQ(report->a3, c.type);
            continue;
        }
        run();
        switch (c.op) {
        case Op::read:
            for (uint32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(h.rdram.word(dest + 4 * i), 0xA0000000 | (c.offset + 4 * i));
            }
            break;
        case Op::write:
            EXPECT_EQ(h.rdram.word(object + c.offset), b(4.5f));
            EXPECT_EQ(h.rdram.word(object + c.offset + 4), b(-6.0f));
            EXPECT_EQ(h.rdram.word(object + c.offset + 8), b(7.25f));
            // The word after the three coordinates must keep its pattern, which catches a write
            // that runs too long.
            EXPECT_EQ(h.rdram.word(object + c.offset + 12), 0xA0000000 | (c.offset + 12));
            break;
        case Op::flags:
            EXPECT_EQ(h.rdram.word(object + c.offset), 0x00C0FFEEu);
            EXPECT_EQ(h.rdram.word(object + c.offset + 4), 0xA0000000 | (c.offset + 4));
            break;
        }
    }
}

// Each setter stops with its own message when the current object is 0. The last part checks
// func_8018A530, which ORs bits into the halfword at +0x12 instead of replacing it.
TEST(Group12_174, SettersNeedACurrentObject) {
    FatalTrap trap;
    const uint32_t object = 0x80386000;
    {
        Harness h;
        h.rdram.write_words(current_object, {0});
        EXPECT_FATAL(h.args({0x80387000}).call(func_80187480), 0x801B6AA0);
        EXPECT_FATAL(h.float_args(1.0f, 2.0f).args({0, 0, b(3.0f)}).call(func_80188738), 0x801B6FBC);
        EXPECT_FATAL(h.args({3}).call(func_8018A590), 0x801B77A8);
        EXPECT_FATAL(h.args({3}).call(func_8018A530), 0x801B7784);
    }
    Harness h;
    h.rdram.write_words(current_object, {object});
    h.rdram.write_words(object + 0x10, {0x00070A05});
    // The upper half of the argument is dropped and 0x0A05 | 0x0112 gives 0x0B17. The range allows
    // just those two bytes to change.
    h.args({0xFFFF0112}).call(func_8018A530, {{object + 0x12, 2}});
    EXPECT_EQ(h.rdram.word(object + 0x10), 0x00070B17u); // the serial halfword is kept
}
