// Debug formatter, halt and heap front end.
#include "menu_test_support.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;

namespace {

constexpr uint32_t format_at = 0x80200000;
constexpr uint32_t text_arg = 0x80201000;
constexpr uint32_t heap_start = 0x801BB19C;
constexpr uint32_t heap_capacity = 0x801A8828;
constexpr uint32_t heap_used = 0x801A882C;
constexpr uint32_t held = 0x801BB1A0;
constexpr uint32_t record_table = 0x801BD970;
constexpr uint32_t current_record = 0x801A888C;

// Where the formatter keeps its text: 40 bytes into its 352-byte frame below the caller's sp.
constexpr uint32_t formatted_text = gvda::testing::stack_top - 352 + 40;

// 10 multiplied by 10 (n - 1) times; 10 itself for n < 2 (the neighbouring stretch's routine).
void power_of_ten(uint8_t*, velkor_context* ctx) {
    // The base comes from a0, so the result is a power of ten only when the caller passes 10: a0 =
    // 10 and a1 = 3 make two passes, 10 to 100 to 1000. The count is read as signed, so zero or a
    // negative one skips the loop and returns a0.
    uint32_t value = gpr(ctx, reg::a0);
    for (int32_t i = 1; i < gpr_s(ctx, reg::a1); ++i) {
        value *= 10;
    }
    set_gpr(ctx, reg::v0, value);
}

// Copies the bits out with memcpy, because reading a double through an integer pointer is
// undefined in C++. This is the half that guest memory holds first: 3.5 is 0x400C000000000000, so
// high_word gives 0x400C0000 and low_word gives 0.
uint32_t high_word(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return static_cast<uint32_t>(bits >> 32);
}
uint32_t low_word(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return static_cast<uint32_t>(bits);
}

// A double argument in f12:f13 (the harness keeps a float argument slot it was given).
void double_arg(Harness& h, double value) {
    h.float_args(0.0f);
    set_f64(h.ctx.get(), 12, value);
}

// Runs func_8019B53C with a fake power routine and the digit characters planted at 0x801A843C. The
// text is not returned: format reads it from the stack frame the call has already left, so it has
// to be fetched before another call on the same harness.
struct Formatter {
    Fake<fn::func_8018DAE4> powers{power_of_ten};
    Harness h;
    Formatter() { menu_test::plant_text(h.rdram, 0x801A843C, "0123456789ABCDEF"); }

    std::string format(const std::string& format, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                       std::initializer_list<uint32_t> stack = {}) {
        menu_test::plant_text(h.rdram, format_at, format);
        h.args({format_at, a1, a2, a3}).stack_args(stack).call(func_8019B53C, {{0x801A8450, 4}});
        return menu_test::text_at(h.rdram, formatted_text, 300);
    }
};

} // namespace

