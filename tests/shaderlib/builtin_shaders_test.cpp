// The embedded modules: every one a validated SPIR-V module with its entry point, the
// descriptor-indexing arrays of 8192 textures, and the structural check of corrupted modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qeld/shaderlib/builtin_shaders.h"

namespace QELD {
namespace {

// Opcode numbers from the SPIR-V specification, found in the low 16 bits of an instruction's first
// word.
constexpr uint32_t OpEntryPoint = 15;
constexpr uint32_t OpTypeArray = 28;
constexpr uint32_t OpConstant = 43;

// The blob size is in bytes and must be a multiple of 4, because the vector is sized in whole
// words while the copy takes every byte.
std::vector<uint32_t> words(BuiltinShader shader) {
    const ShaderBlob blob = builtinShader(shader).spirv;
    std::vector<uint32_t> result(blob.size / 4);
    memcpy(result.data(), blob.data, blob.size);
    return result;
}

/// The instructions of a module: (opcode, first word index).
std::vector<std::pair<uint32_t, size_t>> instructions(const std::vector<uint32_t>& module) {
    std::vector<std::pair<uint32_t, size_t>> result;
    // Five header words come before the first instruction. The high 16 bits of an instruction's
    // first word are its length in words, itself included, so 0x0004002B is a four-word
    // OpConstant. A length of zero would never advance, so pass only well-formed modules.
    for (size_t i = 5; i < module.size(); i += module[i] >> 16) {
        result.emplace_back(module[i] & 0xFFFF, i);
    }
    return result;
}

/// The lengths of every OpTypeArray whose length is a constant.
std::vector<uint32_t> arrayLengths(const std::vector<uint32_t>& module) {
    std::vector<std::pair<uint32_t, uint32_t>> constants; // result id, value
    std::vector<uint32_t> lengths;
    // One pass is enough because SPIR-V declares a constant before the array type that uses it. An
    // OpConstant has its result id at +2 and its value at +3; an OpTypeArray has at +3 the id of
    // its length, not the length itself.
    for (const auto& [opcode, at] : instructions(module)) {
        if (opcode == OpConstant) constants.emplace_back(module[at + 2], module[at + 3]);
        if (opcode == OpTypeArray) {
            for (const auto& [id, value] : constants) {
                if (id == module[at + 3]) lengths.push_back(value);
            }
        }
    }
    return lengths;
}

std::string entryPointName(const std::vector<uint32_t>& module) {
    for (const auto& [opcode, at] : instructions(module)) {
        // The name starts after the execution model and the function id and is zero-terminated in
        // the module, so it can be read in place on a little-endian host. The first entry point
        // wins; a module without one gives an empty string.
        if (opcode == OpEntryPoint) return reinterpret_cast<const char*>(&module[at + 3]);
    }
    return {};
}

TEST(BuiltinShaders, EveryModuleIsWellFormedSPIRVWithItsEntryPointAndNoDXIL) {
    for (uint32_t i = 0; i < uint32_t(BuiltinShader::Count); i++) {
        const auto shader = BuiltinShader(i);
        const BuiltinShaderInfo info = builtinShader(shader);
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(isWellFormedSPIRV(info.spirv));
        EXPECT_EQ(entryPointName(words(shader)), info.entryPoint);
        EXPECT_EQ(info.dxil.size, 0u);
        // Formats without an embedded module give an empty blob rather than falling back to the
        // SPIR-V one.
        EXPECT_EQ(builtinShaderBlob(shader, vlarn::RenderShaderFormat::DXIL).size, 0u);
        EXPECT_EQ(builtinShaderBlob(shader, vlarn::RenderShaderFormat::UNKNOWN).data, nullptr);
        EXPECT_EQ(builtinShaderBlob(shader, vlarn::RenderShaderFormat(3)).size, 0u);
    }
    EXPECT_STREQ(builtinShader(BuiltinShader::FullScreenVS).entryPoint, "VSMain");
    EXPECT_STREQ(builtinShader(BuiltinShader::TextureCopyPS).entryPoint, "PSMain");
    EXPECT_STREQ(builtinShader(BuiltinShader::EmptyCS).entryPoint, "CSMain");
}

TEST(BuiltinShaders, OnlyTheDescriptorIndexingVisualisationHasTextureArraysOf8192) {
    const std::vector<uint32_t> arrays = arrayLengths(words(BuiltinShader::VisualizationDescriptorIndexingPS));
    EXPECT_EQ(std::count(arrays.begin(), arrays.end(), 8192u), 2) << "gTextures and gTMEM";
    const std::vector<uint32_t> plain = arrayLengths(words(BuiltinShader::VisualizationPS));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 8192u), 0);
}

