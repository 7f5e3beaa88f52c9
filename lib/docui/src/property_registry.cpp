/*
 * Holds the table of style properties and turns declaration text into typed values.
 * ParsePropertyDeclaration looks a name up as a property, then as a shorthand, and hands each
 * piece to PropertyDefinition::ParseValue, which tries the kinds of value the table allows in a
 * fixed order. The table is built on first use and constant afterwards. The colour parser hook is
 * the shared state that can change; a mutex guards it, and an installed parser replaces the
 * built-in one. A declaration that fails leaves the caller's dictionary as it was.
 */
#include "parse_util.h"

#include <docui/property_registry.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace docui {

namespace {
using detail::NumberWithUnit;
using P = PropertyDefinition;
using Id = PropertyId;

// Lengths and percentages together. Negative values need AcceptNegative on top.
constexpr uint32_t kLength = P::AcceptLength | P::AcceptPercent;

// Definitions for lookup by id, with two maps for lookup by name. The name maps are searched with
// lower-cased text, so their keys must be lower case.
struct Table {
    std::vector<PropertyDefinition> properties; // indexed by id
    std::unordered_map<std::string, PropertyId> by_name;
    std::unordered_map<std::string, ShorthandId> shorthands;

    // Fills in the rules for one property; the id and name are set beforehand by the constructor's
    // loop. AcceptKeyword follows from a non-empty keyword list and need not be passed. The stored
    // value of a keyword is normally its position in that list, so reordering a list changes the
    // meaning of stored values.
    void Add(Id id, uint32_t accept, std::vector<std::string> keywords = {}, bool inherited = false,
             bool affects_layout = true) {
        PropertyDefinition& d = properties[static_cast<size_t>(id)];
        d.accept = accept | (keywords.empty() ? 0u : static_cast<uint32_t>(P::AcceptKeyword));
        d.keywords = std::move(keywords);
        d.inherited = inherited;
        d.affects_layout = affects_layout;
    }

