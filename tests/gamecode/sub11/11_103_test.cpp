// Menu state and button objects.
#include "menu_test_support.h"

#include <tuple>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Signed byte with the number of the button being worked on; -1, stored as 0xFF, means none.
constexpr uint32_t active = 0x801A7D10;
// Set to 1 by the set-up and again when a page starts to close; it is 2 while a sub-page is open.
constexpr uint32_t mode = 0x801A7D14;
constexpr uint32_t alpha = 0x801A7D18;
constexpr uint32_t cursor_x = 0x801A7D1C;
constexpr uint32_t counter = 0x801A7D24;
// Two signed halfwords, x and then y. Both are -10000 when there is no click to handle, a point
// far off the screen.
constexpr uint32_t click_x = 0x801A7D28;
constexpr uint32_t chosen = 0x801A7D4C;
// Array of 32 object pointers indexed by button number: 0-6 and 28 for the main page, 7-13, 14-20
// and 21-27 for the sub-pages, 29-31 for the options.
constexpr uint32_t buttons = 0x801B99F8;
constexpr uint32_t current_object = 0x80361160;

// Test addresses lie 0x400 apart, well beyond the highest field used here (0x13C), so a write to
// one object cannot show up in its neighbour.
uint32_t button_object(uint32_t n) { return 0x80300000 + 0x400 * n; }

// Button objects 0-31 in the button array, each with a state.
void plant_buttons(Harness& h) {
    for (uint32_t n = 0; n < 32; ++n) {
        h.rdram.write_words(buttons + 4 * n, {button_object(n)});
    }
}
// The state is the word at 0xF4 of the object. The tests depend on 1 (opening or pressed), 2
// (fully open) and 3 (closing) most often.
void set_state(Harness& h, uint32_t n, int32_t state) { h.rdram.write_words(button_object(n) + 0xF4, {static_cast<uint32_t>(state)}); }

// Raw register values, kept unsigned so that they compare bit for bit; negative coordinates are
// therefore cast to uint32_t in the expected values.
struct SpawnCall {
    uint32_t parent, model, x, y, z, ry;
};

// Turns the logged calls of the spawn function into records. Four arguments come in registers and
// the rest on the stack, so y is stack[0] while x is a[3]. The checks use EXPECT, so a wrong
// constant is reported and the remaining calls are still collected.
std::vector<SpawnCall> spawns(const CallList& calls) {
    std::vector<SpawnCall> out;
    for (const Call& c : calls) {
        EXPECT_EQ(c.a[2], 0x13002FE4u);
        EXPECT_EQ(c.stack[2], 0u); // every button turns about y only
        EXPECT_EQ(c.stack[4], 0u);
        out.push_back({c.a[0], c.a[1], c.a[3], c.stack[0], c.stack[1], c.stack[3]});
    }
    return out;
}

} // namespace

