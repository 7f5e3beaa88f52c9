/*
 * Checks the JSON form of a scene preset: two flags, lighting and tonemap numbers and four
 * colours. The tests flatten a preset into one list of floats so that a single comparison covers
 * its fields. Members missing from the text get fixed fallback values that differ from those of a
 * newly constructed preset, and a wrong type throws with earlier fields already stored.
 */
#include <gtest/gtest.h>

#include "qeld/preset_scene.h"

namespace {

using nlohmann::json;
using QELD::float3;
using QELD::PresetScene;

// The list has 23 numbers: three leading values, four colours of three parts and eight strengths
// and limits. The tests index into it, so the order matters.
std::vector<float> numbers(const PresetScene& s) {
    std::vector<float> out{float(s.enabled), float(s.estimateAmbientLight), s.ambientLightIntensity};
    for (const float3& c : {s.ambientBaseColor, s.ambientNoGIColor, s.eyeLightDiffuseColor, s.eyeLightSpecularColor})
        out.insert(out.end(), {c.x, c.y, c.z});
    out.insert(out.end(), {s.giDiffuseStrength, s.giBackgroundStrength, s.tonemapExposure, s.tonemapWhite,
                           s.tonemapBlack, s.minLuminance, s.luminanceRange, s.lumaUpdateTime});
    return out;
}

TEST(PresetScene, EmptyObjectReadsZerosNotTheConstructedValues) {
    PresetScene scene;
    ASSERT_TRUE(scene.fromJson(json::object()));
    std::vector<float> expected(23, 0.0f);
    // Two members don't fall back to 0: estimateAmbientLight at index 1 reads as true and
    // ambientLightIntensity at index 2 as 0.03.
    expected[1] = 1;
    expected[2] = 0.03f;
    EXPECT_EQ(numbers(scene), expected);
}

TEST(PresetScene, WritesSortedAndRoundTrips) {
    const PresetScene constructed;
    json out;
    ASSERT_TRUE(constructed.toJson(out));
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front(), "ambientBaseColor");
    EXPECT_EQ(keys.back(), "tonemapWhite");
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
              (std::vector<std::string>{"ambientBaseColor", "ambientLightIntensity", "ambientNoGIColor", "enabled",
                                        "estimateAmbientLight"}));
    PresetScene back;
    // Reading this short text first moves the other members to their fallbacks, so the round trip
    // has to restore the constructed values and can't pass just because they were there from the
    // start.
    back.fromJson(json::parse(R"({"tonemapWhite":9})"));
    ASSERT_TRUE(back.fromJson(out));
    EXPECT_EQ(numbers(back), numbers(constructed));
}

// A colour takes the first three elements and ignores a fourth, but two elements throw. The
// intensity shows how far reading got: a bad estimateAmbientLight throws before it is touched,
// leaving 7, while later errors find the text's 2, 3 or 4 already stored.
TEST(PresetScene, FourElementColourUsesThreeAndWrongTypesThrow) {
    PresetScene scene;
    scene.fromJson(json::parse(R"({"eyeLightDiffuseColor":[1,2,3,4]})"));
    EXPECT_EQ(scene.eyeLightDiffuseColor, (float3{1, 2, 3}));
    struct Case {
        const char* text;
        const char* message;
        float intensity;
    } cases[] = {
        {R"({"estimateAmbientLight":1})", "type must be boolean, but is number", 7},
        {R"({"ambientLightIntensity":2,"ambientBaseColor":[1,2]})", "array index 2 is out of range", 2},
        {R"({"ambientLightIntensity":3,"ambientNoGIColor":1})", "cannot use at() with number", 3},
        {R"({"ambientLightIntensity":4,"lumaUpdateTime":"x"})", "type must be number, but is string", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PresetScene target;
        target.ambientLightIntensity = 7;
        try {
            target.fromJson(json::parse(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const json::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(target.ambientLightIntensity, c.intensity);
    }
}

} // namespace
