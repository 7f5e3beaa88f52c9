/*
 * Checks the binding tables of the input layer: the glyph text of a single input field, the
 * default fields of game inputs per device, and the names and classes of inputs. The glyph cases
 * are table-driven, while the other tests query the lookup functions directly. Nothing here opens
 * a device or changes shared state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "velkorinput/bindings.h"

using namespace velkorinput;

namespace {

struct TextCase {
    InputField field;
    const char* text;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its type and id
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << "{" << c.field.input_type << ", " << c.field.input_id << "}";
}

class BindingText : public testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(BindingText, MatchesThePromptFontGlyphs) { EXPECT_EQ(GetParam().field.to_string(), GetParam().text); }

// The cases sit on the edges of each range. For type 1, ids 4 to 29 span the same 25 steps as
// U+FF21 to U+FF3A. Type 3 ends at 20, so 21 and -1 are unknown. Type 4 ids are signed, the sign
// choosing the glyph, and 0 and 7 fall outside. INT32_MIN has no positive counterpart in 32 bits,
// so a plain negation would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingText,
    testing::Values(TextCase{{0, 0}, ""}, TextCase{{1, 224}, "UNKNOWN"}, TextCase{{1, 225}, "L\u2429"},
                    TextCase{{1, 229}, "R\u2429"}, TextCase{{1, 4}, "\uFF21"}, TextCase{{1, 29}, "\uFF3A"},
                    TextCase{{1, 39}, "\uFF10"}, TextCase{{1, 58}, "\u2460"}, TextCase{{1, 104}, "F13"},
                    TextCase{{1, 115}, "F24"}, TextCase{{1, 82}, "\u23F6"}, TextCase{{3, 0}, "\u21A7"},
                    TextCase{{3, 20}, "\u21E7"}, TextCase{{3, 21}, "UNKNOWN"}, TextCase{{3, -1}, "UNKNOWN"},
                    TextCase{{2, 5}, "UNKNOWN"}, TextCase{{4, -2}, "\u21BE"}, TextCase{{4, 2}, "\u21C2"},
                    TextCase{{4, 6}, "\u2197"}, TextCase{{4, -6}, "\u21DD"}, TextCase{{4, 0}, "UNKNOWN"},
                    TextCase{{4, 7}, "UNKNOWN"}, TextCase{{4, INT32_MIN}, "UNKNOWN"}, TextCase{{9, 1}, "UNKNOWN"}));

TEST(Bindings, DefaultMappings) {
    EXPECT_EQ(get_default_mapping(InputDevice::Keyboard, GameInput::B), (std::vector<InputField>{{1, 225}}));
    // Vector equality also compares order, so swapping the two default fields would fail.
    EXPECT_EQ(get_default_mapping(InputDevice::Controller, GameInput::APPLY_MENU),
              (std::vector<InputField>{{3, 3}, {3, 6}}));
    EXPECT_EQ(get_default_mapping(InputDevice::Controller, GameInput::C_UP),
              (std::vector<InputField>{{4, -4}, {3, 8}}));
    EXPECT_TRUE(get_default_mapping(InputDevice::None, GameInput::Y_AXIS_POS).empty());
    EXPECT_EQ(get_default_mapping(InputDevice::Keyboard, GameInput::BACK_MENU), (std::vector<InputField>{{1, 106}}));
    // Every game input needs a default on both devices; a new one added without them fails here,
    // and the streamed index tells which.
    for (size_t i = 0; i < num_game_inputs; i++) {
        EXPECT_FALSE(get_default_mapping(InputDevice::Keyboard, GameInput(i)).empty()) << i;
        EXPECT_FALSE(get_default_mapping(InputDevice::Controller, GameInput(i)).empty()) << i;
    }
}

TEST(Bindings, NamesAndClasses) {
    EXPECT_EQ(get_input_name(GameInput::DPAD_LEFT), "D-Pad Left");
    EXPECT_EQ(get_input_enum_name(GameInput::TAB_RIGHT_MENU), "TAB_RIGHT_MENU");
    EXPECT_TRUE(get_input_description(GameInput::A).empty());
    EXPECT_EQ(get_input_description(GameInput::TOGGLE_MENU), "Open or close this configuration menu from in game.");
    EXPECT_FALSE(is_menu_input(GameInput::DPAD_RIGHT));
    EXPECT_TRUE(is_menu_input(GameInput::TAB_RIGHT_MENU));
    // A value far past the enumerators must answer false, so a lower bound alone is not enough for
    // this check.
    EXPECT_FALSE(is_menu_input(GameInput(uint32_t(-1))));
    EXPECT_TRUE(is_non_essential_input(GameInput::BACK_MENU));
    EXPECT_FALSE(is_non_essential_input(GameInput::ACCEPT_MENU));
    EXPECT_FALSE(is_input_excluded(GameInput::A));
    EXPECT_THROW(get_input_name(GameInput(24)), std::out_of_range);
}
