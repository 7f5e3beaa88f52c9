// The form every game function shares: memory lanes, register writes, doubles, unaligned
// words, division, float conversions, jump tables, calls, frames and the fatal paths.
#include "game_test_kit.h"
#include <gtest/gtest-spi.h>
#include "gvda/generated.h"
#include "gvda/manifest.h"
#include "gvda/records.h"
#include "velkor/os_replacements.h"
#include "velkor/overlays.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>

using namespace gvda;
using gvda::testing::Context;
using gvda::testing::Rdram;

// Each store is read back through another width or through the kit's own byte reader, so a lane
// mistake made alike in one load and its matching store still shows.
TEST(GameMemory, WordsBytesAndHalfwordsUseTheConsoleOrder) {
    Rdram mem;
    uint8_t* rdram = mem.data();
    sw(rdram, 0x80001000, 0x11223344);
    EXPECT_EQ(mem.read(0x80001000, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(lbu(rdram, 0x80001000), 0x11);
    EXPECT_EQ(lbu(rdram, 0x80001003), 0x44);
    EXPECT_EQ(lhu(rdram, 0x80001002), 0x3344);

    // The halfword at offset 2 is the low half of its big-endian word, which is why the mask keeps
    // the lower 16 bits.
    sh(rdram, 0x80330002, 0xBEEF);
    EXPECT_EQ(lw(rdram, 0x80330000) & 0xFFFF, 0xBEEFu);
    sb(rdram, 0x80000001, 0xAB);
    // Looks at host memory directly: console byte 1 of a word sits at host index 3 - 1 = 2.
    EXPECT_EQ(mem.data()[2], 0xAB);

    mem.write(0x80002000, {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(lw(rdram, 0x80002000), 0xDEADBEEFu);
    EXPECT_EQ(ld(rdram, 0x80002000), 0xDEADBEEF01020304ull); // upper word at the lower address
    sd(rdram, 0x80002008, 0x0102030405060708ull);
    EXPECT_EQ(mem.word(0x80002008), 0x01020304u);
    EXPECT_EQ(mem.word(0x8000200C), 0x05060708u);
}

TEST(GameMemory, ModHeapAboveTheConsoleMemoryIsReachable) {
    Rdram mem;
    // The offset is 16 MiB + 0x10, beyond the 8 MiB that the console itself can hold.
    sw(mem.data(), 0x81000010, 0xCAFEF00D);
    EXPECT_EQ(mem.word(0x81000010), 0xCAFEF00Du);
}

TEST(GameMemory, CheckedModeEndsWithTheGameAddress) {
    // Constructing Rdram switches the bounds check on, so the object has to be created inside the
    // statement and be alive when the access runs. Address 0x82000000 is the first one past the
    // end.
    EXPECT_GAME_EXIT(
        {
            Rdram mem;
            lw(mem.data(), 0x82000000);
        },
        "outside RDRAM at 0x82000000");
    EXPECT_GAME_EXIT(
        {
            Rdram mem;
            sh(mem.data(), 0x81FFFFFF + 1, 0);
        },
        "outside RDRAM at 0x82000000");
}

TEST(GameMemory, CheckedModeEndsAtAMisalignedAccess) {
    // Each access is one byte or one word off its width's alignment.
    EXPECT_GAME_EXIT({ Rdram mem; lhu(mem.data(), 0x80000101); }, "access of 2 bytes at misaligned address 0x80000101");
    EXPECT_GAME_EXIT({ Rdram mem; sh(mem.data(), 0x80000103, 0); }, "access of 2 bytes at misaligned address 0x80000103");
    EXPECT_GAME_EXIT({ Rdram mem; lw(mem.data(), 0x80000102); }, "access of 4 bytes at misaligned address 0x80000102");
    EXPECT_GAME_EXIT({ Rdram mem; swc1(mem.data(), 0x80000101, 1.0f); },
                     "access of 4 bytes at misaligned address 0x80000101");
    // 0x80000104 would do for a word but is not a multiple of 8, so this shows that the check uses
    // the width of the access and not a fixed word size.
    EXPECT_GAME_EXIT({ Rdram mem; ldc1(mem.data(), 0x80000104); }, "access of 8 bytes at misaligned address 0x80000104");
    EXPECT_GAME_EXIT({ Rdram mem; sd(mem.data(), 0x8000010C, 0); }, "access of 8 bytes at misaligned address 0x8000010C");
    // Aligned accesses of every width, and the unaligned-word instructions, pass.
    Rdram mem;
    uint8_t* rdram = mem.data();
    sb(rdram, 0x80000101, 1);
    sh(rdram, 0x80000102, 2);
    sw(rdram, 0x80000104, 3);
    sd(rdram, 0x80000108, 4);
    // Bytes 0x101 to 0x103 hold 01 00 02 after the stores above. The left load moves them to the
    // top of the register and keeps the lowest byte of the old value, here 0.
    EXPECT_EQ(lwl(rdram, 0x80000101, 0), 0x01000200u);
    // At the last byte of a word the right load takes the whole word, so nothing of the old value
    // remains.
    EXPECT_EQ(lwr(rdram, 0x80000107, 0), 3u);
}

// Each case pairs a 32-bit result with the 64-bit slot it must leave. Bit 31 alone decides the
// upper half, even for unsigned operations: the lui result 0x80330000 is extended with ones, while
// the srl result 0x8000 is not.
TEST(GameRegisters, EveryLoadAndResultIsSignExtended) {
    struct Case {
        const char* what;
        uint32_t value;
        uint64_t slot;
    };
    Rdram mem;
    uint8_t* rdram = mem.data();
    mem.write(0x80000100, {0x80, 0x00, 0x00, 0x01});
    mem.write(0x80000104, {0x7F, 0xFF, 0x80, 0x00});
    // The signed loads are cast to uint32_t after their own extension, so lh of 0x8000 arrives as
    // 0xFFFF8000 and set_gpr then fills the upper 32 bits.
    const Case cases[] = {
        {"lw with bit 31", lw(rdram, 0x80000100), 0xFFFFFFFF80000001ull},
        {"lw positive", lw(rdram, 0x80000104), 0x000000007FFF8000ull},
        {"lh", static_cast<uint32_t>(lh(rdram, 0x80000106)), 0xFFFFFFFFFFFF8000ull},
        {"lhu", lhu(rdram, 0x80000106), 0x0000000000008000ull},
        {"lb", static_cast<uint32_t>(lb(rdram, 0x80000100)), 0xFFFFFFFFFFFFFF80ull},
        {"lbu", lbu(rdram, 0x80000100), 0x0000000000000080ull},
        {"addiu overflow", 0x7FFFFFFFu + 1u, 0xFFFFFFFF80000000ull},
        {"lui 0x8033", 0x8033u << 16, 0xFFFFFFFF80330000ull},
        {"srl 16", 0x80000000u >> 16, 0x0000000000008000ull},
        {"sra 16", static_cast<uint32_t>(static_cast<int32_t>(0x80000000u) >> 16), 0xFFFFFFFFFFFF8000ull},
    };
    Context ctx;
    for (const Case& c : cases) {
        set_gpr(ctx.get(), reg::t0, c.value);
        EXPECT_EQ(ctx->gpr[reg::t0], c.slot) << c.what;
    }
    // Register zero must stay 0 whatever is written to it.
    set_gpr(ctx.get(), reg::zero, 5);
    EXPECT_EQ(ctx->gpr[0], 0u);
}

TEST(GameFloatRegisters, DoublesSpanTheOddSlot) {
    Rdram mem;
    Context ctx;
    // The game builds 1.0: high word to the odd register, low word to the even one.
    set_fpr_bits(ctx.get(), 13, 0x3FF00000);
    set_fpr_bits(ctx.get(), 12, 0);
    // 0x3FF00000 in the upper word with a zero lower word is the IEEE double 1.0. With the halves
    // swapped it would be a tiny denormal instead.
    EXPECT_EQ(get_f64(ctx.get(), 12), 1.0);

    // In memory the upper word comes first, so register 13 lands at the lower address and register
    // 12 four bytes above it.
    sdc1(mem.data(), 0x80003000, get_f64(ctx.get(), 12));
    EXPECT_EQ(mem.word(0x80003000), 0x3FF00000u);
    EXPECT_EQ(mem.word(0x80003004), 0u);

    mem.write_words(0x80003008, {0xC0000000, 0x00000000}); // -2.0
    // Loading a double has to fill both registers of the pair: the word from the lower address
    // goes to 15, the other to 14.
    set_f64(ctx.get(), 14, ldc1(mem.data(), 0x80003008));
    EXPECT_EQ(get_fpr_bits(ctx.get(), 15), 0xC0000000u);
    EXPECT_EQ(get_fpr_bits(ctx.get(), 14), 0u);

    // A single in an even register leaves the upper half of the slot alone.
    set_f32(ctx.get(), 14, 1.5f);
    EXPECT_EQ(get_fpr_bits(ctx.get(), 15), 0xC0000000u);
    EXPECT_EQ(get_f32(ctx.get(), 14), 1.5f);
}

// Runs the usual pair for an unaligned word, left at the first byte and right at the last, at all
// four offsets within a word.
TEST(GameUnalignedWords, LeftAndRightPairsMoveTheFourBytesAtAnyAddress) {
    for (uint32_t skew = 0; skew < 4; ++skew) {
        Rdram mem;
        uint8_t* rdram = mem.data();
        mem.write(0x80004000, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
        const uint32_t at = 0x80004000 + skew;
        // The left load runs first and its result is passed to the right load as the old register
        // value. Together they must replace all four bytes, so nothing of 0x12345678 may be left.
        const uint32_t loaded = lwr(rdram, at + 3, lwl(rdram, at, 0x12345678));
        // For skew 1 the first word gives 0xA1A2A300 and the second 0xA4, together 0xA1A2A3A4.
        // Skew 0 is handled apart because a shift by 32 is undefined in C++.
        const uint32_t expected = (0xA0A1A2A3u << (8 * skew)) | (skew ? 0xA4A5A6A7u >> (32 - 8 * skew) : 0);
        EXPECT_EQ(loaded, expected) << "skew " << skew;

        swl(rdram, at, 0x11223344);
        swr(rdram, at + 3, 0x11223344);
        std::vector<uint8_t> bytes = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
        for (uint32_t i = 0; i < 4; ++i) {
            // The highest byte goes first: i = 0 shifts by 24 and gives 0x11, i = 3 shifts by 0
            // and gives 0x44. The four bytes around the stored word must keep their old values.
            bytes[skew + i] = static_cast<uint8_t>(0x11223344u >> (24 - 8 * i));
        }
        EXPECT_EQ(mem.read(0x80004000, 8), bytes) << "skew " << skew;
    }
}

TEST(GameDivision, ConsoleResultsForZeroAndOverflow) {
    struct Case {
        int32_t n, d, quotient, remainder;
    };
    // For a zero divisor the remainder is the dividend and the quotient is -1, or 1 when the
    // dividend is negative. INT32_MIN / -1 wraps to INT32_MIN with remainder 0. Both are undefined
    // for the C++ operators, so div32 may not simply divide. The last two rows show truncation
    // toward zero, where the remainder takes the sign of the dividend.
    const Case signed_cases[] = {
        {7, 0, -1, 7},
        {0, 0, -1, 0},
        {-7, 0, 1, -7},
        {INT32_MIN, -1, INT32_MIN, 0},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
    };
    for (const Case& c : signed_cases) {
        const HiLo r = div32(c.n, c.d);
        EXPECT_EQ(static_cast<int32_t>(r.lo), c.quotient) << c.n << " / " << c.d;
        EXPECT_EQ(static_cast<int32_t>(r.hi), c.remainder) << c.n << " % " << c.d;
    }
    EXPECT_EQ(divu32(7, 0).lo, 0xFFFFFFFFu);
    EXPECT_EQ(divu32(7, 0).hi, 7u);
    // The dividend is -7 as a signed number; a signed division by mistake would give -3 instead of
    // 0x7FFFFFFC.
    EXPECT_EQ(divu32(0xFFFFFFF9u, 2).lo, 0x7FFFFFFCu);

    // The product is 64 bits wide. -6 has all ones in its upper word, whereas the unsigned
    // 0xFFFFFFFF * 2 is 0x1FFFFFFFE and leaves 1 there.
    EXPECT_EQ(mult32(-2, 3).hi, 0xFFFFFFFFu);
    EXPECT_EQ(mult32(-2, 3).lo, static_cast<uint32_t>(-6));
    EXPECT_EQ(multu32(0xFFFFFFFFu, 2).hi, 1u);
}

// The guard takes the dividend, the divisor and two break addresses, the first for a zero divisor
// and the second for INT32_MIN / -1. A second address of 0 turns the overflow check off.
TEST(GameDivision, GuardsBreakAtTheirAddresses) {
    division_guard(7, 2, 0x80001000, 0x80001010); // no break
    division_guard(INT32_MIN, -1, 0x80001000, 0);  // no overflow guard in this routine
    EXPECT_GAME_EXIT(division_guard(7, 0, 0x802894D0, 0x802894E0), "Encountered break at original vram 0x802894D0");
    EXPECT_GAME_EXIT(division_guard(INT32_MIN, -1, 0x802894D0, 0x802894E0),
                     "Encountered break at original vram 0x802894E0");
}

TEST(GameFloatConversion, RoundingModeOfTheControlRegister) {
    struct Case {
        uint32_t mode;
        double value;
        int32_t expected;
    };
    // Mode 0 rounds to nearest with ties to even, so 2.5 gives 2 and 3.5 gives 4. Mode 1 rounds
    // toward zero, 2 up and 3 down. NaN and values beyond the int32_t range give INT32_MIN, while
    // 2147483647.0 is exact in a double and must still convert normally.
    const Case cases[] = {
        {1, 2.7, 2},   {1, -2.7, -2}, {0, 2.5, 2},   {0, 3.5, 4},  {0, -2.5, -2},
        {0, -3.5, -4}, {0, 2.6, 3},   {2, 2.1, 3},   {2, -2.9, -2}, {3, 2.9, 2},
        {3, -2.1, -3}, {1, 3e9, INT32_MIN}, {0, -3e9, INT32_MIN},
        {0, std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {0, 2147483647.0, 2147483647}, {0, -2147483648.0, INT32_MIN},
    };
    for (const Case& c : cases) {
        ctc1(c.mode);
        EXPECT_EQ(cvt_w(c.value), c.expected) << "mode " << c.mode << ", " << c.value;
    }
    ctc1(0xFFFFFF01); // only the mode field is kept
    EXPECT_EQ(cfc1(), 1u);
    // The named conversions follow their own direction and not the mode, which is 1 here:
    // floor_w(-0.5) must be -1, although rounding toward zero would give 0.
    EXPECT_EQ(trunc_w(-1.5), -1);
    EXPECT_EQ(trunc_w(static_cast<double>(-1.5f)), -1);
    EXPECT_EQ(round_w(0.5), 0);
    EXPECT_EQ(floor_w(-0.5), -1);
    EXPECT_EQ(ceil_w(-0.5), 0);

    // The mode belongs to the game thread; the host's own mode never changes.
    uint32_t other_thread_mode = 99;
    // This thread still holds mode 1, so reading 0 in the new thread shows that each thread has
    // its own value. The join comes before the comparison, so the read is finished by then.
    std::thread([&] { other_thread_mode = cfc1(); }).join();
    EXPECT_EQ(other_thread_mode, 0u);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // The mode outlives the test on this thread, so it is put back to 0 for the tests that follow.
    ctc1(0);
}

TEST(GameJumpTables, AnIndexPastTheLastEntryEndsTheProgram) {
    // The first argument is a byte offset into a table of four-byte entries, and the result is the
    // entry's index: 12 gives 3, the last valid one of four.
    EXPECT_EQ(jump_table_entry(3 * 4, 4, "render_menus_and_dialogs", 0x80804CF0, 0x8081066C), 3u);
    EXPECT_EQ(jump_table_entry(0, 4, "render_menus_and_dialogs", 0x80804CF0, 0x8081066C), 0u);
    // Offset 16 is entry 4, the first one past a table of four entries.
    EXPECT_GAME_EXIT(jump_table_entry(4 * 4, 4, "render_menus_and_dialogs", 0x80804CF0, 0x8081066C),
                     "Switch-case out of bounds in render_menus_and_dialogs at 0x80804CF0 for jump table at "
                     "0x8081066C");
    // This is what an index of -1 becomes after scaling by 4. Taken as unsigned it is far beyond
    // the five entries, so one upper bound also catches negative indices.
    EXPECT_GAME_EXIT(jump_table_entry(0xFFFFFFFC, 5, "draw_distance_coins", 0x808015D0, 0x80810470),
                     "Switch-case out of bounds in draw_distance_coins");
}

TEST(GameCalls, AnUnknownIndirectTargetEndsInTheLookup) {
    EXPECT_GAME_EXIT(
        {
            Rdram mem;
            Context ctx;
            call_indirect(mem.data(), ctx.get(), 0x80123450);
        },
        "Failed to find function at 0x80123450");
}

TEST(GameCalls, IndirectCallsReachTheLoadedFunction) {
    // Static for the capture-less callback; counted from zero in each run of the test.
    static int calls;
    calls = 0;
    // The address is passed as a signed 32-bit value, the form that the lookup by get_function
    // uses too.
    velkor::overlays::add_loaded_function(static_cast<int32_t>(0x80801000u),
                                          [](uint8_t*, velkor_context* ctx) {
                                              ++calls;
                                              set_gpr(ctx, reg::v0, 42);
                                          });
    Rdram mem;
    Context ctx;
    call_indirect(mem.data(), ctx.get(), 0x80801000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gpr(ctx.get(), reg::v0), 42u);
}

TEST(GameCalls, AFakeTakesTheCalleeSlotForItsLifetime) {
    // The slot is read before the fake exists, so the last line of the test can compare against
    // the very same pointer.
    velkor_func_t* const real = callee_slots[fn::func_80246E70];
    EXPECT_EQ(real, &func_80246E70);
    {
        // The inner block ends the fake's lifetime before the slot is checked again.
        gvda::testing::Fake<fn::func_80246E70> fake([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 7); });
        Rdram mem;
        Context context;
        uint8_t* rdram = mem.data();
        // GVDA_CALL is given only the function and picks up the locals named rdram and ctx, so
        // both names are needed here.
        velkor_context* ctx = context.get();
        set_gpr(ctx, reg::a0, 0x80001234);
        GVDA_CALL(func_80246E70);
        ASSERT_EQ(fake.calls().size(), 1u);
        EXPECT_EQ(fake.calls()[0].a[0], 0x80001234u);
        EXPECT_EQ(gpr(ctx, reg::v0), 7u);
    }
    EXPECT_EQ(callee_slots[fn::func_80246E70], real);
}

TEST(GameCalls, AFakeRecordsTwelveStackWordsAndAReadPastItsCallsFails) {
    gvda::testing::Fake<fn::func_80246E70> fake;
    Rdram mem;
    Context context;
    uint8_t* rdram = mem.data();
    velkor_context* ctx = context.get();
    const uint32_t sp = static_cast<uint32_t>(ctx->gpr[reg::sp]);
    // The stack words begin at sp + 0x10, above the 16 bytes reserved for the four register
    // arguments. Each word gets its own value, so a shifted or repeated read would show up with
    // its offset.
    for (uint32_t i = 0; i < 12; ++i) {
        mem.write_words(sp + 0x10 + 4 * i, {0xC0DE0000u + i});
    }
    GVDA_CALL(func_80246E70);
    ASSERT_EQ(fake.calls().size(), 1u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(fake.calls()[0].stack[i], 0xC0DE0000u + i) << "stack word at sp+" << 0x10 + 4 * i;
    }
    // Starts at 1, so that the 0 expected below can only come from the empty record handed back
    // for a missing call.
    uint32_t read = 1;
    EXPECT_NONFATAL_FAILURE(read = fake.calls()[1].a[0], "call 1 was read but only 1 call was recorded");
    EXPECT_EQ(read, 0u);
    // An empty list has no last element either. It must report the failure and return an empty
    // record rather than read outside its storage, and the message uses the plural for zero.
    EXPECT_NONFATAL_FAILURE(read = gvda::testing::CallList{}.back().sp, "only 0 calls were recorded");
}

// Frames move sp down when constructed and back up when destroyed, so they must nest like scopes.
TEST(GameStackFrames, LowerSpForTheirLifetimeAndAddressTheirSlots) {
    Context ctx;
    {
        StackFrame frame(ctx.get(), 0x28);
        EXPECT_EQ(gpr(ctx.get(), reg::sp), gvda::testing::stack_top - 0x28);
        // The slot is counted from the lowered sp: top - 0x28 + 0x24 = top - 4.
        EXPECT_EQ(frame.slot(0x24), gvda::testing::stack_top - 4);
        // Outgoing argument n lies at sp + 0x10 + 4 * n, so number 1 is at sp + 0x14.
        EXPECT_EQ(frame.outgoing_arg(1), gvda::testing::stack_top - 0x28 + 0x14);
        {
            StackFrame inner(ctx.get(), 0x18);
            // Both frames count: 0x28 + 0x18 = 0x40.
            EXPECT_EQ(gpr(ctx.get(), reg::sp), gvda::testing::stack_top - 0x40);
        }
        EXPECT_EQ(gpr(ctx.get(), reg::sp), gvda::testing::stack_top - 0x28);
    }
    // Compares the whole 64-bit slot, because the restored value must also be sign-extended again.
    EXPECT_EQ(ctx->gpr[reg::sp], 0xFFFFFFFF80400000ull);
}

// The first two calls break a rule on purpose, and the expected failure is caught by its text. The
// third stays within the rules and must pass without a failure.
TEST(GameTestHarness, NoticesUnpreservedRegistersAndUndeclaredWrites) {
    gvda::testing::Harness h;
    EXPECT_NONFATAL_FAILURE(h.call([](uint8_t*, velkor_context* ctx) { ctx->gpr[reg::s3] = 1; }),
                            "general register 19 (s3) not preserved");
    gvda::testing::Harness h2;
    // Storing 1 over zeros changes only the lowest byte of the word, which in console order is the
    // last one, at offset 3.
    EXPECT_NONFATAL_FAILURE(h2.call([](uint8_t* rdram, velkor_context*) { sw(rdram, 0x80100000, 1); }),
                            "undeclared change of the byte at 0x80100003");
    gvda::testing::Harness h3;
    // Two kinds of write are accepted here: the word covered by the range given after the
    // function, and the frame's slot, which lies below the sp that the harness saw at the start of
    // the call.
    h3.call(
        [](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, 0x80100000, 1);
            StackFrame frame(ctx, 0x20);
            sw(rdram, frame.slot(0x1C), 0x12345678);
        },
        {{0x80100000, 4}});
}

TEST(GameTestHarness, EveryCallerSavedRegisterStartsAtANonZeroSentinel) {
    gvda::testing::Harness h;
    // An empty function leaves the registers just as the harness prepared them.
    h.call([](uint8_t*, velkor_context*) {});
    for (int r : gvda::testing::caller_saved_gprs) {
        EXPECT_NE(static_cast<uint32_t>(Context::sentinel(r)), 0u) << gvda::testing::gpr_name(r);
        EXPECT_EQ(h.ctx->gpr[r], Context::sentinel(r)) << gvda::testing::gpr_name(r);
    }
    EXPECT_EQ(h.v0(), 0xA5A50002u); // an unset result reads the sentinel
    EXPECT_EQ(h.v1(), 0xA5A50003u);
    for (int slot : gvda::testing::caller_saved_fpr_slots) {
        for (int f : {slot, slot + 1}) {
            EXPECT_NE(Context::float_sentinel(f), 0u) << f;
            EXPECT_EQ(get_fpr_bits(h.ctx.get(), f), Context::float_sentinel(f)) << f;
            // Being NaN, an unset float register spoils any arithmetic that uses it and compares
            // unequal to every number, so a forgotten result cannot pass as a plausible value.
            EXPECT_TRUE(std::isnan(get_f32(h.ctx.get(), f))) << f;
        }
        // Read as a double, the odd register's sentinel forms the upper word and must make the
        // pair NaN as well.
        EXPECT_TRUE(std::isnan(get_f64(h.ctx.get(), slot))) << slot;
    }
    EXPECT_TRUE(std::isnan(h.f0()));
    EXPECT_NE(h.ctx->hi, 0u);
    EXPECT_NE(h.ctx->lo, 0u);
}

TEST(GameTestHarness, ARegisterExpectedSetButLeftAtItsSentinelFails) {
    struct Case {
        const char* what;
        velkor_func_t* func;
        std::vector<int> gprs, fprs;
        const char* failure; // nullptr: the check passes
    };
    // Each failing case leaves exactly one listed register unset, since the macro used below
    // accepts exactly one failure. The two passing cases show that a zero written on purpose
    // counts as set, and that a double written to register 0 sets register 1 too.
    const Case cases[] = {
        {"forgets v0", [](uint8_t*, velkor_context*) {}, {reg::v0}, {},
         "v0 was expected to be set but still holds its sentinel 0xFFFFFFFFA5A50002"},
        {"sets v1 only", [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v1, 1); }, {reg::v0, reg::v1}, {},
         "v0 was expected to be set"},
        {"forgets f0", [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }, {reg::v0}, {0},
         "f0 was expected to be set but still holds its sentinel 0x7FE5E000"},
        {"forgets the upper half of a double", [](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.0f); }, {},
         {0, 1}, "f1 was expected to be set"},
        {"a zero result counts as set", [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }, {reg::v0},
         {}, nullptr},
        {"a double result", [](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, 0.0); }, {}, {0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gvda::testing::Harness h;
        // Each expected register gets a call of its own, because a call clears the expectations
        // once it has checked them.
        auto run = [&] {
            for (int r : c.gprs) {
                h.sets({r});
                h.call(c.func);
            }
            for (int f : c.fprs) {
                h.sets_float({f});
                h.call(c.func);
            }
        };
        if (c.failure != nullptr) {
            EXPECT_NONFATAL_FAILURE(run(), c.failure);
        } else {
            run();
        }
    }
}

TEST(GameTestHarness, EachCallStartsWithTheSentinelsAgain) {
    gvda::testing::Harness h;
    // The expectation applies to this one call and has to be given again for the next.
    h.sets({reg::v0}).call([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 5); });
    EXPECT_EQ(h.v0(), 5u);
    // A second call that forgets v0 does not pass on the first call's result.
    EXPECT_NONFATAL_FAILURE(h.sets({reg::v0}).call([](uint8_t*, velkor_context*) {}), "v0 was expected to be set");

    // Static, because a lambda passed as a plain function pointer cannot capture locals.
    static uint32_t seen[2];
    // Only a0 is given, so a1 has to arrive as its sentinel, 0xA5A50000 with register number 5 in
    // the low bits.
    h.args({0x80001000}).call([](uint8_t*, velkor_context* ctx) {
        seen[0] = gpr(ctx, reg::a0);
        seen[1] = gpr(ctx, reg::a1);
    });
    EXPECT_EQ(seen[0], 0x80001000u);
    EXPECT_EQ(seen[1], 0xA5A50005u); // an argument the test did not give
    // The check can also be made directly on a context after the call: a0 still holds the given
    // address and passes, while a1 was never written.
    gvda::testing::expect_set(h.ctx.get(), {reg::a0});
    EXPECT_NONFATAL_FAILURE(gvda::testing::expect_set(h.ctx.get(), {reg::a1}), "a1 was expected to be set");
}

// Covers both starting points: an address where no function is loaded and one that already has a
// function. The fake must leave each as it was found.
TEST(GameTestHarness, AnIndirectFakeHoldsItsAddressForItsLifetime) {
    constexpr uint32_t free_vram = 0x80123460;
    constexpr uint32_t loaded_vram = 0x80801010;
    static velkor_func_t* const loaded = [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); };
    velkor::overlays::add_loaded_function(static_cast<int32_t>(loaded_vram), loaded);
    // The log is shared by the whole program and no harness call clears it here, so earlier
    // entries would spoil the count of 2 below.
    gvda::testing::call_log().clear();
    Rdram mem;
    Context context;
    {
        gvda::testing::IndirectFake fake(free_vram, [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 9); });
        // Without a body the fake only records the call and overwrites the argument registers.
        gvda::testing::IndirectFake over(loaded_vram);
        set_gpr(context.get(), reg::a0, 0x80001234);
        call_indirect(mem.data(), context.get(), free_vram);
        EXPECT_EQ(gpr(context.get(), reg::v0), 9u);
        call_indirect(mem.data(), context.get(), loaded_vram);
        ASSERT_EQ(fake.calls().size(), 1u);
        EXPECT_EQ(fake.calls()[0].vram, free_vram);
        // An indirect call has no function id, so fn::count stands in its place and vram tells
        // which address was called.
        EXPECT_EQ(fake.calls()[0].callee, fn::count);
        EXPECT_EQ(fake.calls()[0].a[0], 0x80001234u);
        EXPECT_EQ(over.calls().size(), 1u);
        // Each fake keeps its own list, while the shared log holds the calls of both.
        EXPECT_EQ(gvda::testing::call_log().size(), 2u);
    }
    EXPECT_EQ(get_function(static_cast<int32_t>(loaded_vram)), loaded);
    // Nothing was loaded at this address before the fake, so after its destruction the lookup must
    // fail again.
    EXPECT_GAME_EXIT(call_indirect(mem.data(), context.get(), free_vram), "Failed to find function at 0x80123460");
}

