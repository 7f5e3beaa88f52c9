/*
 * Connects docui to SDL in both directions. Outward, SystemInterfaceSDL answers docui's requests
 * for time, cursors, clipboard and text input with SDL calls. Inward, InputEventHandler takes one
 * SDL event, translates its key, modifiers, button and position with the helper functions, and
 * hands it to a Context. Positions are scaled between window units and drawable pixels, one way
 * for the mouse and the opposite way for the caret. The helpers keep no state; the interface
 * object holds only its window pointer, start time and cursors.
 */
#include <docui_sdl/sdl_backend.h>

#include <cmath>

namespace docui::sdl {

// The start time is taken here, so elapsed time counts from the creation of this object. The
// window is only borrowed and is not destroyed with it.
SystemInterfaceSDL::SystemInterfaceSDL(SDL_Window* window) : window_(window), start_(SDL_GetPerformanceCounter()) {}

SystemInterfaceSDL::~SystemInterfaceSDL() {
    // Cursors are made on first use, so some slots may still be null. SDL's video system must
    // still be running when this is called.
    for (SDL_Cursor* cursor : {arrow_, hand_, ibeam_})
        if (cursor) SDL_FreeCursor(cursor);
}

double SystemInterfaceSDL::GetElapsedTime() {
    // The ticks are subtracted as integers before the conversion to double, which keeps precision
    // even when the counter itself is very large.
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Picks a cache slot and the matching SDL cursor together, then fills the slot if it is empty.
// Each shape is therefore created at most once, however often the cursor changes.
void SystemInterfaceSDL::SetMouseCursor(const std::string& cursor_name) {
    SDL_Cursor** slot = &arrow_;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    if (cursor_name == "pointer") slot = &hand_, id = SDL_SYSTEM_CURSOR_HAND;
    else if (cursor_name == "text") slot = &ibeam_, id = SDL_SYSTEM_CURSOR_IBEAM;
    // If creation fails the slot stays null, the current cursor is left in place, and the next
    // request tries again.
    if (!*slot) *slot = SDL_CreateSystemCursor(id);
    if (*slot) SDL_SetCursor(*slot);
}

void SystemInterfaceSDL::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void SystemInterfaceSDL::GetClipboardText(std::string& text) {
    // Cleared first, so the caller gets an empty string and not its old content when SDL returns
    // null.
    text.clear();
    if (char* clip = SDL_GetClipboardText()) {
        text = clip;
        // SDL allocated this string, so it must be released with SDL_free, after the copy is made.
        SDL_free(clip);
    }
}

// Goes from drawable pixels to window units, the reverse of WindowToDrawable. With a window 800
// wide and a drawable 1600 wide, scale_x is 0.5 and a caret at 300 is placed at 150. Without a
// window, or with an empty drawable, the scale stays 1.
void SystemInterfaceSDL::ActivateKeyboard(Vector2f caret_position, float line_height) {
    float scale_x = 1, scale_y = 1;
    if (window_) {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        if (pw > 0 && ph > 0) scale_x = static_cast<float>(w) / pw, scale_y = static_cast<float>(h) / ph;
    }
    // The height is rounded and kept at 1 or more: a line height of 0.4 rounds to 0 and becomes 1.
    SDL_Rect rect{static_cast<int>(caret_position.x * scale_x), static_cast<int>(caret_position.y * scale_y), 1,
                  std::max(1, static_cast<int>(std::lround(line_height * scale_y)))};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void SystemInterfaceSDL::DeactivateKeyboard() { SDL_StopTextInput(); }

Key ConvertKey(SDL_Keycode keycode) {
    // Ranges are mapped by offset, so SDLK_c becomes Key::A + 2. This relies on the Key values of
    // each range being consecutive and in the same order as SDL's; reordering that enum would
    // break it.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::N0) + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
    // SDL's codes for F13 to F24 do not follow directly after F12, so they need a range of their
    // own.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24)
        return static_cast<Key>(static_cast<int>(Key::F13) + (keycode - SDLK_F13));
    // Keypad 0 comes after 9 in SDL's order, so it is left to the switch.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (keycode - SDLK_KP_1));
    switch (keycode) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_SEMICOLON: return Key::Semicolon;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_BACKQUOTE: return Key::Backquote;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_QUOTE: return Key::Apostrophe;
    case SDLK_KP_0: return Key::Numpad0;
    case SDLK_KP_ENTER: return Key::NumpadEnter;
    case SDLK_KP_MULTIPLY: return Key::NumpadMultiply;
    case SDLK_KP_PLUS: return Key::NumpadAdd;
    case SDLK_KP_MINUS: return Key::NumpadSubtract;
    case SDLK_KP_PERIOD: return Key::NumpadDecimal;
    case SDLK_KP_DIVIDE: return Key::NumpadDivide;
    case SDLK_KP_EQUALS: return Key::NumpadEquals;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_CLEAR: return Key::Clear;
    case SDLK_RETURN: return Key::Return;
    case SDLK_PAUSE: return Key::Pause;
    case SDLK_CAPSLOCK: return Key::CapsLock;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_END: return Key::End;
    case SDLK_HOME: return Key::Home;
    case SDLK_LEFT: return Key::Left;
    case SDLK_UP: return Key::Up;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PRINTSCREEN: return Key::PrintScreen;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_HELP: return Key::Help;
    case SDLK_LGUI: return Key::LeftMeta;
    case SDLK_RGUI: return Key::RightMeta;
    case SDLK_APPLICATION: return Key::Application;
    case SDLK_NUMLOCKCLEAR: return Key::NumLock;
    case SDLK_SCROLLLOCK: return Key::ScrollLock;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
    }
}

// KMOD_CTRL, KMOD_SHIFT, KMOD_ALT and KMOD_GUI each cover the left and right key, so either side
// sets the flag. The flags are combined: left Ctrl with right Shift gives kModifierCtrl |
// kModifierShift.
int ConvertModifiers(Uint16 modifiers) {
    int out = 0;
    if (modifiers & KMOD_CTRL) out |= kModifierCtrl;
    if (modifiers & KMOD_SHIFT) out |= kModifierShift;
    if (modifiers & KMOD_ALT) out |= kModifierAlt;
    if (modifiers & KMOD_GUI) out |= kModifierMeta;
    if (modifiers & KMOD_CAPS) out |= kModifierCapsLock;
    if (modifiers & KMOD_NUM) out |= kModifierNumLock;
    if (modifiers & KMOD_SCROLL) out |= kModifierScrollLock;
    return out;
}

Vector2f WindowToDrawable(SDL_Window* window, int x, int y) {
    if (!window) return {static_cast<float>(x), static_cast<float>(y)};
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    // A zero size would divide by zero or collapse every position to 0, so the coordinates pass
    // through unscaled.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return {static_cast<float>(x), static_cast<float>(y)};
    // Computed in float: x = 101 in an 800-wide window with a 1000-wide drawable gives 126.25.
    // InputEventHandler then cuts it to 126.
    return {static_cast<float>(x) * pw / w, static_cast<float>(y) * ph / h};
}

namespace {
// Extra buttons, such as the side buttons of a mouse, give -1, and InputEventHandler leaves those
// events to the caller.
int MouseButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return -1;
    }
}
} // namespace

