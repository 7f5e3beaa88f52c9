#pragma once
// The geometry processor's state while a list is walked: segments and address resolution, the
// microcode's bits; matrices, viewports, vertices and modes follow with the geometry commands.
#include <cstdint>

namespace QELD {

class State;
struct GBI;

class RSP {
public:
    explicit RSP(State* state);
    RSP(const RSP&) = delete;
    RSP& operator=(const RSP&) = delete;

    /// Start of every task; segments, the microcode's masks and `noN` survive it.
    void reset();
    void resetExtended() {}
    /// Takes the NoN byte and the six mode bits of a table that became current.
    void setGBI(const GBI& gbi);
    /// Closes the pending draw call when the value changes.
    void setNoN(bool value);
    void setSegment(uint32_t index, uint32_t address) { segments[index & 0xF] = address; }
    /// A segmented address resolved; a bit-31 address stays as it is under extended addressing.
    uint32_t fromSegmented(uint32_t address) const;
    /// As `fromSegmented`, then masked to 31 bits (extended addressing, bit 31 set) or 0xFFFFF8.
    uint32_t fromSegmentedMasked(uint32_t address) const;

    // Operations built with the geometry commands; empty until then.
    void setViewportAligned(uint32_t, uint16_t, int16_t, int16_t) {}
    void setViewportAlignment(uint16_t, int16_t, int16_t) {}
    void beginVertexTest(uint8_t) {}
    void endVertexTest() {}
    void pushTransformGroup(uint32_t, uint32_t, uint8_t, uint8_t) {}
    void popTransformGroup(uint8_t, bool) {}
    void setForceBranch(bool) {}
    void loadExtendedVertices(uint32_t, uint8_t, uint8_t) {}
    void pushViewport() {}
    void popViewport() {}
    void pushOtherMode() {}
    void popOtherMode() {}
    void pushProjection() {}
    void popProjection() {}
    void pushGeometryMode() {}
    void popGeometryMode() {}
    void loadExtendedMatrix0(uint32_t) {}
    void loadExtendedMatrix1(uint32_t) {}
    void loadFloatMatrix(uint32_t, uint8_t) {}
    void setExtendedSlot(bool, uint8_t, uint32_t, uint32_t) {}

    State* state;
    uint8_t noN = 0;
    uint32_t cullBothMask = 0;
    uint32_t cullFrontMask = 0;
    uint32_t matrixProjectionBit = 0;
    uint32_t matrixLoadBit = 0;
    uint32_t matrixPushBit = 0;
    uint32_t shadingSmoothBit = 0;
    uint32_t segments[16] = {};
};

} // namespace QELD