TEST(GameTestHarness, TablesArePlantedFromTheTestsValues) {
    Rdram mem;
    uint8_t* rdram = mem.data();
    // The table starts in the lower half of a word, so its second entry falls into the next word
    // at 0x80200004.
    mem.plant_table<int16_t>(0x80200002, {-2, 0x1234});
    // These two bytes lie on both sides of a word boundary, 0x80200007 and 0x80200008. The read
    // below also takes the neighbour on each side to show that they stay 0.
    mem.plant_table<uint8_t>(0x80200007, {0xAB, 0xCD});
    mem.plant_table<uint32_t>(0x8020000C, {0xDEADBEEF});
    mem.plant_table<float>(0x80200010, {1.5f, -0.25f});
    EXPECT_EQ(lh(rdram, 0x80200002), -2);
    EXPECT_EQ(lhu(rdram, 0x80200004), 0x1234);
    EXPECT_EQ(mem.read(0x80200006, 4), (std::vector<uint8_t>{0, 0xAB, 0xCD, 0}));
    EXPECT_EQ(lw(rdram, 0x8020000C), 0xDEADBEEFu);
    EXPECT_EQ(lwc1(rdram, 0x80200014), -0.25f);

    // The sine table with the cosine's 1024 extra entries, read through the record helpers.
    std::vector<float> sine(records::sine_table_entries);
    for (size_t i = 0; i < sine.size(); ++i) {
        // Each entry holds its own index plus a half, so a value that is read back names the entry
        // it came from.
        sine[i] = static_cast<float>(i) + 0.5f;
    }
    mem.plant_table<float>(records::sine_table, sine);
    // The lowest four bits of the angle are dropped: 0x4000 becomes entry 1024. The cosine starts
    // 1024 entries further on, so angle 0 reads the same entry, and 0xFFFF gives 4095 + 1024 =
    // 5119.
    EXPECT_EQ(records::sine(rdram, 0x4000), 1024.5f);
    EXPECT_EQ(records::cosine(rdram, 0), 1024.5f);
    EXPECT_EQ(records::cosine(rdram, 0xFFFF), 5119.5f);
}

