// Menu-segment display-list records, matrix conversion and camera output.
#include "../sub11/scene_test_support.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using scene_test::b;

namespace {

// The count doubles as the index of the next record: record n has its address at record_table + 4
// * n.
constexpr uint32_t record_count = 0x801A8890;
constexpr uint32_t record_table = 0x801BD970;
constexpr uint32_t current_record = 0x801A888C;
constexpr uint32_t record = 0x80300000;
constexpr uint32_t matrix = 0x80301000, fixed = 0x80302000;

// The layout of a fixed-point matrix as the console reads it: element (r, c) as a 16.16
// value, integer halves in words 0-7, fraction halves in words 8-15, two elements a word.
std::array<uint32_t, 16> fixed_layout(const std::array<int32_t, 16>& v) {
    std::array<uint32_t, 16> words{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Going through unsigned keeps the bits of negative values and makes the shift fill
            // with zeros. -0.5 is 0xFFFF8000, giving the integer half 0xFFFF and the fraction half
            // 0x8000.
            const uint32_t value = static_cast<uint32_t>(v[r * 4 + c]);
            // Even columns take the upper half of a word and odd ones the lower. Element (1, 2)
            // lands in the upper halves of word 3 and word 11.
            const int shift = (c % 2 == 0) ? 16 : 0;
            words[r * 2 + c / 2] |= (value >> 16) << shift;
            words[8 + r * 2 + c / 2] |= (value & 0xFFFF) << shift;
        }
    }
    return words;
}

} // namespace

// Registering allocates 80 bytes, stores the argument at 0x40 and the index at 0x44, enters the
// record in the table and raises the count. 998 is the last index that is accepted.
TEST(Group12_177, RecordsRegisterUnderTheNextIndexUpTo999) {
    for (const uint32_t count : {0u, 5u, 998u}) {
        Harness h;
        h.rdram.write_words(record_count, {count});
        Fake<fn::func_8019BD58> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, record); }};
        h.args({0xABCD1234}).sets({reg::v0}).call(func_8019CF44, {{record, 80}, {record_count, 4}, {record_table + 4 * count, 4}});
        EXPECT_EQ(h.v0(), record);
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 80u);
        EXPECT_EQ(h.rdram.word(record + 0x44), count);
        EXPECT_EQ(h.rdram.word(record + 0x40), 0xABCD1234u);
        EXPECT_EQ(h.rdram.word(record_count), count + 1);
        EXPECT_EQ(h.rdram.word(record_table + 4 * count), record);
    }
    FatalTrap trap;
    {
        Harness h;
        // A count of 999 is already full. The report carries 1001 and 1000, not the count itself,
        // and table entry 999 stays empty.
        h.rdram.write_words(record_count, {999});
        Fake<fn::func_8019BD58> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, record); }};
        const auto report = menu_test::fatal_of([&] { h.args({1}).call(func_8019CF44); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->format, 0x801B92E8u);
        EXPECT_EQ(report->a1, 1001u);
        EXPECT_EQ(report->a2, 1000u);
        EXPECT_EQ(h.rdram.word(record_table + 4 * 999), 0u);
    }
    {
        Harness h;
        // A null allocation is fatal once records exist, and the count must not have been raised
        // by then.
        h.rdram.write_words(record_count, {3});
        Fake<fn::func_8019BD58> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }};
        EXPECT_FATAL(h.args({1}).call(func_8019CF44), 0x801B92D8);
        EXPECT_EQ(h.rdram.word(record_count), 3u);
    }
    {
        // The count is still 0 here. In that state a null allocation goes to func_8019CF18
        // instead, and again nothing is registered.
        Harness h;
        Fake<fn::func_8019BD58> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }};
        Fake<fn::func_8019CF18> report;
        h.args({1}).call(func_8019CF44);
        EXPECT_EQ(report.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(record_count), 0u);
    }
}

// The pointer kept at 0x801BD948 is copied to the current-record word, through which the camera
// output finds its matrix array.
TEST(Group12_177, TheKeptRecordBecomesCurrent) {
    Harness h;
    h.rdram.write_words(0x801BD948, {0x80355550});
    h.call(func_8019E9D4, {{current_record, 4}});
    EXPECT_EQ(h.rdram.word(current_record), 0x80355550u);
}

