#pragma once
#include <cstdint>

namespace docui {

/// Key identifiers of ProcessKeyDown and the "key_identifier" event parameter. Every value
/// fits in a byte; Return, F, Escape, the arrows and F15..F24 have fixed values that callers
/// rely on.
enum class Key : uint8_t {
    Unknown = 0,
    Space = 1,
    N0 = 2, N1, N2, N3, N4, N5, N6, N7, N8, N9, // 2..11
    A = 12, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, // 12..37
    Semicolon = 38, Equals, Comma, Minus, Period, Slash, Backquote, LeftBracket, Backslash, RightBracket,
    Apostrophe, // 38..48
    Numpad0 = 49, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9, // 49..58
    NumpadEnter = 59, NumpadMultiply, NumpadAdd, NumpadSubtract, NumpadDecimal, NumpadDivide, NumpadEquals, // 59..65
    Backspace = 69, Tab = 70, Clear = 71,
    Return = 72,
    Pause = 73, CapsLock = 74,
    Escape = 81,
    PageUp = 83, PageDown = 84, End = 85, Home = 86,
    Left = 90, Up = 91, Right = 92, Down = 93,
    PrintScreen = 94, Insert = 95, Delete = 96, Help = 97, LeftMeta = 98, RightMeta = 99, Application = 100,
    F1 = 107, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, // 107..120
    F15 = 121, F16, F17, F18, F19, F20, F21, F22, F23, F24, // 121..130
    NumLock = 131, ScrollLock = 132,
    LeftShift = 133, RightShift = 134, LeftControl = 135, RightControl = 136, LeftAlt = 137, RightAlt = 138,
};

/// Modifier flags of the Process* functions, also sent as the "ctrl_key", "shift_key",
/// "alt_key" and "meta_key" event parameters (1 or 0).
enum KeyModifier : int {
    kModifierCtrl = 1 << 0,
    kModifierShift = 1 << 1,
    kModifierAlt = 1 << 2,
    kModifierMeta = 1 << 3,
    kModifierCapsLock = 1 << 4,
    kModifierNumLock = 1 << 5,
    kModifierScrollLock = 1 << 6,
};

/// Mouse buttons of ProcessMouseButtonDown/Up and the "button" parameter.
enum MouseButton : int { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

} // namespace docui
