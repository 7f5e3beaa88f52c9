/*
 * Converts engine values to and from JSON: a preset's enabled flag, float vectors as plain arrays,
 * and tile and texture load records as ordered objects. Vectors and the flag go both ways, while
 * the load records are only written here.
 */
#include "qeld/preset_base.h"

namespace QELD {

using nlohmann::json;

// A missing key loads as false; a value of the wrong type makes value() throw, so false is never
// returned.
bool PresetBase::readEnabled(const json& object) {
    enabled = object.value("enabled", false);
    return true;
}

bool PresetBase::writeEnabled(json& object) const {
    object["enabled"] = enabled;
    return true;
}

void Vec3::toJson(json& value, const float3& v) { value = json::array({double(v.x), double(v.y), double(v.z)}); }

// at() throws on a short array, leaving v with the components already assigned. Extra elements are
// ignored.
void Vec3::fromJson(const json& value, float3& v) {
    v.x = value.at(0).get<float>();
    v.y = value.at(1).get<float>();
    v.z = value.at(2).get<float>();
}

void Vec4::toJson(json& value, const float4& v) {
    value = json::array({double(v.x), double(v.y), double(v.z), double(v.w)});
}

void Vec4::fromJson(const json& value, float4& v) {
    for (int i = 0; i < 4; i++) {
        v[i] = value.at(i).get<float>();
    }
}

void to_json(nlohmann::ordered_json& value, const LoadTile& tile) {
    // ordered_json keeps insertion order, so the order of these assignments is the order in the
    // output.
    value = nlohmann::ordered_json::object();
    value["fmt"] = unsigned(tile.fmt);
    value["siz"] = unsigned(tile.siz);
    value["line"] = unsigned(tile.line);
    value["tmem"] = unsigned(tile.tmem);
    value["palette"] = unsigned(tile.palette);
    value["cms"] = unsigned(tile.cms);
    value["cmt"] = unsigned(tile.cmt);
    value["masks"] = unsigned(tile.masks);
    value["maskt"] = unsigned(tile.maskt);
    value["shifts"] = unsigned(tile.shifts);
    value["shiftt"] = unsigned(tile.shiftt);
    value["uls"] = unsigned(tile.uls);
    value["ult"] = unsigned(tile.ult);
    value["lrs"] = unsigned(tile.lrs);
    value["lrt"] = unsigned(tile.lrt);
}

void to_json(nlohmann::ordered_json& value, const LoadTexture& texture) {
    value = nlohmann::ordered_json::object();
    value["address"] = unsigned(texture.address);
    value["fmt"] = unsigned(texture.fmt);
    value["siz"] = unsigned(texture.siz);
    value["width"] = unsigned(texture.width);
}

} // namespace QELD