TEST(Group11_103, TheSetUpResetsTheMenuStateAndPlacesTheCursorBySlot) {
    struct Case {
        int16_t slot;
        float x, y;
    };
    // Slots 1 to 4 form a two by two grid: odd slots at x -94, even ones at 24, the first pair at
    // y 46 and the second at 5. Slots 0 and 5 lie outside it and must leave the cursor at the
    // planted 7, 8.
    const Case cases[] = {{1, -94, 46}, {2, 24, 46}, {3, -94, 5}, {4, 24, 5}, {0, 7, 8}, {5, 7, 8}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A5B4> option([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 2); });
        Harness h;
        // The slot is a big-endian halfword, so the high byte goes first.
        h.rdram.write(0x8032DDF4, {static_cast<uint8_t>(c.slot >> 8), static_cast<uint8_t>(c.slot)});
        h.rdram.write_f32(cursor_x, 7);
        h.rdram.write_f32(cursor_x + 4, 8);
        // Nonzero bytes at 0x801A7D30 and 0x801A7D34 make the zeros expected below proof that the
        // set-up writes them.
        h.rdram.write_words(0x801A7D30, {0x01010100, 0x01000000});
        // The 0x40 bytes end at 0x801A7D4F, so chosen is inside the range and the score-view byte
        // at 0x801A7D50, used by the cursor code, is outside it.
        h.sets({reg::v0}).call(func_801766DC, {{0x801A7D10, 0x40}});
        EXPECT_EQ(h.v0(), 2u);
        EXPECT_EQ(h.rdram.f32(cursor_x), c.x);
        EXPECT_EQ(h.rdram.f32(cursor_x + 4), c.y);
        EXPECT_EQ(h.rdram.byte(active), 0xFFu);
        EXPECT_EQ(h.rdram.byte(mode), 1u);
        EXPECT_EQ(h.rdram.byte(alpha), 0u);
        // half() is compared as a signed value here; without the cast -10000 would read as 55536.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click_x)), -10000);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click_x + 2)), -10000);
        EXPECT_EQ(h.rdram.half(counter), 0u);
        EXPECT_EQ(h.rdram.byte(0x801A7D2C), 0xFFu);
        EXPECT_EQ(h.rdram.byte(0x801A7D30), 0u);
        EXPECT_EQ(h.rdram.byte(0x801A7D34), 0u);
        EXPECT_EQ(h.rdram.byte(0x801A7D38), 0u);
        EXPECT_EQ(h.rdram.half(0x801A7D3C), 0u);
        // The 2 returned by the faked func_8027A5B4 is kept here as the current option, which
        // func_8017236C later uses to pick the marked button.
        EXPECT_EQ(h.rdram.byte(0x801A7D40), 2u);
        EXPECT_EQ(h.rdram.byte(0x801A7D44), 0u);
        EXPECT_EQ(h.rdram.byte(chosen), 0u);
    }
    // The second function calls func_8027B164 once and still returns the byte at chosen, here 3.
    Fake<fn::func_8027B164> forward;
    Harness h;
    h.rdram.write(chosen, {3});
    h.sets({reg::v0}).call(func_801768A0);
    EXPECT_EQ(forward.calls().size(), 1u);
    EXPECT_EQ(h.v0(), 3u);
}

TEST(Group11_103, TheMainPageSpawnsEightButtonsWithModelsBySlotData) {
    // Each spawn returns the next address in steps of 0x400, so a stored pointer tells which spawn
    // filled that array entry.
    uint32_t next = 0x80310000;
    Fake<fn::func_8029EA24> make([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next);
        next += 0x400;
    });
    // Even arguments report data and odd ones do not. Buttons 0 and 2 therefore get model 8, and
    // buttons 1 and 3 get model 10.
    Fake<fn::func_80279E44> has_data([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) % 2 == 0); });
    Harness h;
    h.rdram.write_words(current_object, {0x80390000});
    // Starts away from zero so that the final check shows the spawner resetting it.
    h.rdram.write(alpha, {200});
    // 128 bytes are the 32 pointers of the array, and 0x2000 bytes are the eight spawned objects
    // of 0x400 each.
    h.call(func_80172D70, {{buttons, 128}, {0x80310000, 0x2000}, {alpha, 1}});
    const std::vector<SpawnCall> got = spawns(make.calls());
    const uint32_t p = 0x80390000;
    const std::vector<SpawnCall> expected = {
        {p, 8, static_cast<uint32_t>(-6400), 2800, 0, 0}, {p, 10, 1500, 2800, 0, 0},
        {p, 8, static_cast<uint32_t>(-6400), 0, 0, 0},    {p, 10, 1500, 0, 0, 0},
        {p, 7, static_cast<uint32_t>(-6400), static_cast<uint32_t>(-3500), 0, 0},
        {p, 5, static_cast<uint32_t>(-2134), static_cast<uint32_t>(-3500), 0, 0},
        {p, 4, 2134, static_cast<uint32_t>(-3500), 0, 0},
        {p, 11, 6400, static_cast<uint32_t>(-3500), 0, 0}};
    // Stops the test on a wrong count, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].model, expected[i].model) << i;
        EXPECT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_EQ(got[i].y, expected[i].y) << i;
        EXPECT_EQ(got[i].parent, p);
    }
    // The eighth button is number 28, not 7, because 7 to 27 belong to the three sub-pages. Its
    // pointer lands at buttons + 112.
    const uint32_t numbers[8] = {0, 1, 2, 3, 4, 5, 6, 28};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(h.rdram.word(buttons + 4 * numbers[i]), 0x80310000u + 0x400 * i);
        // Field 0x108 is the scale that func_80170B1C hands to func_8029F430; main page buttons
        // start at full size.
        EXPECT_EQ(h.rdram.f32(0x80310000 + 0x400 * i + 0x108), 1.0f);
    }
    EXPECT_EQ(h.rdram.byte(alpha), 0u);
}

