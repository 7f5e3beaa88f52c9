// Level script command loop and final handlers.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// Checks the level script loop, func_803805C8, and a group of its command handlers. Each command
// starts with an opcode byte and a length byte; the loop looks the opcode up in a table of handler
// addresses, and the handler moves the word at pointer to the next command. The loop goes on until
// a handler clears run_flag, then makes five closing calls and returns the final pointer. Command
// tests a single handler without the loop, while Finals stands in for the closing calls, so a loop
// test that reaches its end needs one alive.
constexpr uint32_t script = 0x80250000;
constexpr uint32_t pointer = 0x8038BE28;
constexpr uint32_t run_flag = 0x8038BE20;
constexpr uint32_t value_register = 0x8038BE24;
constexpr uint32_t table = 0x8038B8B8;
constexpr uint32_t area_select = 0x80300000; // the record that 0x8032DDC0 names
constexpr uint32_t areas = 0x80301000;       // the 60-byte records that 0x8032DDC8 names
constexpr gvda::testing::Range pointer_word{pointer, 4};

// One handler on the command at `script`; it must move the pointer by the length byte.
struct Command {
    Harness h;
    explicit Command(std::initializer_list<uint8_t> bytes) {
        h.rdram.write(script, bytes);
        h.rdram.write_words(pointer, {script});
        h.rdram.write_words(0x8032DDC0, {area_select});
        h.rdram.write_words(0x8032DDC8, {areas});
    }
    void run(velkor_func_t* handler, std::initializer_list<gvda::testing::Range> may_change = {pointer_word}) {
        // Read before the call, so the expected step doesn't depend on what the handler does to
        // memory.
        const uint32_t length = h.rdram.byte(script + 1);
        h.call(handler, may_change);
        EXPECT_EQ(h.rdram.word(pointer), script + length);
    }
};

// The services of the follow-up sequence, in the order the loop calls them.
struct Finals {
    Fake<fn::func_8027E3E0> time_stamp;
    Fake<fn::func_80247CCC> five_routines;
    Fake<fn::func_8027B3B4> patched;
    Fake<fn::func_80247D14> display_end;
    Fake<fn::func_80278F2C> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }};
    void expect_once_in_order() {
        std::vector<fn::Id> order;
        for (const auto& c : gvda::testing::call_log()) {
            // Entries logged with fn::count as callee are left out, so the comparison sees named
            // functions alone.
            if (c.callee != fn::count) {
                order.push_back(c.callee);
            }
        }
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8027E3E0, fn::func_80247CCC, fn::func_8027B3B4,
                                              fn::func_80247D14, fn::func_80278F2C}));
        EXPECT_EQ(time_stamp.calls()[0].a[0], 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 0u);
    }
};

} // namespace

TEST(Group17_120, LoopRunsUntilAHandlerClearsTheFlagThenTheFinalCalls) {
    // The call log is shared and expect_once_in_order compares all of it, so earlier entries have
    // to go before the run.
    gvda::testing::call_log().clear();
    Finals finals;
    IndirectFake skip(0x8038024C, [](uint8_t* rdram, velkor_context* ctx) { func_8038024C(rdram, ctx); });
    IndirectFake load(0x80380434, [](uint8_t* rdram, velkor_context* ctx) { func_80380434(rdram, ctx); });
    // A handler of the other stretch that ends the script: clears the flag and moves on.
    IndirectFake end(0x8037FF00, [](uint8_t* rdram, velkor_context*) {
        sh(rdram, run_flag, 0);
        sw(rdram, pointer, lw(rdram, pointer) + 4);
    });
    Harness h;
    // Three table entries in a row serve opcodes 0x0A, 0x0B and 0x0C.
    h.rdram.write_words(table + 4 * 0x0A, {0x8038024C, 0x80380434, 0x8037FF00});
    // The commands take 6 + 4 + 4 = 14 bytes, the offset returned at the end. The second has a
    // non-zero third byte, meaning load, and index 3, which names the variable at 0x8032DDF8 with
    // -5 in it.
    h.rdram.write(script, {0x0A, 0x06, 0, 0, 0, 0, 0x0B, 0x04, 0x01, 0x03, 0x0C, 0x04, 0, 0});
    h.rdram.plant_table<int16_t>(0x8032DDF8, {-5});
    h.args({script}).sets({reg::v0}).call(func_803805C8, {pointer_word, {run_flag, 8}});
    EXPECT_EQ(skip.calls().size(), 1u);
    EXPECT_EQ(load.calls().size(), 1u);
    EXPECT_EQ(end.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(value_register), 0xFFFFFFFBu);
    EXPECT_EQ(h.v0(), script + 14);
    finals.expect_once_in_order();
}

