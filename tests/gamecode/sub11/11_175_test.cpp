// Cursor, menus and image drawing.
#include "scene_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::Logged;
using menu_test::logged;
using scene_test::b;
using scene_test::returns;

namespace {

constexpr uint32_t commands = 0x802A0000;
constexpr Range segment{0x801A8000, 0x16000};
// Holds the objects that the Builder fakes hand out from 0x80300100 on; the routines write fields
// into them.
constexpr Range scene{0x80300000, 0x10000};

// x and y go to +0x3C and +0x40, width and height to +0x54 and +0x58, the same places the view
// tests use.
void plant_view(gvda::testing::Rdram& rdram, uint32_t v, float x, float y, float w, float h) {
    rdram.plant_table<float>(v + 0x3C, {x, y});
    rdram.plant_table<float>(v + 0x54, {w, h});
}

// Hands out command slots one after another and reads them back. It has no Harness of its own, so
// the caller passes the memory to read.
struct Slots {
    uint32_t count = 0;
    Fake<fn::func_8019B158> slot{[this](uint8_t*, velkor_context* ctx) { returns(ctx, commands + 8 * count++); }};
    std::vector<std::pair<uint32_t, uint32_t>> emitted(gvda::testing::Rdram& rdram) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < count; ++i) {
            out.push_back({rdram.word(commands + 8 * i), rdram.word(commands + 8 * i + 4)});
        }
        return out;
    }
};

} // namespace

TEST(Group11_175, TheRowUnderTheCursorIsMarked) {
    struct Case {
        float cx, cy;
        int32_t row; // -1: none
    };
    // Menu at (100, 20), 110 x 150, three rows of 25.
    const Case cases[] = {{150, 21, 0}, {150, 69.9f, 1}, {150, 70, 2}, {150, 20, -1}, {100, 50, -1},
                          {210, 50, -1}, {150, 170, -1}, {150, 169, -1}};
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t cursor = 0x80290000, menu = 0x80291000;
        // Three words in a row: the cursor view, the menu view and the number of rows.
        h.rdram.write_words(0x801A8874, {cursor, menu, 3});
        plant_view(h.rdram, cursor, c.cx, c.cy, 32, 32);
        plant_view(h.rdram, menu, 100, 20, 110, 150);
        for (uint32_t i = 0; i < 3; ++i) {
            h.rdram.write_words(0x801BD908 + 4 * i, {0x80292000 + 0x40 * i});
            h.rdram.write_words(0x80292010 + 0x40 * i, {0x00000001});
        }
        h.call(func_801A4A58, {{0x80292000, 0x100}});
        // The mark is bit 0x10. Bit 0x01, planted in each row, must survive it.
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.rdram.half(0x80292012 + 0x40 * i), static_cast<int32_t>(i) == c.row ? 0x11u : 0x01u)
                << c.cx << "," << c.cy << " row " << i;
        }
    }
}

TEST(Group11_175, BarsTakeTheLastSharesAndTheSharesAreRenewed) {
    Harness h;
    // Returns the low byte of the name's address, so each stored word shows which name was asked
    // for it: 0x7C, 0x84 and 0x88.
    Fake<fn::func_8018D160> share([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) & 0xFF); });
    h.rdram.write_words(0x801A8834, {0x80290000, 0x80290100, 0x80290200});
    h.rdram.write_f32(0x801A881C, 0.5f);
    h.call(func_801A4C44, {segment, scene, {0x80290000, 0x300}});
    // The third bar follows the 0.5 planted at 0x801A881C and lands at 20; the other two have no
    // share planted and land at 45. The bars are placed before the shares are renewed, or this one
    // would have used 0x7C.
    EXPECT_EQ(h.rdram.f32(0x80290214), 20.0f);
    EXPECT_EQ(h.rdram.f32(0x80290014), 45.0f);
    EXPECT_EQ(h.rdram.f32(0x80290114), 45.0f);
    EXPECT_EQ(h.rdram.word(0x801A881C), 0x7Cu);
    EXPECT_EQ(h.rdram.word(0x801A8820), 0x84u);
    EXPECT_EQ(h.rdram.word(0x801A8818), 0x88u);
    // Missing bars are passed over.
    h.rdram.write_words(0x801A8834, {0, 0, 0});
    h.call(func_801A4C44, {segment});
    // Three more calls than before: the shares are asked for again even when there are no bars.
    EXPECT_EQ(share.calls().size(), 6u);
}

