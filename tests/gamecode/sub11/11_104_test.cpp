// Menu cursor: movement, clicks and the cursor picture.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The cursor code reaches the pad through this pointer, so the tests plant both the pointer and
// the pad data it leads to.
constexpr uint32_t pad_pointer = 0x8032D5EC;
constexpr uint32_t pad = 0x80330000;
constexpr uint32_t cursor_x = 0x801A7D1C;
constexpr uint32_t cursor_y = 0x801A7D20;
// Nonzero while a click animation runs; a click sets it to 1 and new presses are ignored until it
// is back at 0.
constexpr uint32_t counter = 0x801A7D24;
constexpr uint32_t click = 0x801A7D28;
constexpr uint32_t active = 0x801A7D10;
constexpr uint32_t score_view = 0x801A7D50;
constexpr uint32_t dl_head = 0x8033B06C;

// Plants the full input of one cursor step: stick, newly pressed buttons, cursor position and
// animation counter.
void plant(Harness& h, int16_t sx, int16_t sy, uint16_t pressed, float x, float y, int16_t count = 0) {
    h.rdram.write_words(pad_pointer, {pad});
    // Stick x goes in the upper half and y in the lower. The inner uint16_t casts keep a negative
    // y from spreading its sign bits over x.
    h.rdram.write_words(pad, {(static_cast<uint32_t>(static_cast<uint16_t>(sx)) << 16) | static_cast<uint16_t>(sy)});
    h.rdram.write_words(pad + 0x10, {pressed});
    h.rdram.write_f32(cursor_x, x);
    h.rdram.write_f32(cursor_y, y);
    h.rdram.write(counter, {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
}

} // namespace

// Each step adds stick / 8, cut toward zero, and then limits x to -132..132 and y to -90..90. So
// 130 + 10 stops at 132, and 89.5 + 3 stops at 90.
TEST(Group11_104, TheStickMovesTheCursorByAnEighthAndTheCursorStaysOnScreen) {
    struct Case {
        int16_t sx, sy;
        float x, y;
        float x_after, y_after;
    };
    const Case cases[] = {
        {7, -9, 0, 0, 0, -1},        // 7 / 8 = 0; -9 / 8 = -1
        {1, -1, 10, 10, 10, 10},     // -1, 0, 1 count as 0
        {80, -80, 130, -85, 132, -90}, // clamped
        {-16, 24, -131, 89.5f, -132, 90},
        {40, -41, 0, 0, 5, -5},      // an eighth, not a ninth; toward zero
    };
    for (const Case& c : cases) {
        Harness h;
        plant(h, c.sx, c.sy, 0, c.x, c.y);
        // Only the two coordinates are listed as written, since without a press neither the click
        // nor the counter should change.
        h.call(func_80173900, {{cursor_x, 8}});
        EXPECT_EQ(h.rdram.f32(cursor_x), c.x_after) << c.sx;
        EXPECT_EQ(h.rdram.f32(cursor_y), c.y_after) << c.sy;
    }
}

// Three buttons click: 0x8000, 0x4000 and 0x1000. On the slot buttons of page 4, 0x8000 flips the
// score view instead, as with active 7 and 8, while 6 and 11 just outside that group still click.
TEST(Group11_104, PressesClickOnlyWhileNoClickAnimationRuns) {
    struct Case {
        int8_t active;
        uint16_t pressed;
        int16_t count;
        bool clicks;
        bool toggles;
        uint8_t view = 0; // the score-view toggle before
    };
    // The 0x2FFF rows set every bit except those three, so no other button may click or toggle.
    const Case cases[] = {
        {-1, 0x8000, 0, true, false}, {-1, 0x4000, 0, true, false}, {3, 0x1000, 0, true, false},
        {-1, 0x2000, 0, false, false}, {-1, 0x8000, 2, false, false}, // ignored during the animation
        {8, 0x8000, 0, false, true},  {8, 0x1000, 0, true, false},  {10, 0x4000, 0, true, false},
        {7, 0x8000, 0, false, true, 1}, {11, 0x8000, 0, true, false}, {6, 0x8000, 0, true, false},
        {9, 0xC000, 0, true, false}, // B wins over A on the score page
        {-1, 0x2FFF, 0, false, false}, {8, 0x2FFF, 0, false, false}, // no other button clicks
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        // The stick is at rest, so the recorded click is exactly the planted position.
        plant(h, 0, 0, c.pressed, 12.75f, -33.5f, c.count);
        h.rdram.write(score_view, {c.view});
        h.rdram.write(active, {static_cast<uint8_t>(c.active)});
        h.rdram.write_words(click, {0xD8F0D8F0}); // -10000, -10000
        h.call(func_80173900, {{cursor_x, 8}, {counter, 2}, {click, 4}, {score_view, 1}});
        EXPECT_EQ(h.rdram.word(click) == 0xD8F0D8F0u, !c.clicks) << std::hex << c.pressed;
        if (c.clicks) {
            // The position is cut toward zero: 12.75 gives 12 and -33.5 gives -33, not -34.
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click)), 12);
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click + 2)), -33);
            EXPECT_EQ(h.rdram.half(counter), 1u);
        }
        // The toggle works both ways: 0 becomes 1, and the row that starts at 1 ends at 0.
        EXPECT_EQ(h.rdram.byte(score_view), c.toggles ? 1u - c.view : c.view);
        EXPECT_EQ(sound.calls().size(), c.toggles ? 1u : 0u);
        if (c.toggles) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x70110081u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u); // the fixed sound position
        }
    }
}

