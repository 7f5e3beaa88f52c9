// Image table, index list, grid partition and empty functions.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using scene_test::returns;

namespace {

// Calls that change memory name the ranges they write to, and this one covers the image tables,
// their counter and the index list's words up to 0x801C0000. Calls that just read, such as
// func_801A5BF8, pass no range.
constexpr Range segment{0x801A8000, 0x18000};
constexpr uint32_t top = gvda::testing::stack_top;

} // namespace

TEST(Group11_176, ThreeImagesTakeIndices1To3InBothTables) {
    Harness h;
    FatalTrap trap;
    uint32_t records = 100;
    // The fake answers 101, 102 and 103, so a record number can't be mistaken for an image index
    // from 1 to 3.
    Fake<fn::func_8019E9F4> begin([&records](uint8_t*, velkor_context* ctx) { returns(ctx, ++records); });
    Fake<fn::func_8019EBAC> close;
    for (uint32_t i = 1; i <= 3; ++i) {
        // The second image has format 31 and the others 29. Both formats are accepted together
        // with size 33.
        h.args({0x80400000 + i, i == 2 ? 31u : 29u, 33, 0}).sets({reg::v0}).call(func_801A45E0, {segment});
        EXPECT_EQ(h.v0(), 100 + i);
        // Indices start at 1, so the first image lands at 0x801BB1B4 and word 0 of the table is
        // passed over. The image goes in this table and its record number in the one 0x40 bytes
        // higher, under the same index.
        EXPECT_EQ(h.rdram.word(0x801BB1B0 + 4 * i), 0x80400000 + i);
        EXPECT_EQ(h.rdram.word(0x801BB1F0 + 4 * i), 100 + i);
    }
    EXPECT_EQ(h.rdram.word(0x801A8830), 3u);
    EXPECT_EQ(begin.calls()[0].a[0], 7u);
    EXPECT_EQ(close.calls().size(), 3u);
    // The lookup takes the index and gives back the image address from the first table, not the
    // record number.
    h.args({3}).sets({reg::v0}).call(func_801A5BF8);
    EXPECT_EQ(h.v0(), 0x80400003u);
}

