// Views, graphics set-up and the frame sequence.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;

namespace {

// The first four are addresses of global words, the last two are objects planted by the tests. A
// routine finds the root view by reading root_view, so a test that needs one must first store root
// there.
constexpr uint32_t root_view = 0x801A886C;
constexpr uint32_t current_view = 0x801A8868;
constexpr uint32_t current_record = 0x801A888C;
constexpr uint32_t buffer_index = 0x801A8840;
constexpr uint32_t root = 0x80290000;
constexpr uint32_t view = 0x80291000;


} // namespace

// Runs func_801A3F9C on a planted view and checks whom it names as owner (+0x88), which depth
// buffer it takes (+0x8C) and which two picture buffers it sets (+0x90, +0x94). The flags at +0x34
// decide what is allocated and what is taken from the root view.
TEST(Group11_174, AViewGetsItsOwnerAndTheBuffersItOwns) {
    struct Case {
        uint32_t flags;
        uint32_t owner;
        std::vector<std::pair<uint32_t, uint32_t>> allocations; // size, tag
        uint32_t buffer0, buffer1, depth;
    };
    // Two bytes per pixel, plus 64 spare bytes so that the start can be moved up to a multiple of
    // 64 without running off the end: 153600 + 64 = 153664.
    constexpr uint32_t size = 320 * 2 * 240 + 64;
    // 0x8000 makes the view its own owner with one buffer, and 0x8 adds a second; 0x1000 overrides
    // this and leaves the root as owner. 0x100 takes the owner from 0x801A8870. Without 0x10000
    // the root's depth buffer is shared; with it the depth is 0 unless 0x10 asks for an allocation
    // of its own, tagged 64.
    const Case cases[] = {
        {0x0, root, {}, 0, 0, 0x80380000},
        {0x1000 | 0x8000, root, {}, 0, 0, 0x80380000},
        {0x8000, view, {{size, 32}}, 0x80300040, 0x80300040, 0x80380000}, // one buffer for both indices
        {0x8008, view, {{size, 32}, {size, 32}}, 0x80300040, 0x80340040, 0x80380000},
        {0x18010, view, {{size, 32}, {size, 64}}, 0x80300040, 0x80300040, 0x80340040},
        {0x10010 | 0x1000, root, {{size, 64}}, 0, 0, 0x80300040},
        {0x10000, root, {}, 0, 0, 0},
        {0x100, 0x80295000, {}, 0, 0, 0x80380000},
    };
    for (const Case& c : cases) {
        // Off a multiple of 64 on purpose: 0x80300004 must become 0x80300040. The next block,
        // 0x40000 further on, becomes 0x80340040 in the same way.
        uint32_t next = 0x80300004; // rounded up to 64 by the view
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        Fake<fn::func_8019BC88> allocate([&](uint8_t*, velkor_context* ctx) {
            seen.emplace_back(gpr(ctx, reg::a0), gpr(ctx, reg::a1));
            set_gpr(ctx, reg::v0, next);
            next += 0x40000;
        });
        Fake<fn::func_803224F0> print;
        Fake<fn::func_8018C44C> timer_start;
        Fake<fn::func_8018C598> timer_stop;
        Harness h;
        h.rdram.write_words(root_view, {root});
        // The root's depth buffer, which the view must copy when it has none of its own.
        h.rdram.write_words(root + 0x8C, {0x80380000});
        h.rdram.write_words(0x801A8870, {0x80295000});
        h.rdram.write_words(view + 0x34, {c.flags});
        h.rdram.write_f32(view + 0x54, 320.0f);
        h.rdram.write_f32(view + 0x58, 240.0f);
        // Junk in the two words at +0x70 and +0x74, so that finding 0 there afterwards proves they
        // were cleared.
        h.rdram.write_words(view + 0x70, {7, 7});
        h.args({0x801A961C, view}).call(func_801A3F9C, {{view + 0x70, 8}, {view + 0x88, 16}});
        EXPECT_EQ(h.rdram.word(view + 0x88), c.owner) << std::hex << c.flags;
        EXPECT_EQ(seen, c.allocations) << std::hex << c.flags;
        EXPECT_EQ(h.rdram.word(view + 0x90), c.buffer0) << std::hex << c.flags;
        EXPECT_EQ(h.rdram.word(view + 0x94), c.buffer1) << std::hex << c.flags;
        EXPECT_EQ(h.rdram.word(view + 0x8C), c.depth) << std::hex << c.flags;
        EXPECT_EQ(h.rdram.word(view + 0x70), 0u);
        EXPECT_EQ(h.rdram.word(view + 0x74), 0u);
        // Compares numbers of calls, so a path that starts a timer and leaves without stopping it
        // would be caught.
        EXPECT_EQ(timer_start.calls().size(), timer_stop.calls().size());
    }
    // The size truncated: 0 stays 0, below 0 it is 0xFFFFFFFF.
    for (const auto& [width, want] : {std::pair{-32.0f, 0u}, std::pair{-32.5f, 0xFFFFFFFFu}}) {
        std::vector<uint32_t> sizes;
        Fake<fn::func_8019BC88> allocate([&](uint8_t*, velkor_context* ctx) {
            sizes.push_back(gpr(ctx, reg::a0));
            set_gpr(ctx, reg::v0, 0x80300000);
        });
        Fake<fn::func_803224F0> print;
        Fake<fn::func_8018C44C> timer_start;
        Fake<fn::func_8018C598> timer_stop;
        Harness h;
        h.rdram.write_words(root_view, {root});
        h.rdram.write_words(view + 0x34, {0x8000});
        h.rdram.write_f32(view + 0x54, width);
        h.rdram.write_f32(view + 0x58, 1.0f);
        h.args({0x801A961C, view}).call(func_801A3F9C, {{view + 0x70, 8}, {view + 0x88, 16}});
        EXPECT_EQ(sizes, std::vector<uint32_t>{want}) << width;
    }
}