// A chain exactly as long as the bound is not an error: with bound 3, three nodes pass silently
// and only a fourth ends the walk. Bound 0 allows no step, yet an empty chain still passes.
TEST(GameBoundedWalks, StopAtTheBoundWithOneMessageInCheckedMode) {
    struct Case {
        uint32_t bound;
        uint32_t nodes; // length of the walked chain
        uint32_t steps;
        bool message;
    };
    const Case cases[] = {
        {0, 0, 0, false}, {0, 1, 0, true}, {3, 2, 2, false}, {3, 3, 3, false}, {3, 4, 3, true}, {240, 1000, 240, true},
    };
    for (const Case& c : cases) {
        // The walk must stop at the same step in both modes; only the message depends on checking.
        for (bool checked : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "bound " << c.bound << ", " << c.nodes << " nodes, checked "
                                              << checked);
            set_checked_rdram_size(checked ? gvda::testing::rdram_size : 0);
            ::testing::internal::CaptureStderr();
            BoundedWalk walk(c.bound, "test chain");
            uint32_t node = c.nodes;
            uint32_t visited = 0;
            // The node is tested before next() is called. The other way round, a chain of exactly
            // the bound's length would ask for one step too many and be reported.
            while (node != 0 && walk.next()) {
                ++visited;
                --node;
            }
            if (walk.ended_at_bound()) {
                EXPECT_FALSE(walk.next()); // again past the bound: no second message
            }
            const std::string err = ::testing::internal::GetCapturedStderr();
            // The checked size is shared by the whole program, so it is switched off again before
            // the next round.
            set_checked_rdram_size(0);
            EXPECT_EQ(visited, c.steps);
            EXPECT_EQ(walk.steps(), c.steps);
            EXPECT_EQ(walk.ended_at_bound(), c.message);
            const std::string message =
                "walk of the test chain ended at its bound of " + std::to_string(c.bound) + " steps\n";
            EXPECT_EQ(err, c.message && checked ? message : "");
        }
    }
}

