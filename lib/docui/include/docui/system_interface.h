#pragma once
#include <docui/types.h>

#include <string>

namespace docui {

enum class LogType : uint8_t { Error, Warning, Info, Debug };

/// What the library needs of the platform. Every operation has a plain default.
class SystemInterface {
public:
    virtual ~SystemInterface() = default;
    /// Seconds since an arbitrary start (default: a steady clock from first use).
    virtual double GetElapsedTime();
    /// Receives the library's messages (default: standard error). Answer true to go on.
    virtual bool LogMessage(LogType type, const std::string& message);
    /// "pointer" over clickable elements, "" for the default arrow, "text" over text inputs.
    virtual void SetMouseCursor(const std::string& cursor_name) { (void)cursor_name; }
    virtual void SetClipboardText(const std::string& text) { (void)text; }
    virtual void GetClipboardText(std::string& text) { text.clear(); }
    /// A text input took the focus; caret_position and line_height place an input method window.
    virtual void ActivateKeyboard(Vector2f caret_position, float line_height) {
        (void)caret_position;
        (void)line_height;
    }
    virtual void DeactivateKeyboard() {}
};

} // namespace docui
