// Dialog box text and cursor drawing.
#include "object_lists.h"

#include "gvda/records.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The command pointer at 0x8033B06C starts here, so the distance between its final value and this
// address is the length of what a call has drawn.
constexpr uint32_t head = 0x80300000;
constexpr uint32_t entry = 0x80320000;
// The entry holds 0x07000100 and not this address; only the resolve fake returns it, so text is
// found here only if the code under test goes through func_80277F50.
constexpr uint32_t text = 0x80321000;
using Words = std::vector<std::pair<uint32_t, uint32_t>>;

// Memory for one dialog box: an empty command list, the box kind, three character widths and an
// entry whose text is reached through the resolve step. Tests add the start index, selection,
// scroll or switch byte they need before making the call.
struct Box : Harness {
    explicit Box(int8_t kind = 1) {
        rdram.write_words(0x8033B06C, {head});
        rdram.write(0x80331470, {static_cast<uint8_t>(kind)});
        // Widths sit in a byte table indexed by character code: 0x41 is 7 wide and 0x42 is 6. The
        // blank 0x9E falls at 0x80331370 + 0x9E = 0x8033140E, which is the address given width 5
        // below.
        rdram.write(0x80331370 + 0x41, {7});
        rdram.write(0x80331370 + 0x42, {6});
        rdram.write(0x8033140E, {5});
        // The entry's line count. For kind 2 it sets the last line of the text walk, 2 x 2 + 1 =
        // 5, and it also limits which lines have their glyphs drawn.
        rdram.write(entry + 4, {2});
        rdram.write_words(entry + 0xC, {0x07000100});
    }
    // Reads back the commands as pairs of words, up to the current pointer. If the pointer has not
    // moved, the result is empty, which is how a test shows that nothing was drawn.
    Words words() const {
        Words out;
        for (uint32_t at = head; at < rdram.word(0x8033B06C); at += 8) out.emplace_back(rdram.word(at), rdram.word(at + 4));
        return out;
    }
};

// The services under the drawing: memory blocks 64 bytes apart, translation fills
// recorded, a glyph drawn as two words.
struct Drawing {
    // Block n lies at 0x80310000 + 64n, so the addresses in the matrix commands reveal the order
    // in which blocks were taken. The commands carry them without the top bit, as 0x00310040 for
    // the second block.
    uint32_t next = 0x80310000;
    Fake<fn::func_80278F2C> alloc{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, next);
        next += 64;
    }};
    std::vector<std::pair<float, float>> moves;
    // Nothing is written into the block, so this list is the only record of the translations. It
    // keeps x and y in call order.
    Fake<fn::func_80325688> fill{[this](uint8_t*, velkor_context* ctx) {
        moves.emplace_back(bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)));
    }};
    Fake<fn::func_80277F50> resolve{[](uint8_t*, velkor_context* ctx) { returns(ctx, text); }};
    // The pointer moves on by 16 before the two commands are stored at its old position, so
    // whatever the caller appends next follows them. The character code becomes a command word,
    // which lets an expected list show which glyph was drawn.
    Fake<fn::func_802D75DC> glyph{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = lw(rdram, 0x8033B06C);
        sw(rdram, 0x8033B06C, at + 16);
        sw(rdram, at, 0xFD100000);
        sw(rdram, at + 4, gpr(ctx, reg::a0));
        sw(rdram, at + 8, 0x06000000);
        sw(rdram, at + 12, 0x020077E8);
    }};
};

} // namespace

TEST(Group13_158, LineColours) {
    struct Case {
        int8_t kind, line, selected;
        uint8_t switch_byte;
        float sine;
        Words words;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0, {{0xFB000000, 0x000000FF}}},
        {2, 1, 0, 0, 0, {}},
        {0, 1, 0, 2, 0, {}},                                               // the switch must be exactly 1
        {1, 1, 1, 1, 0, {{0xFB000000, 0xFFFFFFFF}}},
        {1, 2, 2, 0, 0.0f, {{0xFB000000, 0xC8C8C8FF}}},                     // sine 0 gives the plain grey
        {1, 2, 2, 0, 0.5f, {{0xFB000000, 0xE1E1E1FF}}},                     // 225
        {1, 2, 2, 0, -0.99f, {{0xFB000000, 0x969696FF}}},                   // 150.5 truncates to 150
        {1, 3, 2, 0, 0.5f, {{0xFB000000, 0xC8C8C8FF}}},
    };
    for (const Case& c : cases) {
        Box h;
        h.rdram.write(0x80331480, {c.switch_byte});
        h.rdram.write(0x80331490, {static_cast<uint8_t>(c.selected)});
        // The sine table is indexed by the angle without its low four bits: 0x1230 >> 4 is 0x123,
        // and the next line plants the case's sine in just that slot.
        h.rdram.plant_table<uint16_t>(0x803613F0, {0x1230});
        h.rdram.write_f32(0x80386000 + 4 * (0x1230 >> 4), c.sine);
        h.args({static_cast<uint32_t>(c.kind), static_cast<uint32_t>(c.line)}).call(func_802D9148, {{head, 8}, {0x8033B06C, 4}});
        EXPECT_EQ(h.words(), c.words) << int(c.kind) << " " << int(c.line);
    }
}

