/*
 * Holds one display connection per key: `open` turns the keysym name into this keyboard's keycode
 * once, and `set` sends that code as a fake press or release.
 */
#include "x_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace gvda::boot {

struct XKey::Connection {
    Display* display = nullptr;
    KeyCode code = 0;
};

std::unique_ptr<XKey> XKey::open(const char* keysym, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "no X display to press keys on";
        return nullptr;
    }
    int event = 0, base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &base, &major, &minor)) {
        XCloseDisplay(display);
        error = "the X display has no XTest extension";
        return nullptr;
    }
    const KeySym sym = XStringToKeysym(keysym);
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
    // Keycode 0 stands for both failures, a name Xlib does not know and a keysym no key of this
    // keyboard produces.
    if (code == 0) {
        XCloseDisplay(display);
        error = std::string("the X display has no key for \"") + keysym + "\"";
        return nullptr;
    }
    std::unique_ptr<XKey> key(new XKey());
    key->connection_ = std::make_unique<Connection>(Connection{display, code});
    return key;
}

XKey::~XKey() {
    if (connection_ != nullptr) XCloseDisplay(connection_->display);
}

bool XKey::set(bool down) {
    Display* display = connection_->display;
    const bool sent = XTestFakeKeyEvent(display, connection_->code, down ? True : False, CurrentTime) != 0;
    // Xlib only buffers the fake event; this round trip flushes it, and False keeps events already
    // queued.
    XSync(display, False);
    return sent;
}

} // namespace gvda::boot
