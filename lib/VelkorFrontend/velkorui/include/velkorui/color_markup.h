#pragma once
#include "velkorui/theme.h"

#include <docui/element.h>

#include <optional>
#include <string>
#include <string_view>

// The theme palette in markup and style sheets: the "velkor-color" element and the colour parser
// that knows the theme colour names.
namespace velkorui {

/// "velkor-color": inline text in the theme colour named by an attribute, "primary",
/// "secondary", "warning", "danger" or "success" (its value is not read).
class ElementColor : public docui::Element {
public:
    explicit ElementColor(const std::string& tag);

protected:
    void OnAttributeChange(const docui::Dictionary& changed_attributes) override;
};

/// Every colour value that docui parses: #rgb, #rgba, #rrggbb, #rrggbbaa; rgb(r, g, b) and
/// rgba(r, g, b, a) (lower-case "rgb"; channels 0-255 or N%, alpha 0-1 or N%); the CSS colour
/// names and the theme colour names, in any letter case.
class PropertyParserColorHack {
public:
    /// Fills the process-wide table of named colours (once).
    PropertyParserColorHack();
    /// The colour of value, or nothing when it is no colour.
    std::optional<Color> ParseValue(std::string_view value) const;
};

/// Registers the "velkor-color" instancer with docui's element factory (after docui::Initialise).
void register_color_element();
/// Makes every colour value parsed from now on go through PropertyParserColorHack (after
/// docui::Initialise, before any style sheet is loaded).
void install_color_parser();

} // namespace velkorui
