#pragma once

namespace vlarn {
class RenderCommandList;
class RenderDevice;
class RenderFramebuffer;
class RenderInterface;
} // namespace vlarn

// The UI lives inside the renderer: these hooks build it when the device is ready, draw it
// every presented frame, keep it across a device loss and shut it down with the renderer.
namespace velkorui {

/// Registers the UI's init, draw, de-initialisation and device-reset hooks with the renderer.
void register_render_hooks();

/// Builds the UI state on the program's window, loads the base styles from the assets and builds
/// the built-in menus. Throws std::runtime_error when no primary font is registered.
void init_hook(vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device);
/// The UI's frame over the renderer's framebuffer.
void draw_hook(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer);
/// Destroys every context and shuts docui down; the UI is down afterwards.
void deinit_hook();
/// With a device, the render interface sets its objects up on it; with null, it releases them.
/// Contexts and documents stay. Nothing while the UI is down.
void device_reset_hook(vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device);

} // namespace velkorui
