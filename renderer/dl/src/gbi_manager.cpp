// Microcode detection: hashed prefixes of the text and data segments looked up in the database.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <xxhash.h>

#include "qeld/dl/gbi.h"
#include "dl_internal.h"

namespace QELD {

namespace {

/// Hashes growing prefixes of one segment, reading each byte once and never past RDRAM.
class PrefixMatcher {
public:
    // An address at or past the end of RDRAM is clamped to the end and leaves zero bytes
    // available, so match stops at the first row with a size above zero.
    PrefixMatcher(const uint8_t* rdram, uint32_t rdramSize, uint32_t address)
        : data_(rdram + std::min(address, rdramSize)), available_(address < rdramSize ? rdramSize - address : 0) {
        state_ = XXH3_createState();
        XXH3_64bits_reset(state_);
    }
    ~PrefixMatcher() { XXH3_freeState(state_); }
    // The object owns its hash state and frees it in the destructor; a copy would free the same
    // state twice.
    PrefixMatcher(const PrefixMatcher&) = delete;
    PrefixMatcher& operator=(const PrefixMatcher&) = delete;

    /// Index of the last (longest) row of `rows` that matches, or `best` when none does.
    int match(const std::vector<GBIHashRow>& rows, int best) {
        // The rows must be in ascending size, which the GBIManager constructor arranges. The hash
        // can only grow, so a smaller row after a larger one would be compared with the digest of
        // too many bytes, and the break below would skip rows that still fit.
        for (size_t i = 0; i < rows.size(); i++) {
            const GBIHashRow& row = rows[i];
            // A segment near the end of RDRAM matches only rows it fully holds.
            if (row.size > available_) break;
            // Only the bytes beyond the last prefix are added, and taking a digest does not end
            // the stream. Rows of 0x390, 0x420 and 0x800 bytes feed 0x390, then 0x90, then 0x3E0.
            // Rows of equal size reuse the digest.
            if (row.size > hashed_) {
                XXH3_64bits_update(state_, data_ + hashed_, row.size - hashed_);
                hashed_ = row.size;
                digest_ = XXH3_64bits_digest(state_);
            }
            // No early exit here: a later match replaces an earlier one, so the longest prefix
            // wins.
            if (row.hash == digest_) best = int(i);
            // A row with the placeholder hash prints the digest and size of its prefix, ready to
            // be entered in the database.
            if (row.hash == kGBIHashUnknown) {
                printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(digest_), hashed_);
            }
        }
        return best;
    }

private:
    XXH3_state_t* state_;
    const uint8_t* data_;
    uint32_t available_;
    uint32_t hashed_ = 0;
    // Digest of the first hashed_ bytes; it has no meaning until a row has been hashed.
    uint64_t digest_ = 0;
};

// The sort is stable so that rows of equal size keep their database order, which decides which of
// them match returns.
void sortRows(std::vector<GBIHashRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GBIHashRow& a, const GBIHashRow& b) { return a.size < b.size; });
}

// The console-order byte at `address`, which the caller keeps inside RDRAM.
uint8_t consoleByte(const uint8_t* rdram, uint32_t address) { return rdram[address ^ 3]; }

} // namespace

// Sorts its own copy of the rows and leaves the caller's database as it was. The descriptors are
// only pointed to, so they must outlive the manager.
GBIManager::GBIManager(const GBIDatabase& database) : database_(database) {
    sortRows(database_.textRows);
    sortRows(database_.dataRows);
    sortRows(database_.dataRowsSecond);
    ExtendedGBI::fillTable();
}

GBIHandler GBIManager::getExtendedHandler() const { return ExtendedGBI::dispatch; }

// Builds the raw-buffer table on the first call; a nonzero family marks it as built. Later calls
// return the same pointer.
GBI* GBIManager::getRDPInterpreter() {
    GBI& table = tables_[uint32_t(GBIFamily::RDP)];
    if (table.family == 0) {
        table.family = uint32_t(GBIFamily::RDP);
        GBI::setupCommonHandlers(table, false);
    }
    return &table;
}

// Builds a family's table once. The common handlers go in first because the family setup replaces
// some of them, such as opcode 0x00.
GBI* GBIManager::setupTable(uint32_t family) {
    GBI& table = tables_[family];
    if (table.family == 0) {
        table.family = family;
        GBI::setupCommonHandlers(table, true);
        setupFamilyTable(table, family);
    }
    return &table;
}

std::string GBIManager::findUCodeName(const uint8_t* rdram, uint32_t rdramSize, uint32_t dataAddress) {
    if (dataAddress >= rdramSize) return {};
    const uint32_t length = std::min<uint32_t>(2048, rdramSize - dataAddress);
    char copy[2048];
    // Copies the bytes in console order first, since text in the swapped RDRAM words could not be
    // searched directly.
    for (uint32_t i = 0; i < length; i++) copy[i] = char(consoleByte(rdram, dataAddress + i));
    const char* end = copy + length;
    static constexpr char marker[] = "RSP";
    // The end pointer marker + 3 leaves out the terminating zero of the array.
    const char* start = std::search(static_cast<const char*>(copy), end, marker, marker + 3);
    if (start == end) return {};
    // The name ends at the first byte of value 10 or less, so a zero or a line feed stops it. The
    // cast keeps bytes from 0x80 up from counting as negative where char is signed.
    const char* stop = std::find_if(start, end, [](char c) { return uint8_t(c) <= 10; });
    return std::string(start, stop);
}