TEST(BuiltinShaders, StructuralCheckRejectsCorruptedModules) {
    const std::vector<uint32_t> good = words(BuiltinShader::BoxFilterCS);
    // The size is in bytes and separate from the vector's length, so a module can be cut short
    // without copying it.
    const auto check = [](const std::vector<uint32_t>& module, uint64_t size) {
        return isWellFormedSPIRV({module.data(), size});
    };
    EXPECT_TRUE(check(good, good.size() * 4));
    EXPECT_FALSE(check(good, good.size() * 4 - 2)) << "not whole words";
    // 16 bytes are four whole words, one fewer than the header, so this gets past the whole-word
    // rule and tests the length rule.
    EXPECT_FALSE(check(good, 16)) << "shorter than the header";
    // A one-word instruction cannot be cut in the middle, so the last longer one is sought and
    // only its first word is kept.
    size_t lastLong = 0;
    for (const auto& [opcode, at] : instructions(good)) {
        if ((good[at] >> 16) > 1) lastLong = at;
    }
    EXPECT_FALSE(check(good, (lastLong + 1) * 4)) << "an instruction cut short";
    EXPECT_FALSE(isWellFormedSPIRV({nullptr, 0}));
    struct Corruption {
        const char* what;
        size_t word;
        uint32_t value;
    };
    const size_t firstInstruction = 5;
    // Each case replaces one word of a good module. The magic is the right number with its bytes
    // reversed; the two word counts keep the opcode and change only the high half, to 0, which
    // would stall a walk, and to 65535.
    const Corruption corruptions[] = {
        {"magic", 0, 0x03022307u},
        {"id bound", 3, 0},
        {"zero word count", firstInstruction, good[firstInstruction] & 0xFFFF},
        {"word count past the end", firstInstruction, 0xFFFF0000u | (good[firstInstruction] & 0xFFFF)},
    };
    for (const Corruption& corruption : corruptions) {
        std::vector<uint32_t> bad = good;
        bad[corruption.word] = corruption.value;
        EXPECT_FALSE(check(bad, bad.size() * 4)) << corruption.what;
    }
}

TEST(BuiltinShaders, TestOverrideReplacesOneModuleUntilReset) {
    // Only a header: magic, version 1.0, generator 0, id bound 1 and schema 0, with no
    // instructions.
    const uint32_t replacement[5] = {0x07230203u, 0x00010000u, 0, 1, 0};
    const ShaderBlob original = builtinShader(BuiltinShader::EmptyCS).spirv;
    overrideBuiltinShaderForTesting(BuiltinShader::EmptyCS, {replacement, sizeof(replacement)});
    // The same pointer comes back, so the override does not copy the words; the array has to
    // outlive it.
    EXPECT_EQ(builtinShaderBlob(BuiltinShader::EmptyCS, vlarn::RenderShaderFormat::SPIRV).data, replacement);
    EXPECT_EQ(builtinShader(BuiltinShader::BoxFilterCS).spirv.size, words(BuiltinShader::BoxFilterCS).size() * 4);
    // An empty blob ends the override. The override is global, so leaving it in place would affect
    // other tests that use EmptyCS.
    overrideBuiltinShaderForTesting(BuiltinShader::EmptyCS, {});
    EXPECT_EQ(builtinShader(BuiltinShader::EmptyCS).spirv.data, original.data);
}

} // namespace
} // namespace QELD