// Compares the whole command list for a short text that ends with 0xFF, so a change in the order
// of moves, colours, glyphs or pops shows up here.
TEST(Group13_158, ShortTextGoldenWords) {
    Drawing d;
    Box h(1);
    h.rdram.write(text, {0x9E, 0x9E, 0x41, 0xFF});
    // The index at which the walk starts; 0 makes it begin with the first blank.
    h.rdram.plant_table<int16_t>(0x8033148C, {0});
    h.args({1, entry, 1}).call(func_802D982C, {{head, 0x100}, {0x8033B06C, 4}, {0x80331488, 2}, {0x803613F2, 1}});
    const Words expected = {
        {0x06000000, 0x02011CC8}, {0x01040040, 0x00310000},                          // box start, line 1 pushed
        {0xFB000000, 0xFFFFFFFF}, {0xFB000000, 0xFFFFFFFF}, {0xFB000000, 0xFFFFFFFF},  // two blanks, then the glyph
        {0x01000040, 0x00310040}, {0xFD100000, 0x41}, {0x06000000, 0x020077E8}, {0x01000040, 0x00310080},
        {0xFB000000, 0xFFFFFFFF}, {0xBD000000, 0},                                   // the end code pops
        {0x06000000, 0x02011D50},
    };
    EXPECT_EQ(h.words(), expected);
    EXPECT_EQ(d.moves, (std::vector<std::pair<float, float>>{{0.0f, -14.0f}, {10.0f, 0.0f}, {7.0f, 0.0f}}));
    EXPECT_EQ(d.resolve.calls()[0].a[0], 0x07000100u);
    // Reaching the end code stores -1 as the stop, which tells a finished text from one that
    // stopped at an index to go on from.
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331488)), -1);
    EXPECT_EQ(h.rdram.byte(0x803613F2), 1u);
}

