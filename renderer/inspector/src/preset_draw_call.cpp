/*
 * Turns recorded draw calls into comparable keys and finds the material presets that apply to
 * them. A key comes from a draw call or from JSON; a preset joins one to a mask and a material
 * preset name, and tests the key of a call against both. The preset collection walks its presets
 * once for each key hash, remembers the outcome, even an empty one, and answers later lookups from
 * its caches. Those caches stay in force until they are cleared, which setting or removing a
 * preset does.
 */
#include "qeld/preset_draw_call.h"

#include <imgui.h>
#include <xxhash.h>

#include "qeld/json_fields.h"

namespace QELD {

using nlohmann::json;
using namespace json_fields;

// Overwrites every field, so a key object can be reused. An object with "textureHashes" gets
// all-ones hashes, whatever that member holds, so a texture comparison fails against a call whose
// hashes are different.
void DrawCallKey::fromJson(const json& object) {
    requireObject(object);
    if (object.contains("textureHashes")) {
        for (uint64_t& hash : tmemHashes) hash = ~0ull;
    } else {
        for (uint64_t& hash : tmemHashes) hash = 0;
        const auto it = object.find("tmemHashes");
        if (it != object.end()) {
            if (!it->is_array())
                throw json::type_error::create(302, "type must be array, but is " + std::string(it->type_name()), &*it);
            // Entries beyond the eighth are ignored, and a shorter array leaves the remaining
            // slots at 0.
            for (size_t i = 0; i < it->size() && i < 8; i++) tmemHashes[i] = toU64((*it)[i]);
        }
    }
    if (object.contains("combine")) {
        // One 64-bit value holds both words and takes precedence over separate ones:
        // 0x0000000100000002 gives combineL = 2 and combineH = 1.
        const uint64_t combine = toU64(object.at("combine"));
        combineL = uint32_t(combine);
        combineH = uint32_t(combine >> 32);
    } else {
        combineL = read<uint32_t>(object, "combineL", 0);
        combineH = read<uint32_t>(object, "combineH", 0);
    }
    otherModeL = read<uint32_t>(object, "otherModeL", 0);
    otherModeH = read<uint32_t>(object, "otherModeH", 0);
    geometryMode = read<uint32_t>(object, "geometryMode", 0);
}

void DrawCallKey::toJson(json& object) const {
    object = json::object();
    json hashes = json::array();
    for (uint64_t hash : tmemHashes) hashes.push_back(hash);
    object["tmemHashes"] = hashes;
    object["combineL"] = combineL;
    object["combineH"] = combineH;
    object["otherModeL"] = otherModeL;
    object["otherModeH"] = otherModeH;
    object["geometryMode"] = geometryMode;
}

DrawCallKey DrawCallKey::fromDrawCall(const DrawCall& call, std::span<const TextureTile> tiles) {
    DrawCallKey key;
    key.combineL = call.combineL;
    key.combineH = call.combineH;
    key.otherModeL = call.otherModeL;
    key.otherModeH = call.otherModeH;
    key.geometryMode = call.geometryMode;
    // Tile i fills slot i, and tiles after the eighth are dropped. The bounds check adds in 64
    // bits, so index 0xFFFFFFFF plus 1 gives 0x100000000 and stops the loop instead of wrapping to
    // 0.
    for (uint32_t i = 0; i < call.tileCount && i < 8; i++) {
        // A recorded range past the tile list reads nothing beyond it.
        if (uint64_t(call.tileIndex) + i >= tiles.size()) break;
        const TextureTile& tile = tiles[call.tileIndex + i];
        // The hash of a tile that uses a tile copy stays out of the key.
        if (!tile.tileCopyUsed) key.tmemHashes[i] = tile.tmemHashOrID;
    }
    return key;
}

// One-way containment: position and repeats do not count, so {A, A, B} lies within {B, A}. A key
// without hashes lies within any other, which is why matches() asks in both directions.
bool DrawCallKey::tmemHashesWithin(const DrawCallKey& other) const {
    for (uint64_t hash : tmemHashes) {
        if (hash == 0) continue;
        bool found = false;
        for (uint64_t candidate : other.tmemHashes) {
            if (candidate == 0) break;
            if (candidate == hash) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

void DrawCallMask::fromJson(const json& object) {
    otherModeL = read<uint32_t>(object, "otherModeL", 0);
    otherModeH = read<uint32_t>(object, "otherModeH", 0);
    geometryMode = read<uint32_t>(object, "geometryMode", 0);
    attribute = readU64(object, "attribute", 0);
}

void DrawCallMask::toJson(json& object) const {
    object = json::object();
    object["otherModeL"] = otherModeL;
    object["otherModeH"] = otherModeH;
    object["geometryMode"] = geometryMode;
    object["attribute"] = attribute;
}

// When readEnabled returns false, the key, mask and material name keep their earlier values. A
// "filter" object takes precedence over "key" and "mask"; without it, a missing one of the two is
// reset to its default.
bool PresetDrawCall::fromJson(const json& object) {
    if (!readEnabled(object)) return false;
    const auto filter = object.find("filter");
    if (filter == object.end()) {
        const auto keyObject = object.find("key");
        if (keyObject == object.end()) key = {};
        else key.fromJson(*keyObject);
        const auto maskObject = object.find("mask");
        if (maskObject == object.end()) mask = {};
        else mask.fromJson(*maskObject);
    } else {
        key.fromJson(*filter);
        // A filter carries no masks of its own, so every bit of these three words has to agree.
        mask.otherModeL = mask.otherModeH = mask.geometryMode = 0xFFFFFFFFu;
        // Widening through int64_t keeps the sign: -1 becomes 64 one bits and so enables every
        // attribute, while 5 stays 5.
        mask.attribute = uint64_t(int64_t(read<int32_t>(*filter, "enabledAttributes", 0)));
    }
    materialPresetName = readString(object, "materialPresetName");
    return true;
}

// Members already in the object survive, but "key" and "mask" are rebuilt whole. The layout
// written is the one with "key" and "mask", also for a preset that was read from a filter.
bool PresetDrawCall::toJson(json& object) const {
    if (!object.is_object()) object = json::object();
    writeEnabled(object);
    key.toJson(object["key"]);
    mask.toJson(object["mask"]);
    object["materialPresetName"] = materialPresetName;
    return true;
}

// Each attribute bit switches on one comparison, and all the enabled ones must pass. With none of
// the four set, the preset matches every call.
bool PresetDrawCall::matches(const DrawCallKey& callKey) const {
    const uint64_t a = mask.attribute;
    if ((a & DrawCallMask::Texture) && !(key.tmemHashesWithin(callKey) && callKey.tmemHashesWithin(key)))
        return false;
    if ((a & DrawCallMask::Combine) && (key.combineL != callKey.combineL || key.combineH != callKey.combineH))
        return false;
    // XOR leaves the differing bits and the mask picks those that matter: 1100 against 1010
    // differs in 0110, so mask 1001 accepts the pair and mask 0100 rejects it.
    if ((a & DrawCallMask::OtherMode) && (((callKey.otherModeL ^ key.otherModeL) & mask.otherModeL) != 0 ||
                                          ((callKey.otherModeH ^ key.otherModeH) & mask.otherModeH) != 0))
        return false;
    if ((a & DrawCallMask::GeometryMode) && ((callKey.geometryMode ^ key.geometryMode) & mask.geometryMode) != 0)
        return false;
    return true;
}

DrawCallPresets::MaterialRange DrawCallPresets::findMaterials(const DrawCallKey& key,
                                                              const MaterialPresets& materials) {
    const uint64_t hash = XXH3_64bits(&key, sizeof(key));
    // The entry is made on the first lookup. Its flag tells a key that matched nothing from one
    // not yet examined, which the index map alone could not do.
    bool& resolved = resolvedKeyHashes.try_emplace(hash, false).first->second;
    if (!resolved) {
        resolved = true;
        for (const auto& [name, preset] : presets) {
            presetsWalked++;
            if (!preset.enabled || !preset.matches(key)) continue;
            const auto material = materials.find(preset.materialPresetName);
            // A preset naming an unknown material adds nothing. The hash still counts as resolved,
            // so a material added later is not seen for it until clearCache() runs.
            if (material == materials.end()) continue;
            // Presets naming the same material share one index: the size before the append is the
            // position the new entry will take.
            auto [indexIt, added] = materialIndexByName.try_emplace(preset.materialPresetName,
                                                                    uint32_t(resolvedMaterials.size()));
            if (added) resolvedMaterials.push_back(material->second);
            // Inserting after the last entry under the hash keeps the order of addition.
            auto [first, end] = materialIndicesByKeyHash.equal_range(hash);
            auto last = first;
            for (auto it = first; it != end; ++it) last = it;
            if (first == end) materialIndicesByKeyHash.emplace(hash, indexIt->second);
            else materialIndicesByKeyHash.emplace_hint(last, hash, indexIt->second);
        }
    }
    // The range holds indices into resolvedMaterials and is empty when nothing matched. Its
    // iterators become invalid when clearCache() runs.
    const auto range = materialIndicesByKeyHash.equal_range(hash);
    return {range.first, range.second};
}

// The four containers must be emptied together. A remaining resolved flag would make its key look
// like one without matches, and a remaining index would point past the emptied material list.
void DrawCallPresets::clearCache() {
    resolvedMaterials.clear();
    materialIndexByName.clear();
    materialIndicesByKeyHash.clear();
    resolvedKeyHashes.clear();
}

// Replaces a preset of the same name. Any cached key might match differently afterwards, so all
// results go.
void DrawCallPresets::setPreset(const std::string& name, const PresetDrawCall& preset) {
    presets[name] = preset;
    clearCache();
}

void DrawCallPresets::removePreset(const std::string& name) {
    presets.erase(name);
    clearCache();
}

// All mask bits and attributes are set, so the new preset starts with the strictest comparison
// against the chosen call.
void DrawCallPresetLibrary::createFromDrawCall(const DrawCallKey& callKey) {
    preset.key = callKey;
    preset.mask.otherModeL = preset.mask.otherModeH = preset.mask.geometryMode = 0xFFFFFFFFu;
    preset.mask.attribute = ~0ull;
    pendingNewPreset = true;
    // The window calls need a current ImGui context; without one the preset is still prepared.
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::SetWindowCollapsed(windowTitle, false);
        ImGui::SetWindowFocus(windowTitle);
    }
}

} // namespace QELD
