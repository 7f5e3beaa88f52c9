/*
 * Decodes combiner inputs, formats text, and stores stamped copies of RDRAM bytes. The store
 * appends all bytes to one array and refers to them by offset, since growing may move them; its
 * reset drops the entries but keeps the array's size for reuse.
 */
#include "qeld/combiner_helpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace QELD {

namespace {

// Two tables are needed because a 3-bit code depends on its slot: code 0 stands for input 0 in A,
// B and D, but for input 6 in C.
constexpr uint32_t ABDTable[8] = {0, 1, 2, 3, 4, 5, 8, 9};
constexpr uint32_t CTable[8] = {6, 1, 2, 3, 4, 5, 7, 9};

uint32_t field(uint32_t word, uint32_t lowBit) { return (word >> lowBit) & 0x7; }

} // namespace

uint32_t convertCombinerInput(uint32_t w0, uint32_t w1, uint32_t input, uint32_t cycle) {
    const bool first = cycle == 0;
    switch (input) {
    case 0: return ABDTable[first ? field(w0, 12) : field(w1, 21)];
    case 1: return ABDTable[first ? field(w1, 12) : field(w1, 3)];
    case 2: return CTable[first ? field(w0, 9) : field(w1, 18)];
    case 3: return ABDTable[first ? field(w1, 9) : field(w1, 0)];
    default: return CombinerZero;
    }
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // writing pass.
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        throw std::length_error("formatString");
    }
    std::string result;
    if (length > 0) {
        result.resize(size_t(length));
        vsnprintf(result.data(), size_t(length) + 1, format, args);
    }
    va_end(args);
    return result;
}

void RDRAMCopyStore::reset() {
    total_ = 0;
    entries_.clear();
}

bool RDRAMCopyStore::addCopy(uint32_t stamp, uint32_t address, const uint8_t* bytes, uint32_t length) {
    // Added in 64 bits, so a total past the 32-bit offsets is refused instead of wrapping.
    const uint64_t end = uint64_t(total_) + length;
    if (end > UINT32_MAX) {
        return false;
    }
    const uint32_t offset = total_;
    total_ = uint32_t(end);
    if (bytes_.size() < total_) {
        bytes_.resize(size_t(end) * 3 / 2);
    }
    if (length > 0) {
        memcpy(bytes_.data() + offset, bytes, length);
    }
    entries_.push_back({stamp, address, offset, length});
    return true;
}

std::optional<RDRAMCopyStore::Entry> RDRAMCopyStore::findCopy(uint32_t stamp, uint32_t address) const {
    std::optional<Entry> found;
    // The search runs to the end because the last match wins. With copies added in stamp order as
    // 0, 3 and 5, asking for stamp 4 finds 3.
    for (const Entry& entry : entries_) {
        if (entry.address == address && entry.stamp <= stamp) {
            found = entry;
        }
    }
    return found;
}

} // namespace QELD
