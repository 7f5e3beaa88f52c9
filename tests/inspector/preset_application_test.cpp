/*
 * Checks how a material preset is applied to a draw call: which description fields are copied, and
 * which lights are appended to the workload's list. The fixture holds one light preset, two model
 * matrices and a material naming that preset; each test changes a few of these and calls
 * applyMaterial. The last tests cover lights added without a material and the path from draw call
 * presets through materials to lights. The lights vector is appended to, so a test that counts
 * lights over several calls has to clear it.
 */
#include <gtest/gtest.h>

#include "qeld/preset_application.h"

namespace {

using QELD::DrawCall;
using QELD::LightDescription;
using QELD::MaterialDescription;
using QELD::PresetMaterial;

// Gives each field its own number, 11 to 35, so a value copied into the wrong field can't compare
// equal by chance. enabledAttributes is left for the test to set.
MaterialDescription distinctMaterial() {
    MaterialDescription m;
    m.rspLightDiffuseMix = 11, m.ignoreNormalFactor = 12, m.uvDetailScale = 13, m.reflectionFactor = 14;
    m.reflectionFresnelFactor = 15, m.roughnessFactor = 16, m.refractionFactor = 17, m.shadowCatcherFactor = 18;
    m.specularColor = {19, 20, 21}, m.specularExponent = 22, m.solidAlphaMultiplier = 23;
    m.shadowAlphaMultiplier = 24, m.depthOrderBias = 25, m.depthDecalBias = 26, m.shadowRayBias = 27;
    m.selfLight = {28, 29, 30}, m.lightGroupMaskBits = 31, m.diffuseColorMix = {32, 33, 34, 35};
    return m;
}

struct Application : ::testing::Test {
    QELD::LightsPresets lightsPresets;
    std::vector<QELD::mat4> modelMatrices{QELD::mat4::identity(), QELD::mat4::identity()};
    std::vector<LightDescription> lights;
    DrawCall call;
    PresetMaterial material;

    void SetUp() override {
        // Row 3 of the matrix holds the translation. With maxModelMatrix at 1, a light at {1, 2,
        // 3} lands at {11, 22, 33}.
        modelMatrices[1][3] = {10, 20, 30, 1};
        call.maxModelMatrix = 1;
        auto& lamp = lightsPresets["lamp"];
        // The preset is off but its light "on" is enabled: a material that names the preset still
        // gets that light, while addGlobalLights must skip it.
        lamp.enabled = false;
        lamp.lights["on"].enabled = true;
        lamp.lights["on"].description.position = {1, 2, 3};
        lamp.lights["on"].description.attenuationRadius = 100;
        lamp.lights["on"].description.groupBits = 7;
        lamp.lights["off"].enabled = false;
        material.lightPresetName = "lamp";
    }
};

// A field is copied from the preset only when its bit is set. Bit 0x1000 and the bits from 0x80000
// up copy nothing, and 0x7EFFF, the low 19 bits without 0x1000, copies the 18 fields that
// distinctMaterial fills. enabledAttributes itself stays 0 in the target.
TEST_F(Application, EnabledBitsChooseTheFields) {
    struct Case {
        uint32_t bits;
        void (*expect)(MaterialDescription& expected, const MaterialDescription& source);
    } cases[] = {
        {0x1000, [](MaterialDescription&, const MaterialDescription&) {}},
        {0xFFF80000u, [](MaterialDescription&, const MaterialDescription&) {}},
        {0x40000, [](MaterialDescription& e, const MaterialDescription& s) { e.depthDecalBias = s.depthDecalBias; }},
        {0x80 | 0x8000 | 0x20000,
         [](MaterialDescription& e, const MaterialDescription& s) {
             e.specularColor = s.specularColor;
             e.lightGroupMaskBits = s.lightGroupMaskBits;
             e.rspLightDiffuseMix = s.rspLightDiffuseMix;
         }},
        {0x7EFFF, [](MaterialDescription& e, const MaterialDescription& s) {
             e = s;
             e.enabledAttributes = 0;
         }},
    };
    for (const Case& c : cases) {
        DrawCall target;
        material.description = distinctMaterial();
        material.description.enabledAttributes = c.bits;
        // The light presets are empty here, so the name "lamp" finds nothing and the call must
        // cope with that.
        QELD::applyMaterial(material, target, {}, modelMatrices, lights);
        MaterialDescription expected;
        c.expect(expected, material.description);
        EXPECT_EQ(target.materialDescription, expected) << std::hex << c.bits;
    }
}

TEST_F(Application, NoBitsStillSetInterpolationAndLights) {
    call.interpolationEnabled = false;
    material.interpolationEnabled = true;
    QELD::applyMaterial(material, call, lightsPresets, modelMatrices, lights);
    EXPECT_TRUE(call.interpolationEnabled);
    ASSERT_EQ(lights.size(), 1u);  // the disabled preset's enabled light, never its disabled one
    EXPECT_EQ(lights[0].position, (QELD::float3{11, 22, 33}));
    EXPECT_EQ(lights[0].groupBits, 7u);
    // Interpolation is copied in both directions, not just switched on.
    material.interpolationEnabled = false;
    QELD::applyMaterial(material, call, lightsPresets, modelMatrices, lights);
    EXPECT_FALSE(call.interpolationEnabled);
}

TEST_F(Application, AModelMatrixTheWorkloadDoesNotHoldPlacesTheLightsAtTheOrigin) {
    // The vector has matrices 0 and 1, so index 2 is past its end. No translation is added then,
    // but lightScale still applies: {1, 2, 3} times 2 is {2, 4, 6}.
    call.maxModelMatrix = 2;
    material.lightScale = 2;
    QELD::applyMaterial(material, call, lightsPresets, modelMatrices, lights);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].position, (QELD::float3{2, 4, 6}));
}

