/*
 * Compares transform primitives and writes property values back as style text. ToString chooses
 * the form by the unit, and for keywords it asks the registry for the names that belong to the
 * given property id.
 */
#include <docui/property.h>
#include <docui/property_registry.h>

#include <cstdio>

namespace docui {

Property::Property(Variant v, Unit u, int specificity)
    : value(std::move(v)), unit(u), specificity(specificity) {}

// A rotation uses only the first value and unit, so the second slot is ignored for it.
bool operator==(const TransformPrimitive& a, const TransformPrimitive& b) {
    if (a.type != b.type) return false;
    const int count = a.type == TransformPrimitive::Type::Rotate2d ? 1 : 2;
    for (int i = 0; i < count; ++i)
        if (a.values[i] != b.values[i] || a.units[i] != b.units[i]) return false;
    return true;
}

namespace {
// Six significant digits hide float noise: 0.1f prints as 0.1, not 0.100000001.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
    return buffer;
}

const char* UnitSuffix(Unit unit) {
    switch (unit) {
    case Unit::Px: return "px";
    case Unit::Dp: return "dp";
    case Unit::Percent: return "%";
    case Unit::Deg: return "deg";
    default: return "";
    }
}
} // namespace

std::string Property::ToString(PropertyId id) const {
    switch (unit) {
    case Unit::Keyword: {
        // The number is a position in the keyword list unless the definition has keyword_values.
        // Then it is the value itself, so a bold font-weight prints as 700. A position outside the
        // list is also printed as a number.
        const int index = value.Get<int>(-1);
        const PropertyDefinition* d = StyleSheetSpecification::GetProperty(id);
        if (d && !d->keyword_values.empty()) return std::to_string(index);
        if (d && index >= 0 && static_cast<size_t>(index) < d->keywords.size()) return d->keywords[index];
        return std::to_string(index);
    }
    case Unit::String: return "\"" + value.Get<std::string>() + "\"";
    case Unit::Number: return Number(value.Get<float>());
    case Unit::Px:
    case Unit::Dp:
    case Unit::Percent:
    case Unit::Deg: return Number(value.Get<float>()) + UnitSuffix(unit);
    case Unit::Colour: return value.Get<std::string>();
    case Unit::Transform: {
        const TransformPtr transform = value.Get<TransformPtr>();
        // A null pointer and an empty list both mean no transform.
        if (!transform || transform->primitives.empty()) return "none";
        std::string out;
        for (const auto& p : transform->primitives) {
            if (!out.empty()) out += ' ';
            switch (p.type) {
            case TransformPrimitive::Type::Translate2d:
                out += "translate2d(" + Number(p.values[0]) + UnitSuffix(p.units[0]) + ", " + Number(p.values[1]) +
                       UnitSuffix(p.units[1]) + ")";
                break;
            case TransformPrimitive::Type::Scale2d:
                out += "scale2d(" + Number(p.values[0]) + ", " + Number(p.values[1]) + ")";
                break;
            // No unit is looked up here because the parser stores angles in degrees, also those
            // written in rad.
            case TransformPrimitive::Type::Rotate2d: out += "rotate2d(" + Number(p.values[0]) + "deg)"; break;
            }
        }
        return out;
    }
    default: return "";
    }
}

} // namespace docui