TEST(Group11_176, BadImageCodesAndAFullTableAreFatal) {
    struct Case {
        uint32_t format, size, count;
        uint32_t message;
    };
    // The rejected codes are direct neighbours of the accepted ones: 28 and 30 around format 29,
    // 32 and 34 around size 33. The last case has valid codes but 15 images already registered, so
    // each of the three messages is reached.
    const Case cases[] = {{30, 33, 0, 0x801B94A0}, {28, 33, 0, 0x801B94A0}, {29, 32, 0, 0x801B94BC},
                          {31, 34, 0, 0x801B94BC}, {29, 33, 15, 0x801B94D8}};
    for (const Case& c : cases) {
        Harness h;
        FatalTrap trap;
        Fake<fn::func_8019E9F4> begin([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        h.rdram.write_words(0x801A8830, {c.count});
        h.args({0x80400000, c.format, c.size, 0});
        EXPECT_FATAL(h.call(func_801A45E0, {segment}), c.message);
        EXPECT_EQ(h.rdram.word(0x801A8830), c.count);
        // Index 16 of the first table would be 0x801BB1B0 + 64, which is this very word. A full
        // table that still stored its image would show here.
        EXPECT_EQ(h.rdram.word(0x801BB1F0), 0u); // the second table starts untouched
    }
    Harness h;
    FatalTrap trap;
    // A record number of 0 counts as failure and ends with the same message as a full table, even
    // though no image is registered yet.
    Fake<fn::func_8019E9F4> none([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    h.args({0x80400000, 29, 33, 0});
    EXPECT_FATAL(h.call(func_801A45E0, {segment}), 0x801B94D8);
    // With 14 images registered the next index is 15, the last that fits: 0x801BB1B0 + 60 is the
    // word just before the second table.
    h.rdram.write_words(0x801A8830, {14});
    Fake<fn::func_8019E9F4> one([](uint8_t*, velkor_context* ctx) { returns(ctx, 9); });
    Fake<fn::func_8019EBAC> close;
    h.args({0x80400000, 29, 33, 0}).call(func_801A45E0, {segment});
    EXPECT_EQ(h.rdram.word(0x801BB1B0 + 60), 0x80400000u);
}

TEST(Group11_176, TheSameImageIsEmittedOnce) {
    Harness h;
    Fake<fn::func_8019BF08> emit;
    h.rdram.write_words(0x801BB1F0 + 8, {77});
    // The word starts at 1, which differs from the requested index 2, so the first call emits. It
    // leaves 2 in both words, and the second call then finds nothing to change.
    h.rdram.write_words(0x801BB1AC, {1});
    h.args({2}).call(func_801A5C20, {segment});
    h.args({2}).call(func_801A5C20, {segment});
    ASSERT_EQ(emit.calls().size(), 1u);
    // What is emitted is the record number stored under index 2, not the index itself.
    EXPECT_EQ(emit.calls()[0].a[0], 77u);
    EXPECT_EQ(h.rdram.word(0x801BB1A8), 2u);
    EXPECT_EQ(h.rdram.word(0x801BB1AC), 2u);
}

TEST(Group11_176, TheIndexListCountsTriangles) {
    Harness h;
    constexpr uint32_t list = 0x80400000;
    // The first word is filled with ones so that the clearing done by the set-up call is visible.
    h.rdram.write_words(list, {0xFFFFFFFF});
    h.args({list, 8}).call(func_801A5B14, {segment, {list, 4}});
    EXPECT_EQ(h.rdram.word(list), 0u);
    EXPECT_EQ(h.rdram.word(0x801BE918), list);
    EXPECT_EQ(h.rdram.word(0x801BE910), 8u);
    EXPECT_EQ(h.rdram.word(0x801BE914), 0u);
    for (uint32_t i = 1; i <= 7; ++i) {
        // The upper half of the argument is dropped, since entries are 16 bits wide. The call
        // returns the new count, and entry i lies at list + 2 * (i - 1), so the seventh is at list
        // + 12.
        h.args({0xFFFF0000 + i}).sets({reg::v0}).call(func_801A5B44, {segment, {list, 16}});
        EXPECT_EQ(h.v0(), i);
    }
    EXPECT_EQ(h.rdram.half(list + 12), 7u);
    // Three indices make a triangle and a remainder is dropped: 7 / 3 gives 2.
    h.sets({reg::v0}).call(func_801A5B8C);
    EXPECT_EQ(h.v0(), 2u);
    // The list stops at its capacity.
    h.args({8}).call(func_801A5B44, {segment, {list, 16}});
    // The eighth index filled the list, so the ninth is ignored: the count returned stays 8 and
    // the halfword after the list stays 0.
    h.args({9}).sets({reg::v0}).call(func_801A5B44, {segment, {list, 16}});
    EXPECT_EQ(h.v0(), 8u);
    EXPECT_EQ(h.rdram.half(list + 16), 0u);
    // The division is signed and rounds toward zero: -7 / 3 gives -2, where rounding down would
    // give -3.
    h.rdram.write_words(0x801BE914, {static_cast<uint32_t>(-7)});
    h.sets({reg::v0}).call(func_801A5B8C);
    EXPECT_EQ(h.v0(), static_cast<uint32_t>(-2));
}

TEST(Group11_176, ScalesReversalAndTheFixedPointResult) {
    Harness h;
    // Scales are stored as 16-bit values in steps of 1/512, so 1.0 becomes 512 and 0.5 becomes
    // 256.
    h.float_args(1.0f, 0.5f).call(func_801A5C98, {segment});
    EXPECT_EQ(h.rdram.half(0x801BB230), 512u);
    EXPECT_EQ(h.rdram.half(0x801BB232), 256u);
    // -0.001 * 512 is -0.512, which is cut to 0 and not rounded to -1. 64 * 512 is 32768, which is
    // kept as the bit pattern 0x8000.
    h.float_args(-0.001f, 64.0f).call(func_801A5C98, {segment});
    EXPECT_EQ(h.rdram.half(0x801BB230), 0u);
    EXPECT_EQ(h.rdram.half(0x801BB232), 0x8000u);
    constexpr uint32_t text = 0x80400000;
    for (const uint32_t n : {5u, 100u, 150u}) {
        // One byte more than the length is planted as a guard. The reversal covers n bytes, so for
        // n = 5 the bytes 1 2 3 4 5 6 become 5 4 3 2 1 6.
        std::vector<uint8_t> bytes(n + 1);
        for (uint32_t i = 0; i <= n; ++i) {
            bytes[i] = static_cast<uint8_t>(i + 1);
        }
        h.rdram.write(text, bytes);
        h.args({text, n}).call(func_801A5A50, {{text, n}});
        const auto got = h.rdram.read(text, n + 1);
        EXPECT_EQ(got[0], n) << n;
        EXPECT_EQ(got[n - 1], 1u) << n;
        EXPECT_EQ(got[n], n + 1) << n;
    }
    // The float arrives as bits in the third argument, is divided by 1024 and stored at the first
    // argument, which is also returned.
    h.args({0x80410000, 0, f32_to_bits(3.0f)}).sets({reg::v0}).call(func_801A5D64, {{0x80410000, 4}});
    EXPECT_EQ(h.v0(), 0x80410000u);
    EXPECT_EQ(h.rdram.f32(0x80410000), 3.0f / 1024.0f);
}

TEST(Group11_176, TheEmptyFunctionsKeepTheirArguments) {
    Harness h;
    for (velkor_func_t* f : {func_801A451C, func_801A4564, func_801A4934, func_801A4A04, func_801A5AD8, func_801A5B00,
                             func_801A5BD4, func_801A6F70, func_801A72F8, func_801A4A18}) {
        // The word is cleared before every call, so the 0x11 found afterwards was stored by the
        // function just run and not by the one before it.
        h.rdram.write_words(top, {0});
        h.args({0x11, 0x22}).call(f);
        EXPECT_EQ(h.rdram.word(top), 0x11u);
        // These functions save their first argument in its stack slot and leave the second slot
        // alone, although a second argument is passed.
        EXPECT_EQ(h.rdram.word(top + 4), 0u);
    }
    // This one saves all four argument registers, in order, in the 16 bytes from the stack top.
    h.args({1, 2, 3, 4}).call(func_801A4530);
    EXPECT_EQ(h.rdram.read(top, 16), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));
    for (velkor_func_t* f : {func_801A3C20, func_801A4924, func_801A49F4, func_801A7820}) {
        h.call(f);
    }
}

namespace {

// Runs func_801A730C on one planted object, with fakes that hand out groups, cells and list
// entries from fixed addresses and record what was asked for. The fakes capture this, so a
// Partition must stay where it was built and not be copied.
struct Partition {
    Harness h;
    FatalTrap trap;
    static constexpr uint32_t o = 0x80300000, members = 0x80301000;
    // Groups and cells share this counter. 257 groups and 256 cells take 513 * 0x100 bytes and end
    // near 0x80330100, below the list entries at 0x80340000.
    uint32_t next = 0x80310000;
    uint32_t entries = 0x80340000;
    std::vector<std::array<float, 6>> boxes;
    std::vector<uint32_t> group_sizes; // a0 of each group made
    Fake<fn::func_8017DA04> group{[this](uint8_t*, velkor_context* ctx) {
        group_sizes.push_back(gpr(ctx, reg::a0));
        next += 0x100;
        returns(ctx, next);
    }};
    Fake<fn::func_8017C810> cell{[this](uint8_t* rdram, velkor_context* ctx) {
        std::array<float, 6> box{};
        for (uint32_t i = 0; i < 6; ++i) {
            box[i] = lwc1(rdram, gpr(ctx, reg::a1) + 4 * i);
        }
        boxes.push_back(box);
        next += 0x100;
        for (uint32_t i = 0; i < 6; ++i) {
            // The box is copied into the cell at +0x14, as three minimums followed by three
            // maximums.
            swc1(rdram, next + 0x14 + 4 * i, box[i]);
        }
        returns(ctx, next);
    }};
    // Cells are kept in a list the walk reads back; members are planted.
    std::vector<uint32_t> cells;
    Fake<fn::func_8017DC14> add{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t g = gpr(ctx, reg::a0), m = gpr(ctx, reg::a1);
        const uint32_t e = entries += 0x10;
        sw(rdram, e + 8, m);
        const uint32_t last = lw(rdram, g + 0x20);
        // An empty group gets the entry as its head at +0x1C, otherwise the last entry's +4 is
        // linked to it. The tail at +0x20 must be read before it is overwritten below.
        sw(rdram, last == 0 ? g + 0x1C : last + 4, e);
        sw(rdram, g + 0x20, e);
        sw(rdram, g + 0x28, lw(rdram, g + 0x28) + 1);
    }};
    // Containment by the member's x at +0x28 within the cell's x range.
    Fake<fn::func_8017EF9C> inside{[](uint8_t* rdram, velkor_context* ctx) {
        const float x = lwc1(rdram, gpr(ctx, reg::a0));
        const uint32_t c = gpr(ctx, reg::a1);
        const float z = lwc1(rdram, gpr(ctx, reg::a0) + 8);
        // Lower bounds are included and upper ones left out, so a point on a shared edge belongs
        // to one cell. Height is not compared.
        returns(ctx, x >= lwc1(rdram, c) && x < lwc1(rdram, c + 12) && z >= lwc1(rdram, c + 8) && z < lwc1(rdram, c + 20));
    }};
    Fake<fn::func_801970E8> name;
    Fake<fn::func_8019B53C> report;
    Fake<fn::func_8017C010> drop;
    Partition(std::vector<std::array<float, 2>> at) {
        h.rdram.plant_table<float>(o + 0xBC, {-80, -1, -160, 80, 1, 160});
        h.rdram.write_words(o + 0x1CC, {members});
        uint32_t previous = 0;
        for (uint32_t i = 0; i < at.size(); ++i) {
            const uint32_t m = 0x80302000 + 0x100 * i, e = members + 0x40 + 0x10 * i;
            h.rdram.write_f32(m + 0x28, at[i][0]);
            h.rdram.write_f32(m + 0x30, at[i][1]);
            h.rdram.write_words(e, {previous, 0, m});
            // The first entry hangs from the group's head word and later ones from the +4 word of
            // the entry before.
            h.rdram.write_words(previous == 0 ? members + 0x1C : previous + 4, {e});
            previous = e;
        }
    }
    void run() { h.args({o}).call(func_801A730C, {{0x80300000, 0x80000}}); }
};

} // namespace

TEST(Group11_176, AnObjectsMembersArePartitionedIntoCells) {
    // The first and third members both fall in cell 0, which spans x -80 to -70 and z -160 to
    // -140. The second falls in cell 255, the opposite corner.
    Partition p({{-75, -155}, {75, 155}, {-75, -145}});
    p.run();
    ASSERT_EQ(p.boxes.size(), 256u);
    // The grid's group and each cell's group start empty.
    EXPECT_EQ(p.group_sizes, std::vector<uint32_t>(257, 0));
    // Cells 10 wide and 20 deep from the box's corner.
    EXPECT_EQ(p.boxes[0], (std::array<float, 6>{-80, -1, -160, -70, 1, -140}));
    EXPECT_EQ(p.boxes[1], (std::array<float, 6>{-70, -1, -160, -60, 1, -140}));
    // Cells run along x first, 16 to a row, so number 16 starts the second row in z.
    EXPECT_EQ(p.boxes[16], (std::array<float, 6>{-80, -1, -140, -70, 1, -120}));
    EXPECT_EQ(p.boxes[255], (std::array<float, 6>{70, -1, 140, 80, 1, 160}));
    EXPECT_EQ(p.name.calls()[0].a[0], 0x801B9824u);
    EXPECT_EQ(p.name.calls()[0].a[1], Partition::o + 0xBC);
    // Two cells hold members: the first two members' cell and the last one's.
    ASSERT_EQ(p.report.calls().size(), 2u);
    // The 2 is the number of members in cell 0. The fourth word is compared with itself, so it may
    // have any value.
    EXPECT_EQ(p.report.calls()[0].a, (std::array<uint32_t, 4>{0x801A983C, 3, 2, p.report.calls()[0].a[3]}));
    EXPECT_EQ(p.report.calls()[1].a[2], 1u);
    // The other 254 of the 256 cells are empty and are given to this routine.
    EXPECT_EQ(p.drop.calls().size(), 254u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.h.rdram.word(0x80302018 + 0x100 * i), 1u);
    }
    // The containment routine gets the address of the member's position at +0x28, not the member
    // itself.
    EXPECT_EQ(p.inside.calls()[0].a[0], 0x80302028u);
}

TEST(Group11_176, AMemberOutsideEveryCellIsFatal) {
    // x = 500 lies far beyond the box's edge at 80, so no cell takes the second member.
    Partition p({{-75, -155}, {500, 0}});
    const auto report = menu_test::fatal_of([&] { p.run(); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->format, 0x801B9860u);
    EXPECT_EQ(p.name.calls().back().a[0], 0x801B9858u);
    // The last name asked for before the stop is that of the second member, the one without a
    // cell.
    EXPECT_EQ(p.name.calls().back().a[1], 0x80302100u);
}