// The three spawners share one layout and differ in their first button number, their last three
// models and their scale table.
TEST(Group11_103, SubPagesSpawnTheirSevenButtonsTurnedAround) {
    struct Case {
        velkor_func_t* spawner;
        uint32_t first;
        std::array<uint32_t, 3> models;
        // Address of seven consecutive floats, one scale per button. Seven floats take 0x1C bytes,
        // so the three tables follow each other directly and a wrong index would read a
        // neighbour's value.
        uint32_t scales;
    };
    // The last two models stand for the other two sub-pages, the same models the main page uses
    // for them: 7 for page 4, 5 for page 5 and 4 for page 6. Page 5 thus ends with 7 and 4.
    const Case cases[] = {{func_80170D60, 7, {6, 5, 4}, 0x801A7F9C},
                          {func_8017137C, 14, {6, 7, 4}, 0x801A7FB8},
                          {func_80171C0C, 21, {6, 7, 5}, 0x801A7FD4}};
    for (const Case& c : cases) {
        uint32_t next = 0x80310000;
        Fake<fn::func_8029EA24> make([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next);
            next += 0x400;
        });
        // Data is reported for argument 1 only, so just the second slot button gets model 3 and
        // the other three get 9.
        Fake<fn::func_80279E44> has_data([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 1); });
        Harness h;
        for (uint32_t k = 0; k < 7; ++k) {
            // Scales run from 0.5 to 6.5, all different, so a button that takes another button's
            // scale fails the check.
            h.rdram.write_f32(c.scales + 4 * k, 0.5f + k);
        }
        h.args({0x80390000}).call(c.spawner, {{buttons, 128}, {0x80310000, 0x2000}});
        const std::vector<SpawnCall> got = spawns(make.calls());
        ASSERT_EQ(got.size(), 7u);
        const uint32_t models[7] = {9, 3, 9, 9, c.models[0], c.models[1], c.models[2]};
        // The x signs are mirrored against the main page: the first button sits at +711 where the
        // main page has -6400, because these buttons are turned by -0x8000, half a turn.
        const int32_t xs[7] = {711, -166, 711, -166, 711, 0, -711};
        const int32_t ys[7] = {311, 311, 0, 0, -388, -388, -388};
        for (uint32_t k = 0; k < 7; ++k) {
            EXPECT_EQ(got[k].parent, 0x80390000u);
            EXPECT_EQ(got[k].model, models[k]) << k;
            EXPECT_EQ(got[k].x, static_cast<uint32_t>(xs[k])) << k;
            EXPECT_EQ(got[k].y, static_cast<uint32_t>(ys[k])) << k;
            EXPECT_EQ(got[k].z, static_cast<uint32_t>(-100));
            EXPECT_EQ(got[k].ry, static_cast<uint32_t>(-0x8000));
            // The k-th spawned object belongs at first + k. For the page that starts at 14, the
            // third spawn goes to button 16.
            EXPECT_EQ(h.rdram.word(buttons + 4 * (c.first + k)), 0x80310000u + 0x400 * k);
            EXPECT_EQ(h.rdram.f32(0x80310000 + 0x400 * k + 0x108), 0.5f + k);
        }
    }
}

