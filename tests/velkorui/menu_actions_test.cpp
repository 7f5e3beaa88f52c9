/*
 * Checks the lookups from key code to menu action and from action to input number, including their
 * fallbacks, and the test for menu-only scancodes.
 */
#include "velkorui/menu_actions.h"

#include <gtest/gtest.h>

namespace velkorui {
namespace {

TEST(MenuActions, TheKeyTableMapsKeysActionsAndInputs) {
    const struct {
        uint8_t key;
        MenuAction action;
        uint32_t input;
    } rows[] = {{72, MenuAction::Accept, 19}, {17, MenuAction::Apply, 21},   {121, MenuAction::Back, 20},
                {81, MenuAction::Toggle, 18}, {122, MenuAction::TabLeft, 22}, {123, MenuAction::TabRight, 23}};
    for (const auto& row : rows) {
        // The cast makes a failure print the key as a number; a uint8_t would print as a
        // character.
        EXPECT_EQ(get_menu_action(row.key), row.action) << int(row.key);
        EXPECT_EQ(get_menu_action_input(row.action), row.input) << int(row.key);
    }
    EXPECT_EQ(get_menu_action(59), MenuAction::Accept) << "keypad Enter";
    EXPECT_EQ(get_menu_action(90), MenuAction::None) << "arrows have no row";
    EXPECT_EQ(get_menu_action_input(MenuAction::None), 24u);
    EXPECT_EQ(get_menu_action_input(MenuAction(9)), 24u);
    // The neighbours 105 and 109 below pin both ends of the range.
    for (uint32_t scancode : {106u, 107u, 108u}) EXPECT_TRUE(is_menu_only_scancode(scancode));
    for (uint32_t scancode : {105u, 109u, 41u}) EXPECT_FALSE(is_menu_only_scancode(scancode));
}

} // namespace
} // namespace velkorui
