// Rumble in the menu buttons.
#include "scene_kit.h"

#include <set>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Range;
using gvda::testing::Scene;
using Trace = std::vector<std::string>;

namespace {

// Traces print this address as `O`, as in "80171784(O,16)".
constexpr uint32_t menu = Scene::O;
// Table of 32 button pointers, entry n at byte 4 * n; the Menu constructor fills it.
constexpr uint32_t buttons = 0x801B99F8;
constexpr uint32_t first_button = 0x80316000;
constexpr uint32_t active = 0x801A7D10, mode = 0x801A7D14, alpha = 0x801A7D18, cursor_x = 0x801A7D1C,
                   cursor_y = 0x801A7D20, click = 0x801A7D24, slot = 0x801A7D2C, acted = 0x801A7D30,
                   timer = 0x801A7D3C, option = 0x801A7D40, choice = 0x801A7D44, blocked = 0x801A7D48;
constexpr uint32_t greys = 0x801B9A78;
constexpr uint32_t model_table = 0x8032DDC4, model_record = Scene::V;
// Runs from 0x801A7D10 up to 0x801A7D4F, so `blocked` at 0x801A7D48 is still inside. A variable
// added beyond that needs a longer range.
constexpr Range menu_vars{0x801A7D10, 0x40};
constexpr Range grey_bytes{greys, 2};

// Buttons lie 0x100 bytes apart, so 32 of them take 0x2000 bytes, the length of the button range
// passed in Menu::run.
uint32_t button(int n) { return first_button + 0x100 * static_cast<uint32_t>(n); }

// A menu of 32 buttons; button n lies at (20.5 + 10n, -3.75 - n), so the hit test sees
// (20 + 10n, -3 - n). The buttons in `under` are hit at `radius`.
struct Menu {
    Scene s;
    std::set<int> under;
    // The hit test hook compares this with the third argument of each call. The submenus pass 22;
    // the main menu tests set 200 before they run.
    float radius = 22.0f;
    // State 2 is the live state, in which the menu functions react to buttons. Tests of the other
    // states pass their own value.
    explicit Menu(std::set<int> hit = {}, uint32_t state = 2) : under(std::move(hit)) {
        for (int n = 0; n < 32; ++n) {
            s.word(buttons + 4 * n, button(n));
            // The fractions show how coordinates become integers: -3.75 has to arrive as -3, which
            // truncation gives, while rounding or flooring would give -4 and miss every button.
            s.flt(button(n) + 0xA0, 20.5f + 10.0f * n);
            s.flt(button(n) + 0xA4, -3.75f - static_cast<float>(n));
            s.word(button(n) + 0xF4, 0);
            // A different word in each button, so that a test can tell a replaced word from an
            // untouched one.
            s.word(button(n) + 0x14, 0x0600 + n);
        }
        s.word(menu + 0xF4, state);
        // 31 is the lowest timer value at which the menus accept a press, so tests that don't set
        // the timer start with presses allowed.
        s.half(timer, 31);
        // The hook captures `this`, so a Menu must stay where it was built. It reads `under` and
        // `radius` at the time of the call, which is why a test may still change them after
        // construction.
        s.on(fn::func_801702E8, [this](uint8_t*, velkor_context* ctx) {
            EXPECT_EQ(bits_to_f32(gpr(ctx, reg::a2)), radius);
            int found = -1;
            // No two buttons share a position, so at most one n matches. When `under` holds
            // several buttons, the winner is decided by the order in which the code under test
            // asks, not by the order of the set.
            for (int n : under) {
                if (gpr_s(ctx, reg::a0) == 20 + 10 * n && gpr_s(ctx, reg::a1) == -3 - n) {
                    found = n;
                }
            }
            set_gpr(ctx, reg::v0, found >= 0 ? 1 : 0);
        });
    }
    // The buttons whose hit test ran, in order.
    std::vector<int> tested() const {
        std::vector<int> out;
        for (const auto& c : s.calls(fn::func_801702E8)) {
            // Inverts the x position of a button: a first argument of 170 gives (170 - 20) / 10 =
            // 15.
            out.push_back((static_cast<int32_t>(c.a[0]) - 20) / 10);
        }
        return out;
    }
    // The last two ranges serve the prompt tests: the word at 0x8033B06C holds the pointer to
    // 0x80200000, where the drawing commands are appended.
    void run(velkor_func_t* f, std::initializer_list<uint32_t> args = {menu}) {
        s.run(f, args, {menu_vars, {first_button, 0x2000}, grey_bytes, {0x8033B06C, 4}, {0x80200000, 0x100}});
    }
    // Limits the trace to these functions, so hit tests don't clutter the expected lists. A
    // function called by the menu code appears ahead of its own effects; one started directly
    // through run() has no entry.
    Trace effects() const {
        return s.trace({fn::func_8031EB00, fn::func_80801A50, fn::func_80801A8C, fn::func_80279E44, fn::func_80171784,
                        fn::func_80172014, fn::func_80279960, fn::func_8027A564, fn::func_80170D60, fn::func_8017137C,
                        fn::func_80171C0C, fn::func_8017236C, fn::func_802798FC});
    }
    uint32_t state_of(int n) const { return s.word(button(n) + 0xF4); }
};

// Formats a button address the way traces print pointer arguments: b(28) is "0x80317C00".
std::string b(int n) {
    char text[40];
    std::snprintf(text, sizeof(text), "0x%X", button(n));
    return text;
}

} // namespace