// Three buttons, 29 to 31, are spawned at x 533, 0 and -533 or thereabouts; the one whose number
// is 29 plus the stored option is put in state 5.
TEST(Group11_103, TheOptionButtonsMarkTheCurrentOption) {
    uint32_t next = 0x80310000;
    Fake<fn::func_8029EA24> make([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next);
        next += 0x400;
    });
    Harness h;
    h.rdram.write(0x801A7D40, {1});
    // Only the first entry of this scale table is planted. The table starts right after the seven
    // floats of the last sub-page, at 0x801A7FD4 + 0x1C.
    h.rdram.write_f32(0x801A7FF0, 0.25f);
    h.args({0x80390000}).call(func_8017236C, {{buttons, 128}, {0x80310000, 0x2000}});
    const std::vector<SpawnCall> got = spawns(make.calls());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].x, 533u);
    EXPECT_EQ(got[2].x, static_cast<uint32_t>(-533));
    EXPECT_EQ(got[1].model, 12u);
    EXPECT_EQ(h.rdram.f32(0x80310000 + 0x108), 0.25f);
    EXPECT_EQ(h.rdram.word(0x80310400 + 0xF4), 5u); // button 30 = 29 + option 1
}

// The active button number alone selects the handler, and the click is cleared afterwards whether
// or not a handler ran.
TEST(Group11_103, TheDispatchCallsTheStepOfTheActiveButtonThenClearsTheClick) {
    struct Case {
        int8_t active;
        // fn::count serves as "no call expected".
        fn::Id callee;
        // Only the arguments listed are compared. Slot buttons on the main page pass their number
        // plus one (button 2 gives 3), while page switches and the close step pass the page they
        // leave first and the pressed object second.
        std::vector<uint32_t> args;
    };
    const std::vector<Case> cases = {
        {-1, fn::func_801731A8, {}},
        {2, fn::func_8017261C, {button_object(2), 3}},
        {5, fn::func_80171A2C, {button_object(5)}},
        {9, fn::func_80170CB4, {button_object(9), 4}},
        {12, fn::func_801729E0, {4, button_object(12)}},
        {19, fn::func_80172818, {5, button_object(19)}},
        {20, fn::func_80172BA8, {5, button_object(20)}},
        {27, fn::func_801729E0, {6, button_object(27)}},
        {28, fn::func_801724B8, {button_object(28)}},
        {30, fn::func_80172644, {28, button_object(30)}},
        {15, fn::count, {}},
        {22, fn::count, {}},
        {40, fn::count, {}},
    };
    for (const Case& c : cases) {
        // All nine handlers are faked in every round, so a dispatch to the wrong one appears in
        // the log instead of running real code.
        Fake<fn::func_801731A8> none_active;
        Fake<fn::func_8017261C> slot;
        Fake<fn::func_80171A2C> five;
        Fake<fn::func_80170CB4> page_slot;
        Fake<fn::func_801729E0> to_five;
        Fake<fn::func_80172818> to_four;
        Fake<fn::func_80172BA8> to_six;
        Fake<fn::func_801724B8> options;
        Fake<fn::func_80172644> close;
        Harness h;
        plant_buttons(h);
        h.rdram.write(active, {static_cast<uint8_t>(c.active)});
        // A real click of 5, 6 is planted, so the -10000 checks below prove the clearing even for
        // buttons that call nothing, such as 15, 22 and 40.
        h.rdram.write_words(click_x, {0x00050006});
        h.call(func_80173430, {{click_x, 4}});
        const auto& log = gvda::testing::call_log();
        if (c.callee == fn::count) {
            EXPECT_TRUE(log.empty()) << int(c.active);
        } else {
            // Exactly one call is required, and the assertion also guards the log[0] accesses that
            // follow.
            ASSERT_EQ(log.size(), 1u) << int(c.active);
            EXPECT_EQ(log[0].callee, c.callee) << int(c.active);
            for (size_t i = 0; i < c.args.size(); ++i) {
                EXPECT_EQ(log[0].a[i], c.args[i]) << int(c.active) << " a" << i;
            }
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click_x)), -10000);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(click_x + 2)), -10000);
    }
}