TEST(Group11_174, AFailedBufferAllocationIsFatal) {
    FatalTrap trap;
    struct Case {
        uint32_t flags, format;
    };
    // Each case makes one kind of allocation, so the format shows which one failed: 0x8000 asks
    // for a picture buffer, and 0x10010 for a depth buffer alone.
    for (const Case& c : {Case{0x8000, 0x801B9454}, Case{0x10010, 0x801B9480}}) {
        Fake<fn::func_8019BC88> none([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        Fake<fn::func_803224F0> print;
        Fake<fn::func_8018C44C> timer_start;
        Fake<fn::func_8018C598> timer_stop;
        Harness h;
        h.rdram.write_words(root_view, {root});
        h.rdram.write_words(view + 0x34, {c.flags});
        EXPECT_FATAL(h.args({0x801A961C, view}).call(func_801A3F9C), c.format);
    }
}

// Three short routines on one Harness. The planted flags carry over from call to call, so the
// order of the writes matters.
TEST(Group11_174, SmallViewRoutines) {
    Harness h;
    h.rdram.write_words(view + 0x34, {0x40});
    h.args({view}).call(func_801A48F8, {{0x801BEB24, 4}});
    EXPECT_EQ(h.rdram.word(0x801BEB24), view);
    h.rdram.write_words(view + 0x34, {0x800});
    // The root has no flags planted, and unlike the call above with 0x40 set, this one names no
    // range to write.
    h.args({root}).call(func_801A48F8);
    h.args({view}).call(func_801A4A30, {{current_view, 4}});
    EXPECT_EQ(h.rdram.word(current_view), view);
    h.call(func_801A4948); // the busy word is 0: returns at once
}

// func_801A4988 switches the current record for the length of one call and then puts the old one
// back, so the switch can be seen only from inside the fake.
TEST(Group11_174, ARecordIsBuiltIntoTheMainRecordOfTheBuffer) {
    Fake<fn::func_8019BF08> call_list([](uint8_t* rdram, velkor_context*) {
        EXPECT_EQ(lw(rdram, current_record), 0x802A1000u);
    });
    Harness h;
    h.rdram.write_words(buffer_index, {1});
    // One main record per buffer. Index 1 selects 0x802A1000.
    h.rdram.write_words(0x801BD950, {0x802A0000, 0x802A1000});
    h.rdram.write_words(current_record, {0x802A5000});
    h.args({12}).call(func_801A4988);
    // at(0) throws if the fake was never called, so the check inside it can't be skipped
    // unnoticed.
    EXPECT_EQ(call_list.calls().at(0).a[0], 12u);
    EXPECT_EQ(h.rdram.word(current_record), 0x802A5000u);
}

TEST(Group11_174, TheFadeDarkensEachColourByOneAndMarksBlackInTheDepthBuffer) {
    Harness h;
    constexpr uint32_t previous = 0x80300000, present = 0x80340000, depth = 0x80380000;
    h.rdram.write_words(root_view, {root});
    h.rdram.write_words(buffer_index, {0});
    // Index 0 makes +0x90 the buffer being drawn and +0x94 the one shown before it. The fade reads
    // the previous one and writes its result to both.
    h.rdram.write_words(root + 0x8C, {depth, present, previous}); // +0x90 buffer 0, +0x94 buffer 1
    struct Pixel {
        uint16_t before, after;
    };
    // Colours are five bits each with one low bit below them. 0xFFFF holds 31, 31, 31 and 1, and
    // becomes 30, 30, 30 and 0, which is 0xF7BC. A colour already at 0 stays there: 0x8001 goes
    // from 16, 0, 0 to 15, 0, 0, which is 0x7800.
    const Pixel pixels[] = {{0x0000, 0x0000}, {0xFFFF, 0xF7BC}, {0x003E, 0x003C}, {0x0843, 0x0000}, {0x8001, 0x7800}};
    for (uint32_t k = 0; k < 5; ++k) {
        // The high byte goes first, since the emulated memory is big-endian.
        h.rdram.write(previous + 2 * k, {static_cast<uint8_t>(pixels[k].before >> 8), static_cast<uint8_t>(pixels[k].before)});
        // A marker that is none of the expected results, so a pixel left alone can be told from
        // one written.
        h.rdram.write(present + 2 * k, {0x12, 0x34});
    }
    h.call(func_801A5098, {{previous, 320 * 240 * 2}, {present, 320 * 240 * 2}, {depth, 320 * 240 * 2}});
    EXPECT_EQ(h.rdram.half(depth), 0xFFFCu);
    EXPECT_EQ(h.rdram.half(present), 0x1234u); // black: the current buffer keeps its pixel
    // First pixel of row 239, the last one, so the pass must reach the bottom of the picture.
    EXPECT_EQ(h.rdram.half(depth + 2 * 239 * 320), 0xFFFCu); // untouched black pixels further on
    // Starts at 1 because pixel 0 was black and is checked above. 0x0843 turns black in this pass
    // but wasn't black before it, so it is still copied and gets no depth mark.
    for (uint32_t k = 1; k < 5; ++k) {
        EXPECT_EQ(h.rdram.half(previous + 2 * k), pixels[k].after) << k;
        EXPECT_EQ(h.rdram.half(present + 2 * k), pixels[k].after) << k;
        EXPECT_EQ(h.rdram.half(depth + 2 * k), 0u) << k;
    }
}

TEST(Group11_174, DrawingAViewAndTheHighlightPass) {
    // func_801A52A8 passes the view to func_8017B764 either way. With 0x800 set it also makes the
    // main record current and has the view's record built.
    for (const uint32_t flags : {0u, 0x800u}) {
        Fake<fn::func_8017B764> contents;
        Fake<fn::func_801A4988> build;
        Harness h;
        h.rdram.write_words(view + 0x34, {flags});
        h.rdram.write_words(view + 0x70, {5});
        h.rdram.write_words(0x801BD950, {0x802A0000});
        h.args({view}).call(func_801A52A8, {{current_record, 4}});
        EXPECT_EQ(contents.calls().at(0).a[0], view);
        EXPECT_EQ(build.calls().size(), flags ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(current_record), flags ? 0x802A0000u : 0u);
    }
    Fake<fn::func_8017E520> walk;
    Harness h;
    h.rdram.write_words(view + 0x28, {0x80296000});
    h.args({view}).call(func_801A5250);
    EXPECT_TRUE(walk.calls().empty());
    h.rdram.write_words(view + 0x34, {0x800});
    // The same view again, now with 0x800 set. The earlier call without it must not start a walk.
    h.args({view}).call(func_801A5250);
    ASSERT_EQ(walk.calls().size(), 1u);
    EXPECT_EQ(walk.calls()[0].a[0], 32u);
    // An address of code: the walk is given a routine and the pointer from view + 0x28 to start
    // with.
    EXPECT_EQ(walk.calls()[0].a[1], 0x8019353Cu);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80296000u);
}

// Fakes stand in for the steps of func_801A534C, and the log they share is compared as one list,
// so a step that is missing, added or out of place fails the test.
TEST(Group11_174, OneFrameRunsItsStepsInOrder) {
    for (const uint32_t start_toggle : {0u, 1u}) {
        Fake<fn::func_8018CEA0> begin;
        Fake<fn::func_8018CF70> mark;
        Fake<fn::func_8018D088> end;
        Fake<fn::func_8018D02C> end_restarting;
        // The bits of 0.5f, returned in v0. They must reach 0x801A8814 unchanged, as checked at
        // the end.
        Fake<fn::func_8018D160> share([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x3F000000); });
        Fake<fn::func_801A49F4> empty;
        Fake<fn::func_8019E89C> reset;
        Fake<fn::func_801A2984> input;
        Fake<fn::func_8019C240> meters;
        Fake<fn::func_8017E520> walk;
        Fake<fn::func_801A4948> wait;
        Fake<fn::func_801A039C> before_cursor;
        Fake<fn::func_801A4D4C> cursor;
        Fake<fn::func_801A4A58> hover;
        Fake<fn::func_801A032C> last;
        Harness h;
        h.rdram.write_words(0x801BA020, {0x80297000});
        h.rdram.write_words(0x801B9B04, {start_toggle});
        h.call(func_801A534C, {{0x801A8814, 4}});
        // The two walks are given the addresses of func_801A52A8 and func_801A5250, the routines
        // of the test above, so one frame draws the views first and runs the highlight pass later.
        std::vector<Logged> expected = {
            {fn::func_8018CEA0, {0x801B9594}}, {fn::func_8018CEA0, {0x801B959C}}, {fn::func_801A49F4, {}},
            {fn::func_8019E89C, {}},           {fn::func_801A2984, {}},           {fn::func_8019C240, {}},
            {fn::func_8018CEA0, {0x801B95A0}}, {fn::func_8017E520, {0x4000, 0x801A52A8, 0x80297000}},
            {fn::func_8018D088, {0x801B95A8}}, {fn::func_8018CF70, {0x801B95B0}},
        };
        // The second walk takes place only when the word at 0x801B9B04 is 0.
        if (start_toggle == 0) {
            expected.push_back({fn::func_8017E520, {0x4000, 0x801A5250, 0x80297000}});
        }
        expected.insert(expected.end(), {{fn::func_8018D02C, {0x801B95B8}}, {fn::func_8018D02C, {0x801B95C0}},
                                         {fn::func_801A4948, {}},           {fn::func_8018CF70, {0x801B95C4}},
                                         {fn::func_801A039C, {}},           {fn::func_801A4D4C, {}},
                                         {fn::func_801A4A58, {}},           {fn::func_8018D088, {0x801B95C8}},
                                         {fn::func_8018D160, {0x801B95D0}}, {fn::func_8018D02C, {0x801B95D8}},
                                         {fn::func_801A032C, {}}});
        // The number beside a function is how many of its arguments are kept in the comparison.
        // Functions not listed are logged without arguments.
        EXPECT_EQ(logged({{fn::func_8018CEA0, 1}, {fn::func_8018CF70, 1}, {fn::func_8018D088, 1}, {fn::func_8018D02C, 1},
                          {fn::func_8018D160, 1}, {fn::func_8017E520, 3}}),
                  expected);
        EXPECT_EQ(h.rdram.word(0x801A8814), 0x3F000000u);
    }
}

