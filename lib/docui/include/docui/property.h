#pragma once
#include <docui/variant.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace docui {

/// Unit of a property value. Unknown is "no value": a local property with it is skipped by
/// the cascade, as if it were not set.
enum class Unit : uint8_t {
    Unknown = 0,
    Keyword, ///< int: index into the property's keyword list (font-weight: the weight itself)
    String,  ///< std::string
    Number,  ///< float without unit
    Px,      ///< float, pixels
    Dp,      ///< float, density-independent pixels (times the context's dp ratio)
    Percent, ///< float, percent of the property's reference length
    Deg,     ///< float, degrees (transform angles)
    Colour,  ///< Colourb
    Transform ///< TransformPtr
};

// Every property, in id order. The id of a property is its position (from 1) and fits in a u8.
#define DOCUI_PROPERTY_LIST(X)                                                                  \
    X(Display, "display") X(Position, "position") X(Visibility, "visibility")                    \
    X(Left, "left") X(Top, "top") X(Right, "right") X(Bottom, "bottom")                          \
    X(Width, "width") X(Height, "height") X(MinWidth, "min-width") X(MaxWidth, "max-width")      \
    X(MinHeight, "min-height") X(MaxHeight, "max-height")                                        \
    X(MarginTop, "margin-top") X(MarginRight, "margin-right") X(MarginBottom, "margin-bottom")   \
    X(MarginLeft, "margin-left")                                                                 \
    X(PaddingTop, "padding-top") X(PaddingRight, "padding-right")                                \
    X(PaddingBottom, "padding-bottom") X(PaddingLeft, "padding-left")                            \
    X(BorderTopWidth, "border-top-width") X(BorderRightWidth, "border-right-width")              \
    X(BorderBottomWidth, "border-bottom-width") X(BorderLeftWidth, "border-left-width")          \
    X(BorderTopColor, "border-top-color") X(BorderRightColor, "border-right-color")              \
    X(BorderBottomColor, "border-bottom-color") X(BorderLeftColor, "border-left-color")          \
    X(BorderTopLeftRadius, "border-top-left-radius")                                             \
    X(BorderTopRightRadius, "border-top-right-radius")                                           \
    X(BorderBottomRightRadius, "border-bottom-right-radius")                                     \
    X(BorderBottomLeftRadius, "border-bottom-left-radius")                                       \
    X(BoxSizing, "box-sizing") X(BackgroundColor, "background-color") X(Color, "color")          \
    X(ImageColor, "image-color") X(Opacity, "opacity") X(Cursor, "cursor")                       \
    X(PointerEvents, "pointer-events") X(OverflowX, "overflow-x") X(OverflowY, "overflow-y")     \
    X(FlexDirection, "flex-direction") X(JustifyContent, "justify-content")                      \
    X(AlignItems, "align-items") X(FlexGrow, "flex-grow") X(FlexShrink, "flex-shrink")           \
    X(FlexBasis, "flex-basis") X(RowGap, "row-gap") X(ColumnGap, "column-gap")                   \
    X(FontFamily, "font-family") X(FontSize, "font-size") X(FontWeight, "font-weight")           \
    X(FontStyle, "font-style") X(LetterSpacing, "letter-spacing") X(LineHeight, "line-height")   \
    X(TextAlign, "text-align") X(WhiteSpace, "white-space") X(TextTransform, "text-transform")   \
    X(Drag, "drag") X(TabIndex, "tab-index") X(Focus, "focus")                                   \
    X(NavUp, "nav-up") X(NavRight, "nav-right") X(NavDown, "nav-down") X(NavLeft, "nav-left")    \
    X(Transform, "transform") X(OverflowWrap, "overflow-wrap") X(TextOverflow, "text-overflow")

enum class PropertyId : uint8_t {
    Invalid = 0,
#define DOCUI_X(id, name) id,
    DOCUI_PROPERTY_LIST(DOCUI_X)
#undef DOCUI_X
        NumProperties
};
constexpr size_t kNumPropertyIds = static_cast<size_t>(PropertyId::NumProperties);
static_assert(kNumPropertyIds <= 256, "property ids must fit in a u8");

/// Shorthands expand into several properties when a declaration is parsed.
enum class ShorthandId : uint8_t { Invalid = 0, Margin, Padding, Border, BorderRadius, Background, Flex, Gap,
                                   NumShorthands };

class PropertyDefinition;

/// Where a property was declared, for messages.
struct PropertySource {
    std::string url;
    int line = 0;
};

/// A property value: the value, its unit and where it came from. Two properties are equal when
/// their value and unit are equal.
struct Property {
    Property() = default;
    Property(Variant v, Unit u, int specificity = -1);

    Variant value;
    Unit unit = Unit::Unknown;
    int specificity = -1;
    const PropertyDefinition* definition = nullptr;
    int parser_index = -1;
    std::shared_ptr<const PropertySource> source;

    /// The value as text, e.g. "10dp", "auto" (needs the definition's keyword list), "#ff0000ff".
    std::string ToString(PropertyId id) const;

    friend bool operator==(const Property& a, const Property& b) { return a.unit == b.unit && a.value == b.value; }
};

/// Properties by id, ordered by id.
using PropertyDictionary = std::map<PropertyId, Property>;

/// One transform primitive. Translation values have px, dp or percent units (percent of the
/// element's own border box); scale values are numbers; the rotation angle is in degrees.
struct TransformPrimitive {
    enum class Type : uint8_t { Translate2d, Scale2d, Rotate2d };
    Type type = Type::Translate2d;
    float values[2] = {0, 0};
    Unit units[2] = {Unit::Px, Unit::Px};
    friend bool operator==(const TransformPrimitive& a, const TransformPrimitive& b);
};

/// An ordered list of transform primitives, applied about the centre of the border box.
struct Transform {
    std::vector<TransformPrimitive> primitives;
    friend bool operator==(const Transform& a, const Transform& b) = default;
};

} // namespace docui
