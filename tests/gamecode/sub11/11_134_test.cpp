// Named usage counters and frame meters.
#include "menu_test_support.h"

#include <deque>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::plant_text;

namespace {

// Runs the counter and meter routines on planted memory and checks the words, registers and
// printed arguments they leave. A counter start reads the held-byte count into a named slot and
// pushes that slot on a stack; the stop adds the growth since then to the slot's running total. A
// meter does the like with clock ticks and divides their sum by the frame length to get a share.
// The struct below fakes the clock, the byte count, the frame length and the meter lookup, so a
// case first loads the queues, then calls the routines in order.
constexpr uint32_t counters = 0x801BA8B0;
// Starts right after the 32nd 16-byte slot (counters + 0x200) and holds 16 slot addresses.
constexpr uint32_t counter_stack = 0x801BAAB0;
constexpr uint32_t counter_depth = 0x801A8430;
// The 32 meters take 36 * 32 = 0x480 bytes and end exactly where the counters begin, so an index
// of 32 would land on counter slot 0.
constexpr uint32_t meters = 0x801BA430;
constexpr uint32_t enabled = 0x801BA428;
constexpr uint32_t name_a = 0x80200000;
constexpr uint32_t name_a_copy = 0x80200010; // the same text at another address
constexpr uint32_t name_b = 0x80200020;

// Nine words per meter: begin stamp, end stamp and tick sum at +0x00 to +0x08, share at +0x10,
// previous share at +0x14, name pointer at +0x18 (0 means free), colour at +0x1C, hit count at
// +0x20.
uint32_t meter_at(uint32_t i) { return meters + 36 * i; }

// The share query leaves its float in v0 as raw bits, so the result has to be reinterpreted, not
// converted.
float bits_f(uint32_t bits) { return bits_to_f32(bits); }

// Compares the characters and not the addresses, so name_a and name_a_copy count as one name.
bool same_text(gvda::testing::Rdram& rdram, uint32_t a, uint32_t b) {
    return menu_test::text_at(rdram, a) == menu_test::text_at(rdram, b);
}

// The segment's environment of the counters and meters: clock and held-byte counts served
// from queues, the frame length, and the meter routines of the neighbouring stretches as
// their service entries describe them.
struct Meters {
    Harness h;
    // The front value answers the next read. A case must queue a value for each read it causes,
    // because front() on an empty deque is undefined.
    std::deque<uint32_t> usage;
    std::deque<uint32_t> clock;
    // The divisor of the share: 500 ticks over 400.0 give 1.25.
    float frame_length = 400.0f;
    Fake<fn::func_8019B060> usage_fake{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, usage.front());
        usage.pop_front();
    }};
    Fake<fn::func_8019B080> clock_fake{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, clock.front());
        clock.pop_front();
    }};
    Fake<fn::func_8019B0B0> length_fake{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, frame_length); }};
    // Claims the first meter whose name word is 0 by storing the name pointer there; the other
    // words of the meter stay as they were.
    Fake<fn::func_8018CA88> take_meter{[this](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 32; ++i) {
            if (lw(rdram, meter_at(i) + 0x18) == 0) {
                sw(rdram, meter_at(i) + 0x18, gpr(ctx, reg::a0));
                set_gpr(ctx, reg::v0, meter_at(i));
                return;
            }
        }
        // With all 32 names in use the caller gets a null address.
        set_gpr(ctx, reg::v0, 0);
    }};
    Fake<fn::func_8018CBF4> find_meter{[this](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 32; ++i) {
            const uint32_t name = lw(rdram, meter_at(i) + 0x18);
            // The zero test comes first so that a free meter's null name is not read as text.
            if (name != 0 && same_text(h.rdram, name, gpr(ctx, reg::a0))) {
                set_gpr(ctx, reg::v0, meter_at(i));
                return;
            }
        }
        // The name must move to a1 before a0 takes the message address, or the report would carry
        // the message twice. v0 is not set on this path.
        set_gpr(ctx, reg::a1, gpr(ctx, reg::a0));
        set_gpr(ctx, reg::a0, 0x801B838C);
        GVDA_CALL(func_8018D298);
    }};

    // Plants only the texts. The cases rely on the other words, such as the depth and the enable
    // word, reading as zero until they write them.
    Meters() {
        plant_text(h.rdram, name_a, "draw");
        plant_text(h.rdram, name_a_copy, "draw");
        plant_text(h.rdram, name_b, "walk");
    }
    void run(velkor_func_t* func, uint32_t name) {
        // The ranges span the whole tables, so the same helper serves the counter and the meter
        // routines.
        h.args({name}).call(func, {{counters, 0x200}, {counter_stack, 64}, {counter_depth, 4}, {meters, 36 * 32},
                                   {enabled, 4}});
    }
    uint32_t run_v0(velkor_func_t* func, uint32_t name) {
        h.sets({reg::v0});
        run(func, name);
        return h.v0();
    }
};

} // namespace

