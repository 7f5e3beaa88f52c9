#pragma once
// Walks display lists into the state. Stand-in: the microcode addresses and the hand-over to
// the state's full sync at the end of each list.
#include <cstdint>

#include "qeld/dl/state.h"

namespace QELD {

class Interpreter {
public:
    void setState(State* state) { state_ = state; }
    void loadUCodeGBI(uint32_t textAddress, uint32_t dataAddress, bool isHLE) {
        textAddress_ = textAddress;
        dataAddress_ = dataAddress;
        isHLE_ = isHLE;
    }
    void processDisplayLists(uint8_t* /*rdram*/, uint32_t /*address*/) { state_->fullSync(); }
    void processRDPLists(uint8_t* /*rdram*/, uint32_t /*start*/, uint32_t /*end*/) { state_->fullSync(); }

    uint32_t textAddress() const { return textAddress_; }
    uint32_t dataAddress() const { return dataAddress_; }

private:
    State* state_ = nullptr;
    uint32_t textAddress_ = 0;
    uint32_t dataAddress_ = 0;
    bool isHLE_ = true;
};

} // namespace QELD
