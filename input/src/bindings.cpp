/*
 * Holds the fixed tables behind input bindings: the texts of the game inputs, the default bindings
 * per device, and the glyphs that stand for keys, buttons and axes. Three tables are indexed by
 * the GameInput value, so a change to that enumeration has to be made at the same position in all
 * three. A binding is a type plus a number: to_string picks the glyph table by the type and the
 * entry by the number.
 */
#include "velkorinput/bindings.h"

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace velkorinput {

namespace {

struct InputInfo {
    std::string enum_name;
    std::string name;
    std::string description;
};

// A row's position is the input's value, which info() uses as the index. Too few rows would still
// compile, because std::array leaves the rest as empty strings.
const std::array<InputInfo, num_game_inputs> k_inputs = {{
    {"Y_AXIS_POS", "Up", ""},
    {"Y_AXIS_NEG", "Down", ""},
    {"X_AXIS_NEG", "Left", ""},
    {"X_AXIS_POS", "Right", ""},
    {"A", "A", ""},
    {"B", "B", ""},
    {"Z", "Z", ""},
    {"L", "L", ""},
    {"R", "R", ""},
    {"START", "Start", ""},
    {"C_UP", "C Up", ""},
    {"C_DOWN", "C Down", ""},
    {"C_LEFT", "C Left", ""},
    {"C_RIGHT", "C Right", ""},
    {"DPAD_UP", "D-Pad Up", ""},
    {"DPAD_DOWN", "D-Pad Down", ""},
    {"DPAD_LEFT", "D-Pad Left", ""},
    {"DPAD_RIGHT", "D-Pad Right", ""},
    {"TOGGLE_MENU", "Toggle Menu", "Open or close this configuration menu from in game."},
    {"ACCEPT_MENU", "Accept (Menu)",
     "In the velkor interface, performs the action for the currently highlighted item. Like pressing a button, or "
     "toggling a switch."},
    {"BACK_MENU", "Back (Menu)", "In the velkor interface, returns to the header or backs out to a previous menu."},
    {"APPLY_MENU", "Apply (Menu)",
     "In the velkor interface, if changes are made to a configuration that requires applying your settings, this "
     "will apply the current changes."},
    {"TAB_LEFT_MENU", "Tab Left (Menu)",
     "In the velkor interface, switches the active tab to the one on the left of the current tab."},
    {"TAB_RIGHT_MENU", "Tab Right (Menu)",
     "In the velkor interface, switches the active tab to the one on the right of the current tab."},
}};

constexpr InputField key(int32_t scancode) { return {uint32_t(InputType::Keyboard), scancode}; }
constexpr InputField button(int32_t b) { return {uint32_t(InputType::ControllerDigital), b}; }
// The sign is the direction and the magnitude is SDL's axis number plus one, since axis 0 could
// not carry a sign. So axis(-2) is SDL axis 1 pushed negative, which is up on the left stick.
constexpr InputField axis(int32_t a) { return {uint32_t(InputType::ControllerAnalog), a}; }

const std::array<std::vector<InputField>, num_game_inputs> k_keyboard_defaults = {{
    {key(26)}, {key(22)}, {key(4)}, {key(7)},    // stick
    {key(44)}, {key(225)}, {key(20)}, {key(8)}, {key(21)}, {key(40)},  // A B Z L R Start
    {key(82)}, {key(81)}, {key(80)}, {key(79)},  // C buttons
    {key(12)}, {key(14)}, {key(13)}, {key(15)},  // D-pad
    {key(41)}, {key(40)}, {key(106)}, {key(9)}, {key(107)}, {key(108)},  // menu
}};

// A profile has two slots per input, so a list should hold at most two entries. Inputs may share a
// button: 0 serves both A and Accept (Menu).
const std::array<std::vector<InputField>, num_game_inputs> k_controller_defaults = {{
    {axis(-2)}, {axis(2)}, {axis(-1)}, {axis(1)},
    {button(0)}, {button(2)}, {axis(5)}, {button(9)}, {axis(6)}, {button(6)},
    {axis(-4), button(8)}, {axis(4), button(10)}, {axis(-3), button(3)}, {axis(3), button(1)},
    {button(11)}, {button(12)}, {button(13)}, {button(14)},
    {button(4)}, {button(0)}, {button(2)}, {button(3), button(6)}, {button(9)}, {button(10)},
}};

const std::vector<InputField> k_no_mapping;

// Checks the value before indexing, so the three text getters throw for an input out of range and
// do not read past the table.
const InputInfo& info(GameInput input) {
    const size_t index = size_t(input);
    if (index >= num_game_inputs) {
        throw std::out_of_range("Game input out of range: " + std::to_string(index));
    }
    return k_inputs[index];
}

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp) {
    // Each continuation byte carries six bits and the lead byte holds what is left. U+21A7 takes
    // the three-byte branch: 0x21A7 >> 12 is 2, giving E2, then the middle six bits give 86 and
    // the last six A7.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string utf8(char32_t cp) {
    std::string s;
    append_utf8(s, cp);
    return s;
}

std::unordered_map<int32_t, std::string> make_key_names() {
    std::unordered_map<int32_t, std::string> names;
    for (int32_t i = 0; i < 26; i++) names[4 + i] = utf8(char32_t(0xFF21 + i));
    // Scancodes run from 1 to 9 and then 0, so 30 to 38 become U+FF11 to U+FF19 and 39 is set on
    // its own to the fullwidth zero.
    for (int32_t i = 0; i < 9; i++) names[30 + i] = utf8(char32_t(0xFF11 + i));
    names[39] = utf8(0xFF10);
    for (int32_t i = 0; i < 12; i++) names[58 + i] = utf8(char32_t(0x2460 + i));
    for (int32_t i = 0; i < 12; i++) names[104 + i] = "F" + std::to_string(13 + i);
    names[79] = utf8(0x23F5);
    names[80] = utf8(0x23F4);
    names[81] = utf8(0x23F7);
    names[82] = utf8(0x23F6);
    names[41] = utf8(0x242F);
    names[40] = utf8(0x242E);
    names[42] = utf8(0x242D);
    names[43] = utf8(0x242B);
    names[44] = utf8(0x243A);
    names[57] = utf8(0x242C);
    names[70] = utf8(0x2430);
    names[71] = utf8(0x2431);
    names[72] = utf8(0x2432);
    names[73] = utf8(0x2434);
    names[74] = utf8(0x2435);
    names[75] = utf8(0x2436);
    names[76] = utf8(0x2437);
    names[77] = utf8(0x2438);
    names[78] = utf8(0x2439);
    names[83] = utf8(0x2433);
    names[225] = "L" + utf8(0x2429);
    names[229] = "R" + utf8(0x2429);
    return names;
}

// Built during static initialisation, so to_string must not be called from another source file's
// static initialisers, which may run earlier.
const std::unordered_map<int32_t, std::string> k_key_names = make_key_names();

// Indexed by controller button number. The bound 21 is repeated in to_string, so both have to
// change together.
constexpr char32_t k_button_glyphs[21] = {0x21A7, 0x21A6, 0x21A4, 0x21A5, 0x21FA, 0x21F9, 0x21FB,
                                          0x21BA, 0x21BB, 0x2198, 0x2199, 0x219F, 0x21A1, 0x219E,
                                          0x21A0, 0x21E5, 0x2276, 0x2277, 0x2278, 0x2279, 0x21E7};

// Axis glyphs by axis number: {positive direction, negative direction}.
constexpr char32_t k_axis_glyphs[6][2] = {{0x21C0, 0x21BC}, {0x21C2, 0x21BE}, {0x21C1, 0x21BD},
                                          {0x21C3, 0x21BF}, {0x2196, 0x21DC}, {0x2197, 0x21DD}};

} // namespace