// The second argument, 9, is the button number. In live state 2, a click value of 2 gives sound
// and rumble and moves the menu to state 3. In idle state 0, the number goes into `active`, and
// mode 2 drops to 1 while mode 3 stays.
TEST(Group10_123, StartClickRumblesAndAPressRecordsTheButton) {
    struct Row {
        const char* what;
        uint32_t state;
        uint16_t click;
        uint8_t mode;
        Trace trace;
        uint32_t state_after;
        uint8_t active_after, mode_after;
    };
    const Row rows[] = {
        {"live, clicked", 2, 2, 2, {"sound(0x70070081,L)", "rumble(5,80)"}, 3, 0x33, 2},
        {"live, no click", 2, 1, 2, {}, 2, 0x33, 2},
        {"idle, mode 2", 0, 2, 2, {}, 0, 9, 1},
        {"idle, mode 3", 0, 0, 3, {}, 0, 9, 3},
        {"other state", 1, 2, 2, {}, 1, 0x33, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Menu m({}, r.state);
        m.s.half(click, r.click);
        m.s.byte(mode, r.mode);
        // 0x33 differs from the button number 9, so a write to `active` can't go unnoticed.
        m.s.byte(active, 0x33);
        m.run(func_80170CB4, {menu, 9});
        EXPECT_EQ(m.s.trace(), r.trace);
        EXPECT_EQ(m.s.word(menu + 0xF4), r.state_after);
        EXPECT_EQ(m.s.byte(active), r.active_after);
        EXPECT_EQ(m.s.byte(mode), r.mode_after);
    }
}

// Buttons 7 to 10 stand for files 0 to 3, so button 8 asks about file 1. A saved file gets state 1
// and is recorded in `active`; an empty one gets state 4, leaves `active` alone, sets `acted` and
// restarts the timer.
TEST(Group10_123, FileButtonsOpenASavedFileOrRefuseAnEmptyOne) {
    struct Row {
        const char* what;
        std::set<int> under;
        int16_t timer;
        uint32_t saved; // v0 of the save-file test
        Trace effects;
        int button; // the button whose state changed, or -1
        uint32_t state;
        uint8_t active_after, mode_after, acted_after;
        int16_t timer_after;
    };
    // With 9, 10 and 11 all hit, button 9 wins because it is tested first. The timer limit is
    // checked from both sides, 30 and 31, for file buttons and for the others.
    const Row rows[] = {
        {"saved file 8", {8}, 31, 1, {"80279E44(1)", "sound(0x70060081,L)", "rumble(5,80)"}, 8, 1, 8, 2, 0, 31},
        {"empty file 10", {10}, 40, 0, {"80279E44(3)", "sound(0x700E0081,L)", "rumble(5,80)"}, 10, 4, 0x55, 2, 1, 0},
        {"file 7 before 31 frames", {7}, 30, 1, {}, -1, 0, 0x55, 7, 0, 30},
        {"button 12", {12}, 31, 1, {"sound(0x70110081,L)", "rumble(5,80)"}, 12, 4, 12, 2, 0, 31},
        {"button 11 before 31 frames", {11}, 30, 1, {}, -1, 0, 0x55, 7, 0, 30},
        {"file 9 over button 11", {9, 11, 10}, 31, 1, {"80279E44(2)", "sound(0x70060081,L)", "rumble(5,80)"}, 9, 1,
         9, 2, 0, 31},
        {"nothing under the pointer", {}, 31, 1, {}, -1, 0, 0x55, 7, 0, 31},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Menu m(r.under);
        m.s.half(timer, static_cast<uint16_t>(r.timer));
        // 0x55 and 7 are values that no press in these rows writes, so rows without a press prove
        // that both bytes stay untouched.
        m.s.byte(active, 0x55);
        m.s.byte(mode, 7);
        m.s.returns(fn::func_80279E44, {r.saved});
        m.run(func_80171168);
        EXPECT_EQ(m.effects(), r.effects);
        // Checks all 32 buttons, so a press that also changes a neighbour fails.
        for (int n = 0; n < 32; ++n) {
            EXPECT_EQ(m.state_of(n), n == r.button ? r.state : 0u) << n;
        }
        EXPECT_EQ(m.s.byte(active), r.active_after);
        EXPECT_EQ(m.s.byte(mode), r.mode_after);
        EXPECT_EQ(m.s.byte(acted), r.acted_after);
        EXPECT_EQ(m.s.shalf(timer), r.timer_after);
    }
}

// The hit tests are recorded in call order, which also settles which of two overlapping buttons
// wins. With nothing hit, a function walks through all its buttons.
TEST(Group10_123, ButtonGroupsTestTheirButtonsInOrderAndOnlyWhileLive) {
    {
        Menu m;
        m.run(func_80171168);
        EXPECT_EQ(m.tested(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13}));
    }
    {
        Menu m({15});
        m.run(func_80171A2C);
        EXPECT_EQ(m.tested(), (std::vector<int>{14, 15})); // the first group stops at the hit
    }
    {
        Menu m;
        m.run(func_80171A2C);
        EXPECT_EQ(m.tested(), (std::vector<int>{14, 15, 16, 17, 18, 19, 20}));
    }
    {
        Menu m;
        m.run(func_801721AC);
        EXPECT_EQ(m.tested(), (std::vector<int>{21, 22, 23, 24, 25, 26, 27}));
    }
    {
        Menu m;
        m.run(func_801724B8);
        EXPECT_EQ(m.tested(), (std::vector<int>{29, 30, 31}));
    }
    // Each function has one of its buttons hit, but the menu is in state 3. Step 2 with the timer
    // at 31 would drop to 0 in a live menu, so an unchanged 2 shows that the state check also
    // guards the release after a copy or erase.
    for (velkor_func_t* f : {func_80171168, func_80171A2C, func_801721AC, func_801724B8}) {
        Menu m({8, 14, 21, 29}, 3);
        m.s.word(menu + 0x10C, 2);
        m.run(f);
        EXPECT_TRUE(m.s.trace().empty());
        EXPECT_EQ(m.s.word(menu + 0x10C), 2u);
    }
}