TEST(Group12_177, FloatMatricesBecomeTruncatedFixedPointHalves) {
    {
        Harness h;
        menu_test::plant_matrix(h.rdram, matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        h.args({matrix, fixed}).call(func_8019EE34, {{fixed, 64}});
        // The ones of the diagonal alternate between word halves: (0, 0) and (2, 2) are in the
        // upper halves of words 0 and 5, (1, 1) and (3, 3) in the lower halves of words 2 and 7.
        // The fraction words are all zero.
        const std::vector<uint32_t> expected = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0, 0x00000001,
                                                0, 0, 0, 0, 0, 0, 0, 0};
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(h.rdram.word(fixed + 4 * i), expected[i]) << i;
        }
    }
    // Every element distinct: negative, inexact both ways, beyond 16 integer bits.
    const menu_test::Matrix m = {-0.5f,     1.99999f,  -1.00001f, 3.25f,    -2.0f,     0.0000152f, -0.0000152f, 100.75f,
                                 -32768.0f, 32767.99f, 7.0f,      -7.125f,  0.333333f, -0.666667f, 12345.678f,  -1.0f};
    std::array<int32_t, 16> v{};
    for (int i = 0; i < 16; ++i) {
        // Scaling by 65536 in double is exact, so the truncation is the one place where anything
        // is lost. 0.0000152 becomes 0.996 and then 0, with either sign. The elements lie from
        // -32768 to just under 32768, which keeps the products inside an int32_t.
        v[i] = static_cast<int32_t>(std::trunc(static_cast<double>(m[i]) * 65536.0));
    }
    EXPECT_EQ(static_cast<uint32_t>(v[0]), 0xFFFF8000u);
    EXPECT_EQ(v[1], 131071);  // 1.99999 is not rounded up to 2
    EXPECT_EQ(v[2], -65536); // toward zero, not -65537
    Harness h;
    menu_test::plant_matrix(h.rdram, matrix, m);
    h.args({matrix, fixed}).call(func_8019EE34, {{fixed, 64}});
    const auto expected = fixed_layout(v);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.word(fixed + 4 * i), expected[i]) << i;
    }
}

namespace {

constexpr uint32_t camera = 0x80310000;
// The slot range of 0x200 bytes holds eight 64-byte matrices; each command takes 8 bytes.
constexpr uint32_t slots = 0x80320000, commands = 0x80321000;
constexpr uint32_t lookat_index = 0x801A8840;

struct CameraOutput {
    Harness h;
    menu_test::Matrix view{};
    uint32_t next_command = commands;
    Fake<fn::func_8019B41C> sine{[](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sin(get_f64(ctx, 12))); }};
    Fake<fn::func_8019B45C> cosine{[](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::cos(get_f64(ctx, 12))); }};
    // The view matrix is planted rather than computed, so the direction bytes can be chosen
    // freely. It goes to the address in a0, from which the conversion then reads.
    Fake<fn::func_80193CA8> look{[this](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, gpr(ctx, reg::a0) + 4 * i, view[i]);
        }
    }};
    // Each call yields the next 8 bytes, so the commands lie one after another and can be read
    // back as a flat list of words.
    Fake<fn::func_8019B158> command{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next_command);
        next_command += 8;
    }};
    Fake<fn::func_8019B278> reserve;
    Fake<fn::osVirtualToPhysical_velkor> to_physical{
        [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) & 0x1FFFFFFF); }};

    // The current record describes the matrix array: slots used at 0x0C, capacity at 0x10 and its
    // address at 0x14. Lookat index 2 selects the 32-byte block at 0x801BE960 + 64, which is
    // 0x801BE9A0.
    CameraOutput(int32_t used, int32_t capacity) {
        h.rdram.write_words(current_record, {record});
        h.rdram.write_words(record + 0x0C, {static_cast<uint32_t>(used), static_cast<uint32_t>(capacity), slots});
        h.rdram.write_words(lookat_index, {2});
        h.rdram.write_f64(0x801B9908, 0.001);
        // Limit and replacement of the six direction bytes.
        const double pairs[6][2] = {{127.0, 127.0}, {127.0, 127.0}, {64.0, 99.0}, {127.0, 127.0}, {-100.0, 5.0}, {127.0, -1.0}};
        // Each pair takes 16 bytes, the limit first and the replacement 8 bytes on. The odd limits
        // 64 and -100 reveal an element that is checked against another's pair.
        for (uint32_t i = 0; i < 6; ++i) {
            h.rdram.write_f64(0x801B9910 + 16 * i, pairs[i][0]);
            h.rdram.write_f64(0x801B9918 + 16 * i, pairs[i][1]);
        }
        // The 0xEE filler shows which bytes are left alone: each 16-byte lookat is written up to
        // byte 10, and its last five bytes keep the filler.
        std::vector<uint8_t> dirty(32, 0xEE);
        h.rdram.write(0x801BE920, dirty);
        h.rdram.write(0x801BE9A0, dirty);
        for (int i = 0; i < 16; ++i) {
            view[i] = 0.01f * static_cast<float>(i);
        }
        // The direction elements: (0,0) (1,0) (2,0) and (0,1) (1,1) (2,1).
        view[0] = 1.0f;   // 128, at the limit 127: the replacement 127
        view[4] = -0.3f;  // -38.4: -38
        view[8] = 0.5f;   // 64, equal to its limit 64: the replacement 99
        view[1] = -1.0f;  // -128 (0x80)
        view[5] = 0.25f;  // 32, above the limit -100: the replacement 5
        view[9] = 0.45f;  // 57.6: 57 (below the (2,0) limit 64 too, so the two elements part)
    }
    void run() {
        // The first four arguments travel in registers and the rest on the stack from sp + 0x10,
        // which puts the angle, 2000, at sp + 0x1C.
        h.args({camera, b(1.0f), b(2.0f), b(3.0f)})
            .stack_args({b(4.0f), b(5.0f), b(6.0f), b(2000.0f)})
            .call(func_8019F458, {{camera + 0xE8, 64}, {slots, 0x200}, {commands, 0x40}, {0x801BE920, 32}, {0x801BE9A0, 32},
                                  {gpr(h.ctx.get(), reg::sp) + 0x1C, 4}});
    }
};

} // namespace

