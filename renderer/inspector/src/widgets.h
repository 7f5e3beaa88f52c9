#pragma once
// Small ImGui helpers shared by the inspector's windows.
#include <imgui.h>

namespace QELD {

/// A combo over an enumeration whose values are the item indices; true when it changed `value`.
template <typename Enum> bool enumCombo(const char* label, Enum& value, const char* const* items, int count) {
    int index = int(value);
    const bool changed = ImGui::Combo(label, &index, items, count);
    if (changed) value = Enum(index);
    return changed;
}

} // namespace QELD