// The handler adds a length of 0, so the pointer stays and the loop starts the same command again
// until the third run clears the flag.
TEST(Group17_120, ACommandOfLengthZeroRunsAgain) {
    Finals finals;
    int runs = 0;
    IndirectFake same(0x8037FF00, [&runs](uint8_t* rdram, velkor_context* ctx) {
        if (++runs == 3) {
            sh(rdram, run_flag, 0);
        }
        func_8038024C(rdram, ctx); // length 0: stays
    });
    Harness h;
    h.rdram.write_words(table + 4 * 0x21, {0x8037FF00});
    h.rdram.write(script, {0x21, 0x00});
    h.args({script}).sets({reg::v0}).call(func_803805C8, {pointer_word, {run_flag, 8}});
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(h.v0(), script);
}

TEST(Group17_120, AnOpcodeByteOf0x80OrMoreIndexesTheTableUnsigned) {
    Finals finals;
    IndirectFake high(0x8037FF00, [](uint8_t* rdram, velkor_context*) { sh(rdram, run_flag, 0); });
    Harness h;
    // Read unsigned, 0x90 selects the word 0x240 bytes into the table; as a signed byte it would
    // be -0x70 and select a word before the table.
    h.rdram.write_words(table + 4 * 0x90, {0x8037FF00});
    h.rdram.write(script, {0x90, 0x04, 0, 0});
    h.args({script}).sets({reg::v0}).call(func_803805C8, {pointer_word, {run_flag, 8}});
    EXPECT_EQ(high.calls().size(), 1u);
}

// A run that never ends is bad script data: a command of length 0 whose handler only advances,
// or a jump to itself, ends the program naming the command once it has run 65536 times where it
// stands; two commands that jump to each other end it after 1048576 commands. Long runs that end
// are carried out.
TEST(Group17_120, ARunThatNeverEndsEndsTheProgramNamingIt) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"length 0", {0x21, 0x00},
         "level script: the command at 0x80250000 \\(opcode 0x21\\) of the run from 0x80250000 has run 65536 times "
         "where it stands"},
        {"a jump to itself", {0x22, 0x08, 0, 0, 0x80, 0x25, 0x00, 0x00},
         "level script: the command at 0x80250000 \\(opcode 0x22\\) of the run from 0x80250000 has run 65536 times "
         "where it stands"},
        {"two jumps to each other", {0x22, 0x08, 0, 0, 0x80, 0x25, 0x00, 0x08, 0x22, 0x08, 0, 0, 0x80, 0x25, 0x00, 0x00},
         "level script: the run from 0x80250000 has not ended after 1048576 commands \\(opcode 0x22 at "
         "0x80250000\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GAME_EXIT(
            {
                IndirectFake skip(0x8038024C, [](uint8_t* rdram, velkor_context* ctx) { func_8038024C(rdram, ctx); });
                IndirectFake jump(0x8037E580, [](uint8_t* rdram, velkor_context*) {
                    // Takes the word at offset 4 of the current command as the new pointer; it is
                    // a full address here, not a segment address.
                    sw(rdram, pointer, lw(rdram, lw(rdram, pointer) + 4));
                });
                Harness h;
                h.rdram.write_words(table + 4 * 0x21, {0x8038024C, 0x8037E580});
                h.rdram.write(script, c.bytes);
                h.args({script}).call(func_803805C8, {pointer_word, {run_flag, 8}});
            },
            c.message);
    }

    // 65536 runs of one command where it stands, and 1048576 commands that move on.
    for (const int limit : {1 << 16, 1 << 20}) {
        SCOPED_TRACE(limit);
        Finals finals;
        int runs = 0;
        IndirectFake same(0x8037FF00, [&runs, limit](uint8_t* rdram, velkor_context* ctx) {
            if (++runs == limit) {
                sh(rdram, run_flag, 0);
            }
            if (limit == 1 << 16) {
                func_8038024C(rdram, ctx);
            } else {
                // Alternates between script and script + 2. Each place runs 524288 times, far more
                // than 65536, but never twice in a row, so the count for a command that stays put
                // doesn't apply.
                sw(rdram, pointer, script + (lw(rdram, pointer) == script ? 2 : 0));
            }
        });
        Harness h;
        h.rdram.write_words(table + 4 * 0x21, {0x8037FF00});
        h.rdram.write(script, {0x21, 0x00, 0x21, 0x00});
        h.args({script}).sets({reg::v0}).call(func_803805C8, {pointer_word, {run_flag, 8}});
        EXPECT_EQ(runs, limit);
    }
}