// The word at menu + 0x10C is the step: 0 chooses the source, 1 the destination, 2 follows a copy.
// Buttons 14 to 17 stand for files 0 to 3, so button 16 asks about file 2 and stores 2 in `slot`.
TEST(Group10_123, CopyMenuChoosesAFileThenCopiesItToAnEmptySlot) {
    struct Row {
        const char* what;
        uint32_t step;
        std::set<int> under;
        uint8_t chosen;
        uint32_t saved;
        uint32_t pressed_state; // of the button under the pointer before the call
        int16_t timer;
        Trace effects;
        uint32_t step_after;
        std::vector<std::pair<int, uint32_t>> states;
        uint8_t slot_after, acted_after;
        int16_t timer_after;
    };
    // In step 1 the result depends on the button. An empty file receives the copy, the chosen file
    // itself is released with state 6 and step 0, and another saved file gets state 4 without
    // sound or rumble. Only the release leaves the timer at 31.
    const Row rows[] = {
        {"choose saved file 2", 0, {16}, 0, 1, 0, 31,
         {"80171784(O,16)", "80279E44(2)", "sound(0x70110081,L)", "rumble(5,80)"}, 1, {{16, 5}}, 2, 1, 0},
        {"choose empty file", 0, {15}, 0, 0, 0, 31,
         {"80171784(O,15)", "80279E44(1)", "sound(0x700E0081,L)", "rumble(5,80)"}, 0, {{15, 4}}, 0, 1, 0},
        {"button pressed before", 0, {15}, 0, 1, 4, 40, {}, 0, {{15, 4}}, 0, 0, 40},
        {"before 31 frames", 0, {15}, 0, 1, 0, 30, {}, 0, {}, 0, 0, 30},
        {"copy file 1 to empty 3", 1, {17}, 1, 0, 0, 31,
         {"80171784(O,17)", "80279E44(3)", "sound(0x701EFF81,L)", "rumble(5,80)", "80279960(1,3)"}, 2, {{17, 4}},
         1, 1, 0},
        {"the chosen file again", 1, {15}, 1, 1, 0, 31,
         {"80171784(O,15)", "80279E44(1)", "sound(0x700E0081,L)", "rumble(5,80)"}, 0, {{15, 6}}, 1, 1, 31},
        {"another saved file", 1, {16}, 1, 1, 0, 35, {"80171784(O,16)", "80279E44(2)"}, 1, {{16, 4}}, 1, 1, 0},
        {"button 19", 0, {19}, 0, 1, 0, 31, {"sound(0x70110081,L)", "rumble(5,80)"}, 0, {{19, 4}}, 0, 0, 31},
        {"button 19 while choosing", 1, {19}, 0, 1, 0, 31, {}, 1, {}, 0, 0, 31},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Menu m(r.under);
        m.s.word(menu + 0x10C, r.step);
        m.s.byte(slot, r.chosen);
        m.s.half(timer, static_cast<uint16_t>(r.timer));
        // The copy row takes a word through this pointer, so the table entry must be set before
        // the run.
        m.s.word(model_table, model_record);
        m.s.word(model_record + 0x20, 0xC0DE0020);
        // Must come after the Menu constructor, which clears the button states. State 4 here makes
        // a button count as already pressed, and the press is then ignored.
        for (int n : r.under) {
            m.s.word(button(n) + 0xF4, r.pressed_state);
        }
        m.s.returns(fn::func_80279E44, {r.saved});
        m.run(func_80171A2C);
        EXPECT_EQ(m.effects(), r.effects);
        EXPECT_EQ(m.s.word(menu + 0x10C), r.step_after);
        for (const auto& [n, state] : r.states) {
            EXPECT_EQ(m.state_of(n), state) << n;
        }
        EXPECT_EQ(m.s.byte(slot), r.slot_after);
        EXPECT_EQ(m.s.byte(acted), r.acted_after);
        EXPECT_EQ(m.s.shalf(timer), r.timer_after);
        // Each row has a button under the pointer, so mode becomes 2 even where the press is
        // refused, as before 31 frames.
        EXPECT_EQ(m.s.byte(mode), r.under.empty() ? 0u : 2u);
    }
}