// A tint blends from white to the call's colour: 0.5 with a primColor red of 0.5 gives 0.75. The
// alpha factors shrink the radius in the same way: primAlpha 1 with alpha 0.5 gives 0.5, envAlpha
// 0.5 with alpha 0 gives 0.5, and 100 * 0.5 * 0.5 is 25. Negative factors act as 0. The scale
// multiplies the light's own position before the translation, so 2 gives {12, 24, 36}, and it
// multiplies the radius too.
TEST_F(Application, TintsAttenuationAndScale) {
    call.primColor = {0.5f, 0.25f, 0, 0.5f};
    call.envColor = {0, 0.5f, 1, 0};
    struct Case {
        float primTint, primAlpha, envTint, envAlpha, scale;
        QELD::float3 diffuse, position;
        float radius;
    } cases[] = {
        {1, 0, 0, 0, 1, {0.5f, 0.25f, 0}, {11, 22, 33}, 100},
        {0.5f, 0, 0, 0, 1, {0.75f, 0.625f, 0.5f}, {11, 22, 33}, 100},
        {0, 0, 0, 0, 1, {1, 1, 1}, {11, 22, 33}, 100},
        {-1, -1, -1, -1, 2, {1, 1, 1}, {12, 24, 36}, 200},
        {0, 1, 0, 0.5f, 1, {1, 1, 1}, {11, 22, 33}, 25},
        {0, 0, 1, 0, 1, {0, 0.5f, 1}, {11, 22, 33}, 100},
        {0, 0, 0, 0, 0, {1, 1, 1}, {10, 20, 30}, 0},
    };
    for (const Case& c : cases) {
        lights.clear();
        material.lightPrimColorTint = c.primTint, material.lightPrimAlphaAttenuation = c.primAlpha;
        material.lightEnvColorTint = c.envTint, material.lightEnvAlphaAttenuation = c.envAlpha;
        material.lightScale = c.scale;
        QELD::applyMaterial(material, call, lightsPresets, modelMatrices, lights);
        // A scale of 0 still adds the light, with radius 0 at the matrix's translation.
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].diffuseColor, c.diffuse);
        // The specular colour starts at 0.5 and takes the same tint as the diffuse one.
        EXPECT_EQ(lights[0].specularColor,
                  (QELD::float3{0.5f * c.diffuse.x, 0.5f * c.diffuse.y, 0.5f * c.diffuse.z}));
        EXPECT_EQ(lights[0].position, c.position);
        EXPECT_EQ(lights[0].attenuationRadius, c.radius);
    }
}

// Lights come in name order: "b" is inserted first, yet "a" with groupBits 1 is expected at index
// 0. The fixture's disabled "lamp" adds nothing, although one of its lights is enabled.
TEST_F(Application, GlobalLightsOnlyFromEnabledPresetsAndLights) {
    auto& sun = lightsPresets["sun"];
    sun.enabled = true;
    sun.lights["b"].enabled = true;
    sun.lights["b"].description.groupBits = 2;
    sun.lights["a"].enabled = true;
    sun.lights["a"].description.groupBits = 1;
    sun.lights["c"].enabled = false;
    QELD::addGlobalLights(lightsPresets, lights);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].groupBits, 1u);
    EXPECT_EQ(lights[1].groupBits, 2u);
}

TEST_F(Application, SameMaterialTwiceAppliesItsLightsTwice) {
    QELD::DrawCallPresets drawCallPresets;
    QELD::MaterialPresets materialPresets{{"m", material}};
    // Both draw call presets name material "m". It is applied once per matching preset, not once
    // per material, hence two lights.
    for (const char* name : {"x", "y"}) drawCallPresets.presets[name].materialPresetName = "m";
    QELD::applyDrawCallPresets(call, {}, drawCallPresets, materialPresets, lightsPresets, modelMatrices, lights);
    EXPECT_EQ(lights.size(), 2u);
}

} // namespace
