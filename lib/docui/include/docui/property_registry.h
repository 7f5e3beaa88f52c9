#pragma once
#include <docui/property.h>
#include <docui/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

/// What a property accepts and how it takes part in the cascade.
class PropertyDefinition {
public:
    enum Accept : uint32_t {
        AcceptKeyword = 1 << 0,        ///< one of the keyword list
        AcceptLength = 1 << 1,         ///< px, dp or a unitless 0
        AcceptPercent = 1 << 2,        ///< N%
        AcceptNumber = 1 << 3,         ///< unitless number
        AcceptColour = 1 << 4,         ///< through the colour parser
        AcceptString = 1 << 5,         ///< quoted string or bare words
        AcceptTransform = 1 << 6,      ///< none or a list of translate2d/scale2d/rotate2d
        AcceptNumericKeyword = 1 << 7, ///< a number stored as a keyword (font-weight)
        AcceptNegative = 1 << 8,       ///< lengths and numbers may be below zero
    };

    PropertyId id = PropertyId::Invalid;
    std::string name;
    uint32_t accept = 0;
    /// Keywords in index order; for numeric keywords the names map to the listed values.
    std::vector<std::string> keywords;
    std::vector<int> keyword_values;
    bool inherited = false;
    /// A change of the computed value needs a new layout (colour, opacity and transform do not).
    bool affects_layout = true;

    /// Parses a value text into a property of this definition; false when it is not valid.
    bool ParseValue(Property& out, std::string_view value) const;
};

/// Replacement colour parser: the colour of a value text, or nothing when it is no colour.
using ColourParser = std::function<std::optional<Colourb>(std::string_view value)>;

/// The process-wide table of properties and shorthands, and the colour parser hook.
namespace StyleSheetSpecification {

/// Definition of a property id, or null for an invalid id.
const PropertyDefinition* GetProperty(PropertyId id);
/// Property id of a name, or PropertyId::Invalid.
PropertyId GetPropertyId(std::string_view name);
ShorthandId GetShorthandId(std::string_view name);
const std::string& GetPropertyName(PropertyId id);

/// Index of a keyword in the property's keyword list, or -1.
int GetKeywordIndex(PropertyId id, std::string_view keyword);
/// The property's keyword list in index order (empty for properties without keywords).
const std::vector<std::string>& GetKeywords(PropertyId id);

/// Parses one declaration (a property or a shorthand) into dictionary. On failure nothing is
/// added and error (if given) receives the reason.
bool ParsePropertyDeclaration(PropertyDictionary& dictionary, std::string_view name, std::string_view value,
                              std::string* error = nullptr);

/// Installs a replacement colour parser for every colour value parsed from now on, in style
/// sheets and in SetProperty by text; an empty function restores the built-in parser. Safe to
/// call from any thread.
void SetColourParser(ColourParser parser);
/// Parses a colour with the installed parser.
std::optional<Colourb> ParseColour(std::string_view value);
/// The built-in parser: #rgb, #rgba, #rrggbb, #rrggbbaa; rgb(r, g, b) and rgba(r, g, b, a) in
/// lower case, channels 0-255 or N%, alpha 0-1 or N%; the CSS basic colour names in any case.
std::optional<Colourb> ParseBuiltinColour(std::string_view value);

} // namespace StyleSheetSpecification
} // namespace docui