// The first pair grows 612 - 100 = 512, the second 1100 - 1000 = 100, and the stop returns the
// running total, 612. The growth between the pairs, from 612 to 1000, is not counted.
TEST(Group11_134, ACounterTotalsTheGrowthBetweenStartAndStop) {
    Meters m;
    m.usage = {100, 612, 1000, 1100};
    const uint32_t slot = m.run_v0(func_8018C44C, name_a);
    EXPECT_EQ(slot, counters);
    EXPECT_EQ(m.h.rdram.word(counter_stack), counters);
    EXPECT_EQ(m.h.rdram.word(counter_depth), 1u);
    EXPECT_EQ(m.run_v0(func_8018C598, name_a_copy), 512u); // found by its text
    EXPECT_EQ(m.h.rdram.f32(counters + 8), 612.0f);
    EXPECT_EQ(m.h.rdram.word(counter_depth), 0u);
    m.run(func_8018C44C, name_a);
    EXPECT_EQ(m.run_v0(func_8018C598, name_a), 612u);
}

// The second start overwrites the start count in the same slot, so the stop gives 350 - 300 = 50
// and not 350 - 100 = 250.
TEST(Group11_134, AStartOfARunningNameCountsFromTheLaterStart) {
    Meters m;
    m.usage = {100, 300, 350};
    m.run(func_8018C44C, name_a);
    m.run(func_8018C44C, name_a);
    EXPECT_EQ(m.h.rdram.word(counters + 16), 0u); // one slot only
    EXPECT_EQ(m.run_v0(func_8018C598, name_a), 50u);
}

TEST(Group11_134, CountsAreUnsignedAndNegativeTotalsReportAllOnes) {
    Meters m;
    // Read as signed, 0x80000000 would become a negative float. The drop to 0x10 then makes the
    // total negative, which the stop turns into 0xFFFFFFFF.
    m.usage = {0x80000000, 0x80000000, 0x10};
    m.run(func_8018C44C, name_a);
    EXPECT_EQ(m.h.rdram.f32(counters + 4), 2147483648.0f);
    m.run(func_8018C44C, name_a);
    EXPECT_EQ(m.run_v0(func_8018C598, name_a), 0xFFFFFFFFu);
}

