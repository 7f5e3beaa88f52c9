#pragma once
#include "velkorui/theme.h"

#include <filesystem>
#include <memory>
#include <string>

namespace docui {
class StyleSheetContainer;
}

// The style sheet every UI document starts from: a body rule in the theme's body typography and
// the primary font, then fixed rules for docui's default elements, then the assets' own sheet.
namespace velkorui {

/// The body rule for typography and font_family, an empty line, then the fixed rules.
std::string make_base_style_sheet(const TypographyPreset& typography, const std::string& font_family);
/// The sheet for the Body typography and the registered primary font family, made on the first
/// call and the same text afterwards. The first call must come before other threads ask.
const std::string& get_base_style_sheet();
/// Parses the base sheet, appends the rules of file and has docui give the result to every
/// document it makes (after the document's own rules). An unreadable file is reported in an
/// error box and ends the process with status 1.
void init_base_styles(const std::filesystem::path& file);
/// The parsed base rules, or null before init_base_styles.
std::shared_ptr<const docui::StyleSheetContainer> get_base_style_container();

} // namespace velkorui