// Gives an empty text for an unbound slot, and UNKNOWN for a type or number that has no glyph.
std::string InputField::to_string() const {
    switch (InputType(input_type)) {
        case InputType::None:
            return {};
        case InputType::Keyboard: {
            auto it = k_key_names.find(input_id);
            return it == k_key_names.end() ? "UNKNOWN" : it->second;
        }
        case InputType::ControllerDigital:
            if (input_id >= 0 && input_id < 21) {
                return utf8(k_button_glyphs[input_id]);
            }
            return "UNKNOWN";
        case InputType::ControllerAnalog: {
            // Widening to 64 bits first keeps the negation of the smallest 32-bit number from
            // overflowing. For -3 the magnitude is 3, so row 2 and its second column give U+21BD.
            const int64_t magnitude = input_id < 0 ? -int64_t(input_id) : int64_t(input_id);
            if (magnitude < 1 || magnitude > 6) {
                return "UNKNOWN";
            }
            return utf8(k_axis_glyphs[magnitude - 1][input_id > 0 ? 0 : 1]);
        }
        default:
            return "UNKNOWN";
    }
}

const std::string& get_input_name(GameInput input) { return info(input).name; }
const std::string& get_input_description(GameInput input) { return info(input).description; }
const std::string& get_input_enum_name(GameInput input) { return info(input).enum_name; }

bool is_menu_input(GameInput input) {
    // Relies on the menu inputs being consecutive in GameInput, with TOGGLE_MENU first and
    // TAB_RIGHT_MENU last.
    return uint32_t(input) >= uint32_t(GameInput::TOGGLE_MENU) && uint32_t(input) <= uint32_t(GameInput::TAB_RIGHT_MENU);
}

bool is_non_essential_input(GameInput input) {
    return input != GameInput::TOGGLE_MENU && input != GameInput::ACCEPT_MENU;
}

bool is_input_excluded(GameInput) { return false; }

// The returned list lives as long as the program. An input out of range or a device without
// defaults gives the empty list and does not throw.
const std::vector<InputField>& get_default_mapping(InputDevice device, GameInput input) {
    const size_t index = size_t(input);
    if (index >= num_game_inputs) {
        return k_no_mapping;
    }
    switch (device) {
        case InputDevice::Keyboard: return k_keyboard_defaults[index];
        case InputDevice::Controller: return k_controller_defaults[index];
        default: return k_no_mapping;
    }
}

} // namespace velkorinput