// In state 1 the call must leave chosen alone; in state 2 it stores the slot.
TEST(Group11_103, ASlotIsChosenOnlyInStateTwo) {
    Harness h;
    set_state(h, 1, 1);
    h.args({button_object(1), 0x102}).call(func_8017261C);
    EXPECT_EQ(h.rdram.byte(chosen), 0u);
    set_state(h, 1, 2);
    // Only the low byte of the slot argument is stored: 0x102 becomes 2.
    h.args({button_object(1), 0x102}).call(func_8017261C, {{chosen, 1}});
    EXPECT_EQ(h.rdram.byte(chosen), 2u);
}

// Closing takes two separate steps. An open page object goes from state 2 to 3, and only later,
// when the pressed button is in state 1, are the page's buttons deactivated and active set back to
// -1.
TEST(Group11_103, ClosingAPageAndDeactivatingItsGroup) {
    {
        // Pressed at rest, page open: the page starts closing.
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802CA028> deactivate;
        Harness h;
        plant_buttons(h);
        set_state(h, 5, 2);
        h.rdram.write(mode, {2});
        // The page number is 5 with a stray bit above the low halfword. The step must still reach
        // button object 5, so the upper half of the argument has to be dropped before indexing.
        h.args({0x10005, button_object(18)}).call(func_80172644, {{button_object(5) + 0xF4, 4}, {mode, 1}});
        EXPECT_EQ(sound.calls().at(0).a[0], 0x70070081u);
        EXPECT_EQ(h.rdram.word(button_object(5) + 0xF4), 3u);
        EXPECT_EQ(h.rdram.byte(mode), 1u);
        EXPECT_TRUE(deactivate.calls().empty());
    }
    // The page number and the range of button numbers it owns, both ends included: page 4 has 13 -
    // 7 + 1 = 7 buttons, page 28 only three.
    struct Case {
        uint32_t page, first, last;
    };
    for (const Case& c : {Case{4, 7, 13}, Case{6, 21, 27}, Case{28, 29, 31}}) {
        Fake<fn::func_802CA028> deactivate;
        Harness h;
        plant_buttons(h);
        set_state(h, 20, 1); // the pressed object is not at rest
        h.args({c.page, button_object(20)}).call(func_80172644, {{active, 1}});
        EXPECT_EQ(h.rdram.byte(active), 0xFFu);
        ASSERT_EQ(deactivate.calls().size(), c.last - c.first + 1);
        // Checks the order too: the buttons are deactivated by ascending number.
        for (uint32_t i = c.first; i <= c.last; ++i) {
            EXPECT_EQ(deactivate.calls()[i - c.first].a[0], button_object(i));
        }
    }
}

