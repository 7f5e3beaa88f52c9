#pragma once
// The base every renderer preset shares, the JSON form of float vectors in presets, and the
// records of a texture-dump load. Errors are the JSON library's exceptions.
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

/// One tile descriptor of a texture load.
struct LoadTile {
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t line = 0;
    uint16_t tmem = 0;
    uint8_t palette = 0;
    uint8_t cms = 0;
    uint8_t cmt = 0;
    uint8_t masks = 0;
    uint8_t maskt = 0;
    uint8_t shifts = 0;
    uint8_t shiftt = 0;
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};

/// The texture image a load reads from.
struct LoadTexture {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
};

/// Objects with the members in declaration order, each an unsigned number.
void to_json(nlohmann::ordered_json& value, const LoadTile& tile);
void to_json(nlohmann::ordered_json& value, const LoadTexture& texture);

} // namespace QELD
