#pragma once

namespace velkorui {

/// Registers the UI's init, draw, de-initialisation and device-reset hooks with the renderer.
void register_render_hooks();

} // namespace velkorui