namespace {

// Plants what func_801A4D4C reads: the cursor view, its owner, the input state and the record with
// one list per buffer. The owner covers x from 10 to 310 and y from 20 to 220, which sets the
// limits for the cursor.
struct Cursor {
    Harness h;
    static constexpr uint32_t v = 0x80290000, owner = 0x80291000, record = 0x80292000;
    Fake<fn::func_80178254> raise;
    Fake<fn::func_8019E93C> current;
    Fake<fn::func_801A6430> image;
    Fake<fn::func_8019EBAC> close;
    Cursor(uint32_t frame, uint32_t last_held, int32_t x, int32_t y) {
        h.rdram.write_words(0x801A8874, {v});
        h.rdram.write_words(v + 0x88, {owner});
        plant_view(h.rdram, owner, 10, 20, 300, 200);
        h.rdram.write_words(0x801B9AB0 + 0xD0, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
        h.rdram.write_words(0x801B9AB0 + 0xDC, {last_held});
        h.rdram.write_words(0x801B9AB0 + 0xE8, {frame});
        h.rdram.write_words(0x801A8848, {record});
        h.rdram.write_words(record + 0x48, {5, 6});
        // Buffer index 1, so the second of the two lists, 6, is the one to be drawn into.
        h.rdram.write_words(0x801A8840, {1});
    }
    void run() { h.call(func_801A4D4C, {segment, {v, 0x100}}); }
};

} // namespace

TEST(Group11_175, TheCursorFadesAfter300FramesWithoutA) {
    // Frame 399 is 299 frames after 100, so the cursor is still active; at 400 the distance is 300
    // and it is not.
    for (const auto& [frame, active] : {std::pair{399u, true}, {400u, false}}) {
        Cursor c(frame, 100, 50, 60);
        // The flag starts as the opposite of what is expected, so the routine has to change it in
        // both cases.
        c.h.rdram.write_words(Cursor::v + 0x34, {active ? 0u : 0x800u});
        c.run();
        EXPECT_EQ(c.h.rdram.word(Cursor::v + 0x34), active ? 0x800u : 0u) << frame;
        ASSERT_EQ(c.raise.calls().size(), 1u);
        EXPECT_EQ(c.raise.calls()[0].a[0], active ? 1u : 2u);
    }
}

TEST(Group11_175, TheCursorIsDrawnAtTheInputAndKeptInItsOwner) {
    Cursor c(10, 10, 50, 60);
    // With this bit set in the word at +0xD8 the image at 0x801A90C8 is drawn. Without it, as for
    // the next cursor, it is the one at 0x801A88C0.
    c.h.rdram.write_words(0x801B9AB0 + 0xD8, {0x80000000});
    c.run();
    EXPECT_EQ(c.h.rdram.f32(Cursor::v + 0x3C), 50.0f);
    EXPECT_EQ(c.h.rdram.f32(Cursor::v + 0x40), 60.0f);
    EXPECT_EQ(c.current.calls()[0].a[0], 6u);
    ASSERT_EQ(c.image.calls().size(), 1u);
    EXPECT_EQ(c.image.calls()[0].a, (std::array<uint32_t, 4>{0x801A90C8, 50, 60, 32}));
    EXPECT_EQ(c.image.calls()[0].stack[0], 32u);
    EXPECT_EQ(c.close.calls().size(), 1u);
    // Released image; a position outside the owner is drawn there, then clamped.
    Cursor out(10, 10, 400, 5);
    out.run();
    EXPECT_EQ(out.image.calls()[0].a, (std::array<uint32_t, 4>{0x801A88C0, 400, 5, 32}));
    // The clamp uses the owner's edges as they are: 10 + 300 = 310 on the right and 20 at the top.
    // The cursor's own size isn't taken off.
    EXPECT_EQ(out.h.rdram.f32(Cursor::v + 0x3C), 310.0f);
    EXPECT_EQ(out.h.rdram.f32(Cursor::v + 0x40), 20.0f);
    Cursor low(10, 10, 2, 300);
    low.run();
    EXPECT_EQ(low.h.rdram.f32(Cursor::v + 0x3C), 10.0f);
    EXPECT_EQ(low.h.rdram.f32(Cursor::v + 0x40), 220.0f);
}

TEST(Group11_175, AnImageIsDrawnIn32By32Tiles) {
    Harness h;
    Slots s;
    // Keeps the low 29 bits, so an address in 0x80000000 loses its top bits, as in the first
    // command.
    Fake<fn::osVirtualToPhysical_velkor> physical([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) & 0x1FFFFFFF); });
    h.args({0x80400000, 10, 20, 32}).stack_args({32}).call(func_801A6430, {{commands, 0x200}});
    // One command opens the list, ten draw a tile and four close it. The rectangle is in quarter
    // pixels: left and top are 10 * 4 = 40 and 20 * 4 = 80, right and bottom are 42 * 4 = 168 and
    // 52 * 4 = 208.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0x06000000, 0x001B5468}, {0xFD100000, 0x80400000}, {0xF5100000, 0x07000000}, {0xE6000000, 0},
        {0xF3000000, 0x073FF100}, {0xE7000000, 0},          {0xF5101000, 0},          {0xF2000000, 0x0007C07C},
        {0xE4000000 + (168u << 12) + 208u, (40u << 12) + 80u},
        {0xB3000000, 0},          {0xB2000000, 0x04000400}, {0xE7000000, 0},          {0xBA001402, 0},
        {0xB900031D, 0x00442478}, {0xBB000000, 0x80008000}};
    EXPECT_EQ(s.emitted(h.rdram), want);
    // Two rows of tiles: the second 32 rows down the image and the screen.
    Slots t;
    // A height of 33 is one row more than a tile, so a second tile is drawn and the list grows
    // from 15 to 25 commands.
    h.args({0x80400000, 10, 20, 32}).stack_args({33}).call(func_801A6430, {{commands, 0x200}});
    const auto got = t.emitted(h.rdram);
    ASSERT_EQ(got.size(), 25u);
    // Entry 11 is the first command of the second tile. 32 rows of 32 two-byte pixels put its
    // image 2048 bytes further on.
    EXPECT_EQ(got[11], (std::pair<uint32_t, uint32_t>{0xFD100000, 0x80400000 + 64 * 32}));
    // The second tile starts at y = 20 + 32 = 52, which is 208 in quarter pixels.
    EXPECT_EQ(got[18].second, (40u << 12) + 208u);
}

