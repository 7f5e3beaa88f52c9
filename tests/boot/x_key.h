#pragma once
// A key of the X display pressed and let go through the XTest extension, on a display connection
// of its own: the key reaches the focused window (the program's) as a typed one does, without a
// process started for each press.
#include <memory>
#include <string>

namespace gvda::boot {

class XKey {
public:
    /// The key named by its X keysym name ("d") on the display of $DISPLAY; null with `error` set
    /// when the display, its XTest extension or the key is missing.
    static std::unique_ptr<XKey> open(const char* keysym, std::string& error);
    ~XKey();
    XKey(const XKey&) = delete;
    XKey& operator=(const XKey&) = delete;
    /// Sends the press (or the release) and returns once the server has taken it; false when the
    /// server refused it.
    bool set(bool down);

private:
    XKey() = default;
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace gvda::boot