// Each of the three functions leads to one fixed page, whichever page it is called from; the first
// argument only says which group to deactivate.
TEST(Group11_103, SwitchingPagesOpensTheNextOnceTheOldOneHasClosed) {
    struct Case {
        velkor_func_t* func;
        uint32_t page, next;
        fn::Id spawner;
        uint32_t deactivated;
    };
    const Case cases[] = {{func_80172818, 6, 4, fn::func_80170D60, 7}, {func_801729E0, 4, 5, fn::func_8017137C, 7},
                          {func_80172BA8, 5, 6, fn::func_80171C0C, 7}};
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802CA028> deactivate;
        Fake<fn::func_80170D60> page4;
        Fake<fn::func_8017137C> page5;
        Fake<fn::func_80171C0C> page6;
        Harness h;
        plant_buttons(h);
        set_state(h, 13, 1);
        // With the pressed button in state 1, active moves to the next page's button and that
        // button enters state 1, which starts its opening.
        h.args({c.page, button_object(13)}).call(c.func, {{active, 1}, {button_object(c.next) + 0xF4, 4}});
        EXPECT_EQ(h.rdram.byte(active), c.next);
        EXPECT_EQ(h.rdram.word(button_object(c.next) + 0xF4), 1u);
        EXPECT_EQ(deactivate.calls().size(), c.deactivated);
        EXPECT_EQ(sound.calls().back().a[0], 0x70060081u);
        const auto& log = gvda::testing::call_log();
        // The spawner must be the last call logged, after the deactivations and the sound. Its
        // argument is the next page's own button object, which becomes the parent of the new
        // buttons.
        EXPECT_EQ(log.back().callee, c.spawner);
        EXPECT_EQ(log.back().a[0], button_object(c.next));
    }
    // A page that is still open (state 2 -> 3) opens nothing yet.
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_80170D60> page4;
    Harness h;
    plant_buttons(h);
    set_state(h, 6, 2);
    // Button 26 is left without state 1, so only the closing half runs: page object 6 goes to 3
    // and page 4 is not spawned.
    h.args({6, button_object(26)}).call(func_80172818, {{button_object(6) + 0xF4, 4}, {mode, 1}});
    EXPECT_TRUE(page4.calls().empty());
    EXPECT_EQ(h.rdram.word(button_object(6) + 0xF4), 3u);
}

// The centre is point x 160 / (depth x K), with K the float at 0x801A7F40, cut to an integer. A
// click hits when it is less than 25 away in x and less than 21 away in y.
TEST(Group11_103, TheClickTestUsesAStrictBoxAroundTheProjectedCentre) {
    struct Case {
        int16_t cx, cy;
        uint32_t hit;
    };
    // The centre is (0, 0), so 24 and 20 are the last hits while 25 and 21 lie on the edge and
    // miss.
    const Case cases[] = {{24, 0, 1}, {25, 0, 0}, {-24, 20, 1}, {-25, 0, 0}, {0, 21, 0}, {0, -20, 1}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(0x801A7F40, 1.0f); // with depth 160 the box centre is the point itself
        h.rdram.write(click_x, {static_cast<uint8_t>(c.cx >> 8), static_cast<uint8_t>(c.cx),
                                static_cast<uint8_t>(c.cy >> 8), static_cast<uint8_t>(c.cy)});
        h.args({0, 0, f32_to_bits(160.0f)}).sets({reg::v0}).call(func_801702E8);
        EXPECT_EQ(h.v0(), c.hit) << c.cx << ", " << c.cy;
    }
    Harness h;
    h.rdram.write_f32(0x801A7F40, 2.0f);
    // The factor is 160 / (100 x 2) = 0.8, which takes 100 to 80 and 80 to 64.
    h.rdram.write(click_x, {0, 100, 0, 50}); // point (100, 80), depth 100: centre (80, 64), box 55..105 x 43..85
    h.args({100, 80, f32_to_bits(100.0f)}).sets({reg::v0}).call(func_801702E8);
    EXPECT_EQ(h.v0(), 1u);
    // Depth x K rounded to single first: centre (1467, 1467), box 1442..1492 x 1446..1488
    // (the product kept in double puts the centre at 1466.9999 and the box one lower).
    for (const auto& [cx, cy, hit] : {std::tuple{1491, 1487, 1u}, std::tuple{1442, 1447, 0u}}) {
        h.rdram.write_words(0x801A7F40, {0x3F866AB8});
        h.rdram.write(click_x, {static_cast<uint8_t>(cx >> 8), static_cast<uint8_t>(cx), static_cast<uint8_t>(cy >> 8),
                                static_cast<uint8_t>(cy)});
        h.args({901, 901, 0x42BB279E}).sets({reg::v0}).call(func_801702E8);
        EXPECT_EQ(h.v0(), hit) << cx << ", " << cy;
    }
}

