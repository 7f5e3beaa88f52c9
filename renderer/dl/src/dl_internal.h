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