TEST(Group11_175, SelectableViewsAndTheTimerView) {
    Harness h;
    // One view is already listed. The new one goes into the slot after it, and the raised count,
    // 2, is stored and also returned.
    h.rdram.write_words(0x801A8880, {1});
    h.args({0x80290000}).sets({reg::v0}).call(func_801A5D28, {segment});
    EXPECT_EQ(h.v0(), 2u);
    EXPECT_EQ(h.rdram.word(0x801BD934), 0x80290000u);
    EXPECT_EQ(h.rdram.word(0x801A8880), 2u);
    Fake<fn::func_8018C86C> print;
    // Every bit but 0x00100000. The view is printed when that one bit is clear, whatever the
    // others are; below, the bit alone is set and nothing is printed.
    h.rdram.write_words(0x80290034, {0xFFEFFFFF});
    h.args({0x80290000}).call(func_801A6904);
    ASSERT_EQ(print.calls().size(), 1u);
    EXPECT_EQ(print.calls()[0].a[0], 0x80290000u);
    h.rdram.write_words(0x80290034, {0x00100000});
    h.args({0x80290000}).call(func_801A6904);
    EXPECT_EQ(print.calls().size(), 1u);
}

namespace {

// Stands in for the services that make objects, groups and views, and notes what was asked of
// them. The three share one counter, so an address tells the order in which a thing was made,
// whichever service made it.
struct Builder {
    Harness h;
    // Raised before it is returned, so the first thing made is at 0x80300100 and the last one made
    // is always at next.
    uint32_t next = 0x80300000;
    std::vector<uint32_t> makers, names;
    Fake<fn::func_80184BF8> make{[this](uint8_t*, velkor_context* ctx) {
        makers.push_back(gpr(ctx, reg::a0));
        names.push_back(gpr(ctx, reg::a1));
        next += 0x100;
        returns(ctx, next);
    }};
    Fake<fn::func_8017DA04> group{[this](uint8_t*, velkor_context* ctx) {
        next += 0x100;
        returns(ctx, next);
    }};
    Fake<fn::func_8017DC14> add;
    Fake<fn::func_80187794> position;
    Fake<fn::func_80188738> position_8192;
    Fake<fn::func_80189240> size;
    Fake<fn::func_803224F0> print;
    // One entry per view, four registers and then four stack words. From the fourth on they are x,
    // y, width, height and the object shown.
    std::vector<std::array<uint32_t, 8>> views;
    Fake<fn::func_8017D3E8> view{[this](uint8_t* rdram, velkor_context* ctx) {
        views.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3),
                         stack_arg(rdram, ctx, 0), stack_arg(rdram, ctx, 1), stack_arg(rdram, ctx, 2),
                         stack_arg(rdram, ctx, 3)});
        next += 0x100;
        returns(ctx, next);
    }};
    Fake<fn::func_801A5D28> selectable;
};

} // namespace