// File 3 has two buttons, 3 in the main menu and 17 in the copy menu, and both must take the new
// word. The source's button 1 keeps 0x0601.
TEST(Group10_123, CopiedFileTakesTheModelWordInBothButtons) {
    Menu m({17});
    m.s.word(menu + 0x10C, 1);
    m.s.byte(slot, 1);
    m.s.word(model_table, model_record);
    m.s.word(model_record + 0x20, 0xC0DE0020);
    // A different word at +0x28, the one used after an erase, so that a copy reading the wrong
    // offset shows up.
    m.s.word(model_record + 0x28, 0xC0DE0028);
    m.run(func_80171784, {menu, 17});
    EXPECT_EQ(m.s.word(button(17) + 0x14), 0xC0DE0020u);
    EXPECT_EQ(m.s.word(button(3) + 0x14), 0xC0DE0020u);
    EXPECT_EQ(m.s.word(button(1) + 0x14), 0x0601u);
    // A copy onto the button of the slot's own file is a copy all the same, not a return to the slot list.
    Menu own({17});
    own.s.word(menu + 0x10C, 1);
    // Slot 3 and button 17 are the same file, 17 - 14 = 3. The saved-file test decides first: when
    // it reports an empty file, the copy goes ahead, and the comparison with the chosen slot
    // doesn't matter.
    own.s.byte(slot, 3);
    own.s.word(model_table, model_record);
    own.run(func_80171784, {menu, 17});
    EXPECT_EQ(own.state_of(17), 4u);
    EXPECT_EQ(own.s.word(menu + 0x10C), 2u);
}

