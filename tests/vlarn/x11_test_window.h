/*
 * Opens the default X display, maps one window on it and lends both handles out as a RenderWindow,
 * which must not be used after this object is gone.
 */
#pragma once
// A plain X window for swap-chain tests; tests skip when no display can be opened.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef Success

#include <cstdint>

#include "vlarn/render_types.h"

namespace vlarn::test {

class X11TestWindow {
public:
    X11TestWindow(uint32_t width, uint32_t height) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display_, window_);
        // Xlib buffers requests; the sync waits until the server has handled them, so the window
        // exists when the constructor returns.
        XSync(display_, 0);
    }
    ~X11TestWindow() {
        if (display_ == nullptr) return;
        // The window goes first, since destroying it needs the open connection.
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    // Call this only when isOpen() is true.
    void resize(uint32_t width, uint32_t height) {
        XResizeWindow(display_, window_, width, height);
        XSync(display_, 0);
    }
    RenderWindow renderWindow() const {
        RenderWindow window;
        window.system = RenderWindowSystem::XLIB;
        window.display = display_;
        window.window = uint64_t(window_);
        return window;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

} // namespace vlarn::test