    Table() : properties(kNumPropertyIds) {
        // The empty first name fills the slot of the invalid id 0, so that names[i] belongs to id
        // i.
        static const char* const names[] = {"",
#define DOCUI_X(id, name) name,
                                            DOCUI_PROPERTY_LIST(DOCUI_X)
#undef DOCUI_X
        };
        static_assert(sizeof(names) / sizeof(names[0]) == kNumPropertyIds);
        // Starts at 1 so that the empty name is never registered.
        for (size_t i = 1; i < kNumPropertyIds; ++i) {
            properties[i].id = static_cast<PropertyId>(i);
            properties[i].name = names[i];
            by_name.emplace(names[i], static_cast<PropertyId>(i));
        }
        const bool inherit = true, paint_only = false;
        Add(Id::Display, 0, {"none", "block", "inline", "inline-block", "flow-root", "flex", "inline-flex", "table",
                             "inline-table", "table-row", "table-row-group", "table-column", "table-column-group",
                             "table-cell"});
        Add(Id::Position, 0, {"static", "relative", "absolute"});
        Add(Id::Visibility, 0, {"visible", "hidden"}, inherit, paint_only);
        // Offsets and margins take negative values, and so does letter-spacing below; for other
        // numeric properties ParseValue turns them away.
        for (Id id : {Id::Left, Id::Top, Id::Right, Id::Bottom}) Add(id, kLength | P::AcceptNegative, {"auto"});
        for (Id id : {Id::Width, Id::Height}) Add(id, kLength, {"auto"});
        for (Id id : {Id::MinWidth, Id::MinHeight}) Add(id, kLength, {"auto"});
        for (Id id : {Id::MaxWidth, Id::MaxHeight}) Add(id, kLength);
        for (Id id : {Id::MarginTop, Id::MarginRight, Id::MarginBottom, Id::MarginLeft})
            Add(id, kLength | P::AcceptNegative, {"auto"});
        for (Id id : {Id::PaddingTop, Id::PaddingRight, Id::PaddingBottom, Id::PaddingLeft}) Add(id, kLength);
        for (Id id : {Id::BorderTopWidth, Id::BorderRightWidth, Id::BorderBottomWidth, Id::BorderLeftWidth})
            Add(id, P::AcceptLength);
        for (Id id : {Id::BorderTopColor, Id::BorderRightColor, Id::BorderBottomColor, Id::BorderLeftColor})
            Add(id, P::AcceptColour, {}, false, paint_only);
        for (Id id : {Id::BorderTopLeftRadius, Id::BorderTopRightRadius, Id::BorderBottomRightRadius,
                      Id::BorderBottomLeftRadius})
            Add(id, kLength, {}, false, paint_only);
        Add(Id::BoxSizing, 0, {"content-box", "border-box"});
        Add(Id::BackgroundColor, P::AcceptColour, {}, false, paint_only);
        Add(Id::Color, P::AcceptColour, {}, inherit, paint_only);
        Add(Id::ImageColor, P::AcceptColour, {}, false, paint_only);
        Add(Id::Opacity, P::AcceptNumber, {}, false, paint_only);
        Add(Id::Cursor, P::AcceptString, {}, inherit, paint_only);
        Add(Id::PointerEvents, 0, {"none", "auto"}, false, paint_only);
        for (Id id : {Id::OverflowX, Id::OverflowY}) Add(id, 0, {"visible", "hidden", "auto", "scroll"});
        Add(Id::FlexDirection, 0, {"row", "row-reverse", "column", "column-reverse"});
        Add(Id::JustifyContent, 0,
            {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"});
        Add(Id::AlignItems, 0, {"flex-start", "flex-end", "center", "baseline", "stretch"});
        Add(Id::FlexGrow, P::AcceptNumber);
        Add(Id::FlexShrink, P::AcceptNumber);
        Add(Id::FlexBasis, kLength, {"auto"});
        Add(Id::RowGap, kLength);
        Add(Id::ColumnGap, kLength);
        Add(Id::FontFamily, P::AcceptString, {}, inherit);
        Add(Id::FontSize, kLength, {}, inherit); // percent of the parent's size
        Add(Id::FontWeight, P::AcceptNumericKeyword, {"normal", "bold"}, inherit);
        // Runs parallel to the keyword list: normal is stored as 400 and bold as 700, the same
        // form that a written number such as 600 takes.
        properties[static_cast<size_t>(Id::FontWeight)].keyword_values = {400, 700};
        Add(Id::FontStyle, 0, {"normal", "italic"}, inherit);
        Add(Id::LetterSpacing, P::AcceptLength | P::AcceptNegative, {}, inherit);
        Add(Id::LineHeight, P::AcceptLength, {}, inherit);
        Add(Id::TextAlign, 0, {"left", "right", "center", "justify"}, inherit);
        Add(Id::WhiteSpace, 0, {"normal", "pre", "nowrap", "pre-wrap", "pre-line"}, inherit);
        Add(Id::TextTransform, 0, {"none", "capitalize", "uppercase", "lowercase"}, inherit);
        Add(Id::Drag, 0, {"none", "drag", "drag-drop", "block", "clone"}, false, paint_only);
        Add(Id::TabIndex, 0, {"none", "auto"}, false, paint_only);
        Add(Id::Focus, 0, {"none", "auto"}, false, paint_only);
        // Takes a keyword or free text. ParseValue tries keywords first, so a bare auto is the
        // keyword, while a quoted "auto" is kept as a string.
        for (Id id : {Id::NavUp, Id::NavRight, Id::NavDown, Id::NavLeft})
            Add(id, P::AcceptString, {"none", "auto"}, false, paint_only);
        Add(Id::Transform, P::AcceptTransform, {}, false, paint_only);
        Add(Id::OverflowWrap, 0, {"normal", "break-word", "anywhere"}, inherit);
        Add(Id::TextOverflow, 0, {"clip", "ellipsis"});

        shorthands = {{"margin", ShorthandId::Margin},         {"padding", ShorthandId::Padding},
                      {"border", ShorthandId::Border},         {"border-radius", ShorthandId::BorderRadius},
                      {"background", ShorthandId::Background}, {"flex", ShorthandId::Flex},
                      {"gap", ShorthandId::Gap}};
    }
};

// Built once, on the first call, and safe to reach from several threads since a local static is
// initialised under a guard. It is const and its vector is not resized later, so pointers to
// definitions stay valid.
const Table& GetTable() {
    static const Table table;
    return table;
}

struct ColourHook {
    std::mutex mutex;
    // Null while the built-in parser is in use. Being shared, a parser that is running survives
    // its replacement.
    std::shared_ptr<const ColourParser> parser;
};

ColourHook& GetColourHook() {
    static ColourHook hook;
    return hook;
}

// Parses one function such as rotate2d(90deg) into a primitive, or gives nullopt for an unknown
// name, a wrong number of arguments or a bad unit. The text must not be empty, as its last
// character is read; tokens from SplitTokens meet this.
std::optional<TransformPrimitive> ParseTransformPrimitive(std::string_view text) {
    const size_t open = text.find('(');
    if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
    const std::string name = detail::ToLowerAscii(detail::Trim(text.substr(0, open)));
    // Drops the name and both parentheses: in scale2d(1,2) open is 7 and the length 12, so 3
    // characters from position 8 remain.
    const auto args = detail::SplitOutside(text.substr(open + 1, text.size() - open - 2), ',');
    TransformPrimitive primitive;
    // Reads one argument whose unit must be in units, converting it to a stored unit. The first
    // entry of units matters too: it decides how a bare zero is stored.
    const auto number = [&](std::string_view arg, std::initializer_list<const char*> units, float& value,
                            Unit& unit) {
        NumberWithUnit n;
        if (!detail::ParseNumberWithUnit(arg, n)) return false;
        for (const char* allowed : units) {
            if (n.unit != allowed) continue;
            value = n.value;
            if (n.unit == "px") unit = Unit::Px;
            else if (n.unit == "dp") unit = Unit::Dp;
            else if (n.unit == "%") unit = Unit::Percent;
            else if (n.unit == "deg") unit = Unit::Deg;
            else if (n.unit == "rad") {
                unit = Unit::Deg;
                // Angles are kept in degrees, so 3.14159rad is stored as about 180.
                value = static_cast<float>(n.value * 180.0 / 3.14159265358979323846);
            } else if (n.unit.empty()) {
                // A bare zero counts as a length where px is listed first, as for translate2d.
                // Other bare numbers stay plain numbers and the caller decides whether they are
                // allowed.
                unit = (n.value == 0 && std::string_view(*units.begin()) == "px") ? Unit::Px : Unit::Number;
            }
            return true;
        }
        return false;
    };
    if (name == "translate2d" && args.size() == 2) {
        primitive.type = TransformPrimitive::Type::Translate2d;
        for (int i = 0; i < 2; ++i) {
            if (!number(args[i], {"px", "dp", "%", ""}, primitive.values[i], primitive.units[i])) return std::nullopt;
            // Only zero may go without a unit: translate2d(0, 5px) is accepted, translate2d(3,
            // 5px) is not.
            if (primitive.units[i] == Unit::Number && primitive.values[i] != 0) return std::nullopt;
            if (primitive.units[i] == Unit::Number) primitive.units[i] = Unit::Px;
        }
        return primitive;
    }
    if (name == "scale2d" && args.size() == 2) {
        primitive.type = TransformPrimitive::Type::Scale2d;
        // The empty string as sole unit admits plain numbers and nothing else.
        for (int i = 0; i < 2; ++i)
            if (!number(args[i], {""}, primitive.values[i], primitive.units[i])) return std::nullopt;
        return primitive;
    }
    if (name == "rotate2d" && args.size() == 1) {
        primitive.type = TransformPrimitive::Type::Rotate2d;
        if (!number(args[0], {"deg", "rad", ""}, primitive.values[0], primitive.units[0])) return std::nullopt;
        if (primitive.units[0] == Unit::Number && primitive.values[0] != 0) return std::nullopt;
        // Gives a bare zero its unit, and fills the unused second unit as well so that rotations
        // are stored alike.
        primitive.units[0] = primitive.units[1] = Unit::Deg;
        return primitive;
    }
    return std::nullopt;
}

// Strips one pair of matching quotes; text that does not begin with a quote comes back unchanged.
// The result is a view into value, so it must be copied to outlive it.
std::string_view Unquote(std::string_view value, bool& ok) {
    ok = true;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        // A lone quote is both first and last character, so the length is checked too.
        if (value.size() < 2 || value.back() != value.front()) {
            ok = false;
            return {};
        }
        const std::string_view inner = value.substr(1, value.size() - 2);
        // There are no escapes: a quote of the same kind inside is an error, while the other kind
        // is kept as text.
        if (inner.find(value.front()) != std::string_view::npos) ok = false;
        return inner;
    }
    return value;
}

// Expects lower-case input, as the keys are matched exactly.
std::optional<Colourb> LookUpCssName(const std::string& lower) {
    static const std::unordered_map<std::string, Colourb> names = {
        {"black", {0, 0, 0, 255}},       {"silver", {192, 192, 192, 255}}, {"gray", {128, 128, 128, 255}},
        {"grey", {128, 128, 128, 255}},  {"white", {255, 255, 255, 255}},  {"maroon", {128, 0, 0, 255}},
        {"red", {255, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},
        {"fuchsia", {255, 0, 255, 255}}, {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},
        {"olive", {128, 128, 0, 255}},   {"yellow", {255, 255, 0, 255}},   {"navy", {0, 0, 128, 255}},
        {"blue", {0, 0, 255, 255}},      {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
        {"transparent", {0, 0, 0, 0}},   {"whitesmoke", {245, 245, 245, 255}}};
    auto it = names.find(lower);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Gives -1 for anything that is not a hex digit, which callers must check before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Limits before converting, since casting a float outside the byte range is undefined. The negated
// test also sends NaN to 0. Fractions are cut, not rounded.
uint8_t ClampByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

// A channel of rgb(): N% scales 0-100 to 0-255; otherwise the leading integer.
uint8_t ParseChannel(std::string_view item) {
    // The truncated product makes 50% into 127. Text without a number leaves v at 0, so it gives 0
    // and not an error.
    if (!item.empty() && item.back() == '%') {
        float v = 0;
        size_t count = 0;
        detail::ParseLeadingNumber(item.substr(0, item.size() - 1), v, count);
        return ClampByte(std::trunc(v * 2.55f));
    }
    size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
    // Stops taking digits once v reaches 100000, which keeps long input from overflowing; such a
    // value is limited to 255 anyway. A fraction is ignored, so 12.7 gives 12.
    long long v = 0;
    while (i < item.size() && detail::IsDigit(item[i]) && v < 100000) v = v * 10 + (item[i++] - '0');
    if (negative) v = -v;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Alpha is a fraction of one or a percentage: 0.5 and 50% both give 127, and 1 gives 255. Text
// without a number gives 0, which is fully transparent.
uint8_t ParseAlpha(std::string_view item) {
    float v = 0;
    size_t count = 0;
    if (!item.empty() && item.back() == '%') {
        detail::ParseLeadingNumber(item.substr(0, item.size() - 1), v, count);
        return ClampByte(std::trunc(v * 2.55f));
    }
    detail::ParseLeadingNumber(item, v, count);
    return ClampByte(std::trunc(v * 255.0f));
}
} // namespace

// Tries transform, keyword, number, colour and string in that order, each only if accept has its
// flag. The order matters: a string takes nearly any text, so it must come last or it would
// swallow the keywords. On false, out may already have been reset, so callers must not rely on its
// old content.
bool PropertyDefinition::ParseValue(Property& out, std::string_view text) const {
    const std::string_view value = detail::Trim(text);
    if (value.empty()) return false;
    out = Property();
    out.definition = this;
    if (accept & AcceptTransform) {
        // None is stored as an empty transform, not as a null pointer.
        if (detail::ToLowerAscii(value) == "none") {
            out.value = TransformPtr(std::make_shared<Transform>());
            out.unit = Unit::Transform;
            return true;
        }
        auto transform = std::make_shared<Transform>();
        // One bad function fails the whole list, since applying only part of it would give another
        // transform than the one written.
        for (std::string_view token : detail::SplitTokens(value)) {
            auto primitive = ParseTransformPrimitive(token);
            if (!primitive) return false;
            transform->primitives.push_back(*primitive);
        }
        out.value = TransformPtr(std::move(transform));
        out.unit = Unit::Transform;
        return true;
    }
    if (accept & AcceptKeyword) {
        const std::string lower = detail::ToLowerAscii(value);
        // Keywords ignore case in the text but must be lower case in the table. A match stores the
        // list position, or the entry of keyword_values where there is one.
        for (size_t i = 0; i < keywords.size(); ++i) {
            if (keywords[i] == lower) {
                out.value = keyword_values.empty() ? static_cast<int>(i) : keyword_values[i];
                out.unit = Unit::Keyword;
                return true;
            }
        }
    }
    if (accept & (AcceptLength | AcceptPercent | AcceptNumber | AcceptNumericKeyword)) {
        NumberWithUnit n;
        if (detail::ParseNumberWithUnit(value, n)) {
            // Rejects at once, without trying the remaining kinds.
            if (n.value < 0 && !(accept & AcceptNegative)) return false;
            if ((accept & AcceptLength) && (n.unit == "px" || n.unit == "dp")) {
                out.value = n.value;
                out.unit = n.unit == "px" ? Unit::Px : Unit::Dp;
                return true;
            }
            if ((accept & AcceptPercent) && n.unit == "%") {
                out.value = n.value;
                out.unit = Unit::Percent;
                return true;
            }
            // A number without unit has three readings, tried in turn: a plain number, a zero
            // length, or a numeric keyword. Thus opacity takes 0.5, width takes 0 but not 5, and
            // font-weight takes 600.
            if (n.unit.empty()) {
                if (accept & AcceptNumber) {
                    out.value = n.value;
                    out.unit = Unit::Number;
                    return true;
                }
                // Zero needs no unit and is stored as 0px, so later code sees an ordinary length.
                if ((accept & AcceptLength) && n.value == 0) {
                    out.value = 0.0f;
                    out.unit = Unit::Px;
                    return true;
                }
                // Only whole numbers from 1 to 1000 pass; 450.5 and 0 are refused. The number
                // itself is stored under the keyword unit, as with the named weights.
                if ((accept & AcceptNumericKeyword) && n.value >= 1 && n.value <= 1000 &&
                    n.value == std::floor(n.value)) {
                    out.value = static_cast<int>(n.value);
                    out.unit = Unit::Keyword;
                    return true;
                }
            }
        }
    }
    if (accept & AcceptColour) {
        if (auto colour = StyleSheetSpecification::ParseColour(value)) {
            out.value = *colour;
            out.unit = Unit::Colour;
            return true;
        }
    }
    if (accept & AcceptString) {
        bool ok = false;
        const std::string_view s = Unquote(value, ok);
        // Unbalanced quotes, or the same quote within the text, make the value invalid.
        if (!ok) return false;
        out.value = std::string(s);
        out.unit = Unit::String;
        return true;
    }
    return false;
}

namespace StyleSheetSpecification {

// Gives null for the invalid id 0 and for ids past the end, so only a caller with a known valid id
// may skip the check.
const PropertyDefinition* GetProperty(PropertyId id) {
    const size_t index = static_cast<size_t>(id);
    if (index == 0 || index >= kNumPropertyIds) return nullptr;
    return &GetTable().properties[index];
}

// Ignores ASCII case and gives Invalid for an unknown name; shorthand names are not found here.
PropertyId GetPropertyId(std::string_view name) {
    const auto& table = GetTable();
    auto it = table.by_name.find(detail::ToLowerAscii(name));
    return it == table.by_name.end() ? PropertyId::Invalid : it->second;
}

ShorthandId GetShorthandId(std::string_view name) {
    const auto& table = GetTable();
    auto it = table.shorthands.find(detail::ToLowerAscii(name));
    return it == table.shorthands.end() ? ShorthandId::Invalid : it->second;
}

// Returns a reference in every case; an invalid id gets a static empty string, so no caller holds
// a dangling one.
const std::string& GetPropertyName(PropertyId id) {
    static const std::string empty;
    const PropertyDefinition* d = GetProperty(id);
    return d ? d->name : empty;
}

// Gives the value ParseValue would store, so bold for font-weight gives 700. Unlike there, the
// keyword is compared as it stands and must be lower case. An unknown id or keyword gives -1.
int GetKeywordIndex(PropertyId id, std::string_view keyword) {
    const PropertyDefinition* d = GetProperty(id);
    if (!d) return -1;
    for (size_t i = 0; i < d->keywords.size(); ++i)
        if (d->keywords[i] == keyword) return d->keyword_values.empty() ? static_cast<int>(i) : d->keyword_values[i];
    return -1;
}

const std::vector<std::string>& GetKeywords(PropertyId id) {
    static const std::vector<std::string> none;
    const PropertyDefinition* d = GetProperty(id);
    return d ? d->keywords : none;
}

namespace {
// Returns false so that callers can report and leave in one statement. A null error drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Parses 1-4 box values (top right bottom left, CSS order) into four properties.
bool ParseBox(PropertyDictionary& out, std::string_view value, const PropertyId ids[4], std::string* error) {
    const auto tokens = detail::SplitTokens(value);
    if (tokens.empty() || tokens.size() > 4) return Fail(error, "expected one to four values");
    // Row n - 1 tells which of n values each side takes. With 4px 8px the row is 0 1 0 1: top and
    // bottom get 4px, right and left 8px. With three values the left side repeats the right one.
    static const int pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    Property parsed[4];
    for (size_t i = 0; i < tokens.size(); ++i)
        if (!GetProperty(ids[i])->ParseValue(parsed[i], tokens[i]))
            return Fail(error, "invalid value '" + std::string(tokens[i]) + "'");
    for (int i = 0; i < 4; ++i) {
        Property p = parsed[pick[tokens.size() - 1][i]];
        // The copy still points to the definition of the side it was parsed for, so it is set to
        // the side that receives it.
        p.definition = GetProperty(ids[i]);
        out[ids[i]] = p;
    }
    return true;
}
} // namespace

// Parses one declaration into dictionary, replacing earlier entries for the same properties.
// Returns false with a message in error, if given, for an unknown name or a bad value.
bool ParsePropertyDeclaration(PropertyDictionary& dictionary, std::string_view name, std::string_view value,
                              std::string* error) {
    const std::string_view trimmed = detail::Trim(value);
    if (const PropertyId id = GetPropertyId(name); id != PropertyId::Invalid) {
        Property property;
        if (!GetProperty(id)->ParseValue(property, trimmed))
            return Fail(error, "invalid value '" + std::string(trimmed) + "' for property '" + std::string(name) + "'");
        dictionary[id] = std::move(property);
        return true;
    }
    // Shorthand results gather here and reach the dictionary only after every part has parsed, so
    // a bad last value cannot leave half a shorthand behind.
    PropertyDictionary out;
    // Stores only on success, so a failed try leaves out unchanged; the flex case relies on this
    // to try a second reading.
    const auto set = [&](PropertyId id, std::string_view text) {
        Property property;
        if (!GetProperty(id)->ParseValue(property, text)) return false;
        out[id] = std::move(property);
        return true;
    };
    const auto bad = [&] {
        return Fail(error, "invalid value '" + std::string(trimmed) + "' for property '" + std::string(name) + "'");
    };
    switch (GetShorthandId(name)) {
    case ShorthandId::Margin: {
        static const PropertyId ids[4] = {Id::MarginTop, Id::MarginRight, Id::MarginBottom, Id::MarginLeft};
        // The message of ParseBox is dropped in favour of bad(), which names the property and
        // quotes the whole value.
        if (!ParseBox(out, trimmed, ids, nullptr)) return bad();
        break;
    }
    case ShorthandId::Padding: {
        static const PropertyId ids[4] = {Id::PaddingTop, Id::PaddingRight, Id::PaddingBottom, Id::PaddingLeft};
        if (!ParseBox(out, trimmed, ids, nullptr)) return bad();
        break;
    }
    case ShorthandId::BorderRadius: {
        static const PropertyId ids[4] = {Id::BorderTopLeftRadius, Id::BorderTopRightRadius,
                                          Id::BorderBottomRightRadius, Id::BorderBottomLeftRadius};
        if (!ParseBox(out, trimmed, ids, nullptr)) return bad();
        break;
    }
    case ShorthandId::Border: {
        // A width and/or a colour, for all four sides.
        const auto tokens = detail::SplitTokens(trimmed);
        bool have_width = false, have_colour = false;
        if (tokens.empty() || tokens.size() > 2) return bad();
        // The parts may come in either order, so 1px red equals red 1px. Two widths or two colours
        // fail, because each kind is taken once. A part left out is not set, so border: 1px leaves
        // the colour entries alone.
        for (std::string_view token : tokens) {
            Property p;
            if (!have_width && GetProperty(Id::BorderTopWidth)->ParseValue(p, token)) {
                for (Id id : {Id::BorderTopWidth, Id::BorderRightWidth, Id::BorderBottomWidth, Id::BorderLeftWidth}) {
                    p.definition = GetProperty(id);
                    out[id] = p;
                }
                have_width = true;
            } else if (!have_colour && GetProperty(Id::BorderTopColor)->ParseValue(p, token)) {
                for (Id id : {Id::BorderTopColor, Id::BorderRightColor, Id::BorderBottomColor, Id::BorderLeftColor}) {
                    p.definition = GetProperty(id);
                    out[id] = p;
                }
                have_colour = true;
            } else {
                return bad();
            }
        }
        break;
    }
    case ShorthandId::Background:
        if (!set(Id::BackgroundColor, trimmed)) return bad();
        break;
    case ShorthandId::Flex: {
        const auto tokens = detail::SplitTokens(trimmed);
        // The whole text is compared here, since none and auto are complete flex values only when
        // they stand alone.
        const std::string lower = detail::ToLowerAscii(trimmed);
        if (lower == "none") {
            if (!set(Id::FlexGrow, "0") || !set(Id::FlexShrink, "0") || !set(Id::FlexBasis, "auto")) return bad();
        } else if (lower == "auto") {
            if (!set(Id::FlexGrow, "1") || !set(Id::FlexShrink, "1") || !set(Id::FlexBasis, "auto")) return bad();
        } else if (tokens.size() == 1) {
            // A single number is the grow factor: flex: 2 means grow 2, shrink 1, basis 0. The
            // basis 0 is stored as 0px.
            if (!set(Id::FlexGrow, tokens[0]) || !set(Id::FlexShrink, "1") || !set(Id::FlexBasis, "0")) return bad();
        } else if (tokens.size() == 2) {
            // "grow shrink" or "grow basis".
            if (!set(Id::FlexGrow, tokens[0])) return bad();
            // Shrink is tried first, so a bare 0 is read as shrink: 1 0 gives shrink 0 and basis
            // 0. With 1 50px the unit makes shrink fail, and 50px becomes the basis while shrink
            // is 1.
            if (set(Id::FlexShrink, tokens[1])) {
                set(Id::FlexBasis, "0");
            } else if (set(Id::FlexBasis, tokens[1])) {
                set(Id::FlexShrink, "1");
            } else {
                return bad();
            }
        } else if (tokens.size() == 3) {
            if (!set(Id::FlexGrow, tokens[0]) || !set(Id::FlexShrink, tokens[1]) || !set(Id::FlexBasis, tokens[2]))
                return bad();
        } else {
            return bad();
        }
        break;
    }
    case ShorthandId::Gap: {
        const auto tokens = detail::SplitTokens(trimmed);
        if (tokens.size() == 1) {
            // One value serves both gaps; with two, the row gap comes first.
            if (!set(Id::RowGap, tokens[0]) || !set(Id::ColumnGap, tokens[0])) return bad();
        } else if (tokens.size() == 2) {
            if (!set(Id::RowGap, tokens[0]) || !set(Id::ColumnGap, tokens[1])) return bad();
        } else {
            return bad();
        }
        break;
    }
    default: return Fail(error, "unknown property '" + std::string(name) + "'");
    }
    for (auto& [id, property] : out) dictionary[id] = std::move(property);
    return true;
}

// Installs a parser in place of the built-in one; an empty function brings the built-in one back.
// The copy is made before locking so that the lock covers only the pointer change.
void SetColourParser(ColourParser parser) {
    auto& hook = GetColourHook();
    std::shared_ptr<const ColourParser> installed;
    if (parser) installed = std::make_shared<const ColourParser>(std::move(parser));
    std::lock_guard lock(hook.mutex);
    hook.parser = std::move(installed);
}

std::optional<Colourb> ParseColour(std::string_view value) {
    std::shared_ptr<const ColourParser> parser;
    {
        auto& hook = GetColourHook();
        std::lock_guard lock(hook.mutex);
        // Takes a share of the parser and calls it after the lock is released. The parser may then
        // call SetColourParser without deadlock, and it stays alive if another thread replaces it
        // meanwhile.
        parser = hook.parser;
    }
    // The answer of an installed parser is final: a nullopt does not fall back to the built-in
    // one. A parser that wants the fallback can call ParseBuiltinColour itself.
    if (parser) return (*parser)(value);
    return ParseBuiltinColour(value);
}

// Reads # colours, rgb() and rgba(), and a short list of names. Surrounding space is not removed
// here; ParseValue trims before it calls.
std::optional<Colourb> ParseBuiltinColour(std::string_view value) {
    if (value.empty()) return std::nullopt;
    if (value[0] == '#') {
        const size_t n = value.size();
        // Lengths include the #: three or four single digits, or three or four pairs.
        if (n != 4 && n != 5 && n != 7 && n != 9) return std::nullopt;
        const bool short_form = n <= 5;
        const size_t channels = short_form ? n - 1 : (n - 1) / 2;
        uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < channels; ++i) {
            int hi, lo;
            if (short_form) {
                // A single digit is doubled: in #f80 the 8 becomes 88, that is 8 * 16 + 8 = 136.
                // Without alpha digits the preset 255 stays.
                hi = lo = HexDigit(value[1 + i]);
            } else {
                hi = HexDigit(value[1 + 2 * i]);
                lo = HexDigit(value[2 + 2 * i]);
            }
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Colourb{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    if (value.substr(0, 3) == "rgb") {
        const size_t open = value.find('(');
        if (open == std::string_view::npos) return std::nullopt;
        std::string_view inner = value.substr(open + 1);
        // The closing parenthesis is optional and whatever follows it is ignored.
        if (const size_t close = inner.rfind(')'); close != std::string_view::npos) inner = inner.substr(0, close);
        std::vector<std::string_view> items;
        size_t start = 0;
        // Runs one step past the end so that the last item is closed like the others. Empty items
        // are kept and count towards the total.
        for (size_t i = 0; i <= inner.size(); ++i) {
            if (i == inner.size() || inner[i] == ',') {
                items.push_back(detail::Trim(inner.substr(start, i - start)));
                start = i + 1;
            }
        }
        // The fourth letter alone decides how many items are needed: rgb with four or rgba with
        // three is refused.
        const bool has_alpha = value.size() > 3 && value[3] == 'a';
        if (items.size() != (has_alpha ? 4u : 3u)) return std::nullopt;
        Colourb colour{ParseChannel(items[0]), ParseChannel(items[1]), ParseChannel(items[2]), 255};
        if (has_alpha) colour.alpha = ParseAlpha(items[3]);
        return colour;
    }
    return LookUpCssName(detail::ToLowerAscii(value));
}

} // namespace StyleSheetSpecification
} // namespace docui