// The counter starts at 1, as right after a click. The first four frames use one picture and the
// rest the other, so the animation has to end by itself.
TEST(Group11_104, TheCursorPictureChangesForFourFramesAfterAClick) {
    // Mode 1 appends the matrix command with the matrix's physical address at the head.
    Fake<fn::func_802D7070> matrix([](uint8_t* rdram, velkor_context*) {
        records::append_command(rdram, 0x01040040, 0x00390000);
    });
    Harness h;
    plant(h, 0, 0, 0, 10.0f, -20.0f, 1);
    constexpr uint32_t list = 0x80380000;
    h.rdram.write_words(dl_head, {list});
    std::vector<uint32_t> pictures;
    for (int frame = 0; frame < 6; ++frame) {
        h.call(func_80173AE0, {{dl_head, 4}, {list, 6 * 24}, {counter, 2}, {cursor_x, 8}});
        // The list head is not reset between frames, so frame n starts 24 x n bytes into the list.
        const uint32_t at = list + 24 * frame;
        EXPECT_EQ(h.rdram.word(at), 0x01040040u);
        EXPECT_EQ(h.rdram.word(at + 8), 0x06000000u);
        pictures.push_back(h.rdram.word(at + 12));
        EXPECT_EQ(h.rdram.word(at + 16), 0xBD000000u);
    }
    EXPECT_EQ(pictures, (std::vector<uint32_t>{0x070073B8, 0x070073B8, 0x070073B8, 0x070073B8, 0x070073A0, 0x070073A0}));
    EXPECT_EQ(h.rdram.word(dl_head), list + 6 * 24);
    const auto& first = matrix.calls().at(0);
    EXPECT_EQ(first.a[0], 1u);
    // The arguments arrive as float bits in integer registers, hence the conversion.
    EXPECT_EQ(bits_to_f32(first.a[1]), 165.0f); // 10 + 160 - 5
    EXPECT_EQ(bits_to_f32(first.a[2]), 75.0f);  // -20 + 120 - 25
    EXPECT_EQ(first.a[3], 0u);
    // The sums are rounded to single before the double subtractions: 96.4992 gives
    // 0x437B7FCC, -34.3318 gives 0x4272AC34 (one sum of 155.0 or 95.0 gives one ulp less).
    h.rdram.write_words(cursor_x, {0x42C0FF96, 0xC20953CD});
    // A seventh frame, written directly behind the first six; its matrix call is entry 6.
    h.call(func_80173AE0, {{dl_head, 4}, {list + 6 * 24, 24}, {counter, 2}, {cursor_x, 8}});
    ASSERT_EQ(matrix.calls().size(), 7u);
    EXPECT_EQ(matrix.calls()[6].a[1], 0x437B7FCCu);
    EXPECT_EQ(matrix.calls()[6].a[2], 0x4272AC34u);
}

// Other kinds draw nothing, and the result is 0 for each kind tried.
TEST(Group11_104, TheDisplayCallbackDrawsOnlyForKindOne) {
    for (const uint32_t kind : {0u, 1u, 2u}) {
        Fake<fn::func_801764E0> page;
        Fake<fn::func_80173AE0> cursor;
        Harness h;
        h.args({kind, 0, 0}).sets({reg::v0}).call(func_80176688);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(page.calls().size(), kind == 1 ? 1u : 0u);
        EXPECT_EQ(cursor.calls().size(), kind == 1 ? 1u : 0u);
        if (kind == 1) {
            // The page is drawn first so that the cursor ends up on top of it.
            EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_801764E0);
        }
    }
}
