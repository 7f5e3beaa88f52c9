/*
 * Checks a named group of lights as read from and written to JSON. In memory the lights are a map
 * by name, while in the file they are an array whose entries carry the name. Reading adds to the
 * lights already there, and a wrong type throws but keeps what was read before it. fromJson's
 * result tells whether the text had a lights array, not whether anything changed.
 */
#include <gtest/gtest.h>

#include "qeld/preset_lights.h"

namespace {

using nlohmann::json;
using QELD::LightDescription;
using QELD::PresetLights;

// The entry with an empty name and the one without a description are left out. The name "a" comes
// twice and the later entry wins, so its radius is 2 and it is disabled. "kept" was there before
// the read and stays.
TEST(PresetLights, ReadsLightsByName) {
    PresetLights preset;
    preset.lights["kept"].enabled = true;
    const json document = json::parse(R"({"enabled":true,"lights":[
        {"name":"a","description":{"attenuationRadius":1},"enabled":true},
        {"name":"","description":{},"enabled":true},
        {"name":"b","enabled":true},
        {"name":"a","description":{"attenuationRadius":2,"groupBits":6},"enabled":false}]})");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(preset.fromJson(document));
    const std::string warnings = testing::internal::GetCapturedStderr();
    // Two entries are dropped and one name repeats, yet a single warning line is expected.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1);
    EXPECT_NE(warnings.find("[WARN]"), std::string::npos);
    EXPECT_TRUE(preset.enabled);
    ASSERT_EQ(preset.lights.size(), 2u);
    EXPECT_TRUE(preset.lights.at("kept").enabled);
    EXPECT_FALSE(preset.lights.at("a").enabled);
    EXPECT_EQ(preset.lights.at("a").description.attenuationRadius, 2);
    EXPECT_EQ(preset.lights.at("a").description.groupBits, 6u);
}

TEST(PresetLights, EmptyDescriptionReadsTheDefaults) {
    LightDescription light;
    // Set to values that don't occur in the expected light, so a member left untouched by the read
    // would fail the comparison.
    light.position = {4, 4, 4};
    light.groupBits = 9;
    light.fromJson(json::object());
    const LightDescription expected{{0, 0, 0}, {0, -10, 0}, {1, 1, 1}, 500, 5, 1, 1, {0.5f, 0.5f, 0.5f}, 5, 1, 0, 1};
    EXPECT_EQ(light, expected);
}

// An empty map writes no lights member at all. Reading that text returns false, but enabled is
// taken over before that, so false doesn't mean the preset is unchanged.
TEST(PresetLights, WithoutLightsWritesNoneAndReadsBackFalse) {
    PresetLights preset;
    preset.enabled = true;
    json out;
    ASSERT_TRUE(preset.toJson(out));
    EXPECT_EQ(out.dump(), R"({"enabled":true})");
    PresetLights back;
    EXPECT_FALSE(back.fromJson(out));
    EXPECT_TRUE(back.enabled);
}

TEST(PresetLights, RoundTrips) {
    PresetLights preset;
    preset.enabled = true;
    preset.lights["z"] = {{{1, 2, 3}, {0, 1, 0}, {0.25f, 0.5f, 1}, 7, 8, 0.5f, 0.75f, {1, 0, 0}, 2, 3, 0.1f, 0xF0u}, true};
    preset.lights["y"].enabled = false;
    json out;
    ASSERT_TRUE(preset.toJson(out));
    // The array follows the map's name order, so "y" comes before "z" although it was added later.
    EXPECT_EQ(out["lights"][0]["name"], "y");
    EXPECT_EQ(out["lights"][1]["description"].size(), 12u);
    PresetLights back;
    ASSERT_TRUE(back.fromJson(out));
    ASSERT_EQ(back.lights.size(), 2u);
    EXPECT_EQ(back.lights.at("z").description, preset.lights.at("z").description);
    EXPECT_TRUE(back.lights.at("z").enabled);
    EXPECT_FALSE(back.lights.at("y").enabled);
}

// An entry is stored only once its name, description and enabled flag have been read. "b" with
// enabled 1 fails on the last of these and must not appear, while "a" from before it stays, so the
// count is 1 in each case.
TEST(PresetLights, WrongTypesThrowKeepingEarlierLights) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"lights":[{"name":"a","description":{},"enabled":true},{"name":3,"description":{},"enabled":true}]})",
         "type must be string, but is number"},
        {R"({"lights":[{"name":"a","description":{},"enabled":true},{"name":"b","description":{},"enabled":1}]})",
         "type must be boolean, but is number"},
        {R"({"lights":[{"name":"a","description":{},"enabled":true},"x"]})",
         "cannot use operator[] with a string argument with string"},
        {R"({"lights":[{"name":"a","description":{},"enabled":true},
                       {"name":"b","description":{"position":[1,2]},"enabled":true}]})",
         "array index 2 is out of range"},
        {R"({"lights":[{"name":"a","description":{},"enabled":true},
                       {"name":"b","description":{"pointRadius":"x"},"enabled":true}]})",
         "type must be number, but is string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PresetLights preset;
        try {
            preset.fromJson(json::parse(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const json::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(preset.lights.size(), 1u);
    }
}

} // namespace