TEST(Group12_177, CameraOutputWritesTheViewMatrixAndTheTwoLookats) {
    CameraOutput c(1, 3);
    const uint32_t angle_slot = gpr(c.h.ctx.get(), reg::sp) + 0x1C;
    c.run();
    // The scale planted by the constructor turns 2000 into 2.0. The result is rounded to single
    // before the sine and cosine are taken, so the test has to round it as well.
    const float angle = static_cast<float>(2000.0 * 0.001);
    EXPECT_EQ(b(c.h.rdram.f32(angle_slot)), b(angle)); // the angle argument is replaced
    ASSERT_EQ(c.sine.calls().size(), 1u);
    ASSERT_EQ(c.cosine.calls().size(), 1u);
    ASSERT_EQ(c.look.calls().size(), 1u);
    const auto& look = c.look.calls()[0];
    EXPECT_EQ(look.a[0], camera + 0xE8);
    EXPECT_EQ(look.a[1], b(1.0f));
    EXPECT_EQ(look.a[2], b(2.0f));
    EXPECT_EQ(look.a[3], b(3.0f));
    const auto up = look.stack_words<6>();
    EXPECT_EQ(up[0], b(4.0f));
    EXPECT_EQ(up[1], b(5.0f));
    EXPECT_EQ(up[2], b(6.0f));
    // The last three words given to the look routine are the sine of the angle, its cosine and 0.
    EXPECT_EQ(up[3], b(static_cast<float>(std::sin(static_cast<double>(angle)))));
    EXPECT_EQ(up[4], b(static_cast<float>(std::cos(static_cast<double>(angle)))));
    EXPECT_EQ(up[5], b(0.0f));
    // Slot 1 holds the converted matrix: element (0, 0) = 1.0, (0, 1) = -1.0.
    const uint32_t slot = slots + 64;
    EXPECT_EQ(c.h.rdram.word(slot), 0x0001FFFFu);
    EXPECT_EQ(c.h.rdram.word(slot + 32), 0u);
    EXPECT_EQ(c.h.rdram.word(slots), 0u); // slot 0 untouched
    // Commands: the matrix, then the two lookat moves.
    ASSERT_EQ(c.command.calls().size(), 3u);
    const uint32_t block = 0x801BE960 + 32 * 2;
    // Each command is a code word followed by a physical address. The second lookat lies 16 bytes
    // after the first in the same block.
    const std::vector<uint32_t> words = {0x01010040, slot & 0x1FFFFFFF,  0x03840010, block & 0x1FFFFFFF,
                                         0x03820010, (block + 16) & 0x1FFFFFFF};
    for (uint32_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(c.h.rdram.word(commands + 4 * i), words[i]) << i;
    }
    // Elements are scaled by 128 and cut toward zero. The first lookat ends in 127, -38 (0xDA) and
    // 99, the second in -128 (0x80), 5 and 57.
    const std::vector<uint8_t> lookat = {0, 0, 0, 0, 0, 0, 0, 0, 127, 0xDA, 99, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                         0, 0x80, 0, 0, 0, 0x80, 0, 0, 0x80, 5, 57, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(c.h.rdram.read(block, 32), lookat);
    // This block doesn't depend on the view matrix: its directions are (1, 0, 0) and (0, 1, 0), in
    // the same layout.
    const std::vector<uint8_t> fixed_block = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                              0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 1, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(c.h.rdram.read(0x801BE920, 32), fixed_block);
    EXPECT_EQ(c.reserve.calls().size(), 1u);
    EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8019B278);
}

// An array counts as full when the used count equals or exceeds the capacity. Then no slot is
// written and no command is issued, but the closing call to func_8019B278 is still made.
TEST(Group12_177, AFullMatrixArrayIsReportedBeforeAnySlotIsWritten) {
    for (const auto& [used, capacity] : {std::pair{3, 3}, std::pair{4, 3}}) {
        CameraOutput c(used, capacity);
        c.run();
        EXPECT_EQ(c.reserve.calls().size(), 1u);
        EXPECT_TRUE(c.command.calls().empty());
        EXPECT_EQ(c.h.rdram.read(slots, 0x200), std::vector<uint8_t>(0x200, 0));
    }
}
