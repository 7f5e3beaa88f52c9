#include "velkorui/color_markup.h"

#include "velkorui/element.h"

#include <docui/computed_values.h>
#include <docui/factory.h>
#include <docui/property_registry.h>

#include <string>
#include <unordered_map>

namespace velkorui {

namespace {

struct ColorAttribute {
    const char* name;
    ThemeColor color;
};

constexpr ColorAttribute kColorAttributes[] = {
    {"primary", ThemeColor::Primary}, {"secondary", ThemeColor::Secondary}, {"warning", ThemeColor::Warning},
    {"danger", ThemeColor::Danger},   {"success", ThemeColor::Success},
};

docui::ElementInstancerGeneric<ElementColor> g_color_instancer;

std::string to_lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

/// The theme colours by lower-case name; docui's own parser knows the CSS names, with equal
/// values where the two share a name (white, transparent).
using NamedColors = std::unordered_map<std::string, Color>;

const NamedColors& theme_colors_by_name() {
    static const NamedColors colors = [] {
        NamedColors named;
        for (uint32_t i = 0; i < static_cast<uint32_t>(ThemeColor::Count); ++i) {
            const auto color = static_cast<ThemeColor>(i);
            named[to_lower_ascii(get_theme_color_name(color))] = get_theme_color(color);
        }
        return named;
    }();
    return colors;
}

} // namespace

ElementColor::ElementColor(const std::string& tag) : docui::Element(tag) {
    SetProperty(docui::PropertyId::Display,
                docui::Property(static_cast<int>(docui::Style::Display::Inline), docui::Unit::Keyword));
}

void ElementColor::OnAttributeChange(const docui::Dictionary& changed_attributes) {
    docui::Element::OnAttributeChange(changed_attributes);
    for (const auto& [name, value] : changed_attributes) {
        for (const ColorAttribute& attribute : kColorAttributes) {
            if (name == attribute.name) velkorui::Element(ResourceId{0}, this).set_color(attribute.color);
        }
    }
}

PropertyParserColorHack::PropertyParserColorHack() { theme_colors_by_name(); }

std::optional<Color> PropertyParserColorHack::ParseValue(std::string_view value) const {
    // No theme name begins with "#" or "rgb", so the hexadecimal and rgb() forms stay docui's.
    const auto found = theme_colors_by_name().find(to_lower_ascii(value));
    if (found != theme_colors_by_name().end()) return found->second;
    return docui::StyleSheetSpecification::ParseBuiltinColour(value);
}

void register_color_element() { docui::Factory::RegisterElementInstancer("velkor-color", &g_color_instancer); }

void install_color_parser() {
    // Lives for the whole process: docui may parse colours on any thread until it shuts down.
    static const auto* parser = new PropertyParserColorHack();
    docui::StyleSheetSpecification::SetColourParser([](std::string_view value) { return parser->ParseValue(value); });
}

} // namespace velkorui
