// Frame-time profiler: the thread loop's stamp and the timeline and summary displays.
#include "game_test_kit.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t records_at = 0x8033C390;
constexpr uint32_t bank_index = 0x8032DF14;
constexpr uint32_t rate_at = 0x80335910;

// Two records of 200 bytes. After the two counts at +0 and +2 come 5 stamps at +0x08, 3 at +0x30,
// 8 at +0x48 and 8 at +0x88, and 0x88 + 64 = 200 closes the record.
uint32_t record(int index) { return records_at + 200 * static_cast<uint32_t>(index); }

struct Kit {
    Harness h;
    // 64-bit arithmetic of the console's library: real products and quotients.
    Fake<fn::__ll_mul_velkor> mul{[](uint8_t*, velkor_context* x) {
        // A 64-bit argument takes a register pair with the high word first, so a0 and a1 form the
        // first operand and a2 and a3 the second.
        const uint64_t a = (uint64_t{gpr(x, reg::a0)} << 32) | gpr(x, reg::a1);
        const uint64_t b = (uint64_t{gpr(x, reg::a2)} << 32) | gpr(x, reg::a3);
        // The product wraps modulo 2^64, as unsigned 64-bit arithmetic does.
        set_pair(x, a * b);
    }};
    Fake<fn::__ull_div_velkor> div{[](uint8_t*, velkor_context* x) {
        const uint64_t a = (uint64_t{gpr(x, reg::a0)} << 32) | gpr(x, reg::a1);
        // The divisor must not be zero, because this is a real host division.
        const uint64_t b = (uint64_t{gpr(x, reg::a2)} << 32) | gpr(x, reg::a3);
        set_pair(x, a / b);
    }};
    Fake<fn::func_8027E65C> bars;
    Fake<fn::func_8027E958> legend;

    // Returns a 64-bit value as v0 for the high word and v1 for the low. It is static so that the
    // clock fake can use it without a Kit.
    static void set_pair(velkor_context* x, uint64_t v) {
        set_gpr(x, reg::v0, static_cast<uint32_t>(v >> 32));
        set_gpr(x, reg::v1, static_cast<uint32_t>(v));
    }
    void index(int16_t i) { h.rdram.write(bank_index, {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}); }
    void u64(uint32_t at, uint64_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)}); }
    void counts(int r, int16_t a, int16_t b) {
        h.rdram.write(record(r), {static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), static_cast<uint8_t>(b >> 8),
                                  static_cast<uint8_t>(b)});
    }
    void s(int r, std::initializer_list<uint64_t> v) { plant(record(r) + 0x08, v); }
    void t(int r, std::initializer_list<uint64_t> v) { plant(record(r) + 0x30, v); }
    void a(int r, std::initializer_list<uint64_t> v) { plant(record(r) + 0x48, v); }
    void b(int r, std::initializer_list<uint64_t> v) { plant(record(r) + 0x88, v); }
    // Does not check the length: a list longer than its array runs into the next one, for example
    // a sixth s value into the t stamps.
    void plant(uint32_t at, std::initializer_list<uint64_t> v) {
        for (uint64_t x : v) {
            u64(at, x);
            at += 8;
        }
    }
    // Counts are signed, which matters for the negative one in a test below.
    int16_t count(int r, uint32_t offset) { return static_cast<int16_t>(h.rdram.half(record(r) + offset)); }
    // The display routines may change the two counts of the record they draw, hence the 4-byte
    // range.
    void call(velkor_func_t* f, int r) { h.call(f, {{record(r), 4}}); }
};

struct Bar {
    uint64_t origin, start, end;
    uint32_t y, colour;
    // Memberwise equality lets whole vectors of bars be compared, order included.
    bool operator==(const Bar&) const = default;
};
// Prints a bar in failure messages, with the colour in hexadecimal, and switches the stream back
// to decimal.
std::ostream& operator<<(std::ostream& os, const Bar& b) {
    return os << "{" << b.origin << ", " << b.start << ", " << b.end << ", " << b.y << ", 0x" << std::hex << b.colour
              << std::dec << "}";
}
// Three 64-bit values fill a0 to a3 and the first two stack words; the row and the colour follow
// on the stack.
Bar bar_of(const Call& c) {
    return {(uint64_t{c.a[0]} << 32) | c.a[1], (uint64_t{c.a[2]} << 32) | c.a[3],
            (uint64_t{c.stack[0]} << 32) | c.stack[1], c.stack[2], c.stack[3]};
}
std::vector<Bar> bars_of(const Kit& k) {
    std::vector<Bar> out;
    for (const Call& c : k.bars.calls()) out.push_back(bar_of(c));
    return out;
}

