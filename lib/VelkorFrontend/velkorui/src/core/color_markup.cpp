#include "velkorui/color_markup.h"

#include "velkorui/element.h"

#include <docui/computed_values.h>
#include <docui/factory.h>
#include <docui/property_registry.h>

#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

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

using NamedColors = std::unordered_map<std::string, Color>;

NamedColors make_named_colors() {
    NamedColors colors = {
        {"black", {0, 0, 0, 255}},       {"silver", {192, 192, 192, 255}}, {"gray", {128, 128, 128, 255}},
        {"grey", {128, 128, 128, 255}},  {"white", {255, 255, 255, 255}},  {"maroon", {128, 0, 0, 255}},
        {"red", {255, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},
        {"fuchsia", {255, 0, 255, 255}}, {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},
        {"olive", {128, 128, 0, 255}},   {"yellow", {255, 255, 0, 255}},   {"navy", {0, 0, 128, 255}},
        {"blue", {0, 0, 255, 255}},      {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
        {"transparent", {0, 0, 0, 0}},   {"whitesmoke", {245, 245, 245, 255}},
    };
    for (uint32_t i = 0; i < static_cast<uint32_t>(ThemeColor::Count); ++i) {
        const auto color = static_cast<ThemeColor>(i);
        colors[to_lower_ascii(get_theme_color_name(color))] = get_theme_color(color);
    }
    return colors;
}

const NamedColors& named_colors() {
    static const NamedColors colors = make_named_colors();
    return colors;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> parse_hex(std::string_view value) {
    const size_t digits = value.size() - 1;
    if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return std::nullopt;
    const bool short_form = digits <= 4;
    uint8_t channels[4] = {0, 0, 0, 255};
    const size_t count = short_form ? digits : digits / 2;
    for (size_t i = 0; i < count; ++i) {
        const int high = hex_digit(value[1 + (short_form ? i : 2 * i)]);
        const int low = short_form ? high : hex_digit(value[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

/// The number at the start of text (0 when there is none).
float leading_float(std::string_view text) {
    float number = 0;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

/// The integer at the start of text (0 when there is none), saturated far beyond 0-255.
float leading_integer(std::string_view text) {
    long long number = 0;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? -1e9f : 1e9f;
    return static_cast<float>(number);
}

uint8_t clamp_channel(float value) {
    if (!(value > 0)) return 0; // NaN too
    return value >= 255 ? 255 : static_cast<uint8_t>(value);
}

/// Channel value of an rgb() item: N% scaled by 2.55, else scale times its number (the leading
/// integer for scale 1).
uint8_t parse_channel(std::string_view item, bool alpha) {
    if (!item.empty() && item.back() == '%') {
        return clamp_channel(leading_float(item.substr(0, item.size() - 1)) * 2.55f);
    }
    return clamp_channel(alpha ? leading_float(item) * 255.0f : leading_integer(item));
}

std::optional<Color> parse_rgb(std::string_view value) {
    const size_t open = value.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view inner = value.substr(open + 1);
    const size_t close = inner.rfind(')');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    std::vector<std::string_view> items;
    for (size_t start = 0;;) {
        const size_t comma = inner.find(',', start);
        items.push_back(trim(inner.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const bool has_alpha = value.size() > 3 && value[3] == 'a';
    if (items.size() != (has_alpha ? 4u : 3u)) return std::nullopt;
    if (!has_alpha) items.push_back("255");
    return Color{parse_channel(items[0], false), parse_channel(items[1], false), parse_channel(items[2], false),
                 parse_channel(items[3], true)};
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

PropertyParserColorHack::PropertyParserColorHack() { named_colors(); }

std::optional<Color> PropertyParserColorHack::ParseValue(std::string_view value) const {
    if (value.empty()) return std::nullopt;
    if (value.front() == '#') return parse_hex(value);
    if (value.substr(0, 3) == "rgb") return parse_rgb(value);
    const auto found = named_colors().find(to_lower_ascii(value));
    if (found == named_colors().end()) return std::nullopt;
    return found->second;
}

void register_color_element() { docui::Factory::RegisterElementInstancer("velkor-color", &g_color_instancer); }

void install_color_parser() {
    // Lives for the whole process: docui may parse colours on any thread until it shuts down.
    static const auto* parser = new PropertyParserColorHack();
    docui::StyleSheetSpecification::SetColourParser([](std::string_view value) { return parser->ParseValue(value); });
}

} // namespace velkorui
