#include "qeld/dl/rsp.h"

#include "qeld/dl/state.h"

namespace QELD {

RSP::RSP(State* state) : state(state) {}

void RSP::reset() { resetExtended(); }

void RSP::setGBI(const GBI& gbi) {
    noN = uint8_t(gbi.flags >> 8);
    cullBothMask = gbi.constant(G_CULL_BOTH);
    cullFrontMask = gbi.constant(G_CULL_FRONT);
    matrixProjectionBit = gbi.constant(G_MTX_PROJECTION);
    matrixLoadBit = gbi.constant(G_MTX_LOAD);
    matrixPushBit = gbi.constant(G_MTX_PUSH);
    shadingSmoothBit = gbi.constant(G_SHADING_SMOOTH);
}

void RSP::setNoN(bool value) {
    if (noN == uint8_t(value)) return;
    state->flush();
    noN = uint8_t(value);
}

uint32_t RSP::fromSegmented(uint32_t address) const {
    if ((address & 0x80000000u) != 0 && state->extendedRDRAM) return address;
    return (address & 0x00FFFFFF) + segments[(address >> 24) & 0xF];
}

uint32_t RSP::fromSegmentedMasked(uint32_t address) const {
    const uint32_t resolved = fromSegmented(address);
    if (state->extendedRDRAM && (resolved & 0x80000000u) != 0) return resolved & 0x7FFFFFFF;
    return resolved & 0x00FFFFF8;
}

} // namespace QELD
