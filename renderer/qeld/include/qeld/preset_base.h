#pragma once
// The base every renderer preset shares, the JSON form of float vectors in presets, and the
// image record of a texture-dump load. Errors are the JSON library's exceptions.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "qeld/math_types.h"

namespace QELD {

class PresetBase {
public:
    virtual ~PresetBase() = default;
    /// Reads "enabled" (false when missing); throws on a value that is not an object or a
    /// flag that is not a boolean.
    virtual bool readEnabled(const nlohmann::json& object);
    virtual bool writeEnabled(nlohmann::json& object) const;

    bool enabled = false;
};

/// Vectors of three floats as arrays of three numbers.
struct Vec3 {
    static void toJson(nlohmann::json& value, const float3& v);
    /// Reads elements 0 to 2 in order; a short array throws after the elements before it are set.
    static void fromJson(const nlohmann::json& value, float3& v);
};

struct Vec4 {
    static void toJson(nlohmann::json& value, const float4& v);
    static void fromJson(const nlohmann::json& value, float4& v);
};

/// The texture image a load reads from.
struct LoadTexture {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
};

/// An object with the members in declaration order, each an unsigned number.
void to_json(nlohmann::ordered_json& value, const LoadTexture& texture);

} // namespace QELD