TEST(Group11_134, CounterMisuseIsFatal) {
    FatalTrap trap;
    {
        // A stop without a start of its name, while another counter runs.
        Meters m;
        // The start consumes 5; 6 is there for the stop, whose name matches no slot.
        m.usage = {5, 6};
        m.run(func_8018C44C, name_a);
        const auto report = menu_test::fatal_of([&] { m.run(func_8018C598, name_b); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->format, 0x801B8348u);
        EXPECT_EQ(report->a1, name_b);
    }
    {
        // A stop at depth 0 goes to -1 quietly; the next stop reports.
        Meters m;
        // The start and two stops use up the queue, so the last stop has to report before it reads
        // a count.
        m.usage = {5, 6, 7};
        m.run(func_8018C44C, name_a);
        m.run(func_8018C598, name_a);
        m.h.rdram.write_words(counter_depth, {0});
        m.run(func_8018C598, name_a);
        EXPECT_EQ(m.h.rdram.word(counter_depth), 0xFFFFFFFFu);
        EXPECT_FATAL(m.run(func_8018C598, name_a), 0x801B8330);
    }
    {
        Meters m;
        // Every slot is taken by another name, so the start finds neither its own slot nor a free
        // one.
        for (uint32_t i = 0; i < 32; ++i) {
            m.h.rdram.write_words(counters + 16 * i, {name_b});
        }
        m.usage = {1};
        EXPECT_FATAL(m.run(func_8018C44C, name_a), 0x801B82F0);
    }
    {
        Meters m;
        // Depth 16 means that all 64 bytes of the stack are in use.
        m.h.rdram.write_words(counter_depth, {16});
        m.usage = {1};
        EXPECT_FATAL(m.run(func_8018C44C, name_a), 0x801B8310);
    }
}

TEST(Group11_134, AStartAfterAnUnbalancedStopStaysInsideTheStack) {
    Meters m;
    // From -1 the start must raise the depth to 0. Entry -1 of the stack would be counters +
    // 0x1FC, the total of the last slot.
    m.h.rdram.write_words(counter_depth, {0xFFFFFFFF});
    m.usage = {9};
    m.run(func_8018C44C, name_a);
    EXPECT_EQ(m.h.rdram.word(counter_depth), 0u);
}

TEST(Group11_134, TheCounterReportGivesTotalsInUnitsOf1024Bytes) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    // The total is the fourth word of a slot. Dividing by 1024 drops the fraction: 2048 prints as
    // 2, 1023 as 0 and 1024 as 1.
    h.rdram.write_words(counters, {name_a, 0, 0, f32_to_bits(2048.0f)});
    h.rdram.write_words(counters + 16 * 3, {name_b, 0, 0, f32_to_bits(1023.0f)});
    h.rdram.write_words(counters + 16 * 31, {name_b, 0, 0, f32_to_bits(1024.0f)}); // the last of 32 slots
    // A nonzero word here looks like a 33rd name, so a loop that runs one slot too far would print
    // a fourth line.
    h.rdram.write_words(counters + 16 * 32, {counters});                           // the counter stack past them
    h.call(func_8018C7B4);
    ASSERT_EQ(print.calls().size(), 3u);
    EXPECT_EQ(print.calls()[2].a[2], 1u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B8364u);
    EXPECT_EQ(print.calls()[0].a[1], name_a);
    EXPECT_EQ(print.calls()[0].a[2], 2u);
    EXPECT_EQ(print.calls()[1].a[1], name_b);
    EXPECT_EQ(print.calls()[1].a[2], 0u);

    // The clear must reach the last word of slot 31 and stop there; the neighbouring word is the
    // first stack entry.
    h.rdram.write_words(counters + 0x1FC, {0x44800000, counters}); // last total; the counter stack after the slots
    h.call(func_8018C704, {{counters, 0x200}});
    EXPECT_EQ(h.rdram.word(counters), 0u);
    EXPECT_EQ(h.rdram.word(counters + 0x3C), 0u);
    EXPECT_EQ(h.rdram.word(counters + 0x1FC), 0u);
    EXPECT_EQ(h.rdram.word(counters + 0x200), counters); // the stack is not the counters
    // Slot 5 lies at 5 * 16 = 80 bytes.
    h.args({5}).sets({reg::v0}).call(func_8018C790);
    EXPECT_EQ(h.v0(), counters + 80);
}

TEST(Group11_134, TheTopCounterNameIsPrinted) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    h.rdram.write_words(counters + 32, {name_b});
    // The depth counts entries, so with depth 2 the top is entry 1, which points to slot 2 and its
    // name.
    h.rdram.write_words(counter_stack, {counters, counters + 32});
    h.rdram.write_words(counter_depth, {2});
    h.call(func_8018C550);
    ASSERT_EQ(print.calls().size(), 1u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B832Cu);
    EXPECT_EQ(print.calls()[0].a[1], name_b);
    h.rdram.write_words(counter_depth, {0}); // no entry below the depth: nothing printed
    h.call(func_8018C550);
    EXPECT_EQ(print.calls().size(), 1u);
}

