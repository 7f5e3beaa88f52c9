/*
 * Reads and writes named lights as JSON, each with a description and its own enabled flag. The
 * preset checks the outer members of each list element and leaves the inner fields to the
 * description, which fills in a default for those that are absent. Reading adds to the lights
 * already held, and a repeated name replaces the earlier light.
 */
#include "qeld/preset_lights.h"

#include <cstdio>

#include "qeld/json_fields.h"

namespace QELD {

using nlohmann::json;
using namespace json_fields;

void LightDescription::fromJson(const json& object) {
    requireObject(object);
    // Stores the fallback before looking for the member, so a reused description keeps no old
    // vector when the name is absent.
    auto vec3 = [&](const char* name, float3& v, float3 fallback) {
        v = fallback;
        const auto it = object.find(name);
        if (it != object.end()) Vec3::fromJson(*it, v);
    };
    vec3("position", position, {0, 0, 0});
    // The default direction has length 10; it is not a unit vector and is not normalised here.
    vec3("direction", direction, {0, -10, 0});
    vec3("diffuseColor", diffuseColor, {1, 1, 1});
    attenuationRadius = read<float>(object, "attenuationRadius", 500.0f);
    pointRadius = read<float>(object, "pointRadius", 5.0f);
    spotFalloffCosine = read<float>(object, "spotFalloffCosine", 1.0f);
    spotMaxCosine = read<float>(object, "spotMaxCosine", 1.0f);
    vec3("specularColor", specularColor, {0.5f, 0.5f, 0.5f});
    shadowOffset = read<float>(object, "shadowOffset", 5.0f);
    attenuationExponent = read<float>(object, "attenuationExponent", 1.0f);
    flickerIntensity = read<float>(object, "flickerIntensity", 0.0f);
    // The default sets bit 0 alone, which puts the light in one group.
    groupBits = read<uint32_t>(object, "groupBits", 1);
}

// Discards whatever the object held, so only the fields below remain in it.
void LightDescription::toJson(json& object) const {
    object = json::object();
    Vec3::toJson(object["position"], position);
    Vec3::toJson(object["direction"], direction);
    Vec3::toJson(object["diffuseColor"], diffuseColor);
    object["attenuationRadius"] = attenuationRadius;
    object["pointRadius"] = pointRadius;
    object["spotFalloffCosine"] = spotFalloffCosine;
    object["spotMaxCosine"] = spotMaxCosine;
    Vec3::toJson(object["specularColor"], specularColor);
    object["shadowOffset"] = shadowOffset;
    object["attenuationExponent"] = attenuationExponent;
    object["flickerIntensity"] = flickerIntensity;
    object["groupBits"] = groupBits;
}

bool PresetLights::fromJson(const json& object) {
    if (!readEnabled(object)) return false;
    const auto list = object.find("lights");
    // A missing list makes the load fail, while an empty one succeeds and adds no lights.
    if (list == object.end()) return false;
    for (const json& element : *list) {
        // The lookups below use the const operator[], which requires the key to exist, so
        // incomplete objects are skipped first. An element that is no object passes this test and
        // makes the first lookup throw.
        if (element.is_object() &&
            (!element.contains("name") || !element.contains("description") || !element.contains("enabled"))) {
            std::fprintf(stderr, "[WARN] Skipped a light without \"name\", \"description\" or \"enabled\"\n");
            continue;
        }
        const std::string name = element["name"].get<std::string>();
        if (name.empty()) continue;
        // Built apart from the map, so a description or flag that throws leaves no half-read light
        // behind. Lights stored from earlier elements stay.
        Light light;
        light.description.fromJson(element["description"]);
        light.enabled = element["enabled"].get<bool>();
        lights[name] = light;
    }
    return true;
}

bool PresetLights::toJson(json& object) const {
    if (!object.is_object()) object = json::object();
    writeEnabled(object);
    for (const auto& [name, light] : lights) {
        json element = json::object();
        element["name"] = name;
        // The lookup creates a null member, which the description then turns into an object.
        light.description.toJson(element["description"]);
        element["enabled"] = light.enabled;
        object["lights"].push_back(element);
    }
    return true;
}

} // namespace QELD
