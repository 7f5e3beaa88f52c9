#pragma once
// Helpers the renderer state, the framebuffer code and the inspector share: the alpha
// combiner's input mapping, printf-style formatting and a store of RDRAM byte copies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QELD {

/// The renderer's combiner-input numbering, shared by colour and alpha inputs.
enum CombinerInput : uint32_t {
    CombinerCombined = 0,
    CombinerTexel0 = 1,
    CombinerTexel1 = 2,
    CombinerPrimitive = 3,
    CombinerShade = 4,
    CombinerEnvironment = 5,
    CombinerLodFraction = 6,
    CombinerPrimitiveLodFraction = 7,
    CombinerOne = 8,
    CombinerZero = 9,
};

/// The alpha combiner's input `input` (0 A, 1 B, 2 C, 3 D) of `cycle` (0 or 1) in the combine
/// word given as its high and low halves; any other input gives zero.
uint32_t convertCombinerInput(uint32_t combineHigh, uint32_t combineLow, uint32_t input, uint32_t cycle);

/// The whole printf-style result; throws std::length_error when the format cannot be measured.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// RDRAM byte copies kept back to back, looked up by address and stamp.
class RDRAMCopyStore {
public:
    struct Entry {
        uint32_t stamp = 0;
        uint32_t address = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    static_assert(sizeof(Entry) == 16);

    /// Forgets every copy; the byte storage is kept for reuse.
    void reset();
    /// Appends a copy of `length` bytes; false (nothing kept) when the store would pass 4 GiB.
    bool addCopy(uint32_t stamp, uint32_t address, const uint8_t* bytes, uint32_t length);
    /// The last copy of `address` whose stamp is at most `stamp`.
    std::optional<Entry> findCopy(uint32_t stamp, uint32_t address) const;
    const uint8_t* copyBytes(const Entry& entry) const { return bytes_.data() + entry.offset; }

    uint32_t totalSize() const { return total_; }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    uint32_t total_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
};

} // namespace QELD