TEST(Group10_123, CopyMenuSlotButtonsAreBlockedAndReleasedAfterACopy) {
    {
        Menu m;
        m.s.byte(blocked, 1);
        m.run(func_80171784, {menu, 15});
        EXPECT_TRUE(m.s.trace().empty());
        EXPECT_EQ(m.state_of(15), 0u);
    }
    {
        Menu m; // blocked only by 1
        m.s.byte(blocked, 2);
        m.run(func_80171784, {menu, 15});
        EXPECT_EQ(m.effects(), (Trace{"80279E44(1)", "sound(0x700E0081,L)", "rumble(5,80)"}));
    }
    {
        // Step 3 is outside the steps 0 to 2, and a slot press must then do nothing.
        Menu m;
        m.s.word(menu + 0x10C, 3);
        m.run(func_80171784, {menu, 15});
        EXPECT_TRUE(m.s.trace().empty());
    }
    // In step 2 the menu waits for the timer without needing a press. At 31 it returns to step 0
    // and gives state 6 to the chosen file's button, 14 + 3 = 17; at 30 nothing changes. Mode
    // stays 0 because no button was hit.
    for (int16_t t : {30, 31}) {
        SCOPED_TRACE(t);
        Menu m;
        m.s.word(menu + 0x10C, 2);
        m.s.byte(slot, 3);
        m.s.half(timer, static_cast<uint16_t>(t));
        m.run(func_80171A2C);
        EXPECT_EQ(m.s.word(menu + 0x10C), t >= 31 ? 0u : 2u);
        EXPECT_EQ(m.state_of(17), t >= 31 ? 6u : 0u);
        EXPECT_EQ(m.s.byte(mode), 0u);
    }
}

// The slot functions have a timer limit of their own, lower than the 31 frames their callers
// require. It can be observed only by calling them directly, since through the menus the timer is
// already past it.
TEST(Group10_123, EmptyFileResetsTheTimerOnlyAfterTwentyFrames) {
    for (int16_t t : {20, 21}) {
        for (velkor_func_t* f : {func_80171784, func_80172014}) {
            Menu m;
            m.s.half(timer, static_cast<uint16_t>(t));
            // Buttons 14 and 21 are both file 0, in the copy menu and the erase menu.
            m.run(f, {menu, f == func_80171784 ? 14u : 21u});
            EXPECT_EQ(m.s.shalf(timer), t >= 21 ? 0 : t);
            EXPECT_EQ(m.s.byte(acted), t >= 21 ? 1u : 0u);
        }
    }
    // A file chosen in the copy menu, another saved file pressed: the same timer rule.
    for (int16_t t : {20, 21}) {
        Menu m;
        m.s.word(menu + 0x10C, 1);
        // The chosen file is 0 and button 16 is file 2, so this is neither a release nor a copy.
        // State 4 is set whatever the timer says.
        m.s.byte(slot, 0);
        m.s.half(timer, static_cast<uint16_t>(t));
        m.s.returns(fn::func_80279E44, {1});
        m.run(func_80171784, {menu, 16});
        EXPECT_EQ(m.s.shalf(timer), t >= 21 ? 0 : t);
        EXPECT_EQ(m.s.byte(acted), t >= 21 ? 1u : 0u);
        EXPECT_EQ(m.state_of(16), 4u);
    }
}

