#include "qeld/dl/tmem_loads.h"

#include <algorithm>
#include <cstring>

namespace QELD {

namespace {

// Where a tile or palette load reads and how it lays rows into TMEM.
struct RowLoad {
    uint64_t start = 0;
    int64_t units = 0;  // 64-bit words (tile) or entries (palette) a row
    int64_t rows = 0;
    uint32_t stride = 0;
};

RowLoad tileRows(const TileDescriptor& tile, const ImageDescriptor& image) {
    RowLoad load;
    load.stride = imageStride(image);
    load.start = uint64_t(image.address) + ((uint64_t(tile.uls >> 2) << image.siz) >> 1) +
                 uint64_t(load.stride) * (tile.ult >> 2);
    load.units = ((int64_t(tile.lrs >> 2) - int64_t(tile.uls >> 2)) >> (4 - (tile.siz & 3))) + 1;
    load.rows = int64_t(tile.lrt >> 2) - int64_t(tile.ult >> 2) + 1;
    return load;
}

RowLoad tlutRows(const TileDescriptor& tile, const ImageDescriptor& image) {
    RowLoad load = tileRows(tile, image);
    load.units = int64_t(tile.lrs >> 2) - int64_t(tile.uls >> 2) + 1;
    return load;
}

uint64_t rowsEnd(const RowLoad& load, uint64_t lastRowBytes) {
    if (load.rows <= 0 || load.units <= 0) return load.start;
    return load.start + uint64_t(load.stride) * uint64_t(load.rows - 1) + lastRowBytes;
}

// Reads console bytes, skipping those past the end of RDRAM.
class Reader {
public:
    explicit Reader(const RDRAMView& rdram) : base_(rdram.base), size_(rdram.size) {}
    // The `count` bytes at `address` into `out`; returns a mask of the bytes that exist.
    uint32_t read(uint64_t address, uint8_t* out, uint32_t count) const {
        if ((address & 3) == 0 && count == 8 && address + 8 <= size_) {
            // Two host words, each holding four console bytes in reverse.
            uint32_t words[2];
            std::memcpy(words, base_ + address, 8);
            words[0] = __builtin_bswap32(words[0]);
            words[1] = __builtin_bswap32(words[1]);
            std::memcpy(out, words, 8);
            return 0xFF;
        }
        if (address + count <= size_) {
            for (uint32_t k = 0; k < count; k++) out[k] = base_[(address + k) ^ 3];
            return (1u << count) - 1;
        }
        uint32_t present = 0;
        for (uint32_t k = 0; k < count; k++) {
            if (address + k >= size_) continue;
            out[k] = base_[(address + k) ^ 3];
            present |= 1u << k;
        }
        return present;
    }

private:
    const uint8_t* base_;
    uint64_t size_;
};

inline void put(uint8_t* tmem, uint32_t at, uint8_t value, uint32_t present, uint32_t bit) {
    if ((present >> bit) & 1) tmem[at] = value;
}

// One 64-bit RDRAM word at TMEM byte `pos`: whole, or split R G | B A over the two halves.
inline void writeWord(uint8_t* tmem, uint32_t pos, uint32_t odd, bool split, const uint8_t* b, uint32_t present) {
    if (present == 0xFF) {
        // `pos` is 8-aligned whole and 4-aligned split, so each 4-byte half stays together.
        if (!split) {
            std::memcpy(tmem + (pos ^ odd), b, 4);
            std::memcpy(tmem + ((pos + 4) ^ odd), b + 4, 4);
        } else {
            const uint8_t lower[4] = {b[0], b[1], b[4], b[5]}, upper[4] = {b[2], b[3], b[6], b[7]};
            std::memcpy(tmem + (pos ^ odd), lower, 4);
            std::memcpy(tmem + ((pos ^ odd) | 2048), upper, 4);
        }
        return;
    }
    if (!split) {
        for (uint32_t k = 0; k < 8; k++) put(tmem, (pos + k) ^ odd, b[k], present, k);
        return;
    }
    static constexpr uint8_t kLower[4] = {0, 1, 4, 5};
    static constexpr uint8_t kUpper[4] = {2, 3, 6, 7};
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t at = (pos + k) ^ odd;
        put(tmem, at, b[kLower[k]], present, kLower[k]);
        put(tmem, at | 2048, b[kUpper[k]], present, kUpper[k]);
    }
}

// The rows of a load, after skipping those that the wrap would overwrite anyway.
struct RowWalk {
    uint32_t rowStart;
    uint64_t rowSource;
    uint32_t odd = 0;
    int64_t rows;
};

RowWalk skipRows(const RowLoad& load, uint32_t rowStart, uint64_t rowBytes, uint32_t lineBytes, uint32_t half) {
    RowWalk walk{rowStart, load.start, 0, load.rows};
    if (lineBytes == 0) return walk;
    if (rowBytes == lineBytes || (rowBytes < lineBytes && half % lineBytes == 0)) {
        int64_t fit = (int64_t(lineBytes) + half - 1) / lineBytes;
        // A split row that ends inside a 64-bit word covers other bytes on odd rows: skip only
        // rows that a row of the same parity overwrites.
        if (rowBytes % 8 != 0 && (fit & 1) != 0) fit *= 2;
        if (fit < walk.rows) {
            const int64_t skip = walk.rows - fit;
            walk.rowStart = uint32_t((uint64_t(rowStart) + uint64_t(skip) * lineBytes) & (half - 1));
            walk.rowSource += uint64_t(skip) * load.stride;
            walk.odd = (skip & 1) != 0 ? 4 : 0;
            walk.rows = fit;
        }
    }
    return walk;
}

// How a tile or palette load walks its rows: each row starts one line further on. A unit whose
// source ends at or below `wholeEnd` writes every byte of its TMEM slot; a row longer than TMEM
// whose units are all such starts at its last TMEM's worth of units, since those overwrite every
// earlier one.
struct RowPlan {
    RowWalk walk;
    uint32_t mask = 0, step = 0;
    int64_t slots = 0;
    uint64_t wholeEnd = 0;
    uint32_t sourceStep = 0;
    uint32_t lineBytes = 0;