TEST(GameUnwrittenFunctions, EndTheProgramWithTheirName) {
    // With no unwritten function left there is no stub to run, and reading entry 0 of the list
    // would have no meaning.
    if (generated::num_unwritten_functions == 0) {
        GTEST_SKIP() << "every game function is written";
    }
    const std::string name = generated::unwritten_functions[0];
    const gvda::manifest::Entry* entry = nullptr;
    // The list gives only names, so the manifest supplies the address. The kind is compared as
    // well, to accept only an entry for a game function.
    for (const auto& e : gvda::manifest::entries()) {
        if (name == e.name && e.kind == gvda::manifest::Kind::Game) {
            entry = &e;
        }
    }
    ASSERT_NE(entry, nullptr) << name;
    velkor_func_t* func = nullptr;
    // Finds the function pointer by address: a section's base plus the function's offset must
    // equal the address from the manifest.
    for (size_t s = 0; s < generated::section_table_size; ++s) {
        const velkor::SectionTableEntry& section = generated::section_table[s];
        for (size_t i = 0; i < section.num_funcs; ++i) {
            if (section.ram_addr + section.funcs[i].offset == entry->vram) {
                func = section.funcs[i].func;
            }
        }
    }
    ASSERT_NE(func, nullptr);
    EXPECT_GAME_EXIT(
        {
            Rdram mem;
            Context ctx;
            func(mem.data(), ctx.get());
        },
        "not implemented: " + name);

    // With the probe hook set the stub hands it its context and name, and returns.
    static std::string seen;
    static velkor_context* seen_ctx = nullptr;
    // The hook is a plain function pointer, which is why the two variables it fills are static.
    set_unwritten_hook([](uint8_t*, velkor_context* c, const char* n) {
        seen = n;
        seen_ctx = c;
    });
    Rdram mem;
    Context ctx;
    func(mem.data(), ctx.get());
    // The hook is shared by the whole program. Left in place, it would keep later stub calls from
    // ending the program.
    set_unwritten_hook(nullptr);
    EXPECT_EQ(seen, name);
    EXPECT_EQ(seen_ctx, ctx.get());
}