// Only reports to stderr; the sizes it prints play no part in the choice of a table. The result is
// the detected name, empty when there is none.
std::string GBIManager::printUCodeDiagnostics(const uint8_t* rdram, uint32_t rdramSize, uint32_t dataAddress) const {
    const std::string name = findUCodeName(rdram, rdramSize, dataAddress);
    if (name.empty()) return name;
    fprintf(stderr, "Detected name in data: %.*s\n", int(name.size()), name.data());
    if (name.size() <= 4) return name;
    auto has = [&](const char* text) { return name.find(text) != std::string::npos; };
    // The sum is made in 64 bits, so an address near the top of the 32-bit range cannot wrap round
    // and pass.
    auto inside = [&](uint32_t offset, uint32_t bytes) { return uint64_t(dataAddress) + offset + bytes <= rdramSize; };
    auto word = [&](uint32_t offset) {
        uint32_t value;
        std::memcpy(&value, rdram + dataAddress + offset, 4);
        return value;
    };
    // The two halves of each stored word are swapped, hence the XOR with 2; a whole aligned word
    // needs no such step.
    auto half = [&](uint32_t offset) {
        uint16_t value;
        std::memcpy(&value, rdram + ((dataAddress + offset) ^ 2), 2);
        return value;
    };
    if (has("F3DEX") && has("2.") && inside(0x410, 6) && inside(0x380, 2)) {
        fprintf(stderr, "Detected text size is 0x%X\n", word(0x410) + half(0x414) + 1);
        fprintf(stderr, "Estimated data size is 0x%X\n", unsigned(half(0x380)));
    }
    if (has("2.") && has("S2DEX") && inside(0x31C, 6)) {
        fprintf(stderr, "Detected text size is 0x%X\n", word(0x31C) + half(0x320) + 1);
    }
    return name;
}

// The hashes decide first, the name in the data segment second. Null means that neither gave a
// table. The result points to a table shared by the whole family.
GBI* GBIManager::detectGBI(const uint8_t* rdram, uint32_t rdramSize, uint32_t textAddress, uint32_t dataAddress) {
    int bestText = PrefixMatcher(rdram, rdramSize, textAddress).match(database_.textRows, -1);
    int bestData = PrefixMatcher(rdram, rdramSize, dataAddress).match(database_.dataRows, -1);
    const std::vector<GBIHashRow>* dataRows = &database_.dataRows;
    const int second = PrefixMatcher(rdram, rdramSize, dataAddress).match(database_.dataRowsSecond, -1);
    // A match in the second group replaces one from the first. The group pointer changes along
    // with the index, because bestData only has meaning within its own group.
    if (second >= 0) {
        bestData = second;
        dataRows = &database_.dataRowsSecond;
    }
    if (bestText < 0 || bestData < 0) {
        const std::string name = findUCodeName(rdram, rdramSize, dataAddress);
        uint32_t family = 0, flags = 0;
        if (gbiFamilyFromName(name, family, flags)) {
            printUCodeDiagnostics(rdram, rdramSize, dataAddress);
            fprintf(stderr, "Using GBI family %u, chosen by the name in the data segment.\n", family);
            GBI* table = setupTable(family);
            // Set on each detection and not in setupTable, because microcodes of one family share
            // the table and may differ in flags.
            table->flags = flags;
            table->pointLighting = 0;
            return table;
        }
        fprintf(stderr, "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n");
        printUCodeDiagnostics(rdram, rdramSize, dataAddress);
        return nullptr;
    }
    const std::vector<const GBIDescriptor*>& textList = database_.textRows[bestText].descriptors;
    const std::vector<const GBIDescriptor*>& dataList = (*dataRows)[bestData].descriptors;
    const GBIDescriptor* chosen = nullptr;
    // Compares descriptor pointers, not names. When several builds are in both lists, the last one
    // in the text row is used.
    for (const GBIDescriptor* candidate : textList) {
        if (std::find(dataList.begin(), dataList.end(), candidate) != dataList.end()) chosen = candidate;
    }
    if (chosen == nullptr) {
        fprintf(stderr, "Unable to find a GBI that is shared between the text and data segment. Is the GBI database "
                        "configured incorrectly?\n");
        return nullptr;
    }
    GBI* table = &tables_[chosen->family];
    if (table->family == 0) {
        // Family 0 cannot be marked as built, so its common handlers are written again on each
        // detection.
        if (chosen->family == 0) {
            GBI::setupCommonHandlers(*table, true);
        } else {
            table = setupTable(chosen->family);
        }
    }
    table->flags = chosen->flags;
    table->pointLighting = chosen->pointLighting;
    return table;
}

} // namespace QELD
