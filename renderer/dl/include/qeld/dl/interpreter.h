#pragma once
// Walks display lists and raw RDP buffers through the current microcode's command table.
#include <cstdint>

#include "qeld/dl/gbi.h"
#include "qeld/dl/state.h"

namespace QELD {

/// Sees each command before it runs (`raw` for RDP buffers); for tracing.
using CommandObserver = void (*)(const State& state, const GBICommand* command, bool raw);

class Interpreter {
public:
    /// Commands one task may run before it is ended.
    static constexpr uint64_t kCommandLimit = 1ull << 24;

    /// Detects with `database`.
    explicit Interpreter(const GBIDatabase& database = builtInGBIDatabase());
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    /// Links the state and gives its RDP the raw-RDP table.
    void setState(State* state);
    /// Detects the microcode when an address changed, then runs the table's reset hook.
    void loadUCodeGBI(uint32_t textAddress, uint32_t dataAddress, bool fromTask);
    /// Runs the list at RDRAM `address`; returns the profiler's running total in milliseconds.
    double processDisplayLists(uint32_t address, const GBICommand* cursor);
    /// Runs the raw RDP words in [begin, end), clamped to RDRAM.
    double processRDPLists(uint32_t address, const uint8_t* begin, const uint8_t* end);

    State* state = nullptr;
    GBIManager gbiManager;
    GBI* currentGBI = nullptr;
    uint8_t extendedOpcode = 0;
    GBIHandler extendedHandler;
    uint32_t lastTextAddress = 0;
    uint32_t lastDataAddress = 0;
    /// Null unless tracing.
    CommandObserver observer = nullptr;

private:
    /// Times, counts and prepares a list or buffer.
    void beginList(uint32_t address);
};

} // namespace QELD
