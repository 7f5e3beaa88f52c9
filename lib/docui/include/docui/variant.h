#pragma once
#include <docui/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace docui {

struct Transform;
using TransformPtr = std::shared_ptr<const Transform>;

/// Value of an attribute, an event parameter or a property.
class Variant {
public:
    enum class Type : uint8_t { None, Bool, Int, Float, String, Colour, Transform };

    Variant() = default;
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(v) {}
    Variant(float v) : value_(v) {}
    Variant(double v) : value_(static_cast<float>(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(Colourb v) : value_(v) {}
    Variant(TransformPtr v) : value_(std::move(v)) {}

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNone() const { return value_.index() == 0; }

    /// The value converted to T, or fallback when it has no such form. Numbers convert among
    /// each other and to and from their decimal text; bools are 0/1, "true"/"false".
    template <typename T> T Get(T fallback = T()) const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    std::variant<std::monostate, bool, int, float, std::string, Colourb, TransformPtr> value_;
};

template <> bool Variant::Get<bool>(bool) const;
template <> int Variant::Get<int>(int) const;
template <> float Variant::Get<float>(float) const;
template <> std::string Variant::Get<std::string>(std::string) const;
template <> Colourb Variant::Get<Colourb>(Colourb) const;
template <> TransformPtr Variant::Get<TransformPtr>(TransformPtr) const;

/// Named values: element attributes, event parameters.
using Dictionary = std::unordered_map<std::string, Variant>;

} // namespace docui