TEST(Group17_120, AreaSelectRecordAndAngleInDegrees) {
    struct Case {
        int16_t degrees;
        int16_t angle;
    };
    // The angle is degrees * 32768 / 180, cut toward zero: 1 gives 182 from 182.04, and -1 gives
    // -182 rather than -183.
    for (const Case& c : {Case{90, 0x4000}, Case{-90, -0x4000}, Case{1, 182}, Case{-1, -182}}) {
        Fake<fn::func_8037893C> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 6; i += 2) {
                sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
            }
            set_gpr(ctx, reg::v0, gpr(ctx, reg::sp));
        });
        Command cmd({0x10, 0x0C, 0x07, 0x00, static_cast<uint8_t>(c.degrees >> 8), static_cast<uint8_t>(c.degrees),
                     0x00, 0x64, 0xFF, 0x38, 0x12, 0x34});
        // Non-zero values at +6, +8 and +10 show that the handler writes all three: zero, the
        // angle and zero.
        cmd.h.rdram.plant_table<int16_t>(area_select + 6, {0x1111, 0x2222, 0x3333});
        cmd.run(func_803800BC, {pointer_word, {area_select, 0x10}});
        EXPECT_EQ(cmd.h.rdram.byte(area_select + 0x0C), 0x07u);
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], area_select);
        // The three position halfwords start at offset 6, after the opcode, length, area byte, one
        // unused byte and the degrees.
        EXPECT_EQ(copy.calls()[0].a[1], script + 6);
        EXPECT_EQ(cmd.h.rdram.read(area_select, 6), (std::vector<uint8_t>{0x00, 0x64, 0xFF, 0x38, 0x12, 0x34}));
        EXPECT_EQ(cmd.h.rdram.half(area_select + 6), 0u);
        EXPECT_EQ(static_cast<int16_t>(cmd.h.rdram.half(area_select + 8)), c.angle) << c.degrees;
        EXPECT_EQ(cmd.h.rdram.half(area_select + 10), 0u);
    }
}

TEST(Group17_120, SelectedAreaRecordFields) {
    struct Case {
        int16_t selected;
        uint8_t j;
        bool written;
    };
    // The halfword at 0x8038B8AC picks the 60-byte record, and -1 means none. The byte goes to
    // +0x34 + j for j of 0 or 1, while 2 is refused; the pointer moves on in each case.
    for (const Case& c : {Case{2, 0, true}, Case{2, 1, true}, Case{2, 2, false}, Case{-1, 0, false}}) {
        Command cmd({0x11, 0x04, c.j, 0x5A});
        cmd.h.rdram.plant_table<int16_t>(0x8038B8AC, {c.selected});
        cmd.run(func_80380274, {pointer_word, {areas, 0x200}});
        // Record 2 begins 120 bytes into the table. With -1 a write would land before areas,
        // outside the range passed to run.
        const uint32_t r = areas + 2 * 60;
        EXPECT_EQ(cmd.h.rdram.byte(r + 0x34 + c.j), c.written ? 0x5Au : 0u) << c.selected << " " << int(c.j);
    }
    for (int16_t selected : {int16_t{1}, int16_t{-1}}) {
        // The halfwords at offsets 2 and 4 of the command go to +0x36 and +0x38 of the selected
        // record.
        Command cmd({0x12, 0x08, 0xFF, 0x9C, 0x01, 0x2C, 0, 0});
        cmd.h.rdram.plant_table<int16_t>(0x8038B8AC, {selected});
        cmd.run(func_80380300, {pointer_word, {areas, 0x200}});
        const uint32_t r = areas + 60;
        EXPECT_EQ(cmd.h.rdram.half(r + 0x36), selected == 1 ? 0xFF9Cu : 0u);
        EXPECT_EQ(cmd.h.rdram.half(r + 0x38), selected == 1 ? 0x012Cu : 0u);
    }
}

