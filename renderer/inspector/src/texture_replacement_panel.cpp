/*
 * Draws the inspector controls for one texture hash: its digits, a button that picks a replacement
 * file, and the shift and operation of a replacement already loaded. A replacement goes through
 * checks on the pack, then the file dialog, then a check that the file lies inside the pack,
 * before it reaches the texture cache. A failed check opens a popup that the panel draws, so the
 * panel has to be called every frame for its messages to show. Table data is copied out through
 * callbacks, and edits go back through the cache's own methods.
 */
#include "qeld/texture_replacement_panel.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include <imgui.h>

#include "qeld/file_dialog.h"
#include "qeld/textures/texture_cache.h"
#include "widgets.h"

namespace QELD {

namespace {

/// The replacement of the most recently loaded layer that has one for `hash`.
std::optional<ReplacementResolvedPath> findLoadedEntry(TextureCache& cache, uint64_t hash) {
    // Returns a copy, so the caller holds no reference into the table once the callback has ended.
    // The return type is spelled out because the two returns differ in type.
    return cache.withTextureTable([hash](TextureTable& table) -> std::optional<ReplacementResolvedPath> {
        const std::vector<ReplacementLayerMap>& layers = table.replacementMap.layerHashMaps;
        // Walks from the back: if layers 0 and 2 both contain the hash, the entry of layer 2 wins.
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            const auto it = layer->find(hash);
            if (it != layer->end()) return it->second;
        }
        return std::nullopt;
    });
}

// OpenPopup only marks a popup as open; this call draws it and must run each frame with the same
// id. EndPopup belongs inside the branch, as ImGui allows it only after a successful begin.
void messagePopup(const char* id, const char* message, const char* closeLabel) {
    if (ImGui::BeginPopupModal(id)) {
        ImGui::TextUnformatted(message);
        if (ImGui::Button(closeLabel)) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// Pack checks come before the file dialog, so the user is not asked for a file that could not be
// used.
void replace(TextureReplacementContext& context, uint64_t hash, ReplacementShift newEntryShift) {
    TextureCache& cache = *context.textureCache;
    struct PackState {
        bool singleDirectory = false;
        uint32_t hashVersion = 0;
        std::filesystem::path directory;
    };
    const PackState pack = cache.withTextureTable([](TextureTable& table) {
        const ReplacementMap& map = table.replacementMap;
        PackState state;
        // Requiring a directory in the list makes the front() call below valid.
        state.singleDirectory = map.singleDirectory && !map.replacementDirectories.empty();
        state.hashVersion = map.database.configuration.hashVersion;
        if (state.singleDirectory) state.directory = map.replacementDirectories.front().dirOrZipPath;
        return state;
    });
    if (!pack.singleDirectory) {
        ImGui::OpenPopup(context.directoryOnlyPopup);
        return;
    }
    // Versions up to 4 are refused; 5 is the first that passes.
    if (pack.hashVersion <= 4) {
        ImGui::OpenPopup(context.outdatedPopup);
        return;
    }
    const std::filesystem::path file = openFile({{"Image Files", "dds,png"}});
    // An empty path means no file was chosen, which ends the action without a message.
    if (file.empty()) return;
    const std::string relative = replacementPathInPack(pack.directory, file);
    if (relative.empty()) {
        ImGui::OpenPopup(context.errorPopup);
        return;
    }
    // A refusal by the cache is reported on stderr only and opens no popup.
    if (!cache.addReplacement(hash, relative, newEntryShift)) {
        fprintf(stderr, "The texture %s could not replace %016llx.\n", relative.c_str(), (unsigned long long)hash);
    }
}

} // namespace

std::string replacementPathInPack(const std::filesystem::path& directory, const std::filesystem::path& file) {
    std::error_code error;
    // Both paths are resolved first, so links and ".." parts cannot distort the comparison. The
    // error_code form reports a failure without throwing a filesystem error.
    const std::filesystem::path base = std::filesystem::weakly_canonical(directory, error);
    if (error) return {};
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, error);
    if (error) return {};
    const std::filesystem::path relative = target.lexically_relative(base);
    // The test for empty must come first, since begin() of an empty path may not be dereferenced.
    // Only a whole ".." component is refused; a name such as "..x" is allowed.
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    // Paths are UTF-8 bytes here.
    return relative.generic_string();
}

void drawTextureReplacementPanel(TextureReplacementContext& context, uint64_t hash, ReplacementShift newEntryShift) {
    const std::string digits = ReplacementDatabase::hashToString(hash);
    ImGui::Text("Hash: 0x%s", digits.c_str());
    ImGui::SameLine();
    if (ImGui::Button("Replace")) replace(context, hash, newEntryShift);
    ImGui::SameLine();
    // Copies the digits without the 0x shown in the label.
    if (ImGui::Button("Copy hash")) ImGui::SetClipboardText(digits.c_str());

    // The popups come before the early return below, so messages also appear for a texture that
    // has no replacement yet.
    messagePopup(context.errorPopup, "The texture must be relative to the current texture pack's directory.",
                 "Close##replaceError");
    messagePopup(context.outdatedPopup,
                 "The texture database must be upgraded before being able to do manual replacements (use the texture "
                 "hasher tool).",
                 "Close##replaceOutdated");
    messagePopup(context.directoryOnlyPopup,
                 "Textures can only be replaced when loading a texture pack as a single directory.",
                 "Close##replaceDirectoryOnly");

    TextureCache& cache = *context.textureCache;
    const std::optional<ReplacementResolvedPath> entry = findLoadedEntry(cache, hash);
    if (!entry.has_value() || entry->hash == 0) return;
    const bool singleDirectory =
        cache.withTextureTable([](TextureTable& table) { return table.replacementMap.singleDirectory; });
    // Without a single directory the values remain visible but cannot be changed. EndDisabled must
    // follow on every path.
    ImGui::BeginDisabled(!singleDirectory);
    ImGui::Text("Replacement: %s", entry->relativePath.c_str());
    static const char* const shifts[] = {"None", "Half", "Auto"};
    ReplacementShift shift = entry->declaredShift;
    // The value doubles as the item index, so the labels must keep the order of the enumeration.
    // The local is reloaded from the entry each frame, so a choice lasts only through the setter.
    if (enumCombo("Shift", shift, shifts, 3)) cache.setReplacementShift(hash, shift);
    static const char* const operations[] = {"Preload", "Stream", "Stall", "Auto"};
    ReplacementOperation operation = entry->declaredOperation;
    if (enumCombo("Operation", operation, operations, 4)) cache.setReplacementOperation(hash, operation);
    ImGui::EndDisabled();
    if (!singleDirectory) {
        ImGui::TextUnformatted("Properties can only be edited when loading a texture pack as a single directory.");
    }
}

} // namespace QELD