TEST(Group11_162, TheFormatterWritesTheConversionsItKnows) {
    struct Case {
        const char* format;
        uint32_t a1, a2, a3;
        std::string expected;
    };
    // Some rows traced: 0xFFFFFED3 is -301 as a signed word; %x pads to eight digits; %c keeps the
    // low byte, so 0x12345641 prints as A (0x41). With the format at offset 0, a1 is at 4 and a2
    // at 8, so a leading double skips a1 and has its high word in a2 and its low word in a3.
    const Case cases[] = {
        {"a%db", 42, 0, 0, "a42b"},
        {"%d|%d", 0xFFFFFED3, 0, 0, "-301|0"},
        {"%x", 0xBEEF, 0, 0, "0000BEEF"},
        {"%c%c", 0x12345641, 0x42, 0, "AB"},
        {"<%s>", text_arg, 0, 0, "<scene>"},
        {"%d<%s>", 7, text_arg, 0, "7<scene>"}, // the text taken from its own argument word, not a1
        {"100%%", 0, 0, 0, "100%"},
        {"%f", 0, high_word(3.5), low_word(3.5), "3.500000"},       // a1 skipped: doubles sit at 8
        {"%d %f", 7, high_word(-0.25), low_word(-0.25), "7 0.-250000"}, // as the writers make it
        {"%1.2f", 0, high_word(3.14159), low_word(3.14159), "3.14"},
        {"%10.2f|", 0, high_word(3.14159), low_word(3.14159), "f|"}, // a run of four: "10.2" converts nothing
        {"%5d%d", 7, 0, 0, "7"},                                      // a one-digit width drops the conversion
        {"%.1f", 0, high_word(2.0), low_word(2.0), "1f"},             // a point first: nothing converted
        {"x\\y\nz", 0, 0, 0, "x\\y\nz"},
        {"ab%", 0, 0, 0, "ab"}, // a '%' at the end: the walk stops at the terminator
        // Only a run of three before the letter makes a conversion: the 'f' of the earlier
        // "1.2f" left in the buffer does not make "%5d" one.
        {"%1.2f%5d", 0, high_word(3.14159), low_word(3.14159), "3.14"},
    };
    for (const Case& c : cases) {
        Formatter f;
        menu_test::plant_text(f.h.rdram, text_arg, "scene");
        EXPECT_EQ(f.format(c.format, c.a1, c.a2, c.a3), c.expected) << c.format;
    }
}

TEST(Group11_162, ArgumentsRunOnFromTheRegistersIntoTheCallersStackWords) {
    Formatter f;
    // The first three numbers use up a1 to a3; 4 and 5 must come from the stack words, which shows
    // that the walk over the arguments crosses from registers to stack without a gap.
    EXPECT_EQ(f.format("%d,%d,%d,%d,%d", 1, 2, 3, {4, 5}), "1,2,3,4,5");
}

TEST(Group11_162, TwoHundredAndFiftyFiveCharactersAreFatal) {
    FatalTrap trap;
    {
        Formatter f;
        EXPECT_EQ(f.format(std::string(254, 'a')).size(), 254u);
    }
    {
        Formatter f;
        EXPECT_FATAL(f.format(std::string(255, 'a')), 0x801B8EC8);
    }
    {
        Formatter f;
        EXPECT_FATAL(f.format(std::string(300, 'a')), 0x801B8EC8);
    }
    {
        // A long text argument never writes past the buffer.
        Formatter f;
        menu_test::plant_text(f.h.rdram, text_arg, std::string(600, 'b'));
        EXPECT_FATAL(f.format("%s%s", text_arg, text_arg), 0x801B8EC8);
        // Offset 256 is the first byte past the buffer. The two arguments ask for 1200 characters,
        // so a length check made only after copying a whole argument would have left a 'b' here.
        EXPECT_EQ(f.h.rdram.byte(formatted_text + 256), 0u);
    }
}