    // The first unit that a row whose source starts at `rowSource` writes.
    int64_t firstUnit(const RowLoad& load, uint64_t rowSource) const {
        if (load.units > slots && rowSource + uint64_t(load.units) * sourceStep <= wholeEnd) return load.units - slots;
        return 0;
    }
};

RowPlan planRows(const RowLoad& load, const TileDescriptor& tile, uint32_t lineBytes, uint32_t sourceStep,
                 uint64_t wholeEnd) {
    RowPlan plan;
    const bool split = isSplitTile(tile);
    const uint32_t half = split ? 2048 : 4096;
    plan.mask = half - 1;
    plan.step = split ? 4 : 8;
    plan.slots = half / plan.step;
    plan.wholeEnd = wholeEnd;
    plan.sourceStep = sourceStep;
    plan.lineBytes = lineBytes;
    const uint64_t rowBytes = uint64_t(plan.step) * uint64_t(std::max<int64_t>(load.units, 0));
    plan.walk = skipRows(load, (8u * tile.tmem) & (plan.mask & ~7u), rowBytes, lineBytes, half);
    return plan;
}

// The units a planned walk writes, without walking it.
uint64_t plannedUnits(const RowLoad& load, const RowPlan& plan) {
    if (load.rows <= 0 || load.units <= 0 || plan.walk.rows <= 0) return 0;
    const uint64_t rows = uint64_t(plan.walk.rows), units = uint64_t(load.units);
    uint64_t shortRows = 0; // rows that start at their last TMEM's worth of units
    if (load.units > plan.slots && plan.wholeEnd >= units * plan.sourceStep) {
        const uint64_t lastSource = plan.wholeEnd - units * plan.sourceStep;
        if (plan.walk.rowSource <= lastSource) {
            shortRows = load.stride == 0 ? rows : std::min(rows, (lastSource - plan.walk.rowSource) / load.stride + 1);
        }
    }
    return shortRows * uint64_t(plan.slots) + (rows - shortRows) * units;
}

// The rows of a tile or palette load: `writeUnit(pos, odd, source)` copies one word or entry
// (`sourceStep` RDRAM bytes). Returns the units written.
template <typename WriteUnit>
uint64_t walkRows(const RowLoad& load, const RowPlan& plan, WriteUnit writeUnit) {
    if (load.rows <= 0 || load.units <= 0) return 0;
    RowWalk walk = plan.walk;
    uint64_t written = 0;
    for (int64_t row = 0; row < walk.rows; row++) {
        const int64_t first = plan.firstUnit(load, walk.rowSource);
        uint32_t pos = uint32_t((walk.rowStart + uint64_t(first) * plan.step) & plan.mask);
        uint64_t source = walk.rowSource + uint64_t(first) * plan.sourceStep;
        for (int64_t unit = first; unit < load.units; unit++, source += plan.sourceStep) {
            writeUnit(pos, walk.odd, source);
            pos = (pos + plan.step) & plan.mask;
        }
        written += uint64_t(load.units - first);
        walk.rowStart = (walk.rowStart + plan.lineBytes) & plan.mask;
        walk.rowSource += load.stride;
        walk.odd ^= 4;
    }
    return written;
}

RowPlan tilePlan(const RowLoad& load, const TileDescriptor& tile, uint64_t rdramSize) {
    return planRows(load, tile, 8u * tile.line, 8, rdramSize);
}

// Palette entries are not skipped: an entry fills its slot only in some layouts.
RowPlan tlutPlan(const RowLoad& load, const TileDescriptor& tile) { return planRows(load, tile, 32u * tile.line, 2, 0); }

} // namespace