TEST(Group11_174, TheRootViewIsDrawnIntoARecordOfItsOwn) {
    {
        // No root view is planted here. The routine stores that 0 as the current view in place of
        // the old one and does no drawing.
        Harness h;
        h.rdram.write_words(current_view, {view});
        h.call(func_801A5484, {{current_view, 4}});
        EXPECT_EQ(h.rdram.word(current_view), 0u);
    }
    Fake<fn::func_8019E89C> reset;
    Fake<fn::func_8019E9F4> begin_list([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 17); });
    Fake<fn::func_801A2588> view_set_up;
    Fake<fn::func_801A2450> view_commands;
    Fake<fn::func_8019EBAC> close_list;
    // The record number 17 is in root + 0x70 only while the record is built. It is back to 0 at
    // the end, so it has to be checked here.
    Fake<fn::func_801A4988> build([](uint8_t* rdram, velkor_context*) { EXPECT_EQ(lw(rdram, root + 0x70), 17u); });
    Fake<fn::func_801A49F4> empty;
    Fake<fn::func_801A4948> wait;
    Harness h;
    h.rdram.write_words(root_view, {root});
    h.call(func_801A5484, {{current_view, 4}, {root + 0x70, 4}});
    // The record must be closed before it is built, and the wait comes last.
    EXPECT_EQ(logged({{fn::func_8019E9F4, 1}, {fn::func_801A2588, 1}, {fn::func_801A4988, 1}}),
              (std::vector<Logged>{{fn::func_8019E89C, {}},
                                   {fn::func_8019E9F4, {8}},
                                   {fn::func_801A2588, {root}},
                                   {fn::func_801A2450, {}},
                                   {fn::func_8019EBAC, {}},
                                   {fn::func_801A4988, {17}},
                                   {fn::func_801A49F4, {}},
                                   {fn::func_801A4948, {}}}));
    EXPECT_EQ(h.rdram.word(current_view), root);
    EXPECT_EQ(h.rdram.word(root + 0x70), 0u);
}