TEST(Group11_175, TheSmallViewsAreBuiltWithTheirObjects) {
    Builder one;
    one.h.args({0x80280000}).call(func_801A5DC0, {scene});
    EXPECT_EQ(one.makers, (std::vector<uint32_t>{12}));
    EXPECT_EQ(one.names, (std::vector<uint32_t>{0}));
    EXPECT_EQ(one.position.calls()[0].f12, 10.0f);
    EXPECT_EQ(one.position.calls()[0].f14, 230.0f);
    // The group was made first, at 0x80300100, so this is the object that was put into it.
    EXPECT_EQ(one.h.rdram.word(0x80300200 + 0x30), 3u);
    ASSERT_EQ(one.views.size(), 1u);
    EXPECT_EQ(one.views[0], (std::array<uint32_t, 8>{0, 0xA0018, 2, 0, 0, 320, 240, 0x80300100}));
    EXPECT_EQ(one.add.calls().back().a[0], 0x80280000u);
    EXPECT_EQ(one.add.calls().back().a[1], 0x80300100u);

    // Fills the words that the row marking reads: rows at 0x801BD908, the menu at 0x801A8878 and
    // the count at 0x801A887C. Position and size match the menu planted in that test.
    Builder menu;
    menu.h.args({0}).call(func_801A6138, {scene, segment});
    EXPECT_EQ(menu.makers, (std::vector<uint32_t>{11, 11, 11}));
    EXPECT_EQ(menu.names, (std::vector<uint32_t>{0, 0, 0}));
    // The third row is at 2 * 25 = 50, which agrees with the row height used when the cursor is
    // looked up.
    EXPECT_EQ(menu.position_8192.calls()[2].f14, 50.0f);
    EXPECT_EQ(menu.position_8192.calls()[2].f12, 5.0f);
    EXPECT_EQ(menu.h.rdram.word(0x801BD910), 0x80300400u);
    EXPECT_EQ(menu.h.rdram.word(0x801A887C), 3u);
    EXPECT_EQ(menu.views[0], (std::array<uint32_t, 8>{0, 0x6418, 2, 100, 20, 110, 150, 0x80300100}));
    EXPECT_EQ(menu.h.rdram.word(0x801A8878), 0x80300500u);
    EXPECT_EQ(menu.add.calls().size(), 3u); // no parent: no attach
}

