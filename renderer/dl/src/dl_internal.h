#pragma once
// Helpers the handlers of the library share.
#include <cstdint>
#include <cstdio>
#include <string>

#include "qeld/dl/gbi.h"

namespace QELD {

class State;

/// True when the command under the cursor and the `count` after it lie inside RDRAM; otherwise
/// the list ends with its message.
bool takeCommands(State& state, const GBICommand*& cursor, uint32_t count);
/// Points the cursor one command before `address`, or ends the list when it lies outside RDRAM.
void branchTo(State& state, const GBICommand*& cursor, uint32_t address);
/// Fills a family's own commands into a table that holds the common ones.
void setupFamilyTable(GBI& table, uint32_t family);
/// The geometry commands of the F3D family and its variants (families 2-5).
void setupF3DGeometry(GBI& table, uint32_t family);
/// A display-list texture rectangle and the two RDPHALF commands after it.
void listTextureRect(State& state, const GBICommand*& cursor, bool flip);
/// The F3D reset hook: look-at directions and fog.
void resetF3D(State& state);
/// The F3DEX changes to the F3D table (family 6).
void setupF3DEX(GBI& table);
/// The F3DEX2 commands and the changes of the families built on them (7, 8, 11).
void setupF3DEX2(GBI& table, uint32_t family);
/// The sprite families' commands (9 on the F3D-style flow, 10 on the F3DEX2-style one).
void setupS2DEX(GBI& table, uint32_t family);

/// F3D handlers the sprite table shares.
namespace F3DHandlers {
void moveWord(State& state, const GBICommand*& cursor);
void setOtherModeL(State& state, const GBICommand*& cursor);
void setOtherModeH(State& state, const GBICommand*& cursor);
/// The segment-resolving image commands at 0xFD-0xFF.
void setupImageCommands(GBI& table);
} // namespace F3DHandlers

/// F3DEX2 handlers the sprite table shares.
namespace F3DEX2Handlers {
void moveWord(State& state, const GBICommand*& cursor);
void setOtherModeL(State& state, const GBICommand*& cursor);
void setOtherModeH(State& state, const GBICommand*& cursor);
void setOtherMode(State& state, const GBICommand*& cursor);
/// G_LOAD_UCODE: the text address in w1, the data address in the last RDPHALF_1.
void loadUCode(State& state, const GBICommand*& cursor);
} // namespace F3DEX2Handlers

} // namespace QELD

namespace QELD {

/// The console-order halfword at byte `offset` of host-order words (`offset` even).
inline uint16_t consoleU16(const uint8_t* words, uint32_t offset) {
    uint16_t value;
    __builtin_memcpy(&value, words + (offset ^ 2), 2);
    return value;
}
/// The console-order byte at `offset` of host-order words.
inline uint8_t consoleU8(const uint8_t* words, uint32_t offset) { return words[offset ^ 3]; }
inline void setConsoleU16(uint8_t* words, uint32_t offset, uint16_t value) {
    __builtin_memcpy(words + (offset ^ 2), &value, 2);
}
inline void setConsoleU8(uint8_t* words, uint32_t offset, uint8_t value) { words[offset ^ 3] = value; }

} // namespace QELD

namespace QELD {

/// Cycle types of other mode H bits 20-21 that sample and draw no combined texel.
constexpr uint32_t CycleTypeCopy = 2;
constexpr uint32_t CycleTypeFill = 3;

/// A message of the workload's list, formatted into at most 255 characters.
template <typename... Args>
std::string formatWorkloadMessage(const char* format, Args... args) {
    char text[256];
    snprintf(text, sizeof(text), format, args...);
    return text;
}

} // namespace QELD