// Buttons 21 to 24 stand for files 0 to 3. In step 1 only the chosen file's button reacts: with
// slot 2 that is 21 + 2 = 23, released without asking whether the file is saved. The slot number
// is kept after the release.
TEST(Group10_123, EraseMenuChoosesAFileAndReleasesIt) {
    struct Row {
        const char* what;
        uint32_t step;
        int n;
        uint8_t chosen;
        uint32_t saved;
        Trace effects;
        uint32_t step_after;
        uint32_t state_after;
        uint8_t slot_after, acted_after;
    };
    const Row rows[] = {
        {"choose saved file 1", 0, 22, 0, 1, {"80279E44(1)", "sound(0x70110081,L)", "rumble(5,80)"}, 1, 5, 1, 1},
        {"choose empty file", 0, 22, 0, 0, {"80279E44(1)", "sound(0x700E0081,L)", "rumble(5,80)"}, 0, 4, 0, 1},
        {"release the chosen file", 1, 23, 2, 1, {"sound(0x70110081,L)", "rumble(5,80)"}, 0, 6, 2, 1},
        {"another file while chosen", 1, 24, 2, 1, {}, 1, 0, 2, 0},
        {"after the erase", 2, 24, 2, 1, {}, 2, 0, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Menu m;
        m.s.word(menu + 0x10C, r.step);
        m.s.byte(slot, r.chosen);
        m.s.returns(fn::func_80279E44, {r.saved});
        m.run(func_80172014, {menu, static_cast<uint32_t>(r.n)});
        EXPECT_EQ(m.effects(), r.effects);
        EXPECT_EQ(m.s.word(menu + 0x10C), r.step_after);
        EXPECT_EQ(m.state_of(r.n), r.state_after);
        EXPECT_EQ(m.s.byte(slot), r.slot_after);
        EXPECT_EQ(m.s.byte(acted), r.acted_after);
    }
}

// Here the presses go through the menu function, which adds the hit tests, the 31-frame limit and
// the release in step 2. A hit sets mode to 2 even when the timer refuses the press.
TEST(Group10_123, EraseMenuButtonsAndReleaseAfterAnErase) {
    {
        Menu m({23});
        m.s.half(timer, 31);
        m.run(func_801721AC);
        EXPECT_EQ(m.effects(), (Trace{"80172014(O,23)", "80279E44(2)", "sound(0x700E0081,L)", "rumble(5,80)"}));
        EXPECT_EQ(m.s.byte(mode), 2u);
    }
    {
        Menu m({23}); // the slot button is not pressed again before 31 frames
        m.s.half(timer, 30);
        m.run(func_801721AC);
        EXPECT_TRUE(m.effects().empty());
        EXPECT_EQ(m.s.byte(mode), 2u);
    }
    {
        Menu m({26});
        m.run(func_801721AC);
        EXPECT_EQ(m.effects(), (Trace{"sound(0x70110081,L)", "rumble(5,80)"}));
        EXPECT_EQ(m.state_of(26), 4u);
        EXPECT_EQ(m.s.byte(active), 26u);
    }
    {
        Menu m;
        m.s.word(menu + 0x10C, 2);
        // Slot 1 belongs to button 21 + 1 = 22, the one that must get state 6 once the timer
        // allows the release.
        m.s.byte(slot, 1);
        m.run(func_801721AC);
        EXPECT_EQ(m.s.word(menu + 0x10C), 0u);
        EXPECT_EQ(m.state_of(22), 6u);
    }
}

// Buttons 29 to 31 select options 0 to 2, so button 30 stores 1 and passes it on. A step other
// than 0 blocks the selection but not the mode change; without a hit, mode keeps its value.
TEST(Group10_123, OptionButtonsSelectTheirOption) {
    {
        Menu m({30});
        m.run(func_801724B8);
        EXPECT_EQ(m.effects(), (Trace{"sound(0x70110081,L)", "rumble(5,80)", "8027A564(1)"}));
        EXPECT_EQ(m.state_of(30), 4u);
        EXPECT_EQ(m.s.byte(option), 1u);
        EXPECT_EQ(m.s.byte(active), 30u);
        EXPECT_EQ(m.s.byte(mode), 2u);
    }
    {
        Menu m({31});
        m.s.word(menu + 0x10C, 1);
        m.run(func_801724B8);
        EXPECT_TRUE(m.effects().empty());
        EXPECT_EQ(m.s.byte(mode), 2u); // a hit all the same
    }
    {
        Menu m;
        m.s.byte(mode, 5);
        m.run(func_801724B8);
        EXPECT_EQ(m.s.byte(mode), 5u);
    }
}

// Files 0 to 3 get the strong rumble and a decay; buttons 4, 5, 6 and 28 get the light one and a
// call with the button's address. A click outside replays the number in `active`.
TEST(Group10_123, MainMenuClickRepeatsTheLastPressedButtonRumbleIncluded) {
    struct Row {
        const char* what;
        std::set<int> under;
        uint8_t last;
        Trace effects;
        uint8_t active_after;
        int pressed; // button set to state 1, or -1
    };
    // A hit sets the button to state 1 and updates `active`, while a replay changes no button
    // state. 7, 27 and 29 border the accepted numbers 0 to 6 and 28, so they must stay silent, as
    // must 0xFF.
    const Row rows[] = {
        {"button 28", {28, 2}, 4, {"sound(0x70060081,L)", "rumble(5,80)", "8017236C(" + b(28) + ")"}, 28, 28},
        {"file 2", {2, 5}, 4, {"sound(0x7023FF81,L)", "rumble(60,70)", "decay(1)"}, 2, 2},
        {"file 0 over file 3", {0, 3}, 5, {"sound(0x7023FF81,L)", "rumble(60,70)", "decay(1)"}, 0, 0},
        {"button 6", {6}, 0, {"sound(0x70060081,L)", "rumble(5,80)", "80171C0C(" + b(6) + ")"}, 6, 6},
        {"outside, last 5", {}, 5, {"sound(0x70060081,L)", "rumble(5,80)", "8017137C(" + b(5) + ")"}, 5, -1},
        {"outside, last 4", {}, 4, {"sound(0x70060081,L)", "rumble(5,80)", "80170D60(" + b(4) + ")"}, 4, -1},
        {"outside, last 3", {}, 3, {"sound(0x7023FF81,L)", "rumble(60,70)", "decay(1)"}, 3, -1},
        {"outside, last 0", {}, 0, {"sound(0x7023FF81,L)", "rumble(60,70)", "decay(1)"}, 0, -1},
        {"outside, last 28", {}, 28, {"sound(0x70060081,L)", "rumble(5,80)", "8017236C(" + b(28) + ")"}, 28, -1},
        {"outside, last 7", {}, 7, {}, 7, -1},
        {"outside, last 27", {}, 27, {}, 27, -1},
        {"outside, last 29", {}, 29, {}, 29, -1},
        {"outside, none pressed", {}, 0xFF, {}, 0xFF, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Menu m(r.under);
        m.radius = 200.0f;
        m.s.byte(active, r.last);
        m.run(func_801731A8, {});
        EXPECT_EQ(m.effects(), r.effects);
        EXPECT_EQ(m.s.byte(active), r.active_after);
        for (int n = 0; n < 32; ++n) {
            EXPECT_EQ(m.state_of(n), n == r.pressed ? 1u : 0u) << n;
        }
    }
}

TEST(Group10_123, MainMenuStrongClickRequestRecord) {
    Menu m({1});
    m.radius = 200.0f;
    m.run(func_801731A8, {});
    // The record holds the two rumble numbers in the reverse order of the trace, 70 before 60, and
    // the decay value 1 comes last.
    EXPECT_EQ(m.s.pending_request(), (std::vector<uint32_t>{2, 70, 60, 1}));
    // Button 28 is tested before the files, and the search ends at the hit on button 1.
    EXPECT_EQ(m.tested(), (std::vector<int>{28, 0, 1}));
}

namespace {

// The prompt at (90, 190): the first text's box is px 140-168, the second's 189-217,
// both for py 0-18, with px = trunc(cursor x + 160) and py = trunc(cursor y + 120) - 191.
struct Prompt : Menu {
    // Builds on a live Menu with no button hit and the timer at 31, so the prompt is decided by
    // the cursor, the click and the frame counter.
    Prompt(float cx, float cy, uint16_t frame = 0) : Menu() {
        s.flt(cursor_x, cx);
        s.flt(cursor_y, cy);
        s.half(0x8032D5D6, frame);
        // This byte comes back as the lowest byte of both text colours, as in 0x969696A7.
        s.byte(alpha, 0xA7);
        s.word(0x8033B06C, 0x80200000);
        // The whole table is zeroed first and the four entries are set afterwards; the other order
        // would wipe them. Entries are 4-byte floats, hence 4 * index.
        s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(4096, 0.0f));
        s.flt(0x80386000 + 4 * 0x100, 1.0f);
        s.flt(0x80386000 + 4 * 0x200, -1.0f);
        s.flt(0x80386000 + 4 * 0x300, -0.51f);
        s.flt(0x80386000 + 4 * 0xF00, 0.5f);
    }
    void run_prompt() { run(func_80174CA8, {90, 190}); }
    std::pair<uint32_t, uint32_t> grey() const { return {s.byte(greys), s.byte(greys + 1)}; }
};

} // namespace

TEST(Group10_123, PromptHighlightsTheChoiceUnderThePointer) {
    struct Row {
        float cx, cy;
        uint8_t choice;
        uint32_t first, second;
    };
    // The rows sit on the box edges. A cursor x of -20 gives px 140, inside, and -20.5 gives 139,
    // outside; 8.9 gives 168, inside, and 9 gives 169, outside. A cursor y of 89.9 gives py 18,
    // the last row inside, and 70.5 gives -1.
    const Row rows[] = {
        {-20.0f, 71.0f, 1, 205, 150},  {8.9f, 89.9f, 1, 205, 150},   {-20.5f, 71.0f, 0, 150, 150},
        {9.0f, 71.0f, 0, 150, 150},    {29.0f, 71.0f, 2, 150, 205},  {57.5f, 71.0f, 2, 150, 205},
        {58.0f, 71.0f, 0, 150, 150},   {-20.0f, 90.0f, 0, 150, 150}, {-20.0f, 70.5f, 0, 150, 150},
        {28.5f, 89.0f, 0, 150, 150},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.cx << "," << r.cy);
        Prompt p(r.cx, r.cy);
        p.run_prompt();
        EXPECT_EQ(p.s.byte(choice), r.choice);
        EXPECT_EQ(p.grey(), (std::pair<uint32_t, uint32_t>{r.first, r.second}));
        EXPECT_TRUE(p.s.trace({fn::func_80801A50}).empty());
    }
}