TEST(Group13_158, TextCodes) {
    Drawing d;
    Fake<fn::func_802D9634> choice_mark;
    // Stands in for the E0 handler by writing 4 through the column pointer in a0. The move before
    // the next glyph depends on this value.
    Fake<fn::func_802D944C> special([](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a0), 4); });
    // func_802D9388: the pop, then done on the last line, else the push of
    // the next line (through the real func_802D7070), glyph count 0 and column 1.
    std::vector<std::array<uint32_t, 5>> new_lines;
    Fake<fn::func_802D9388> new_line([&](uint8_t* rdram, velkor_context* ctx) {
        // The arguments are copied before anything else because the registers a0 to a3 are loaded
        // again below for func_802D7070, while the pointers to done, column and glyph count are
        // still needed after that call.
        const std::array<uint32_t, 5> a = {gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3),
                                           stack_arg(rdram, ctx, 0)};
        new_lines.push_back(a);
        gvda::records::append_command(rdram, 0xBD000000, 0);
        const int8_t line = static_cast<int8_t>(a[0]);
        if (line == static_cast<int8_t>(a[1])) {
            sb(rdram, a[2], 1);
            return;
        }
        set_gpr(ctx, reg::a0, 1);
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(2 - 16 * line)));
        set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
        func_802D7070(rdram, ctx);
        sh(rdram, a[4], 0);
        sb(rdram, a[3], 1);
    });
    Box h(2);
    // From index 1: D0, D1, E0 (sets the column to 4), 41 (drawn on line 1 >= a2 = 0), FE, F0, 42 on line 2,
    // FE, 42 on line 3 (past a2 + lines = 2: skipped), FE: line 4 = maxline 5? no: kind 2 gives 2 x 2 + 1.
    h.rdram.write(text, {0x00, 0xD0, 0xD1, 0xE0, 0x41, 0xFE, 0xF0, 0x42, 0xFE, 0x42, 0xFE, 0xFE, 0x42});
    h.rdram.plant_table<int16_t>(0x8033148C, {1});
    // The scroll, which becomes the first move of the box, (0, -24), ahead of the move to the
    // first row.
    h.rdram.plant_table<int16_t>(0x8033147C, {-24});
    // A marker that the call must leave alone, since this box is kind 2.
    h.rdram.plant_table<int16_t>(0x80331488, {77});
    h.args({0, entry, 0}).call(func_802D982C, {{head, 0x200}, {0x8033B06C, 4}, {0x803613F2, 1}});
    // The walk ended when the new-line step set done at line 5.
    ASSERT_EQ(new_lines.size(), 4u);
    EXPECT_EQ(new_lines[0][0], 2u);
    EXPECT_EQ(new_lines[0][1], 5u);
    EXPECT_EQ(new_lines[3][0], 5u);
    // These are addresses of the caller's own variables, so their values can't be known
    // beforehand. The test takes them from the first new-line call and checks that the other
    // helpers are given the same ones.
    const uint32_t done_at = new_lines[0][2], col_at = new_lines[0][3], k_at = new_lines[0][4];
    ASSERT_EQ(choice_mark.calls().size(), 1u);
    EXPECT_EQ(choice_mark.calls()[0].a, (std::array<uint32_t, 4>{0, 1, k_at, 2}));
    EXPECT_EQ(choice_mark.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{3, 0})); // col 1 + 2 from the D0
    ASSERT_EQ(special.calls().size(), 1u);
    EXPECT_EQ(special.calls()[0].a[0], col_at);
    EXPECT_EQ(special.calls()[0].a[1], k_at);
    EXPECT_NE(done_at, col_at);
    // Scroll, push, then: the glyph after E0 moves by (4 - 1) x 5; each new line pushes its
    // row and starts with no glyph and column 1, so 42 on line 2 is drawn with no move first;
    // the line-3 glyph is skipped.
    EXPECT_EQ(d.moves, (std::vector<std::pair<float, float>>{{0.0f, -24.0f}, {0.0f, -14.0f}, {15.0f, 0.0f}, {7.0f, 0.0f},
                                                             {0.0f, -30.0f}, {6.0f, 0.0f}, {0.0f, -46.0f}, {0.0f, -62.0f}}));
    EXPECT_EQ(d.glyph.calls().size(), 2u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331488)), 77); // only kind 1 keeps the stop
    // The line number at which the walk ended is kept, here the last line, 5.
    EXPECT_EQ(h.rdram.byte(0x803613F2), 5u);
    // The closing command still comes last when the walk ends through the done flag and not
    // through the end code.
    EXPECT_EQ(h.words().back(), (std::pair<uint32_t, uint32_t>{0x06000000, 0x02011D50}));
    // Each line's colour is asked with (kind 0, line): with the switch byte 0 that draws no colour.
    for (const auto& w : h.words()) {
        EXPECT_NE(w.first, 0xFB000000u);
    }
    // Kind 1 without the end code keeps the index reached.
    Drawing d2;
    // Sets done at the first FE, as the real step would on the last line, so the walk stops with
    // text left and no end code seen.
    Fake<fn::func_802D9388> last([](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a2), 1); });
    Box h2(1);
    h2.rdram.write(text, {0x41, 0xFE});
    h2.args({1, entry, 1}).call(func_802D982C, {{head, 0x200}, {0x8033B06C, 4}, {0x80331488, 2}, {0x803613F2, 1}});
    // Two codes were consumed, 0x41 at index 0 and FE at index 1, so the index kept is 2.
    EXPECT_EQ(h2.rdram.half(0x80331488), 2u);
}

TEST(Group13_158, GlyphsFromTheFirstLineGiven) {
    // The first line comes in a2 (the entry's address in a1 ends in 0x00): line 1's glyph is
    // drawn from line 1 on and passed over from line 2 on.
    for (const uint32_t first : {1u, 2u}) {
        // Since the entry's address has a low byte of 0, code that took the first line from a1
        // would draw the glyph in both rounds, and the round with 2 would fail.
        Drawing d;
        Fake<fn::func_802D9388> last([](uint8_t* rdram, velkor_context* ctx) { sb(rdram, gpr(ctx, reg::a2), 1); });
        Box h(1);
        h.rdram.write(text, {0x41, 0xFE});
        h.args({1, entry, first}).call(func_802D982C, {{head, 0x200}, {0x8033B06C, 4}, {0x80331488, 2}, {0x803613F2, 1}});
        EXPECT_EQ(d.glyph.calls().size(), first == 1 ? 1u : 0u) << first;
    }
}

