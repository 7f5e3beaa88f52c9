#pragma once
// Reading preset members with the JSON library's own type errors.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace QELD::json_fields {

using nlohmann::json;

inline void requireObject(const json& value) {
    if (!value.is_object())
        throw json::type_error::create(306, "cannot use value() with " + std::string(value.type_name()), &value);
}

/// A 64-bit member takes any number but not a boolean.
inline uint64_t toU64(const json& value) {
    if (!value.is_number())
        throw json::type_error::create(302, "type must be number, but is " + std::string(value.type_name()), &value);
    return value.get<uint64_t>();
}

inline uint64_t readU64(const json& object, const char* key, uint64_t fallback) {
    requireObject(object);
    const auto it = object.find(key);
    return it == object.end() ? fallback : toU64(*it);
}

template <typename T>
T read(const json& object, const char* key, T fallback) {
    requireObject(object);
    return object.value(key, fallback);
}

inline std::string readString(const json& object, const char* key) {
    requireObject(object);
    return object.value(key, std::string());
}

} // namespace QELD::json_fields
