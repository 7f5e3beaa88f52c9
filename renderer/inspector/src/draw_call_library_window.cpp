/*
 * Draws the draw call preset window: a list of stored presets that can be enabled, selected and
 * deleted, and a form for a new preset while one is pending. The editor state passed in by
 * reference carries the selection, the typed name, the error text and the unfinished preset from
 * frame to frame. Changes to the library go through setPreset and removePreset, while the form
 * edits only its own copy until "Add preset" succeeds.
 */
#include "qeld/draw_call_library_window.h"

#include <imgui.h>

#include <cinttypes>

namespace QELD {

namespace {

// Works on a copy of the bit and writes the word back only on a click, so the other flags in the
// shared attribute word stay as they were.
void drawAttributeFlag(const char* label, uint64_t& attribute, uint64_t bit) {
    bool set = (attribute & bit) != 0;
    if (ImGui::Checkbox(label, &set)) attribute = set ? attribute | bit : attribute & ~bit;
}

// The two null step arguments leave out ImGui's plus and minus buttons.
void drawHexWord(const char* label, uint32_t& value) {
    ImGui::InputScalar(label, ImGuiDataType_U32, &value, nullptr, nullptr, "%08X", ImGuiInputTextFlags_CharsHexadecimal);
}

// The edited preset: its key as the draw call gave it, what the mask compares, the material it names.
void drawNewPreset(DrawCallPresetLibrary& editor, DrawCallPresets& presets, const MaterialPresets& materials) {
    PresetDrawCall& preset = editor.preset;
    ImGui::Separator();
    ImGui::TextUnformatted("New preset");
    ImGui::Checkbox("Enabled", &preset.enabled);
    // A zero hash counts as an empty slot and gets no line, so the printed slot numbers may have
    // gaps.
    for (uint32_t i = 0; i < 8; i++) {
        if (preset.key.tmemHashes[i] != 0) ImGui::Text("TMEM hash %u: %016" PRIX64, i, preset.key.tmemHashes[i]);
    }
    ImGui::Text("Combine: 0x%08X 0x%08X", preset.key.combineL, preset.key.combineH);
    ImGui::Text("Other mode: 0x%08X 0x%08X", preset.key.otherModeL, preset.key.otherModeH);
    ImGui::Text("Geometry mode: 0x%08X", preset.key.geometryMode);
    drawAttributeFlag("Match combine", preset.mask.attribute, DrawCallMask::Combine);
    drawAttributeFlag("Match textures", preset.mask.attribute, DrawCallMask::Texture);
    drawAttributeFlag("Match other mode", preset.mask.attribute, DrawCallMask::OtherMode);
    drawAttributeFlag("Match geometry mode", preset.mask.attribute, DrawCallMask::GeometryMode);
    drawHexWord("Other mode L mask", preset.mask.otherModeL);
    drawHexWord("Other mode H mask", preset.mask.otherModeH);
    drawHexWord("Geometry mode mask", preset.mask.geometryMode);
    if (ImGui::BeginCombo("Material preset", preset.materialPresetName.c_str())) {
        for (const auto& [name, material] : materials) {
            if (ImGui::Selectable(name.c_str(), name == preset.materialPresetName)) preset.materialPresetName = name;
        }
        ImGui::EndCombo();
    }
    ImGui::InputText(editor.newPresetCaption, editor.nameBuffer, sizeof(editor.nameBuffer));
    if (ImGui::Button("Add preset")) {
        const std::string name = editor.nameBuffer;
        if (name.empty()) {
            editor.errorText = "The preset needs a name.";
        } else if (presets.presets.count(name) != 0) {
            // setPreset also serves to replace an entry, as the enable toggle does, so a taken
            // name is refused here to keep the existing preset.
            editor.errorText = "A preset named \"" + name + "\" exists already.";
        } else {
            presets.setPreset(name, preset);
            editor.selectedName = name;
            editor.nameBuffer[0] = '\0';
            editor.errorText.clear();
            editor.pendingNewPreset = false;
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        // The typed name stays in the buffer after a cancel.
        editor.errorText.clear();
        editor.pendingNewPreset = false;
    }
}

} // namespace

void drawDrawCallLibrary(DrawCallPresetLibrary& editor, DrawCallPresets& presets, const MaterialPresets& materials) {
    if (ImGui::Begin(editor.windowTitle)) {
        if (presets.presets.empty()) ImGui::TextUnformatted("No presets.");
        std::string toggled;
        for (const auto& [name, preset] : presets.presets) {
            // Every row's checkbox has the same "##enabled" label, so the preset name on the ID
            // stack is what tells them apart.
            ImGui::PushID(name.c_str());
            bool enabled = preset.enabled;
            if (ImGui::Checkbox("##enabled", &enabled)) toggled = name;
            ImGui::SameLine();
            if (ImGui::Selectable(name.c_str(), name == editor.selectedName)) editor.selectedName = name;
            if (!preset.materialPresetName.empty()) {
                ImGui::SameLine();
                ImGui::Text("-> %s", preset.materialPresetName.c_str());
            }
            ImGui::PopID();
        }
        // Changed after the walk: setPreset and removePreset empty the cache.
        if (!toggled.empty()) {
            // Takes a copy, flips it and stores it whole, which keeps the key, mask and material
            // of the entry.
            PresetDrawCall preset = presets.presets.at(toggled);
            preset.enabled = !preset.enabled;
            presets.setPreset(toggled, preset);
        }
        // The button exists only while the selected name is still in the library.
        if (presets.presets.count(editor.selectedName) != 0 && ImGui::Button(editor.deletePresetCaption)) {
            presets.removePreset(editor.selectedName);
            editor.selectedName.clear();
        }
        if (editor.pendingNewPreset) drawNewPreset(editor, presets, materials);
        if (!editor.errorText.empty()) ImGui::TextUnformatted(editor.errorText.c_str());
    }
    // ImGui requires End even when Begin returned false for a collapsed window.
    ImGui::End();
}

} // namespace QELD