TEST(Group13_158, CursorAndFades) {
    for (uint8_t kind : {1, 2}) {
        Drawing d;
        Fake<fn::func_802D862C> step;
        Box h(static_cast<int8_t>(kind));
        h.rdram.write(0x80331490, {2});
        h.rdram.write(0x803613F2, {3});
        // The switch byte is off for kind 1 and on for kind 2, which gives the two cursor colours
        // checked below: white and opaque black.
        h.rdram.write(0x80331480, {kind == 1 ? uint8_t{0} : uint8_t{1}});
        h.call(func_802D9CB0, {{head, 0x40}, {0x8033B06C, 4}});
        // Only kind 1 lets the selection be stepped. The step gets the address of the selected
        // line, with 1 and 2 as its last two arguments, while kind 2 just draws the cursor.
        ASSERT_EQ(step.calls().size(), kind == 1 ? 1u : 0u);
        if (kind == 1) {
            EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{2, 0x80331490, 1, 2}));
        }
        EXPECT_EQ(d.moves, (std::vector<std::pair<float, float>>{{65.0f, -46.0f}}));
        EXPECT_EQ(h.words(), (Words{{0x01000040, 0x00310000}, {0xFB000000, kind == 1 ? 0xFFFFFFFFu : 0x000000FFu},
                                    {0x06000000, 0x02011DC0}}));
    }
    {
        Box h;
        // The fade is a halfword, but only its low byte reaches the colour's alpha: 0x0177 gives
        // 0x77 and, further down, 0x0276 gives 0x76.
        h.rdram.plant_table<int16_t>(0x8033160C, {0x0177});
        h.call(func_802DA85C, {{head, 0x10}, {0x8033B06C, 4}});
        EXPECT_EQ(h.words(), (Words{{0x06000000, 0x02011B60}, {0xFB000000, 0xFFFFFF77}}));
        // The pointer is put back to the start so that the next check sees only the second call's
        // commands.
        h.rdram.write_words(0x8033B06C, {head});
        h.rdram.plant_table<int16_t>(0x8033160C, {0x0276});
        h.call(func_802DA85C, {{head, 0x10}, {0x8033B06C, 4}});
        EXPECT_EQ(h.words(), (Words{{0x06000000, 0x02011B60}, {0xFB000000, 0xFFFFFF76}}));
    }
    {
        Fake<fn::func_802D7B84> print;
        Box h;
        h.rdram.write(0x803316B4, {1, 2, 3, 4, 5, 6, 7});
        h.rdram.plant_table<uint16_t>(0x803613F8, {0x01A0});
        std::vector<uint8_t> printed;
        // The characters are copied while the call is running, because a3 may point to a buffer
        // that lives only as long as the caller. This fake, set after the other one for the same
        // function, is the one that gets the call.
        Fake<fn::func_802D7B84> capture([&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 7; ++i) printed.push_back(lbu(rdram, gpr(ctx, reg::a3) + i));
        });
        h.call(func_802DC478, {{head, 0x18}, {0x8033B06C, 4}});
        EXPECT_EQ(h.words(), (Words{{0x06000000, 0x02011B60}, {0xFB000000, 0xFFFFFFA0}, {0x06000000, 0x02011BC8}}));
        ASSERT_EQ(capture.calls().size(), 1u);
        EXPECT_EQ((std::array<uint32_t, 3>{capture.calls()[0].a[0], capture.calls()[0].a[1], capture.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{2, 123, 81}));
        EXPECT_EQ(std::vector<uint8_t>(printed.begin(), printed.begin() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    }
}

// One outer push carries the shared centre and colour; inside it four arrows each push, draw and
// pop. The five pushes are matched by five pops, which leaves the matrix stack as it was found.
TEST(Group13_158, FourArrowsGoldenWords) {
    Drawing d;
    std::vector<std::array<uint32_t, 5>> turns;
    // Turns are recorded but add no commands, so the expected words hold translations only.
    Fake<fn::func_802D7174> rotate([&](uint8_t* rdram, velkor_context* ctx) {
        turns.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)});
    });
    Box h;
    h.call(func_802DB08C, {{head, 0x100}, {0x8033B06C, 4}});
    const Words expected = {
        {0x01040040, 0x00310000}, {0xFB000000, 0x323232B4},
        {0x01040040, 0x00310040}, {0x06000000, 0x02011DC0}, {0xBD000000, 0},
        {0x01040040, 0x00310080}, {0x06000000, 0x02011DC0}, {0xBD000000, 0},
        {0x01040040, 0x003100C0}, {0x06000000, 0x02011DC0}, {0xBD000000, 0},
        {0x01040040, 0x00310100}, {0x06000000, 0x02011DC0}, {0xBD000000, 0},
        {0xBD000000, 0},
    };
    EXPECT_EQ(h.words(), expected);
    // The first move is the centre at (160, 120). The other four are offsets from it, which works
    // because each arrow's pop returns to the centre matrix.
    EXPECT_EQ(d.moves, (std::vector<std::pair<float, float>>{{160, 120}, {-20, -8}, {20, 8}, {8, -20}, {-8, 20}}));
    // Four arrows but three turns: the first one is drawn as the model stands, and the others turn
    // about z by 180, 90 and -90 degrees.
    ASSERT_EQ(turns.size(), 3u);
    const float angles[] = {180.0f, 90.0f, -90.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(turns[i], (std::array<uint32_t, 5>{2, f32_to_bits(angles[i]), 0, 0, f32_to_bits(1.0f)}));
    }
}

