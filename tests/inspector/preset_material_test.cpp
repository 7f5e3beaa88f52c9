/*
 * Checks a material preset's JSON form: a nested description plus light settings, a light preset
 * name and an interpolation flag. The description decides how far reading goes: without it,
 * fromJson stops after enabled and returns false. With it, members missing from the text fall back
 * to their defaults instead of keeping old values. On a wrong type the read throws, and the
 * description is then either replaced whole or left as it was.
 */
#include <gtest/gtest.h>

#include "qeld/preset_material.h"

namespace {

using nlohmann::json;
using QELD::PresetMaterial;

// The text offers lightScale 5, but without a description it isn't read and the old 3 stays.
TEST(PresetMaterial, WithoutDescriptionOnlyEnabledChanges) {
    PresetMaterial preset;
    preset.lightScale = 3;
    preset.lightPresetName = "keep";
    EXPECT_FALSE(preset.fromJson(json::parse(R"({"enabled":true,"lightScale":5})")));
    EXPECT_TRUE(preset.enabled);
    EXPECT_EQ(preset.lightScale, 3);
    EXPECT_EQ(preset.lightPresetName, "keep");
}

TEST(PresetMaterial, EmptyObjectsReadTheDefaults) {
    PresetMaterial preset;
    preset.description.uvDetailScale = 4;
    preset.lightScale = 7;
    preset.interpolationEnabled = false;
    ASSERT_TRUE(preset.fromJson(json::parse(R"({"description":{}})")));
    EXPECT_EQ(preset.description, QELD::MaterialDescription{});
    // The comparison above would still pass if a default changed in the struct and the reader
    // alike, so these lines pin the values themselves.
    EXPECT_EQ(preset.description.uvDetailScale, 0);
    EXPECT_EQ(preset.description.specularColor, (QELD::float3{1, 1, 1}));
    EXPECT_EQ(preset.description.specularExponent, 1);
    EXPECT_EQ(preset.description.solidAlphaMultiplier, 1);
    EXPECT_EQ(preset.description.shadowAlphaMultiplier, 1);
    EXPECT_EQ(preset.lightScale, 1);
    EXPECT_TRUE(preset.interpolationEnabled);
    // enabled is missing from the text and reads as false.
    EXPECT_FALSE(preset.enabled);
}

TEST(PresetMaterial, WritesSortedMembersAndRoundTrips) {
    PresetMaterial preset;
    preset.enabled = true;
    preset.description.reflectionFactor = 0.25f;
    preset.description.specularColor = {0.5f, 2, 3};
    preset.description.selfLight = {1, 0, 0.5f};
    preset.description.diffuseColorMix = {1, 2, 3, 4};
    // This value and the one below need all 32 bits unsigned. A float could not hold 0x80000001
    // exactly, so a detour through one would break the comparison at the end.
    preset.description.lightGroupMaskBits = 0x80000001u;
    preset.description.enabledAttributes = 0xFFFFFFFFu;
    preset.description.depthDecalBias = -2;
    preset.lightPresetName = "lamp";
    preset.lightPrimColorTint = 0.5f;
    preset.lightScale = 2;
    preset.interpolationEnabled = false;
    json out;
    ASSERT_TRUE(preset.toJson(out));
    std::vector<std::string> keys;
    // items() walks the object in its sorted order, so this list checks the names and their order
    // together.
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"description", "enabled", "interpolationEnabled",
                                              "lightEnvAlphaAttenuation", "lightEnvColorTint", "lightPresetName",
                                              "lightPrimAlphaAttenuation", "lightPrimColorTint", "lightScale"}));
    // The 19 members are the 18 material fields and enabledAttributes.
    EXPECT_EQ(out["description"].size(), 19u);
    EXPECT_TRUE(out["description"]["enabledAttributes"].is_number_unsigned());
    PresetMaterial back;
    ASSERT_TRUE(back.fromJson(out));
    EXPECT_EQ(back.description, preset.description);
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.lightPresetName, "lamp");
    EXPECT_EQ(back.lightPrimColorTint, 0.5f);
    EXPECT_EQ(back.lightScale, 2);
    EXPECT_FALSE(back.interpolationEnabled);
}

// A description that fails part way changes nothing: roughness stays at 9 even where the text
// gives a valid 2 beside a short colour. Once the description is complete it is kept, so in the
// last case roughness is 2 and the name "L" is stored before lightScale throws.
TEST(PresetMaterial, WrongTypesThrowKeepingEarlierFields) {
    struct Case {
        const char* text;
        const char* message;
        float roughness;
        const char* lightPresetName;
    } cases[] = {
        {R"({"description":5})", "cannot use value() with number", 9, ""},
        {R"({"description":{"roughnessFactor":2,"specularColor":[1,2]}})", "array index 2 is out of range", 9, ""},
        {R"({"description":{"diffuseColorMix":3}})", "cannot use at() with number", 9, ""},
        {R"({"description":{"roughnessFactor":"x"}})", "type must be number, but is string", 9, ""},
        {R"({"description":{"roughnessFactor":2},"lightPresetName":"L","lightScale":"x"})",
         "type must be number, but is string", 2, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PresetMaterial preset;
        // 9 appears in none of the texts, so finding it afterwards shows the description wasn't
        // replaced.
        preset.description.roughnessFactor = 9;
        try {
            preset.fromJson(json::parse(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const json::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(preset.description.roughnessFactor, c.roughness);
        EXPECT_EQ(preset.lightPresetName, c.lightPresetName);
    }
}

} // namespace