// A request is rounded up to a multiple of 8 and added to the used count, and the block starts at
// the heap start plus the old count. Request 1 takes 8 bytes; request 0 takes none and returns the
// current end, 0x80300010 for a used count of 16.
TEST(Group11_162, BumpAllocationRoundsToEightAndEndsAtTheCapacity) {
    struct Case {
        uint32_t used;
        uint32_t request;
        uint32_t result;
        uint32_t used_after;
    };
    const Case cases[] = {
        {0, 1, 0x80300000, 8},
        {16, 0, 0x80300010, 16},
        {0x100, 0xF00, 0x80300100, 0x1000}, // ends exactly at the capacity
    };
    for (const Case& c : cases) {
        Harness h;
        menu_test::plant_heap(h.rdram, 0x80300000, 0x1000);
        h.rdram.write_words(heap_used, {c.used});
        h.args({c.request}).sets({reg::v0}).call(func_8019BB90, {{heap_used, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(heap_used), c.used_after);
    }
}

// 0x701 rounds up to 0x708, and 0x900 + 0x708 = 0x1008 passes the capacity of 0x1000 by 8. The
// reports must come out before the halt, so the test reads the shared call log, which keeps the
// order across different fakes.
TEST(Group11_162, HeapExhaustionReportsTheUsageThenIsFatal) {
    FatalTrap trap;
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8018C7B4> timers;
    Fake<fn::func_801780B0> regions;
    Harness h;
    menu_test::plant_heap(h.rdram, 0x80300000, 0x1000);
    h.rdram.write_words(heap_used, {0x900});
    EXPECT_FATAL(h.args({0x701}).call(func_8019BB90), 0x801B8F44);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].a[0], 0x801B8EE0u);
    EXPECT_EQ(log[0].a[1], 1u); // 0x708 bytes: 1 kilobyte
    EXPECT_EQ(log[0].a[2], 0x708u);
    EXPECT_EQ(log[1].a[0], 0x801B8F14u);
    EXPECT_EQ(log[1].a[1], 2u);
    EXPECT_EQ(log[1].a[2], 0x900u);
    EXPECT_EQ(log[2].callee, fn::func_8018C7B4);
    EXPECT_EQ(log[3].callee, fn::func_801780B0);
    EXPECT_EQ(log[4].callee, fn::func_8018D298);
    // The used count keeps its old value: a request that does not fit is not added.
    EXPECT_EQ(h.rdram.word(heap_used), 0x900u);
}

// The held count grows by the rounded sizes, not by the sizes asked for: 0x100 + 0x18 = 0x118,
// then 3 x 0x10 = 0x30 gives 0x148, then 5 rounded to 8 gives 0x150. func_8019BD58 supplies 0xF0
// as the allocator's second argument itself.
TEST(Group11_162, BlockAllocationCountsTheHeldBytes) {
    Fake<fn::func_80177C58> allocate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80250000); });
    Harness h;
    h.rdram.write_words(held, {0x100});
    h.args({0x13}).sets({reg::v0}).call(func_8019BD58, {{held, 4}});
    EXPECT_EQ(h.v0(), 0x80250000u);
    ASSERT_EQ(allocate.calls().size(), 1u);
    EXPECT_EQ(allocate.calls()[0].a[0], 0x18u);
    EXPECT_EQ(allocate.calls()[0].a[1], 0xF0u);
    EXPECT_EQ(h.rdram.word(held), 0x118u);

    h.args({3, 0x10}).sets({reg::v0}).call(func_8019BDC8, {{held, 4}});
    EXPECT_EQ(allocate.calls().back().a[0], 0x30u);
    h.args({5}).sets({reg::v0}).call(func_8019BE14, {{held, 4}});
    EXPECT_EQ(allocate.calls().back().a[0], 8u);
    EXPECT_EQ(h.rdram.word(held), 0x150u);
}

// Unlike the bump heap, a failed block allocation is not fatal: after its report the caller gets 0
// and has to test for it. func_8019BC88 passes on the second argument it is given, here 0x0F.
// Sizes are printed in whole kilobytes and in bytes: 0x800 is 2, 0x1400 is 5.
TEST(Group11_162, AFailedBlockAllocationReportsAndReturnsZero) {
    Fake<fn::func_80177C58> allocate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8018C7B4> timers;
    Fake<fn::func_801780B0> regions;
    Harness h;
    h.rdram.write_words(held, {0x1400});
    h.args({0x800, 0x0F}).sets({reg::v0}).call(func_8019BC88);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(allocate.calls().at(0).a[1], 0x0Fu);
    ASSERT_EQ(print.calls().size(), 2u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B8F4Cu);
    EXPECT_EQ(print.calls()[0].a[1], 2u);
    EXPECT_EQ(print.calls()[0].a[2], 0x800u);
    EXPECT_EQ(print.calls()[1].a[0], 0x801B8F7Cu);
    EXPECT_EQ(print.calls()[1].a[1], 5u);
    EXPECT_EQ(print.calls()[1].a[2], 0x1400u);
    EXPECT_EQ(timers.calls().size(), 1u);
    EXPECT_EQ(regions.calls().size(), 1u);
}

