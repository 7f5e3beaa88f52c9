// The embedded raster modules: valid, the specialiser ones loop-free and loadable, and the pixel
// modules' second output redecorated for dual-source blending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaders/raster_modules.h"
#include "shaders/spirv_dual_source.h"
#include "shaders/spirv_specializer.h"
#include "spirv_test_support.h"

namespace QELD {
namespace {

using qeld_test::ModuleBuilder;

// The blob gives its size in bytes, so it is divided by 4 to get the end of the word range. The
// result is a copy of the embedded module.
std::vector<uint32_t> words(RasterModule module, bool indexing) {
    const RasterModuleBlob blob = rasterModule(module, indexing);
    return std::vector<uint32_t>(blob.words, blob.words + blob.byteSize / 4);
}

constexpr RasterModule SpecializerModules[] = {RasterModule::VertexSmooth, RasterModule::VertexFlat,
                                               RasterModule::PixelSmooth,  RasterModule::PixelSmoothMS,
                                               RasterModule::PixelFlat,    RasterModule::PixelFlatMS};
// The uber pixel modules belong here as well, though they are not in the list of modules given to
// the specialiser.
constexpr RasterModule DualSourceModules[] = {RasterModule::PixelSmooth, RasterModule::PixelSmoothMS,
                                              RasterModule::PixelFlat,   RasterModule::PixelFlatMS,
                                              RasterModule::UberPixel,   RasterModule::UberPixelMS};

TEST(RasterModules, EveryModuleIsValid) {
    // Runs up to Count, so a module added to the enum before Count is validated without a change
    // here.
    for (uint32_t m = 0; m < uint32_t(RasterModule::Count); m++) {
        for (bool indexing : {false, true}) {
            const RasterModule module = RasterModule(m);
            EXPECT_EQ(qeld_test::validationError(words(module, indexing)), "") << rasterModuleName(module);
        }
    }
}

TEST(RasterModules, SpecializerModulesLoadAndSpecializeToValidModules) {
    const RenderParams key = {0xFFFE793C, 0x00FFFFFF, 0x0C184010, 0x00100000, RenderFlagBits::smoothShade};
    for (RasterModule module : SpecializerModules) {
        for (bool indexing : {false, true}) {
            SCOPED_TRACE(rasterModuleName(module));
            const RasterModuleBlob blob = rasterModule(module, indexing);
            SpirvSpecializer specializer;
            ASSERT_TRUE(specializer.load(blob.words, blob.byteSize)) << specializer.error();
            std::vector<uint8_t> output;
            ASSERT_TRUE(specialize(specializer, qeld_test::keyConstants(key), output, true));
            // Strictly smaller than the input: constants merely filled in, with the dead branches
            // left in place, would not be enough.
            EXPECT_LT(output.size(), blob.byteSize) << "the key's branches fold away";
            EXPECT_EQ(qeld_test::validationError(qeld_test::toWords(output)), "");
        }
    }
}

// The array types of 8192 elements a module declares.
uint32_t arraysOf8192(const std::vector<uint32_t>& module) {
    // An array type names its length by the id of a constant, not by value. The ids of constants
    // equal to 8192 are therefore collected first; SPIR-V declares an id before such a use, so one
    // pass is enough.
    std::vector<uint32_t> constant8192;
    uint32_t count = 0;
    // The SPIR-V header takes five words, and the first instruction follows it.
    for (size_t i = 5; i < module.size();) {
        // The first word of an instruction packs its length in words above its opcode: 0x0004002B
        // is opcode 43 with 4 words.
        const uint32_t length = module[i] >> 16, opcode = module[i] & 0xFFFF;
        // A zero length would keep the loop in place for ever, and a length past the end would
        // read outside the module.
        if (length == 0 || i + length > module.size()) break;
        // Opcode 43 is OpConstant: type, result id, value. A length of 4 means the value takes a
        // single word.
        if (opcode == 43 && length == 4 && module[i + 3] == 8192) constant8192.push_back(module[i + 2]);
        // Opcode 28 is OpTypeArray: result id, element type, length id. The last of these is
        // matched against the collected ids.
        if (opcode == 28 && length == 4) {
            for (uint32_t id : constant8192) count += module[i + 3] == id ? 1 : 0;
        }
        i += length;
    }
    return count;
}

TEST(RasterModules, TextureArrayVariantsDeclareTheTwoArraysOf8192) {
    for (RasterModule module : DualSourceModules) {
        SCOPED_TRACE(rasterModuleName(module));
        // The decoded textures and the raw TMEM images; without indexing, tile textures and a pool.
        EXPECT_EQ(arraysOf8192(words(module, true)), 2u);
        EXPECT_EQ(arraysOf8192(words(module, false)), 0u);
    }
}

TEST(RasterModules, PixelModulesWriteTheSecondOutputAtIndexOne) {
    for (RasterModule module : DualSourceModules) {
        for (bool indexing : {false, true}) {
            SCOPED_TRACE(rasterModuleName(module));
            const std::vector<uint32_t> moduleWords = words(module, indexing);
            const std::vector<OutputLocation> outputs = outputLocations(moduleWords.data(), moduleWords.size());
            // Dual-source blending takes both colours at Location 0 and tells them apart by Index,
            // so two outputs must be found, neither of them still at Location 1.
            ASSERT_EQ(outputs.size(), 2u);
            EXPECT_EQ(outputs[0].location, 0u);
            EXPECT_EQ(outputs[0].index, 0u);
            EXPECT_EQ(outputs[1].location, 0u);
            EXPECT_EQ(outputs[1].index, 1u);
        }
    }
}

// Two outputs at Locations 0 and 1: %1 and %2 of an Output pointer type %4.
ModuleBuilder twoOutputs() {
    // Holds just the instructions the patch looks at, in SPIR-V order: decorations, types,
    // variables. With no entry point it is not a complete module, so the tests below do not run
    // the validator on it.
    ModuleBuilder module;
    module.bound(10)
        .add(71, {1, 30, 0})      // OpDecorate %1 Location 0
        .add(71, {2, 30, 1})      // OpDecorate %2 Location 1
        .add(22, {3, 32})         // OpTypeFloat %3 32
        .add(32, {4, 3, 3})       // OpTypePointer %4 Output %3
        .add(59, {4, 1, 3})       // OpVariable %4 %1 Output
        .add(59, {4, 2, 3});      // OpVariable %4 %2 Output
    return module;
}

TEST(DualSourceOutput, PatchMovesLocationOneToIndexOne) {
    std::vector<uint32_t> module = twoOutputs().words;
    std::string error;
    ASSERT_TRUE(patchDualSourceOutput(module, error)) << error;
    const std::vector<OutputLocation> outputs = outputLocations(module.data(), module.size());
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[1].variableId, 2u);
    EXPECT_EQ(outputs[1].location, 0u);
    EXPECT_EQ(outputs[1].index, 1u);
    // The two Location decorations remain, with the second rewritten from 1 to 0, and one Index
    // decoration is added.
    EXPECT_EQ(qeld_test::countOpcode(module, 71), 3u);
    // The module was patched in place and now carries an Index decoration, which is what the error
    // has to name.
    EXPECT_FALSE(patchDualSourceOutput(module, error)) << "a second patch is refused";
    EXPECT_NE(error.find("Index"), std::string::npos) << error;
}

TEST(DualSourceOutput, ModulesWithoutASecondOutputAreRefused) {
    std::string error;
    ModuleBuilder single;
    // The same module as twoOutputs but without %2, so nothing sits at Location 1.
    single.bound(10).add(71, {1, 30, 0}).add(22, {3, 32}).add(32, {4, 3, 3}).add(59, {4, 1, 3});
    EXPECT_FALSE(patchDualSourceOutput(single.words, error));
    EXPECT_NE(error.find("Location 1"), std::string::npos) << error;

    std::vector<uint32_t> truncated = twoOutputs().words;
    // The last OpVariable still claims 4 words but has 3 left, so it runs past the end. The patch
    // must refuse such a module, and outputLocations must return nothing, not even the first
    // output, which is intact.
    truncated.pop_back();
    EXPECT_FALSE(patchDualSourceOutput(truncated, error));
    EXPECT_TRUE(outputLocations(truncated.data(), truncated.size()).empty());
}

} // namespace
} // namespace QELD