TEST(Group13_158, SmallSetters) {
    {
        Harness h;
        // The -1 in the third halfword, at 0x80331610, marks the slot as free. The call replaces
        // it with its third argument, 3, so a second call finds it taken.
        h.rdram.plant_table<int16_t>(0x8033160C, {9, 0, -1, 0, 9, 0, 9});
        h.args({1, 2, 3, 4}).call(func_802DAAE4, {{0x8033160C, 16}, {0x803613FA, 4}});
        EXPECT_EQ(h.rdram.read(0x8033160C, 14), (std::vector<uint8_t>{0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0}));
        EXPECT_EQ(h.rdram.half(0x803613FA), 1u);
        EXPECT_EQ(h.rdram.half(0x803613FC), 2u);
        // Held: nothing changes.
        h.args({5, 6, 7, 8}).call(func_802DAAE4);
    }
    for (uint32_t answer : {1u, 2u}) {
        Fake<fn::func_80288624> view([&](uint8_t*, velkor_context* ctx) { returns(ctx, answer); });
        Harness h;
        h.call(func_802DB368, {{0x8033161C, 1}});
        EXPECT_EQ(h.rdram.byte(0x8033161C), answer);
        EXPECT_EQ(view.calls()[0].a[0], 0u);
    }
    // The stored value is the counter less 1, held within 0 to 15: 0 stays 0 and does not wrap, 16
    // gives 15, and 17 and 20 are cut to 15.
    for (auto [counter, stored] : {std::pair<uint8_t, uint8_t>{0, 0}, {1, 0}, {2, 1}, {16, 15}, {17, 15}, {20, 15}}) {
        Harness h;
        h.rdram.write(0x8032DD80, {counter});
        h.call(func_802DC418, {{0x80331490, 1}});
        EXPECT_EQ(h.rdram.byte(0x80331490), stored) << int(counter);
    }
    struct Case {
        int32_t shown_word;
        uint8_t mask_byte, latched;
        bool plays;
    };
    // The sound needs three things at once: the word equals the halfword 7, bit 0x04 of the mask
    // byte is clear and the latch is 0. Bit 0x08 does not hold it back.
    const Case cases[] = {{7, 0x00, 0, true}, {8, 0x00, 0, false}, {7, 0x04, 0, false}, {7, 0x08, 0, true}, {7, 0, 1, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8032212C> fanfare;
        Harness h;
        h.rdram.write_words(0x803316D0, {static_cast<uint32_t>(c.shown_word)});
        h.rdram.plant_table<int16_t>(0x8033B262, {7});
        h.rdram.write(0x8032DD90, {c.mask_byte});
        h.rdram.write(0x803316D4, {c.latched});
        h.args({0x00000103, 0xF04}).call(func_802DD194, {{0x803316D4, 1}});
        ASSERT_EQ(fanfare.calls().size(), c.plays ? 1u : 0u) << c.shown_word << " " << int(c.mask_byte);
        if (c.plays) {
            EXPECT_EQ(fanfare.calls()[0].a[0], 0x103u);
            EXPECT_EQ(fanfare.calls()[0].a[1], 0xF04u);
            // The latch takes 3, the low byte of the first argument 0x103, while the sound call
            // receives the full value. Being nonzero, it blocks a repeat.
            EXPECT_EQ(h.rdram.byte(0x803316D4), 3u);
        }
    }
}