TEST(Group11_174, TheGraphicsSetUpInItsOrder) {
    // Both kinds of record take their addresses from this one counter, so an address also tells
    // when it was made: five from make at 0x802B0000 to 0x802B0400, then six from child from
    // 0x802B0500 on.
    uint32_t next_record = 0x802B0000;
    auto record = [&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next_record);
        next_record += 0x100;
    };
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8019BB90> heap([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80320000); });
    Fake<fn::func_80177E7C> region;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019EE34> fixed;
    Fake<fn::func_8018C704> counters;
    Fake<fn::func_80181678> other;
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_stop;
    Fake<fn::func_8018C954> meter_reset;
    Fake<fn::func_8019D168> make(record);
    Fake<fn::func_8019D110> child(record);
    Fake<fn::func_8017D3E8> make_view([](uint8_t* rdram, velkor_context* ctx) {
        // Puts the flags where a real view would have them, because the set-up changes them after
        // this call returns.
        sw(rdram, root + 0x34, gpr(ctx, reg::a1) | 0x200800); // the constructor adds 0x200800
        set_gpr(ctx, reg::v0, root);
    });
    Fake<fn::func_801A0494> image([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x802C0000); });
    Harness h;
    h.rdram.write_words(0x801A8828, {0xD0000});
    h.rdram.write_words(0x801A8804, {1});
    h.rdram.write_words(0x801B9AB0 + 0x40, {0xFFFFFFFF});
    // The last word before this one is at offset 240, and the range passed below for this block
    // also stops at 244.
    h.rdram.write_words(0x801B9AB0 + 244, {0xA5A5A5A5}); // past the input state: not cleared
    h.call(func_801A5538, {{0x801A8800, 0x100}, {0x801BB310, 0x60}, {0x801BD938, 0x40}, {0x801B9AB0, 244},
                            {root + 0x34, 0x60}, {0x801BEB24, 4}, {0x801BB23C, 4}});
    // 1: the heap beyond 256000 bytes as a free region of tag 16.
    EXPECT_EQ(heap.calls().at(0).a[0], 0xD0000u - 256000);
    EXPECT_EQ(region.calls().at(0).a[0], 0xD0000u - 256000);
    EXPECT_EQ(region.calls().at(0).a[1], 0x80320000u);
    EXPECT_EQ(region.calls().at(0).a[2], 16u);
    // 2: the graphics words.
    EXPECT_EQ(h.rdram.word(0x801A8804), 0u);
    EXPECT_EQ(h.rdram.word(0x801A884C), 1u);
    EXPECT_EQ(h.rdram.half(0x801BB316), 255u);
    EXPECT_EQ(h.rdram.word(0x801BB318), 2u);
    // These are the two tables of 12-byte entries that kinds 13 and 15 of func_801A3788 write to,
    // so both entries have values before a parameter is set.
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(menu_test::vec3_at(h.rdram, 0x801BB330 + 12 * k), (std::array<float, 3>{1, 0, 0}));
        EXPECT_EQ(h.rdram.word(0x801BB348 + 12 * k + 4), 120u);
    }
    // 3: the fixed matrix.
    EXPECT_EQ(identity.calls().at(0).a[0], 0x801BB2D0u);
    EXPECT_EQ(fixed.calls().at(0).a[0], 0x801BB2D0u);
    EXPECT_EQ(fixed.calls().at(0).a[1], 0x801BB290u);
    // 4: the records, sizes as given.
    ASSERT_EQ(make.calls().size(), 5u);
    const std::array<uint32_t, 6> sizes[5] = {{0, 1900, 4000, 1, 300, 8}, {1, 600, 10, 200, 10, 3},
                                              {1, 600, 10, 200, 10, 3}, {1, 100, 0, 0, 0, 0}, {1, 100, 0, 0, 0, 0}};
    for (size_t i = 0; i < 5; ++i) {
        const Call& c = make.calls()[i];
        EXPECT_EQ((std::array<uint32_t, 6>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1]}), sizes[i]) << i;
    }
    EXPECT_EQ(h.rdram.word(0x801BD938), 0x802B0000u);
    EXPECT_EQ(h.rdram.word(0x801BD940), 0x802B0100u);
    EXPECT_EQ(h.rdram.word(0x801BD944), 0x802B0200u);
    // This pair at 0x801BD950 is the one from which func_801A4988 picks by buffer index.
    EXPECT_EQ(h.rdram.word(0x801BD950), 0x802B0300u);
    EXPECT_EQ(h.rdram.word(0x801BD954), 0x802B0400u);
    ASSERT_EQ(child.calls().size(), 6u);
    // Three pairs. The first of each hangs on the record 0x802B0100, the second on 0x802B0200, and
    // the results are stored side by side, 8 bytes per pair.
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(child.calls()[2 * k].a[1], 0x802B0100u);
        EXPECT_EQ(child.calls()[2 * k + 1].a[1], 0x802B0200u);
        EXPECT_EQ(h.rdram.word(0x801BD958 + 8 * k), 0x802B0500u + 0x200 * k);
        EXPECT_EQ(h.rdram.word(0x801BD95C + 8 * k), 0x802B0600u + 0x200 * k);
    }
    // 5: the root view.
    EXPECT_EQ(make_view.calls().at(0).a[0], 0x801A961Cu);
    EXPECT_EQ(make_view.calls().at(0).a[1], 0x19008u);
    EXPECT_EQ(make_view.calls().at(0).stack[1], 320u);
    EXPECT_EQ(make_view.calls().at(0).stack[2], 240u);
    EXPECT_EQ(make_view.calls().at(0).a[2], 0u);
    EXPECT_EQ(make_view.calls().at(0).a[3], 0u);
    EXPECT_EQ(make_view.calls().at(0).stack[0], 0u);
    EXPECT_EQ(make_view.calls().at(0).stack[3], 0u);
    EXPECT_EQ(h.rdram.word(root_view), root);
    EXPECT_EQ(h.rdram.word(current_view), root);
    // The root view is its own owner.
    EXPECT_EQ(h.rdram.word(root + 0x88), root);
    // The fake had set 0x200800. The set-up takes 0x800 away again and leaves 0x200000.
    EXPECT_EQ(h.rdram.word(root + 0x34), 0x19008u | 0x200000u);
    // 6: the input state.
    constexpr uint32_t input = 0x801B9AB0;
    EXPECT_EQ(h.rdram.word(input + 0x40), 0u);
    EXPECT_EQ(h.rdram.f32(input + 0x88), 1.0f);
    EXPECT_EQ(h.rdram.f32(input + 0xA0), -45.0f);
    EXPECT_EQ(h.rdram.f32(input + 0xAC), 45.0f);
    EXPECT_EQ(h.rdram.word(input + 0x00), 2u);
    // Points to input + 0xF8, which lies past the 244 bytes that are cleared.
    EXPECT_EQ(h.rdram.word(input + 0xF0), 0x801B9BA8u);
    // 160 and 120 are the middle of the 320 by 240 view, where the cursor starts.
    EXPECT_EQ(h.rdram.word(input + 0xD0), 160u);
    EXPECT_EQ(h.rdram.word(input + 0xD4), 120u);
    // The frame in which A was last held. The cursor fades 300 frames after it, so from frame 0 a
    // distance of 1000 has it faded from the start.
    EXPECT_EQ(h.rdram.word(input + 0xDC), static_cast<uint32_t>(-1000));
    // 7: the image record, and the trace is balanced.
    EXPECT_EQ(image.calls().at(0).a[0], 4u);
    EXPECT_EQ(h.rdram.word(0x801BB23C), 0x802C0000u);
    EXPECT_EQ(push.calls().at(0).a[0], 0x801B95DCu);
    EXPECT_EQ(pop.calls().size(), 1u);
    std::vector<uint32_t> timers;
    // Starts and stops go into one list in the order of the log, which checks their order across
    // both functions.
    for (const Call& c : gvda::testing::call_log()) {
        if (c.callee == fn::func_8018C44C || c.callee == fn::func_8018C598) {
            timers.push_back(c.a[0]);
        }
    }
    EXPECT_EQ(timers, (std::vector<uint32_t>{0x801B95E4, 0x801B95EC, 0x801B95F8, 0x801B9604, 0x801B9610}));
}
