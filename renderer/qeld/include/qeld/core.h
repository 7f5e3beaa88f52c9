#pragma once
// What the console runtime hands the renderer: its window, RDRAM, the display-processor and
// MIPS-interface registers, the video-interface registers and the interrupt check.
#include <cstdint>
#include <functional>

namespace QELD {

struct Core {
    /// The host's SDL window, or null for a window of the renderer's own.
    void* window = nullptr;
    uint8_t* rdram = nullptr;
    /// Eight display-processor words.
    uint32_t* dpRegisters = nullptr;
    /// The MIPS-interface interrupt word.
    uint32_t* miInterruptRegister = nullptr;
    /// Fourteen video-interface words in the console's order (status first).
    uint32_t* viRegisters = nullptr;
    /// Called after an interrupt bit was set.
    std::function<void()> checkInterrupts;
};

constexpr uint32_t MiInterruptSP = 0x01;
constexpr uint32_t MiInterruptDP = 0x20;

/// Sets `bit` of the MI interrupt word and calls the interrupt check.
inline void raiseInterrupt(const Core& core, uint32_t bit) {
    if (core.miInterruptRegister != nullptr) *core.miInterruptRegister |= bit;
    if (core.checkInterrupts) core.checkInterrupts();
}

} // namespace QELD
