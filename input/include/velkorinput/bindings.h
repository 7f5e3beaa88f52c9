#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The vocabulary of the input layer: the game inputs a player binds, the binding record
// and the built-in default bindings of a keyboard and a game controller.
namespace velkorinput {

enum class GameInput : uint32_t {
    Y_AXIS_POS,
    Y_AXIS_NEG,
    X_AXIS_NEG,
    X_AXIS_POS,
    A,
    B,
    Z,
    L,
    R,
    START,
    C_UP,
    C_DOWN,
    C_LEFT,
    C_RIGHT,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    TOGGLE_MENU,
    ACCEPT_MENU,
    BACK_MENU,
    APPLY_MENU,
    TAB_LEFT_MENU,
    TAB_RIGHT_MENU,
    COUNT
};
constexpr size_t num_game_inputs = size_t(GameInput::COUNT);
static_assert(num_game_inputs == 24);

enum class InputType : uint32_t {
    None = 0,
    Keyboard = 1,
    Reserved = 2,
    ControllerDigital = 3,
    ControllerAnalog = 4,
};

enum class InputDevice : int32_t {
    Controller = 0,
    Keyboard = 1,
    /// No device (a profile read without one).
    None = 2,
};

/// One binding; all zero means unbound. Stored and read as one 8-byte value.
struct InputField {
    uint32_t input_type = 0;
    int32_t input_id = 0;

    /// The display text drawn with the prompt font; "UNKNOWN" for what has no picture.
    std::string to_string() const;
    friend bool operator==(const InputField&, const InputField&) = default;
};
static_assert(sizeof(InputField) == 8);

/// Display name; throws std::out_of_range for an input of 24 or more.
const std::string& get_input_name(GameInput input);
/// Help text, empty for the console's inputs; throws std::out_of_range past the last input.
const std::string& get_input_description(GameInput input);
/// The enumerator text, the input's key in the controls file; throws std::out_of_range.
const std::string& get_input_enum_name(GameInput input);
/// True for the inputs that only drive the program's own interface.
bool is_menu_input(GameInput input);
/// False for Toggle Menu and Accept (Menu), true for everything else.
bool is_non_essential_input(GameInput input);
/// Whether the controls page leaves the input out (none is).
bool is_input_excluded(GameInput input);
/// The default bindings of (device, input); empty for another device or no entry.
const std::vector<InputField>& get_default_mapping(InputDevice device, GameInput input);

} // namespace velkorinput