TEST(Group11_134, TheMeterResetGivesColoursByMeterNumberModSeven) {
    Harness h;
    // Meter 9 takes entry 9 % 7 = 2, which is 0xA3, and meter 7 wraps round to the entry of meter
    // 0.
    h.rdram.write_words(0x801A8414, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
    h.rdram.write_words(meter_at(9), {11, 22, 33, 44, 55, 66, name_a, 0, 77});
    h.call(func_8018C954, {{meters, 36 * 32}, {enabled, 4}});
    // The two stamps survive the reset, the colour is set, and the rest, name included, becomes 0.
    const std::array<uint32_t, 9> expected{11, 22, 0, 0, 0, 0, 0, 0xA3, 0};
    for (uint32_t w = 0; w < 9; ++w) {
        EXPECT_EQ(h.rdram.word(meter_at(9) + 4 * w), expected[w]) << "word " << w;
    }
    EXPECT_EQ(h.rdram.word(meter_at(7) + 0x1C), h.rdram.word(meter_at(0) + 0x1C));
    EXPECT_EQ(h.rdram.word(enabled), 1u);
}

TEST(Group11_134, BeginMarkAndEndMeasureTheStretchesOfAFrame) {
    Meters m;
    m.h.rdram.write_words(enabled, {1});
    m.h.rdram.write_f32(meter_at(0) + 0x10, 0.75f); // last frame's share, kept as the previous one
    m.h.rdram.write_words(meter_at(0) + 0x18, {name_a});
    // Begin at 1000, end at 1300 adds 300; mark at 1500, end at 1700 adds 200. The sum of 500 over
    // 400.0 is the share 1.25.
    m.clock = {1000, 1300, 1500, 1700};
    m.run(func_8018CEA0, name_a_copy);
    EXPECT_EQ(m.h.rdram.f32(meter_at(0) + 0x14), 0.75f);
    m.run(func_8018D088, name_a);
    EXPECT_EQ(m.h.rdram.word(meter_at(0) + 0x08), 300u);
    m.run(func_8018CF70, name_a);
    // One hit comes from the begin and one from the mark; the ends do not count.
    EXPECT_EQ(m.h.rdram.word(meter_at(0) + 0x20), 2u);
    m.run(func_8018D088, name_a);
    EXPECT_EQ(m.h.rdram.word(meter_at(0) + 0x00), 1500u);
    EXPECT_EQ(m.h.rdram.word(meter_at(0) + 0x04), 1700u);
    EXPECT_EQ(m.h.rdram.word(meter_at(0) + 0x08), 500u);
    EXPECT_EQ(m.h.rdram.f32(meter_at(0) + 0x10), 1.25f);
    m.h.sets_float({0});
    m.run(func_8018D1A8, name_a);
    EXPECT_EQ(m.h.f0(), 500.0f);
    EXPECT_EQ(bits_f(m.run_v0(func_8018D160, name_a)), 1.25f);
}

TEST(Group11_134, TheShareDividesTheTicksRoundedToSingle) {
    // 16777219 ticks are 16777220.0 in single; / 7.0 gives 0x4A124927 (0x4A124926 from the
    // ticks kept exact in double).
    Meters m;
    m.frame_length = 7.0f;
    m.h.rdram.write_words(enabled, {1});
    // With a begin stamp and a sum of 0, the ticks equal the clock value itself.
    m.h.rdram.write_words(meter_at(3), {0, 0, 0});
    m.h.rdram.write_words(meter_at(3) + 0x18, {name_b});
    // Above 2^24 singles are 2 apart, so 16777219 is a tie between 16777218 and 16777220 and
    // rounds to the even one, 16777220.
    m.clock = {16777219};
    m.run(func_8018D088, name_b);
    EXPECT_EQ(m.h.rdram.word(meter_at(3) + 0x10), 0x4A124927u);
    m.h.sets_float({0});
    m.run(func_8018D1A8, name_b);
    EXPECT_EQ(m.h.f0(), 16777220.0f);
}

TEST(Group11_134, ABeginOfANewNameTakesAFreeMeter) {
    Meters m;
    m.h.rdram.write_words(enabled, {1});
    // Meter 0 is occupied, so the first free one is meter 1.
    m.h.rdram.write_words(meter_at(0) + 0x18, {name_a});
    m.clock = {42};
    m.run(func_8018CEA0, name_b);
    EXPECT_EQ(m.h.rdram.word(meter_at(1) + 0x18), name_b);
    EXPECT_EQ(m.h.rdram.word(meter_at(1) + 0x00), 42u);
    EXPECT_EQ(m.h.rdram.word(meter_at(1) + 0x20), 1u);
}

TEST(Group11_134, AnEndBeforeAnyBeginAddsFromTheLastMarkAndANegativeSumBecomesZero) {
    Meters m;
    m.h.rdram.write_words(enabled, {1});
    // The begin stamp is later than the clock: 4000 - 5000 = -1000, which is stored as 0 and makes
    // the share 0 too.
    m.h.rdram.write_words(meter_at(2), {5000, 0, 0});
    m.h.rdram.write_words(meter_at(2) + 0x18, {name_b});
    m.clock = {4000};
    m.run(func_8018D088, name_b);
    EXPECT_EQ(m.h.rdram.word(meter_at(2) + 0x08), 0u);
    EXPECT_EQ(m.h.rdram.f32(meter_at(2) + 0x10), 0.0f);
}

TEST(Group11_134, DisabledMetersIgnoreBeginMarkAndEndButAnswerQueries) {
    Meters m;
    m.h.rdram.write_words(meter_at(0), {0, 0, 96, 0, f32_to_bits(0.5f), 0, name_a});
    // The clock queue is empty and name_b has no meter, so a routine that got past the enable test
    // would leave a clock read or a lookup in the call log.
    for (velkor_func_t* f : {func_8018CEA0, func_8018CF70, func_8018D088, func_8018D02C, func_8018CE0C}) {
        m.run(f, name_b); // an unknown name, and no clock read
        EXPECT_TRUE(gvda::testing::call_log().empty());
    }
    EXPECT_EQ(bits_f(m.run_v0(func_8018D160, name_a)), 0.5f);
    m.h.rdram.write_words(enabled, {0});
    m.h.call(func_8018C938, {{enabled, 4}});
    EXPECT_EQ(m.h.rdram.word(enabled), 1u);
    m.h.call(func_8018C920, {{enabled, 4}});
    EXPECT_EQ(m.h.rdram.word(enabled), 0u);
}

TEST(Group11_134, TheRestartingEndHandsTheMeterToTheEndRoutine) {
    Meters m;
    // With the end routine faked, no clock value is needed; only the meter address passed to it
    // counts.
    Fake<fn::func_8018CCC0> end;
    m.h.rdram.write_words(enabled, {1});
    m.h.rdram.write_words(meter_at(4) + 0x18, {name_b});
    m.run(func_8018D02C, name_b);
    ASSERT_EQ(end.calls().size(), 1u);
    EXPECT_EQ(end.calls()[0].a[0], meter_at(4));
}

TEST(Group11_134, MeterAddressesAndStamps) {
    FatalTrap trap;
    Meters m;
    m.h.args({31}).sets({reg::v0}).call(func_8018CC54);
    EXPECT_EQ(m.h.v0(), meter_at(31));
    // 32 is the first index out of range. It equals the number of meters, so both report arguments
    // are 32.
    const auto report = menu_test::fatal_of([&] { m.h.args({32}).call(func_8018CC54); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->format, 0x801B83A4u);
    EXPECT_EQ(report->a1, 32u);
    EXPECT_EQ(report->a2, 32u);

    m.h.rdram.write_words(enabled, {1});
    m.h.rdram.write_words(meter_at(3) + 0x18, {name_a});
    m.h.rdram.write_words(meter_at(5), {7});
    m.clock = {900};
    m.run(func_8018CE0C, 0);
    EXPECT_EQ(m.h.rdram.word(meter_at(3)), 900u);
    EXPECT_EQ(m.h.rdram.word(meter_at(5)), 7u); // no name: not stamped
}

TEST(Group11_134, TheMeterReportGivesShareAsADoubleAndTheHitCount) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    // Only meter 1 has a name, so one line follows the heading.
    h.rdram.write_words(meter_at(1), {0, 0, 0, 0, f32_to_bits(0.5f), 0, name_b, 0, 3});
    h.call(func_8018C86C);
    ASSERT_EQ(print.calls().size(), 2u);
    EXPECT_EQ(print.calls()[0].a[0], 0x801B8370u);
    const auto& line = print.calls()[1];
    EXPECT_EQ(line.a[0], 0x801B837Cu);
    EXPECT_EQ(line.a[1], name_b);
    // 0.5 as a double is 0x3FE0000000000000, passed high word first in a2 and a3. That fills the
    // argument registers and sends the hit count to the stack.
    EXPECT_EQ(line.a[2], 0x3FE00000u);
    EXPECT_EQ(line.a[3], 0u);
    EXPECT_EQ(line.stack[0], 3u);
}