bool InputEventHandler(Context* context, SDL_Window* window, const SDL_Event& event) {
    if (!context) return true;
    // SDL's mouse events carry no modifiers, so the live keyboard state is read for them. Key
    // events use the state stored in the event instead.
    const int modifiers = ConvertModifiers(static_cast<Uint16>(SDL_GetModState()));
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const Vector2f p = WindowToDrawable(window, event.motion.x, event.motion.y);
        return context->ProcessMouseMove(static_cast<int>(p.x), static_cast<int>(p.y), modifiers);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = MouseButton(event.button.button);
        if (button < 0) return true;
        const Vector2f p = WindowToDrawable(window, event.button.x, event.button.y);
        // Moves the context's pointer to the press position first, so the button acts on the right
        // element even if no motion event came before. The answer of this call is dropped; only
        // the button call's answer is returned.
        context->ProcessMouseMove(static_cast<int>(p.x), static_cast<int>(p.y), modifiers);
        return event.type == SDL_MOUSEBUTTONDOWN ? context->ProcessMouseButtonDown(button, modifiers)
                                                 : context->ProcessMouseButtonUp(button, modifiers);
    }
    case SDL_MOUSEWHEEL: {
        // Positive SDL y is away from the user: scrolling up.
        float delta = event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
        // With flipped scrolling SDL reports the opposite sign, so it is turned back before the
        // final negation. A normal SDL step of +1 reaches the context as -1.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        return context->ProcessMouseWheel(-delta, modifiers);
    }
    case SDL_KEYDOWN:
        return context->ProcessKeyDown(ConvertKey(event.key.keysym.sym), ConvertModifiers(event.key.keysym.mod));
    case SDL_KEYUP:
        return context->ProcessKeyUp(ConvertKey(event.key.keysym.sym), ConvertModifiers(event.key.keysym.mod));
    case SDL_TEXTINPUT: return context->ProcessTextInput(event.text.text);
    case SDL_WINDOWEVENT:
        // The call's answer is not used; true is returned for this and every other window event.
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) context->ProcessMouseLeave();
        return true;
    default: return true;
    }
}

} // namespace docui::sdl