TEST(Group10_123, PromptGreyPulsesBetween155And255WithTheFrameCounter) {
    struct Row {
        uint16_t frame;
        uint32_t grey;
    };
    // The grey is 205 + 50 * entry, truncated, and the entry index is the low four bits of the
    // frame times 0x100. Frame 0x13 reads entry 0x300: 205 - 25.5 = 179.5, so 179. Frame 0xFFFF
    // reads 0xF00 and gives 230; 0x30 wraps to entry 0 and gives 205.
    const Row rows[] = {{0, 205}, {1, 255}, {2, 155}, {0x13, 179}, {0xFFFF, 230}, {0x30, 205}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        Prompt p(29.0f, 80.0f, r.frame);
        p.run_prompt();
        EXPECT_EQ(p.grey(), (std::pair<uint32_t, uint32_t>{150, r.grey}));
    }
}

TEST(Group10_123, PromptDrawsBothTextsInTheirGreys) {
    // The first text is highlighted, and frame 1 gives it the full 255, so its colour is
    // 0xFFFFFFA7. The second keeps 150, which is 0x96.
    Prompt p(-20.0f, 71.0f, 1);
    p.run_prompt();
    EXPECT_EQ(gvda::testing::appended(p.s.h, 0x80200000),
              (std::vector<uint32_t>{0x06000000, 0x02011CC8, 0xFB000000, 0xFFFFFFA7, 0xFB000000, 0x969696A7,
                                     0x06000000, 0x02011D50}));
    EXPECT_EQ(p.s.trace({fn::func_802D77DC}), (Trace{"802D77DC(146,190,0x801A7E7C)", "802D77DC(188,190,0x801A7E80)"}));
}

