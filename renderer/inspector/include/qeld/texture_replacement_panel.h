#pragma once
// The widgets drawn under a texture of the frozen frame: its hash, a manual replacement chosen
// from the loaded pack folder, and the shift and operation of the replacement it already has.
#include <cstdint>
#include <filesystem>
#include <string>

#include "qeld/textures/replacement_database.h"

namespace QELD {

class TextureCache;

/// Built by the caller once per frame. The popups are opened and drawn in the id scope the panel
/// is drawn in, so every panel of one window shares them.
struct TextureReplacementContext {
    TextureCache* textureCache = nullptr;
    const char* directoryOnlyPopup = "Replace directory only";
    const char* outdatedPopup = "Replace outdated";
    const char* errorPopup = "Replace error";
};

/// Draws the panel at the current position; a replacement chosen here gets `newEntryShift`.
void drawTextureReplacementPanel(TextureReplacementContext& context, uint64_t hash, ReplacementShift newEntryShift);

/// The path of `file` relative to the pack folder `directory`, both made weakly canonical; empty
/// when there is none or when it leaves the folder (the pack could never load such an entry).
std::string replacementPathInPack(const std::filesystem::path& directory, const std::filesystem::path& file);

} // namespace QELD
