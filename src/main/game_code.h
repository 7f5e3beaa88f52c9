#pragma once

// Registration of the recompiled game's code with the runtime.
namespace gvda {

/// Enters the OS replacements into the main section and registers the game sections.
void register_overlays();
/// Registers the patch data and sections, the (empty) base exports and events and the
/// manual patch symbols.
void register_patches();

} // namespace gvda
