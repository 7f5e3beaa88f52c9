#pragma once
// The gallery of the interface's controls: every control in its normal, hover, focus and disabled
// states, one row per control, for the eye and for golden images.
#include "velkorui/modal.h"

#include <string>
#include <vector>

namespace velkorui::gallery {

/// The four state columns, left to right.
inline constexpr const char* kStates[] = {"normal", "hover", "focus", "disabled"};

struct Row {
    std::string name;
    Element* element;
};

/// Builds the gallery under parent in the open context. The states are put on the controls
/// through their own events, so each control shows them as it would for the pointer and the focus.
std::vector<Row> build(Element* parent);

/// A settings dialog in a context of its own: three tabs whose pages hold a few controls, a close
/// button in the header and the footer prompts of the single-player keyboard defaults. Hidden.
TabbedModal* build_settings_modal();

/// One settings row of each option kind (a choice disabled, a note), a settings player card and
/// three assignment cards (the first slot taken by the keyboard, the second the next one) and a
/// mod details panel with its note, under parent in the open context. Starts a player assignment.
void build_panels(Element* parent);

/// Elements in the gallery (the tree below parent, parent excluded).
size_t count_elements(const Element* parent);

/// Loads the text, bold and prompt faces from the working folder's assets; false when one is missing.
bool load_fonts();

} // namespace velkorui::gallery