// The amount to subtract is what func_80177BB8 returns, 0x40 here, so the caller passes only the
// address: 0x100 - 0x40 = 0xC0.
TEST(Group11_162, ReleaseSubtractsTheRegionSize) {
    Fake<fn::func_80177BB8> release([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x40); });
    Harness h;
    h.rdram.write_words(held, {0x100});
    h.args({0x80250000}).call(func_8019BB44, {{held, 4}});
    EXPECT_EQ(release.calls().at(0).a[0], 0x80250000u);
    EXPECT_EQ(h.rdram.word(held), 0xC0u);
}

TEST(Group11_162, GettersOfTheHeldBytesTheClockAndTheDivisor) {
    // A 64-bit result comes back in v0 (high) and v1 (low); func_8019B080 must hand on the low
    // word, so the two halves differ.
    Fake<fn::osGetTime_velkor> clock([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0x00000012);
        set_gpr(ctx, reg::v1, 0x89ABCDEF);
    });
    Harness h;
    h.rdram.write_words(held, {0x1234});
    h.rdram.write_f32(0x801A8824, 16666.0f);
    h.sets({reg::v0}).call(func_8019B060);
    EXPECT_EQ(h.v0(), 0x1234u);
    h.sets({reg::v0}).call(func_8019B080);
    EXPECT_EQ(h.v0(), 0x89ABCDEFu);
    h.sets_float({0}).call(func_8019B0B0);
    EXPECT_EQ(h.f0(), 16666.0f);
}

// Below the bound the routine gives 0 (the root of 0.5e-9 would be about 2.2e-5). From the bound
// upwards the argument is narrowed to a float, rooted and widened again, so the expected value for
// 2.0 is the float root, not the more exact double one.
TEST(Group11_162, SquareRootGoesThroughSinglePrecisionAboveTheBound) {
    Fake<fn::func_80323A50> sqrt_single([](uint8_t*, velkor_context* ctx) {
        set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
    });
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {{2.0, static_cast<double>(std::sqrt(2.0f))}, {0.5e-9, 0.0}, {16.0, 4.0},
                          {1e-9, static_cast<double>(std::sqrt(static_cast<float>(1e-9)))}}; // at the bound: not below
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x801B9878, {high_word(1e-9), low_word(1e-9)});
        double_arg(h, c.x);
        h.sets_float({0, 1}).call(func_8019B49C);
        EXPECT_EQ(get_f64(h.ctx.get(), 0), c.expected) << c.x;
    }
}

// Though the result is 0, the argument still reaches its home slots, the words at the caller's sp
// and sp + 4, high word first.
TEST(Group11_162, TheZeroRoutineStoresItsArgumentInItsHomeSlots) {
    Harness h;
    double_arg(h, 2.5);
    h.sets_float({0, 1}).call(func_8019B514);
    EXPECT_EQ(get_f64(h.ctx.get(), 0), 0.0);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), high_word(2.5));
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), low_word(2.5));
}

// The main segment's sine and cosine take and give singles: the double goes in rounded, and the
// result comes back as a double.
TEST(Group11_162, TheDoubleRoutinesGoThroughTheMainSegmentsSingleOnes) {
    // The two fakes return different values, so the results tell which single-precision routine
    // was reached, and the list records what it received: 0.1 arrives as 0.1f. Widening -0.1f
    // gives a double other than -0.1, hence the cast in the expectation.
    std::vector<float> seen;
    Fake<fn::func_80325480> first([&](uint8_t*, velkor_context* ctx) {
        seen.push_back(get_f32(ctx, 12));
        set_f32(ctx, 0, 1.25f);
    });
    Fake<fn::func_80325310> second([&](uint8_t*, velkor_context* ctx) {
        seen.push_back(get_f32(ctx, 12));
        set_f32(ctx, 0, -0.1f);
    });
    Harness h;
    double_arg(h, 0.1);
    h.sets_float({0, 1}).call(func_8019B41C);
    EXPECT_EQ(get_f64(h.ctx.get(), 0), 1.25);
    double_arg(h, -2.75);
    h.sets_float({0, 1}).call(func_8019B45C);
    EXPECT_EQ(get_f64(h.ctx.get(), 0), static_cast<double>(-0.1f));
    EXPECT_EQ(seen, (std::vector<float>{0.1f, -2.75f}));
}