constexpr uint64_t hi = uint64_t{1} << 32; // stamps with a high word, so both halves travel

} // namespace

TEST(Group16_130, TheStampAddsUpToEightAStampsToTheCurrentRecord) {
    struct Case {
        int16_t index, count;
        bool stored;
    };
    // A count of 7 still has one free slot, while 8 is full: its slot would be 0x48 + 64 = 0x88,
    // the first b stamp of the same record.
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, true}, Case{0, 7, true}, Case{1, 8, false}, Case{0, 9, false}}) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.count);
        Kit k;
        k.index(c.index);
        k.counts(c.index, c.count, 3);
        k.counts(c.index ^ 1, 5, 5);
        Fake<fn::osGetTime_velkor> time{[](uint8_t*, velkor_context* x) { Kit::set_pair(x, 0x12345678'9ABCDEF0); }};
        const uint32_t slot = record(c.index) + 0x48 + 8 * static_cast<uint32_t>(c.count);
        k.h.call(func_8027E490, {{record(c.index), 2}, {slot, 8}});
        // When the record is full, the clock is not even read.
        ASSERT_EQ(time.calls().size(), c.stored ? 1u : 0u);
        EXPECT_EQ(k.count(c.index, 0), c.stored ? c.count + 1 : c.count);
        EXPECT_EQ(k.h.rdram.word(slot), c.stored ? 0x12345678u : 0u);
        EXPECT_EQ(k.h.rdram.word(slot + 4), c.stored ? 0x9ABCDEF0u : 0u);
        EXPECT_EQ(k.count(c.index, 2), 3);
    }
}

TEST(Group16_130, TheTimelineDrawsThePreviousFrameFromItsOrigin) {
    for (int16_t index : {0, 1}) {
        SCOPED_TRACE(index);
        // The records swap between 0 and 1, so the frame before the current one is the other
        // record.
        const int r = index ^ 1;
        Kit k;
        k.index(index);
        k.u64(rate_at, 46875000); // 46.875 MHz: 16433 us = 770296.875 ticks, cut to 770296
        const uint64_t a0 = 5 * hi + 1000;
        k.s(r, {hi + 11, hi + 12, hi + 13, hi + 14, hi + 15});
        k.t(r, {hi + 21, hi + 22, hi + 23});
        k.a(r, {a0, a0 + 1, a0 + 2, a0 + 3, a0 + 4});
        k.b(r, {hi + 31, hi + 32, hi + 33});
        k.counts(r, 5, 3); // odd: the last stamp of each is dropped
        // The current record gets different counts and stamps, so reading the wrong one changes
        // the bars and editing it changes the 8.
        k.counts(index, 8, 8);
        k.s(index, {1, 2, 3, 4, 5});
        k.call(func_8027EBCC, r);

        ASSERT_EQ(k.mul.calls().size(), 1u);
        EXPECT_EQ(k.mul.calls()[0].a, (std::array<uint32_t, 4>{0, 46875000, 0, 16433}));
        ASSERT_EQ(k.div.calls().size(), 1u);
        const uint64_t product = uint64_t{46875000} * 16433;
        EXPECT_EQ(k.div.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(product >> 32),
                                                                static_cast<uint32_t>(product), 0, 1000000}));
        // The origin lies 16433 us before the first a stamp, in clock ticks.
        const uint64_t o = a0 - 770296;
        // The upper row has three stages from the first four s stamps, then the a pairs 0-1 and
        // 2-3; the fifth s stamp is not drawn. The lower row has two stages from t and one b pair.
        const std::vector<Bar> expected = {
            {o, hi + 11, hi + 12, 212, 0xFFCB}, {o, hi + 12, hi + 13, 212, 0xFBCB}, {o, hi + 13, hi + 14, 212, 0x2E39},
            {o, a0, a0 + 1, 212, 0xF94B},       {o, a0 + 2, a0 + 3, 212, 0xF94B},   {o, hi + 21, hi + 22, 216, 0xFFCB},
            {o, hi + 22, hi + 23, 216, 0xFBCB}, {o, hi + 31, hi + 32, 216, 0xF94B},
        };
        EXPECT_EQ(bars_of(k), expected);
        // The counts are written back rounded down to even, 5 to 4 and 3 to 2.
        EXPECT_EQ(k.count(r, 0), 4);
        EXPECT_EQ(k.count(r, 2), 2);
        EXPECT_EQ(k.count(index, 0), 8);
        ASSERT_EQ(k.legend.calls().size(), 1u);
        // One product, one quotient, eight bars and the legend make 11 calls, with the legend
        // last.
        ASSERT_EQ(gvda::testing::call_log().size(), 11u);
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8027E958);
    }
}