TEST(Group11_175, TheBarViewAndThePagesOfLabels) {
    Builder bar;
    bar.h.args({0x80280000}).call(func_801A6954, {scene});
    // Six rectangles and 32 labels.
    ASSERT_EQ(bar.makers.size(), 38u);
    // Six unnamed rectangles, then labels named by the printed text.
    EXPECT_EQ(std::vector<uint32_t>(bar.names.begin(), bar.names.begin() + 6), std::vector<uint32_t>(6, 0));
    // A label is named by the buffer its text was printed into, so the printing must come before
    // the object is made.
    EXPECT_EQ(bar.names[6], bar.print.calls()[0].a[0]);
    EXPECT_EQ(bar.position_8192.calls()[5].f12, 270.0f);
    EXPECT_EQ(bar.size.calls()[0].f12, 50.0f);
    EXPECT_EQ(bar.size.calls()[0].f14, 5.0f);
    EXPECT_EQ(bar.h.rdram.word(0x80300200 + 0x5C), 1u);
    EXPECT_EQ(bar.h.rdram.word(0x80300300 + 0x5C), 9u);
    EXPECT_EQ(bar.position.calls()[31].f14, 480.0f);
    EXPECT_EQ(bar.print.calls()[31].a[2], 31u);
    // The view is the last thing made, so next is its address.
    const uint32_t v = bar.next;
    EXPECT_EQ(bar.views[0], (std::array<uint32_t, 8>{0, 0xE0018, 2, 0, 10, 320, 270, 0x80300100}));
    // The address of func_801A6904, the routine checked above that prints a view, is stored in the
    // view for later use.
    EXPECT_EQ(bar.h.rdram.word(v + 0x98), 0x801A6904u);
    EXPECT_EQ(bar.selectable.calls()[0].a[0], v);

    Builder pages;
    pages.h.args({0x80280000}).call(func_801A5ED0, {scene});
    ASSERT_EQ(pages.views.size(), 3u);
    // The same 32 labels spread over three views.
    EXPECT_EQ(pages.print.calls().size(), 32u);
    EXPECT_EQ(pages.print.calls()[0].a[1], 0x801B9658u);
    // Thirteen labels go on a page, 14 apart: the last is at 20 + 12 * 14 = 188. The next label
    // starts the second page at 20 again, which leaves six for the third.
    EXPECT_EQ(pages.position.calls()[12].f14, 188.0f);
    EXPECT_EQ(pages.position.calls()[13].f14, 20.0f);
    EXPECT_EQ(pages.views[0][1], 0xA6018u);
    EXPECT_EQ(pages.views[2][6], 200u);
}

TEST(Group11_175, TheCursorRecordAndView) {
    Builder c;
    Fake<fn::func_8019797C> model([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80290000); });
    // Starts at 40, so the two records made are 41 and 42 and can't be mistaken for small
    // constants.
    uint32_t records = 40;
    Fake<fn::func_8019E9F4> begin([&records](uint8_t*, velkor_context* ctx) { returns(ctx, ++records); });
    Fake<fn::func_801A6430> image;
    Fake<fn::func_8019EBAC> close;
    Fake<fn::func_80186CAC> group_begin;
    Fake<fn::func_80186E74> at;
    Fake<fn::func_8018A590> code;
    Fake<fn::func_801868A4> value;
    Fake<fn::func_80186CDC> group_end;
    Fake<fn::func_80186BFC> group_named([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80295000); });
    c.h.args({0x80280000}).call(func_801A676C, {scene, segment, {0x80290000, 0x60}});
    EXPECT_EQ(c.h.rdram.word(0x801A8848), 0x80290000u);
    EXPECT_EQ(model.calls()[0].a[1], 0x801B96E0u);
    // One record per buffer, stored at +0x48 and +0x4C. This is the pair from which func_801A4D4C
    // takes the list for the current buffer.
    EXPECT_EQ(c.h.rdram.word(0x80290048), 41u);
    EXPECT_EQ(c.h.rdram.word(0x8029004C), 42u);
    ASSERT_EQ(image.calls().size(), 2u);
    EXPECT_EQ(image.calls()[1].a, (std::array<uint32_t, 4>{0x801A88C0, 100, 100, 32}));
    EXPECT_EQ(begin.calls()[0].a[0], 7u);
    EXPECT_EQ(group_begin.calls()[0].a[0], 0x801B96E8u);
    EXPECT_EQ(c.makers, (std::vector<uint32_t>{1}));
    EXPECT_EQ(at.calls()[0].f12, 0.0f);
    EXPECT_EQ(code.calls()[0].a[0], 3u);
    // The address of the word that holds the record is passed, not the record itself.
    EXPECT_EQ(value.calls()[0].a[0], 0x801A8848u);
    EXPECT_EQ(group_end.calls()[0].a[0], 0x801B96F0u);
    EXPECT_EQ(group_named.calls()[0].a[0], 0x801B96F8u);
    EXPECT_EQ(c.views[0], (std::array<uint32_t, 8>{0x801A9700, 0xE0018, 2, 0, 0, 32, 32, 0x80295000}));
    const uint32_t v = c.h.rdram.word(0x801A8874);
    // The view is made last and its address is kept at 0x801A8874, where the cursor routines look
    // for it.
    EXPECT_EQ(v, c.next);
    c.h.rdram.write_words(v + 0x34, {0xFFFFFFFF});
    // The group found by name is both the object of the view and what is attached last.
    EXPECT_EQ(c.add.calls().back().a[1], 0x80295000u);
}
