#pragma once
// Draw-call presets: a key and mask that pick out draw calls and the material preset they name,
// and the library that resolves a draw call's key to its materials through a cache.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qeld/draw_call.h"
#include "qeld/preset_base.h"
#include "qeld/preset_material.h"
#include "qeld/textures/texture_tile.h"

namespace QELD {

struct DrawCallKey {
    uint64_t tmemHashes[8] = {};
    uint32_t combineL = 0;
    uint32_t combineH = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    uint32_t padding = 0;

    void fromJson(const nlohmann::json& object);
    void toJson(nlohmann::json& object) const;
    /// The call's words and the hashes of its first eight tiles that are not tile copies (0 for
    /// those, and for tiles past the end of `tiles`).
    static DrawCallKey fromDrawCall(const DrawCall& call, std::span<const TextureTile> tiles);
    /// Every non-zero hash of this key is in other's list up to its first zero.
    bool tmemHashesWithin(const DrawCallKey& other) const;
    bool operator==(const DrawCallKey&) const = default;
};
static_assert(sizeof(DrawCallKey) == 88);

struct DrawCallMask {
    /// Draw-attribute bits that matching tests.
    static constexpr uint64_t Combine = 1ull << 7;
    static constexpr uint64_t Texture = 1ull << 8;
    static constexpr uint64_t OtherMode = 1ull << 9;
    static constexpr uint64_t GeometryMode = 1ull << 11;

    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    uint64_t attribute = 0;

    void fromJson(const nlohmann::json& object);
    void toJson(nlohmann::json& object) const;
    bool operator==(const DrawCallMask&) const = default;
};

struct PresetDrawCall : PresetBase {
    PresetDrawCall() { enabled = true; }
    DrawCallKey key;
    DrawCallMask mask;
    std::string materialPresetName;

    virtual bool fromJson(const nlohmann::json& object);
    virtual bool toJson(nlohmann::json& object) const;
    bool matches(const DrawCallKey& callKey) const;
};

using MaterialPresets = std::map<std::string, PresetMaterial>;

struct DrawCallPresets {
    using IndexMap = std::unordered_multimap<uint64_t, uint32_t>;
    using MaterialRange = std::pair<IndexMap::const_iterator, IndexMap::const_iterator>;

    std::map<std::string, PresetDrawCall> presets;
    std::vector<PresetMaterial> resolvedMaterials;
    std::unordered_map<std::string, uint32_t> materialIndexByName;
    IndexMap materialIndicesByKeyHash;
    std::unordered_map<uint64_t, bool> resolvedKeyHashes;
    /// Presets examined by resolutions so far.
    uint64_t presetsWalked = 0;

    /// The indices into resolvedMaterials that apply to the key, in application order.
    MaterialRange findMaterials(const DrawCallKey& key, const MaterialPresets& materials);
    /// Empties the resolution cache; every change of a preset library must call it.
    void clearCache();
    void setPreset(const std::string& name, const PresetDrawCall& preset);
    void removePreset(const std::string& name);
};

/// The state of one preset library editor.
struct PresetLibrary {
    char newPresetCaption[32] = "New preset name";
    char deletePresetCaption[32] = "Delete preset";
    std::string selectedName;
    std::string errorText;
    char nameBuffer[257] = {};
    std::wstring libraryPath;
};

struct DrawCallPresetLibrary : PresetLibrary {
    DrawCallPresetLibrary() = default;
    char windowTitle[32] = "Draw call library";
    PresetDrawCall preset;
    bool pendingNewPreset = false;

    /// Makes the edited preset match exactly this key and, under an ImGui context, shows and
    /// focuses the library window.
    void createFromDrawCall(const DrawCallKey& key);
};

} // namespace QELD
