#pragma once
// The main and engine segments as their loads leave them for the function lookup, without a
// boot: every function of their sections at its game address, and the scene's handler tables and
// the angle tables in the engine segment's data.
#include <cstdint>
#include <utility>
#include <vector>

#include "velkor/recomp.h"

namespace gvda::boot {

/// Loads the main and engine segments' functions for its lifetime; what the lookup held at those
/// addresses before comes back after.
class EngineFunctions {
public:
    EngineFunctions();
    ~EngineFunctions();
    EngineFunctions(const EngineFunctions&) = delete;
    EngineFunctions& operator=(const EngineFunctions&) = delete;

    size_t count() const { return saved_.size(); }

private:
    std::vector<std::pair<int32_t, velkor_func_t*>> saved_;
};

/// The words of the scene's three handler tables, by game address.
std::vector<std::pair<uint32_t, uint32_t>> handler_table_words();
/// Writes the engine segment's data as the image holds it (the angle tables and the handler
/// tables) into game memory (the RDRAM of `rdram`).
void place_engine_data(uint8_t* rdram);

} // namespace gvda::boot
