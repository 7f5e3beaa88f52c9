#pragma once
#include <docui/context.h>
#include <docui/input.h>
#include <docui/system_interface.h>

#include <SDL.h>

namespace docui::sdl {

/// System interface over SDL: time, the arrow, hand and I-beam cursors, the clipboard, and
/// text input with its input rectangle. The window may be null (no text input rectangle).
class SystemInterfaceSDL : public SystemInterface {
public:
    explicit SystemInterfaceSDL(SDL_Window* window = nullptr);
    ~SystemInterfaceSDL() override;
    SystemInterfaceSDL(const SystemInterfaceSDL&) = delete;
    SystemInterfaceSDL& operator=(const SystemInterfaceSDL&) = delete;

    void SetWindow(SDL_Window* window) { window_ = window; }
    double GetElapsedTime() override;
    /// "pointer": hand, "text": I-beam, anything else: arrow.
    void SetMouseCursor(const std::string& cursor_name) override;
    void SetClipboardText(const std::string& text) override;
    void GetClipboardText(std::string& text) override;
    /// Starts SDL text input with the input method window at the caret (context pixels,
    /// converted to window coordinates).
    void ActivateKeyboard(Vector2f caret_position, float line_height) override;
    void DeactivateKeyboard() override;

private:
    SDL_Window* window_;
    Uint64 start_;
    SDL_Cursor *arrow_ = nullptr, *hand_ = nullptr, *ibeam_ = nullptr;
};

/// The key identifier of an SDL key code (Key::Unknown when there is none).
Key ConvertKey(SDL_Keycode keycode);
/// KeyModifier flags of an SDL modifier state.
int ConvertModifiers(Uint16 modifiers);
/// Window coordinates to drawable (context) pixels, for windows whose drawable size differs.
Vector2f WindowToDrawable(SDL_Window* window, int x, int y);

/// Passes one SDL event to the context: mouse motion, buttons and wheel (in drawable pixels),
/// keys with modifiers, text input, and the window leave. Window size changes are left to the
/// caller. Returns what the context's Process* call answered (true for other events): true
/// when the context left the input to the caller.
bool InputEventHandler(Context* context, SDL_Window* window, const SDL_Event& event);

} // namespace docui::sdl