TEST(Group10_123, PromptClickConfirmsOrCancelsTheErase) {
    {
        Prompt p(-20.0f, 71.0f);
        p.s.half(click, 2);
        p.s.byte(slot, 2);
        p.s.word(model_table, model_record);
        p.s.word(model_record + 0x28, 0xC0DE0028);
        // The step of the erase menu is kept at the same offset in button 6: 2 after a confirm, 0
        // after a cancel. Starting from 7 makes either write visible. The word falls in button 7's
        // block at +0xC, clear of the fields Menu fills there.
        p.s.word(button(6) + 0x10C, 7);
        p.run_prompt();
        EXPECT_EQ(p.effects(), (Trace{"sound(0x2410C081,L)", "rumble(5,80)", "802798FC(2)"}));
        EXPECT_EQ(p.s.word(button(6) + 0x10C), 2u);
        // Erasing file 2 changes both of its buttons, 21 + 2 = 23 in the erase menu and 2 in the
        // main menu, to the word at +0x28.
        EXPECT_EQ(p.s.word(button(23) + 0x14), 0xC0DE0028u);
        EXPECT_EQ(p.s.word(button(2) + 0x14), 0xC0DE0028u);
        EXPECT_EQ(p.s.byte(acted), 1u);
        EXPECT_EQ(p.s.shalf(timer), 0);
        EXPECT_EQ(p.s.byte(choice), 0u);
        EXPECT_EQ(p.grey().first, 205u); // drawn highlighted in this frame
    }
    {
        Prompt p(29.0f, 71.0f);
        p.s.half(click, 2);
        p.s.byte(slot, 1);
        p.s.word(button(6) + 0x10C, 7);
        p.run_prompt();
        EXPECT_EQ(p.effects(), (Trace{"sound(0x70110081,L)", "rumble(5,80)"}));
        // Cancelling releases the chosen file's button, 21 + 1 = 22, and calls no erase.
        EXPECT_EQ(p.state_of(22), 6u);
        EXPECT_EQ(p.s.word(button(6) + 0x10C), 0u);
        EXPECT_EQ(p.s.byte(acted), 1u);
        EXPECT_EQ(p.s.shalf(timer), 0);
        EXPECT_EQ(p.s.byte(choice), 0u);
    }
    {
        // px is 175, in the gap between 168 and 189, so the click is ignored and the timer keeps
        // running from 31.
        Prompt p(15.0f, 71.0f); // a click between the texts
        p.s.half(click, 2);
        p.run_prompt();
        EXPECT_TRUE(p.effects().empty());
        EXPECT_EQ(p.s.shalf(timer), 31);
    }
    {
        Prompt p(-20.0f, 71.0f); // no click
        // A click value of 1 is not a press: the first text is still chosen and highlighted, but
        // nothing is confirmed.
        p.s.half(click, 1);
        p.run_prompt();
        EXPECT_TRUE(p.effects().empty());
        EXPECT_EQ(p.s.byte(choice), 1u);
    }
}