TEST(Group11_162, TheRecordReportGivesTheIdentifierThenTheCountsInOrder) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    constexpr uint32_t record = 0x80260000;
    h.rdram.write_words(current_record, {record});
    // The eight counts sit in pairs 12 bytes apart, and the words between the pairs are 0, so a
    // read of the wrong offset would show up as a 0 in the report.
    h.rdram.write_words(record, {1, 2, 0, 3, 4, 0, 5, 6, 0, 7, 8});
    h.rdram.write_words(record + 0x40, {0xABCD});
    h.call(func_8019B0D0);
    ASSERT_EQ(print.calls().size(), 2u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B8E30u);
    EXPECT_EQ(print.calls()[0].a[1], 0xABCDu);
    const auto& counts = print.calls()[1];
    EXPECT_EQ(counts.a[0], 0x801B8E34u);
    EXPECT_EQ((std::array<uint32_t, 3>{counts.a[1], counts.a[2], counts.a[3]}), (std::array<uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(counts.stack_words<5>(), (std::array<uint32_t, 5>{4, 5, 6, 7, 8}));
}

// Both routines find the record by its index, take one command slot and write 0x06000000, the
// display list call, with a physical address: 0x8E005678 becomes 0x0E005678. For func_8019BE4C a
// sub-list number of 0 means the record's own list and n means entry n - 1 of the table at record
// + 0x30, so 2 picks 0x86001234.
TEST(Group11_162, CallsOfDisplayListsTakeACommandSlot) {
    constexpr uint32_t record = 0x80260000;
    constexpr uint32_t table = 0x80261000;
    constexpr uint32_t slot = 0x80262000;
    struct Case {
        velkor_func_t* func;
        uint32_t sub_list;
        uint32_t target;
    };
    const Case cases[] = {
        {func_8019BE4C, 2, 0x06001234}, // entry 2 of the sub-list table
        {func_8019BE4C, 0, 0x0E005678}, // the record's own list
        {func_8019BF08, 0, 0x0E005678},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8019B158> take([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, slot); });
        Harness h;
        h.rdram.write_words(record_table + 4 * 7, {record});
        h.rdram.write_words(record + 0x2C, {0x8E005678, table});
        h.rdram.write_words(table, {0x80000010, 0x86001234});
        h.args({7, c.sub_list}).call(c.func, {{slot, 8}});
        EXPECT_EQ(take.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(slot), 0x06000000u);
        EXPECT_EQ(h.rdram.word(slot + 4), c.target);
    }
    Harness h;
    h.rdram.write_words(record_table + 4 * 7, {record});
    h.rdram.write_words(record + 0x2C, {0x8E005678});
    // The getter returns the address as stored, with the top bits that the commands drop.
    h.args({7}).sets({reg::v0}).call(func_8019BF80);
    EXPECT_EQ(h.v0(), 0x8E005678u);
}

TEST(Group11_162, TheHaltFormatsItsTextBeforeItIdles) {
    // The formatter's fake stops the call there: past it the thread idles for good.
    struct Stopped {};
    Fake<fn::func_8019B53C> print([](uint8_t*, velkor_context*) { throw Stopped{}; });
    Harness h;
    set_gpr(h.ctx.get(), reg::a0, 0xFFFFFFFF);
    EXPECT_THROW(func_8019BB0C(h.rdram.data(), h.ctx.get()), Stopped);
    ASSERT_EQ(print.calls().size(), 1u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B8ED8u);
}
