#pragma once
// Helpers the handlers of the library share.
#include <cstdint>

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

} // namespace QELD
