/*
 * Supplies the tests with module words and with ways to inspect them. Fixtures are read from disk
 * into 32-bit words, and toBytes and toWords convert between that form and the specialiser's byte
 * output. Validation and disassembly go through SPIRV-Tools, while countOpcode walks the words
 * itself. Byte copies keep the host's byte order.
 */
#include "spirv_test_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <spirv-tools/libspirv.hpp>

namespace qeld_test {

std::vector<uint32_t> readFixture(const std::string& name) {
    const std::string path = std::string(QELD_SHADER_FIXTURE_DIR) + "/" + name + ".spv";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Rounds down, so up to three trailing bytes are dropped: 10 bytes give 2 words.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::copy(bytes.begin(), bytes.begin() + words.size() * 4, reinterpret_cast<char*>(words.data()));
    return words;
}

std::vector<uint8_t> toBytes(const std::vector<uint32_t>& words) {
    const auto* begin = reinterpret_cast<const uint8_t*>(words.data());
    return std::vector<uint8_t>(begin, begin + words.size() * 4);
}

std::vector<uint32_t> toWords(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    std::copy(bytes.begin(), bytes.begin() + words.size() * 4, reinterpret_cast<uint8_t*>(words.data()));
    return words;
}

std::string validationError(const std::vector<uint32_t>& words) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::string message;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* text) {
        message += text;
        message += '\n';
    });
    if (tools.Validate(words)) return {};
    // An empty string means valid to callers, so a rejection without any message still needs some
    // text.
    return message.empty() ? "invalid module" : message;
}

std::string disassemble(const std::vector<uint32_t>& words) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::string text;
    tools.Disassemble(words, &text,
                      SPV_BINARY_TO_TEXT_OPTION_NO_HEADER | SPV_BINARY_TO_TEXT_OPTION_FRIENDLY_NAMES);
    return text;
}

size_t countOpcode(const std::vector<uint32_t>& words, uint32_t opcode) {
    size_t count = 0;
    for (size_t i = 5; i < words.size();) {
        const uint32_t wordCount = words[i] >> 16;
        if ((words[i] & 0xFFFFu) == opcode) ++count;
        // A zero length would repeat the same word forever. The word has already been compared by
        // then, so it can still be counted.
        if (wordCount == 0) break;
        i += wordCount;
    }
    return count;
}

std::vector<QELD::SpecConstant> keyConstants(const QELD::RenderParams& params) {
    // Each entry holds exactly one value, which is also the only form VulkanCompute::run accepts.
    return {{QELD::rpOtherModeL, {params.omL}},
            {QELD::rpOtherModeH, {params.omH}},
            {QELD::rpColorCombinerL, {params.ccL}},
            {QELD::rpColorCombinerH, {params.ccH}},
            {QELD::rpFlagsValue, {params.flags}}};
}

} // namespace qeld_test