TEST(Group17_120, HandlersThatCallServices) {
    {
        Fake<fn::func_8027AF48> f;
        Command cmd({0x13, 0x02});
        cmd.run(func_8038007C);
        EXPECT_EQ(f.calls().size(), 1u);
    }
    {
        Fake<fn::func_8027B038> f;
        Command cmd({0x14, 0x04, 0, 0});
        cmd.run(func_80380160);
        EXPECT_EQ(f.calls().size(), 1u);
    }
    {
        Fake<fn::func_8027B164> f;
        Command cmd({0x15, 0x02});
        cmd.run(func_803801A0);
        EXPECT_EQ(f.calls().size(), 1u);
    }
    {
        Fake<fn::func_80249178> f;
        Command cmd({0x16, 0x04, 0xFF, 0xFE});
        cmd.run(func_8038039C);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], 0u);
        // The halfword 0xFFFE is widened with its sign, giving -2.
        EXPECT_EQ(f.calls()[0].a[1], 0xFFFFFFFEu);
        EXPECT_EQ(f.calls()[0].a[2], 0u);
    }
    {
        Fake<fn::func_8024922C> f;
        Command cmd({0x17, 0x04, 0x80, 0x01});
        cmd.run(func_803803EC);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], 0xFFFF8001u);
    }
    // With a null word at 0x8032DDCC the service isn't called, yet run still requires the pointer
    // to move by 8.
    for (uint32_t record : {0x80302000u, 0u}) {
        Fake<fn::func_8027B1A0> f;
        Command cmd({0x18, 0x08, 0x01, 0x82, 0x03, 0x04, 0xF5, 0x00});
        cmd.h.rdram.write_words(0x8032DDCC, {record});
        cmd.run(func_803801E0);
        ASSERT_EQ(f.calls().size(), record != 0 ? 1u : 0u);
        if (record != 0) {
            // The operand bytes are passed unsigned: 0x82 stays 0x82. The fifth goes on the stack,
            // after the four register arguments.
            EXPECT_EQ(f.calls()[0].a, (std::array<uint32_t, 4>{0x01, 0x82, 0x03, 0x04}));
            EXPECT_EQ(f.calls()[0].stack[0], 0xF5u);
        }
    }
    Command skip({0x19, 0x0A});
    skip.run(func_8038024C);
}

TEST(Group17_120, RegisterLoadsAndStoresTheSelectedVariable) {
    // The order is the command's index k, not the address order: index 3 is 0x8032DDF8.
    const uint32_t variables[] = {0x8032DDF4, 0x8033BAC6, 0x8033BAC8, 0x8032DDF8, 0x8033BACA};
    // k = 5 lies past the last variable, so neither a load nor a store may change anything.
    for (uint8_t k = 0; k < 6; ++k) {
        for (uint8_t d : {uint8_t{1}, uint8_t{0}}) {
            Command cmd({0x1A, 0x04, d, k});
            for (uint32_t i = 0; i < 5; ++i) {
                // Distinct values, -100 to -104, show a load from the wrong variable at once.
                cmd.h.rdram.plant_table<int16_t>(variables[i], {static_cast<int16_t>(-100 - static_cast<int>(i))});
            }
            cmd.h.rdram.write_words(value_register, {0x12345678});
            // For k = 5 variable 0 fills the range merely to keep the index valid; the checks
            // below still expect it unchanged.
            cmd.run(func_80380434, {pointer_word, {value_register, 4}, {variables[k < 5 ? k : 0], 2}});
            for (uint32_t i = 0; i < 5; ++i) {
                const bool stored = d == 0 && i == k;
                // A store writes just the low half of 0x12345678, which is 0x5678.
                EXPECT_EQ(cmd.h.rdram.half(variables[i]), stored ? 0x5678u : static_cast<uint16_t>(-100 - static_cast<int>(i)));
            }
            const uint32_t loaded = static_cast<uint32_t>(-100 - static_cast<int>(k));
            // A load widens the halfword with its sign: k = 3 gives -103, or 0xFFFFFF99, in the
            // full word.
            EXPECT_EQ(cmd.h.rdram.word(value_register), d != 0 && k < 5 ? loaded : 0x12345678u) << int(k) << int(d);
        }
    }
}