TEST(Group16_130, TheTimelineWithoutStampPairsDrawsTheStagesOnly) {
    Kit k;
    k.index(1);
    k.u64(rate_at, 1000000); // 16433 ticks
    k.s(0, {100, 200, 300, 400});
    k.t(0, {500, 600, 700});
    // The origin still comes from this stamp, although the count of 1 drops to 0 and no pair is
    // drawn.
    k.a(0, {20000});
    k.counts(0, 1, -1);
    k.call(func_8027EBCC, 0);
    const uint64_t o = 20000 - 16433;
    const std::vector<Bar> expected = {{o, 100, 200, 212, 0xFFCB}, {o, 200, 300, 212, 0xFBCB},
                                       {o, 300, 400, 212, 0x2E39}, {o, 500, 600, 216, 0xFFCB},
                                       {o, 600, 700, 216, 0xFBCB}};
    EXPECT_EQ(bars_of(k), expected);
    EXPECT_EQ(k.count(0, 0), 0);
    // Clearing the lowest bit of -1 gives -2, and a negative count draws no bars.
    EXPECT_EQ(k.count(0, 2), -2);
    EXPECT_EQ(k.legend.calls().size(), 1u);
}

TEST(Group16_130, TheSummaryStacksTheDurations) {
    // S1 = 1000 and S2 = 2000 split the A pairs: before S1 off P, from S1 below S2 off Q, from S2 on
    // neither; a start with the top bit set lies after S2 only as an unsigned value.
    struct Case {
        const char* name;
        uint64_t s0, a0;
        std::vector<uint64_t> a;
        int16_t a_count;
        uint64_t a_total, p, q;
    };
    const uint64_t top = uint64_t{1} << 63;
    // In the first case P runs from the earlier of s0 and a0, so 1000 - 100 less 50 and 10 gives
    // 840. A pair is charged whole by its start: 999 to 1009 goes to P, 1000 to 1100 to Q, which
    // leaves 900, and a start of 2000 to neither. The total counts all four pairs, 460.
    const std::vector<Case> cases = {
        {"A0 earlier", 400, 100, {100, 150, 999, 1009, 1000, 1100, 2000, 2300}, 8, 50 + 10 + 100 + 300,
         1000 - 100 - 50 - 10, 1000 - 100},
        {"S0 earlier", 100, 400, {400, 450, 1999, 2004}, 4, 55, 900 - 50, 1000 - 5},
        {"odd count drops the last", 300, 200, {200, 260, 250}, 3, 60, 800 - 60, 1000},
        {"a start past the sign bit", 300, top + 5, {top + 5, top + 9}, 2, 4, 1000 - 300, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit k;
        k.index(0);
        k.s(1, {c.s0, 1000, 2000, 3000, 4000});
        k.t(1, {10000, 10400, 10100});
        uint32_t at = record(1) + 0x48;
        std::vector<uint64_t> a = c.a;
        a[0] = c.a0;
        for (uint64_t v : a) {
            k.u64(at, v);
            at += 8;
        }
        // The pairs last 7 and 11 ticks, 18 together; the fifth stamp has no partner and is
        // ignored.
        k.b(1, {50000, 50007, 60000, 60011, 70000});
        k.counts(1, c.a_count, 5);
        k.call(func_8027EEAC, 1);
        const uint64_t t = c.a_total;
        // The upper row is stacked end to end, in the first case 0 to 460, 460 to 1300 and 1300 to
        // 2200. The lower bars each start at 0: t[2] - t[0] = 100, t[1] - t[0] = 400, and the b
        // total.
        const std::vector<Bar> expected = {
            {0, 0, t, 212, 0xF94B},     {0, t, t + c.p, 212, 0xFFCB}, {0, t + c.p, t + c.p + c.q, 212, 0xFBCB},
            {0, 0, 100, 216, 0xFBCB},   {0, 0, 400, 216, 0xFFCB},    {0, 0, 18, 216, 0xF94B},
        };
        EXPECT_EQ(bars_of(k), expected);
        EXPECT_EQ(k.count(1, 0), c.a_count & ~1);
        EXPECT_EQ(k.count(1, 2), 4);
        // Durations are passed on in raw ticks, so the tick rate is not needed here.
        EXPECT_TRUE(k.mul.calls().empty());
        ASSERT_EQ(k.legend.calls().size(), 1u);
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8027E958);
    }
}
