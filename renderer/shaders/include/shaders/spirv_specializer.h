#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QELD {

/// One specialisation constant's value: its SpecId and its literal words (one for a
/// 32-bit scalar).
struct SpecConstant {
    uint32_t specId = 0;
    std::vector<uint32_t> values;
};

/// A SPIR-V module prepared once for specialisation: its instructions, the graph of
/// dependencies between them and the order in which folding visits them. Read-only
/// after `load`, so one instance serves any number of threads at once.
class SpirvSpecializer {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;
    /// SpecIds at and above this are refused by `load`.
    static constexpr uint32_t MaxSpecId = 65536;

    struct Instruction {
        uint32_t wordIndex = 0;
        uint32_t adjacentListIndex = None; ///< first outgoing edge
    };
    /// B = `instructionIndex` depends on the edge's source (uses its result, or is the
    /// label the source branches to).
    struct Edge {
        uint32_t instructionIndex = None;
        uint32_t adjacentListIndex = None; ///< next edge of the same source
    };
    struct Specialization {
        uint32_t constantInstructionIndex = None;
        uint32_t decorationInstructionIndex = None;
    };

    /// Parses the module, builds the graph and the visiting order. The words are not
    /// copied and must outlive the specialiser. Returns false with `error()` set (and
    /// printed to standard error) when the module cannot be specialised.
    bool load(const uint32_t* words, size_t byteSize);

    /// The message of the last failed `load`.
    const std::string& error() const { return error_; }
    bool isLoaded() const { return loaded_; }

    const uint32_t* spirvWords = nullptr;
    size_t spirvWordCount = 0;
    std::vector<Instruction> instructions;
    std::vector<Edge> edges;
    std::vector<uint32_t> results; ///< defining instruction per result ID, or None
    std::vector<uint32_t> degreeIn;
    std::vector<uint32_t> degreeOut;
    std::vector<uint32_t> order;
    std::vector<Specialization> specializations; ///< indexed by SpecId
    std::vector<uint32_t> decorations;
    std::vector<uint32_t> phis;
    uint32_t switchConstantId = None;

private:
    bool parse();
    bool process();
    bool sort();
    bool fail(std::string message);
    void addEdge(uint32_t source, uint32_t target);

    std::string error_;
    bool loaded_ = false;
};

/// Writes into `output` a copy of the module with the given constants made ordinary
/// constants and their SpecId decorations removed; with `optimize`, constant integer
/// and boolean arithmetic is folded, branches and switches on folded conditions made
/// unconditional, unreachable blocks and unused results removed and debug names
/// dropped. Returns false with a message on standard error (and in `error` when given)
/// when the module cannot be specialised; `output` is then left empty.
/// Scratch state is per thread and reused from call to call.
bool specialize(const SpirvSpecializer& specializer, const std::vector<SpecConstant>& constants,
                std::vector<uint8_t>& output, bool optimize, std::string* error = nullptr);

} // namespace QELD