// States 1 and 3 pick their body by mode, 4 to 6 have one body each here, and 2 and 9 have none.
// The scale call follows in all of these cases.
TEST(Group11_103, TheButtonStateStepRunsTheStateBodyAndScales) {
    struct Case {
        int32_t state;
        uint8_t mode;
        fn::Id body;
        // True when the counter must end at 4. A running counter makes func_80173900 ignore
        // presses, so this ties button animation to click blocking.
        bool counts;
        // Only states 1 and 3 clear alpha; the others must leave the planted 99.
        bool clears_alpha;
    };
    const Case cases[] = {{1, 1, fn::func_80170488, true, true},  {1, 2, fn::func_80170710, true, true},
                          {3, 1, fn::func_801705DC, true, true},  {3, 2, fn::func_80170838, true, true},
                          {4, 1, fn::func_8017096C, true, false}, {5, 1, fn::func_80170A4C, true, false},
                          {6, 2, fn::func_80170A9C, true, false}, {2, 1, fn::count, false, false},
                          {9, 1, fn::count, false, false}};
    for (const Case& c : cases) {
        Fake<fn::func_80170488> a;
        Fake<fn::func_80170710> b;
        Fake<fn::func_801705DC> d;
        Fake<fn::func_80170838> e;
        Fake<fn::func_8017096C> f;
        Fake<fn::func_80170A4C> g;
        Fake<fn::func_80170A9C> k;
        Fake<fn::func_8029F430> scale;
        Harness h;
        constexpr uint32_t obj = 0x80310000;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.state)});
        h.rdram.write_f32(obj + 0x108, 2.5f);
        h.rdram.write(mode, {c.mode});
        h.rdram.write(alpha, {99});
        h.call(func_80170B1C, {{alpha, 1}, {counter, 2}});
        const auto& log = gvda::testing::call_log();
        // One entry is the scale call alone, two are the body followed by the scale call.
        ASSERT_EQ(log.size(), c.body == fn::count ? 1u : 2u) << c.state;
        if (c.body != fn::count) {
            EXPECT_EQ(log[0].callee, c.body) << c.state;
            EXPECT_EQ(log[0].a[0], obj);
        }
        EXPECT_EQ(log.back().callee, fn::func_8029F430);
        EXPECT_EQ(log.back().f12, 2.5f);
        EXPECT_EQ(h.rdram.half(counter), c.counts ? 4u : 0u);
        EXPECT_EQ(h.rdram.byte(alpha), c.clears_alpha ? 0u : 99u);
    }
    Fake<fn::func_8029F430> scale;
    Harness h;
    h.rdram.write_words(current_object, {0x80310000});
    // State 0 copies the word at 0xA8 of the object to 0x104.
    h.rdram.write_words(0x80310000 + 0xA8, {0x12345678});
    h.call(func_80170B1C, {{0x80310000 + 0x104, 4}});
    EXPECT_EQ(h.rdram.word(0x80310000 + 0x104), 0x12345678u); // state 0
}

// Three short functions run on one object in order; the second relies on the scale the first has
// stored.
TEST(Group11_103, SmallObjectSteps) {
    Fake<fn::func_8029F430> scale;
    Harness h;
    constexpr uint32_t obj = 0x80310000;
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x138, {11, 22});
    h.call(func_80170280, {{obj + 0xD4, 4}, {obj + 0x108, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x8000u);
    EXPECT_EQ(h.rdram.f32(obj + 0x108), 9.0f);
    // Passes the 9.0 just written at 0x108 on to the scale function.
    h.call(func_801702B8);
    EXPECT_EQ(scale.calls().at(0).f12, 9.0f);
    // Copies the two words at 0x138 and 0x13C to 0xFC and 0x100.
    h.call(func_80170AEC, {{obj + 0xFC, 8}});
    EXPECT_EQ(h.rdram.word(obj + 0xFC), 11u);
    EXPECT_EQ(h.rdram.word(obj + 0x100), 22u);
}
