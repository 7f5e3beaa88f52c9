#pragma once
#include <cstdint>
#include <cstring>

#include "velkor/platform/unchecked_reads.h"

// DMEM and RDRAM access as translated microcode performs it. DMEM holds native 32-bit
// words: the byte at A lies at (A & 0xFFF) ^ 3 and every address wraps at 4096.
// Multi-byte values are big-endian sequences of those bytes.
namespace ostrakern::rsp::mem {

inline uint8_t& byte(uint8_t* dmem, uint32_t address) { return dmem[(address & 0xFFF) ^ 3]; }

inline uint16_t load16(uint8_t* dmem, uint32_t address) {
    if ((address & 1) == 0) {
        uint16_t value;
        std::memcpy(&value, dmem + ((address & 0xFFF) ^ 2), 2);
        return value;
    }
    return uint16_t((byte(dmem, address) << 8) | byte(dmem, address + 1));
}

inline void store16(uint8_t* dmem, uint32_t address, uint16_t value) {
    if ((address & 1) == 0) {
        std::memcpy(dmem + ((address & 0xFFF) ^ 2), &value, 2);
        return;
    }
    byte(dmem, address) = uint8_t(value >> 8);
    byte(dmem, address + 1) = uint8_t(value);
}

inline uint32_t load32(uint8_t* dmem, uint32_t address) {
    if ((address & 3) == 0) {
        uint32_t value;
        std::memcpy(&value, dmem + (address & 0xFFF), 4);
        return value;
    }
    return (uint32_t(load16(dmem, address)) << 16) | load16(dmem, address + 2);
}

inline void store32(uint8_t* dmem, uint32_t address, uint32_t value) {
    if ((address & 3) == 0) {
        std::memcpy(dmem + (address & 0xFFF), &value, 4);
        return;
    }
    store16(dmem, address, uint16_t(value >> 16));
    store16(dmem, address + 2, uint16_t(value));
}

/// The DMA's RDRAM side: 8-byte aligned, 24-bit physical.
constexpr uint32_t dma_rdram_address(uint32_t address) { return address & 0xFFFFF8; }

// A transfer that runs past the 16 MiB physical range wraps, so whatever a command list
// says the DMA stays inside the first 16 MiB of RDRAM.
constexpr uint32_t physical_mask = 0xFFFFFF;

/// Moves `length` bytes from RDRAM to DMEM, synchronously, byte by byte.
inline void dma_read(uint8_t* dmem, uint8_t* rdram, uint32_t dmem_address, uint32_t rdram_address, uint32_t length) {
    // As on the console, the RSP reads RDRAM while game threads go on writing it: what a task
    // needs was written before the task started, but its transfers also take in neighbouring
    // game memory (the data image is always 0xF80 bytes, sample blocks are whole 8-byte units).
    const velkor::platform::UncheckedReads game_memory;
    const uint32_t src = dma_rdram_address(rdram_address);
    for (uint32_t i = 0; i < length; i++) {
        byte(dmem, dmem_address + i) = rdram[((src + i) & physical_mask) ^ 3];
    }
}

/// Moves `length` bytes from DMEM to RDRAM, synchronously, byte by byte.
inline void dma_write(uint8_t* dmem, uint8_t* rdram, uint32_t dmem_address, uint32_t rdram_address, uint32_t length) {
    const uint32_t dst = dma_rdram_address(rdram_address);
    for (uint32_t i = 0; i < length; i++) {
        rdram[((dst + i) & physical_mask) ^ 3] = byte(dmem, dmem_address + i);
    }
}

} // namespace ostrakern::rsp::mem