LoadRange tileLoadRange(const TileDescriptor& tile, const ImageDescriptor& image) {
    const RowLoad load = tileRows(tile, image);
    return {load.start, rowsEnd(load, 8 * uint64_t(std::max<int64_t>(load.units, 0)))};
}

LoadRange blockLoadRange(const TileDescriptor& tile, const ImageDescriptor& image) {
    const uint64_t start = uint64_t(image.address) + ((uint64_t(tile.uls) << image.siz) >> 1) +
                           uint64_t(imageStride(image)) * tile.ult;
    const int64_t words = ((int64_t(tile.lrs) - int64_t(tile.uls)) >> (4 - (tile.siz & 3))) + 1;
    return {start, start + 8 * uint64_t(std::max<int64_t>(words, 0))};
}

LoadRange tlutLoadRange(const TileDescriptor& tile, const ImageDescriptor& image) {
    const RowLoad load = tlutRows(tile, image);
    return {load.start, rowsEnd(load, 8 * uint64_t(std::max<int64_t>(load.units, 0)))};
}

uint64_t copyTileLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile,
                      const ImageDescriptor& image) {
    const Reader reader(rdram);
    const bool split = isSplitTile(tile);
    uint8_t bytes[8];
    const RowLoad load = tileRows(tile, image);
    return 8 * walkRows(load, tilePlan(load, tile, rdram.size), [&](uint32_t pos, uint32_t odd, uint64_t source) {
        writeWord(tmem, pos, odd, split, bytes, reader.read(source, bytes, 8));
    });
}

uint64_t copyBlockLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile,
                       const ImageDescriptor& image) {
    const LoadRange range = blockLoadRange(tile, image);
    const uint64_t words = (range.end - range.start) / 8;
    const bool split = isSplitTile(tile);
    const uint32_t mask = split ? 0x7FF : 0xFFF, step = split ? 4 : 8;
    const uint32_t lineBytes = 8u * tile.line, dxt = tile.lrt;
    uint32_t pos = (8u * tile.tmem) & (mask & ~7u), odd = 0, acc = 0;
    const Reader reader(rdram);
    uint8_t bytes[8];
    uint64_t source = range.start;
    for (uint64_t word = 0; word < words; word++, source += 8) {
        writeWord(tmem, pos, odd, split, bytes, reader.read(source, bytes, 8));
        uint32_t rowBase = pos;
        acc += dxt;
        while (acc >= 2048) {
            rowBase += lineBytes;
            odd ^= 4;
            acc -= 2048;
        }
        pos = (rowBase + step) & mask;
    }
    return 8 * words;
}

uint64_t copyTLUTLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile,
                      const ImageDescriptor& image) {
    const Reader reader(rdram);
    const bool split = isSplitTile(tile);
    uint8_t entry[2];
    const RowLoad load = tlutRows(tile, image);
    return 8 * walkRows(load, tlutPlan(load, tile), [&](uint32_t pos, uint32_t odd, uint64_t source) {
        const uint32_t present = reader.read(source, entry, 2);
        if (present == 3) {
            const uint8_t twice[4] = {entry[0], entry[1], entry[0], entry[1]};
            std::memcpy(tmem + (pos ^ odd), twice, 4);
            std::memcpy(tmem + (split ? (pos ^ odd) | 2048 : (pos + 4) ^ odd), twice, 4);
            return;
        }
        for (uint32_t k = 0; k < (split ? 4u : 8u); k++) {
            const uint32_t at = (pos + k) ^ odd;
            put(tmem, at, entry[k & 1], present, k & 1);
            if (split) put(tmem, at | 2048, entry[k & 1], present, k & 1);
        }
    });
}

uint64_t replayLoad(uint8_t* tmem, const RDRAMView& rdram, const LoadOperation& load) {
    switch (load.type) {
    case LoadOperationType::Tile: return copyTileLoad(tmem, rdram, load.tile, load.textureImage);
    case LoadOperationType::Block: return copyBlockLoad(tmem, rdram, load.tile, load.textureImage);
    case LoadOperationType::TLUT: return copyTLUTLoad(tmem, rdram, load.tile, load.textureImage);
    }
    return 0;
}

uint64_t loadCopyBytes(LoadOperationType type, const TileDescriptor& tile, const ImageDescriptor& image,
                       uint64_t rdramSize) {
    switch (type) {
    case LoadOperationType::Tile: {
        const RowLoad load = tileRows(tile, image);
        return 8 * plannedUnits(load, tilePlan(load, tile, rdramSize));
    }
    case LoadOperationType::Block: {
        const LoadRange range = blockLoadRange(tile, image);
        return range.end - range.start;
    }
    case LoadOperationType::TLUT: {
        const RowLoad load = tlutRows(tile, image);
        return 8 * plannedUnits(load, tlutPlan(load, tile));
    }
    }
    return 0;
}

} // namespace QELD
