// Build-list interpreter and build state.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;

namespace {

// The list lies well away from the state words below, so planting commands cannot disturb the
// current object or the current entry.
constexpr uint32_t list = 0x80200000;
constexpr uint32_t current_object = 0x801A83E4;
constexpr uint32_t current_entry = 0x801BA0C0;
constexpr uint32_t anonymous = 0x801BA098;

// One record of six words, 24 bytes in memory: the opcode, two plain words and three floats.
struct Command {
    uint32_t opcode, a, b;
    float x, y, z;
};

// Writes a header record of the same 24 bytes and then the commands, so command i starts at at +
// 24 x (i + 1). No end record is added: the caller must pass opcode 58 itself, and leaving it out
// is how the test of an unended list is made.
void plant_list(gvda::testing::Rdram& rdram, uint32_t at, std::initializer_list<Command> commands) {
    rdram.write_words(at, {0xD1D4, 0, 0, 0, 0, 0});
    uint32_t p = at + 24;
    for (const Command& c : commands) {
        rdram.write_words(p, {c.opcode, c.a, c.b, f32_to_bits(c.x), f32_to_bits(c.y), f32_to_bits(c.z)});
        p += 24;
    }
}

} // namespace

TEST(Group11_121, HandlersGetTheirFieldsAsTheTableSays) {
    struct Case {
        Command command;
        fn::Id handler;
        std::array<uint32_t, 4> a; // expected a0-a3 (a check only where `checked` says)
        int checked;              // number of a-registers checked
        float f12, f14;
        bool floats;
    };
    constexpr uint32_t A = 0x80210000, B = 0x4000;
    const Case cases[] = {
        {{0, A, B, 0, 0, 0}, fn::func_80186E5C, {B}, 1, 0, 0, false},
        {{1, A, B, 1.5f, -2.0f, 3.0f}, fn::func_80186E74, {0, 0, f32_to_bits(3.0f)}, 0, 1.5f, -2.0f, true},
        {{11, A, B, 0.25f, 9, 9}, fn::func_8018AB78, {}, 0, 0.25f, 0, true},
        {{15, A, B, 0, 0, 0}, fn::func_80184BF8, {B, A}, 2, 0, 0, false},
        {{32, A, B, 7.0f, 0, 0}, fn::func_8018B758, {B, f32_to_bits(7.0f)}, 2, 0, 0, false},
        {{36, A, B, 0, 0, 0}, fn::func_8018A9EC, {A, B}, 2, 0, 0, false},
        {{41, A, B, 0, 0, 0}, fn::func_801881B8, {list + 24 + 0x0C}, 1, 0, 0, false},
        {{50, A, B, -1.5f, -0.5f, 0}, fn::func_8018973C, {A, 0, B, 0xFFFFFFFF}, 4, 0, 0, false},
        {{50, A, B, 3.75f, 12.9f, 0}, fn::func_8018973C, {A, 12, B, 3}, 4, 0, 0, false},
        {{53, A, B, 4.0f, 5.0f, 0}, fn::func_80186440, {}, 0, 4.0f, 5.0f, true},
        {{55, A, B, 0, 0, 0}, fn::func_801848A0, {A}, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_list(h.rdram, list, {c.command, {58, 0, 0, 0, 0, 0}});
        // The interpreter returns the object current at the end. None of these fakes selects
        // another, so this value must come back.
        h.rdram.write_words(current_object, {0x80290000});
        // Every handler of the cases in one set of fakes; only the one for this case is expected.
        Fake<fn::func_80186E5C> f0;
        Fake<fn::func_80186E74> f1;
        Fake<fn::func_8018AB78> f11;
        Fake<fn::func_80184BF8> f15;
        Fake<fn::func_8018B758> f32;
        Fake<fn::func_8018A9EC> f36;
        Fake<fn::func_801881B8> f41;
        Fake<fn::func_8018973C> f50;
        Fake<fn::func_80186440> f53;
        Fake<fn::func_801848A0> f55;
        h.args({list}).sets({reg::v0}).call(func_80183B20);
        const CallList seen = gvda::testing::call_log();
        EXPECT_EQ(h.v0(), 0x80290000u);
        // One call in all shows that the end record calls no handler and that no second handler
        // runs for the command.
        ASSERT_EQ(gvda::testing::call_log().size(), 1u) << "opcode " << c.command.opcode;
        EXPECT_EQ(gvda::testing::call_log()[0].callee, c.handler) << "opcode " << c.command.opcode;
        for (int i = 0; i < c.checked; ++i) {
            EXPECT_EQ(seen.at(0).a[i], c.a[i]) << "opcode " << c.command.opcode << " a" << i;
        }
        if (c.floats) {
            EXPECT_EQ(seen.at(0).f12, c.f12);
            // Opcode 11 passes one float only, so f14 has no defined value to compare.
            if (c.command.opcode != 11) {
                EXPECT_EQ(seen.at(0).f14, c.f14);
            }
            // The third float of opcode 1 no longer fits the two float registers and is passed as
            // bits in a2.
            if (c.command.opcode == 1) {
                EXPECT_EQ(seen.at(0).a[2], c.a[2]);
            }
        }
    }
}

TEST(Group11_121, AnEmptyListReturnsTheObjectCurrentBefore) {
    Harness h;
    plant_list(h.rdram, list, {{58, 0, 0, 0, 0, 0}});
    h.rdram.write_words(current_object, {0x80291234});
    h.args({list}).sets({reg::v0}).call(func_80183B20);
    EXPECT_EQ(h.v0(), 0x80291234u);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

// Opcode 12 takes the address of another list, header included. The inner end record closes only
// that list, so the value 3 is still handled after the inner 2.
TEST(Group11_121, ANestedListReturnsToTheCommandAfterIt) {
    Fake<fn::func_80186E5C> naming;
    Harness h;
    plant_list(h.rdram, 0x80220000, {{0, 0, 2, 0, 0, 0}, {58, 0, 0, 0, 0, 0}});
    plant_list(h.rdram, list, {{0, 0, 1, 0, 0, 0}, {12, 0x80220000, 0, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {58, 0, 0, 0, 0, 0}});
    h.args({list}).sets({reg::v0}).call(func_80183B20);
    std::vector<uint32_t> values;
    for (const Call& c : naming.calls()) {
        values.push_back(c.a[0]);
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Group11_121, BadHeadersUnknownOpcodesAndListsWithoutAnEndAreFatal) {
    FatalTrap trap;
    {
        Harness h;
        h.rdram.write_words(list, {0xD1D5});
        EXPECT_FATAL(h.args({list}).call(func_80183B20), 0x801B5FE8);
    }
    // Gaps in the opcode table and values beyond its end share one report. The last value would be
    // negative if the opcode were compared as signed.
    for (const uint32_t opcode : {14u, 42u, 51u, 56u, 57u, 59u, 0xFFFFFFFFu}) {
        Harness h;
        plant_list(h.rdram, list, {{opcode, 0, 0, 0, 0, 0}, {58, 0, 0, 0, 0, 0}});
        EXPECT_FATAL(h.args({list}).call(func_80183B20), 0x801B600C);
    }
    // No end record before the end of the console's memory: zero commands (opcode 0) run
    // up to it, then the report; nothing is read beyond.
    Fake<fn::func_80186E5C> naming;
    Harness h;
    // There is room for exactly ten records before the end of memory. The header takes one, and
    // the nine left are zero and run as opcode 0, hence nine calls before the report.
    constexpr uint32_t near_end = 0x80800000 - 24 * 10;
    plant_list(h.rdram, near_end, {});
    EXPECT_FATAL(h.args({near_end}).call(func_80183B20), 0x801B600C);
    EXPECT_EQ(naming.calls().size(), 9u);
}

TEST(Group11_121, CurrentObjectSaveAndRestore) {
    Harness h;
    // Selecting an object also points the current entry at the anonymous one, because an object
    // address alone says nothing about a registered name.
    h.args({0x80290000}).call(func_80186C84, {{current_object, 4}, {current_entry, 4}});
    EXPECT_EQ(h.rdram.word(current_object), 0x80290000u);
    EXPECT_EQ(h.rdram.word(current_entry), anonymous);
    // Another entry is planted so that the restore can be told from a plain selection, which would
    // leave the anonymous entry. Saving fills the two words at 0x801BA0C8, and there is only this
    // one place, so a second save would replace the first.
    h.rdram.write_words(current_entry, {0x80295000});
    h.call(func_80183A50, {{0x801BA0C8, 8}});
    h.args({0x80291000}).call(func_80186C84, {{current_object, 4}, {current_entry, 4}});
    h.call(func_80183A80, {{current_object, 4}, {current_entry, 4}});
    EXPECT_EQ(h.rdram.word(current_object), 0x80290000u);
    EXPECT_EQ(h.rdram.word(current_entry), 0x80295000u);
}

TEST(Group11_121, TheResetClearsTheStateAndNamesTheAnonymousEntry) {
    Harness h;
    h.rdram.write_words(0x801BA0B8, {5, 0x1234}); // counter, then the count word after it
    h.rdram.write(0x801BA0B0, {'_', 'b', 0});
    h.rdram.write_words(0x801A83E0, {0x80260000});
    h.rdram.write_words(0x801BA0D0, {4});
    h.rdram.write_words(0x801A8400, {1});
    menu_test::plant_text(h.rdram, 0x801B5FE0, "anon");
    // The first range runs over the anonymous entry, the suffix, the counter and the words after
    // them. It also covers the name count, which is why that word is checked by value below.
    h.call(func_80183AB0, {{0x801BA098, 0x40}, {0x801A83E0, 4}, {0x801A8400, 4}});
    EXPECT_EQ(h.rdram.word(0x801BA0B8), 0u);
    EXPECT_EQ(h.rdram.byte(0x801BA0B0), 0u);
    EXPECT_EQ(h.rdram.word(0x801A83E0), 0u);
    EXPECT_EQ(h.rdram.word(0x801BA0D0), 0u);
    EXPECT_EQ(h.rdram.word(0x801A8400), 0u);
    EXPECT_EQ(menu_test::text_at(h.rdram, anonymous), "anon");
    EXPECT_EQ(h.rdram.word(0x801BA0BC), 0x1234u); // the name count is left alone
    // Opcode 0's handler stores its argument in the word that the reset has just cleared.
    h.args({7}).call(func_80186E5C, {{0x801A8400, 4}});
    EXPECT_EQ(h.rdram.word(0x801A8400), 7u);
}

// Three kinds of argument are told apart: a text is copied, an empty text raises the counter and
// prints a numbered suffix, and a null pointer empties the suffix. The suffix takes the first 8 of
// the 12 bytes and the counter the last 4.
TEST(Group11_121, TheSuffixIsCopiedNumberedOrCleared) {
    Fake<fn::func_803224F0> print([](uint8_t* rdram, velkor_context* ctx) {
        const std::string text = "#" + std::to_string(gpr(ctx, reg::a2));
        // The loop runs one step past the text to write the closing zero; without it a shorter
        // suffix would keep the tail of a longer one.
        for (size_t i = 0; i <= text.size(); ++i) {
            sb(rdram, gpr(ctx, reg::a0) + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
        }
    });
    Harness h;
    menu_test::plant_text(h.rdram, 0x80210000, "_l");
    menu_test::plant_text(h.rdram, 0x80210010, "");
    const std::initializer_list<gvda::testing::Range> state = {{0x801BA0B0, 12}};
    h.args({0x80210000}).call(func_8018435C, state);
    EXPECT_EQ(menu_test::text_at(h.rdram, 0x801BA0B0), "_l");
    h.args({0x80210010}).call(func_8018435C, state);
    EXPECT_EQ(menu_test::text_at(h.rdram, 0x801BA0B0), "#1");
    h.args({0x80210010}).call(func_8018435C, state);
    EXPECT_EQ(menu_test::text_at(h.rdram, 0x801BA0B0), "#2");
    EXPECT_EQ(print.calls().at(1).a[1], 0x801B602Cu);
    h.args({0}).call(func_8018435C, state);
    EXPECT_EQ(h.rdram.byte(0x801BA0B0), 0u);
    EXPECT_EQ(h.rdram.word(0x801BA0B8), 2u); // clearing leaves the counter
}

TEST(Group11_121, TheNameTableIsFreedOnlyWhenItHoldsEntries) {
    Fake<fn::func_8019BB44> release;
    Harness h;
    h.rdram.write_words(0x801A83E0, {0x80260000});
    // With a count of zero the routine returns early and leaves even the table pointer as it was.
    // With entries, the table is released and both words are cleared, so a second call would
    // release nothing.
    h.call(func_80184630);
    EXPECT_TRUE(release.calls().empty());
    EXPECT_EQ(h.rdram.word(0x801A83E0), 0x80260000u);
    h.rdram.write_words(0x801BA0BC, {3});
    h.call(func_80184630, {{0x801BA0BC, 4}, {0x801A83E0, 4}});
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], 0x80260000u);
    EXPECT_EQ(h.rdram.word(0x801BA0BC), 0u);
    EXPECT_EQ(h.rdram.word(0x801A83E0), 0u);
}

TEST(Group11_121, TheByteCopyGoesUpwardFirstByteFirst) {
    Harness h;
    h.rdram.write(0x80210000, {1, 2, 3, 4, 5});
    // The destination starts one byte after the source, so each byte read from the second on is
    // the one just written, and the first value 1 spreads over all five. A copy running downward
    // would give 1, 1, 2, 3, 4.
    h.args({0x80210000, 0x80210001, 4}).call(func_80185410, {{0x80210001, 4}});
    EXPECT_EQ(h.rdram.read(0x80210000, 5), (std::vector<uint8_t>{1, 1, 1, 1, 1})); // overlap is not checked
    // A length of zero must write nothing, so no range is named for this call.
    h.args({0x80210000, 0x80210100, 0}).call(func_80185410);
}
