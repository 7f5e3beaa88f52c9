/*
 * Runs two kinds of command lists from emulated RDRAM: display lists, dispatched through the table
 * of the current microcode, and raw RDP lists, dispatched through the table held by the RDP state.
 * setState has to come first, as the other methods use the state without a check, and a display
 * list does nothing until loadUCodeGBI has found a table. Both walks open with beginList, let
 * handlers move the cursor or end the list, and return the profiler's reading.
 */
#include "qeld/dl/interpreter.h"

#include <algorithm>
#include <cstring>

namespace QELD {

Interpreter::Interpreter(const GBIDatabase& database)
    : gbiManager(database), extendedHandler(gbiManager.getExtendedHandler()) {}

void Interpreter::setState(State* stateIn) {
    state = stateIn;
    if (state != nullptr) state->rdp.setRDPInterpreter(gbiManager.getRDPInterpreter());
}

// Masking drops the segment bits and aligns to eight bytes: 0x80123456 becomes 0x123450. A load
// from inside a list flushes first, before the table and reset hook change the state.
void Interpreter::loadUCodeGBI(uint32_t textAddress, uint32_t dataAddress, bool fromTask) {
    if (!fromTask) state->flush();
    textAddress &= 0xFFFFF8;
    dataAddress &= 0xFFFFF8;
    // A failed detection is remembered too, so the same address pair is not searched again. The
    // reset hook below still runs when the pair is unchanged.
    if (textAddress != lastTextAddress || dataAddress != lastDataAddress) {
        currentGBI = gbiManager.detectGBI(state->rdram, state->rdramSize, textAddress, dataAddress);
        if (currentGBI != nullptr) state->rsp.setGBI(*currentGBI);
        lastTextAddress = textAddress;
        lastDataAddress = dataAddress;
    }
    if (currentGBI == nullptr) return;
    const GBIResetHook hook = currentGBI->resetHooks[fromTask ? 0 : 1];
    if (hook != nullptr) hook(*state);
}

void Interpreter::beginList(uint32_t address) {
    state->displayListProfiler.start();
    state->displayListAddress = address;
    state->displayListCounter++;
    state->prepareDisplayList();
    // An end request left by the previous list is taken and dropped here, or it would stop this
    // one after its first command.
    state->listFaultReported = false;
    (void)state->takeListEnd();
}

double Interpreter::processDisplayLists(uint32_t address, const GBICommand* cursor) {
    State& s = *state;
    beginList(address);
    uint64_t commands = 0;
    // The table is tested on each turn because a handler can load a microcode for which none is
    // found.
    while (cursor != nullptr && currentGBI != nullptr) {
        const uint64_t offset = s.rdramOffset(cursor);
        if (!s.inRDRAM(offset, sizeof(GBICommand)) || (offset & 3) != 0) {
            s.listFault("Display list at 0x%08X ended: it runs outside RDRAM.\n", address);
            break;
        }
        // Counted before execution, so a list that branches back to itself still ends.
        if (++commands > kCommandLimit) {
            s.listFault("Display list at 0x%08X ended: more than 16777216 commands.\n", address);
            break;
        }
        const uint8_t op = opcodeOf(*cursor);
        if (observer != nullptr) observer(s, cursor, false);
        if (extendedOpcode != 0 && op == extendedOpcode) {
            extendedHandler(s, cursor);
        } else {
            const GBIHandler handler = currentGBI->handlers[op];
            // Slot 0 holds a counter and the others one stamp per 256 bytes: offset 0x1234 stamps
            // slot 0x13.
            if (s.pageStamps != nullptr && offset <= 0x7FFFFF) s.pageStamps[1 + (offset >> 8)] = s.pageStamps[0] + 1;
            if (handler != nullptr) handler(s, cursor);
        }
        // The step below follows every handler, so one that branches must leave the cursor one
        // command before its target.
        if (cursor == nullptr || s.takeListEnd()) break;
        cursor++;
    }
    // A list cut short (a microcode load that found no table) leaves no return addresses for the next task.
    s.returnStack.clear();
    return s.displayListProfiler.end();
}

double Interpreter::processRDPLists(uint32_t address, const uint8_t* begin, const uint8_t* end) {
    State& s = *state;
    beginList(address);
    const GBI* table = s.rdp.rdpInterpreter;
    // The range is clamped to RDRAM.
    uint64_t from = s.rdramOffset(begin), to = s.rdramOffset(end);
    if (to > s.rdramSize || from > s.rdramSize) {
        s.reportOnce("RDP list at 0x%08X clamped to the end of RDRAM.\n", address);
        to = std::min<uint64_t>(to, s.rdramSize);
        from = std::min<uint64_t>(from, s.rdramSize);
    }
    const uint8_t* cursor = s.fromRDRAM(uint32_t(from));
    const uint8_t* const stop = s.fromRDRAM(uint32_t(to));
    RawListCarry& carry = s.rdp.rawListCarry;
    if (cursor >= stop || table == nullptr) return s.displayListProfiler.end();
    // Completes a command that the previous call cut off. With 8 of 32 bytes collected, a 16-byte
    // call leaves 24 collected and 8 missing, and nothing runs yet.
    if (carry.missing > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(stop - cursor, carry.missing));
        std::memcpy(carry.buffer + carry.collected, cursor, n);
        cursor += n;
        if (n < carry.missing) {
            carry.collected += n;
            carry.missing -= n;
            return s.displayListProfiler.end();
        }
        const GBICommand* command = reinterpret_cast<const GBICommand*>(carry.buffer);
        const GBIHandler handler = table->handlers[opcodeOf(*command) & 0x3F];
        if (observer != nullptr) observer(s, command, true);
        if (handler != nullptr) handler(s, command);
        carry.collected = carry.missing = 0;
        if (s.takeListEnd()) return s.displayListProfiler.end();
    }
    while (cursor != nullptr && cursor < stop) {
        const GBICommand* command = reinterpret_cast<const GBICommand*>(cursor);
        const uint8_t id = opcodeOf(*command) & 0x3F;
        uint32_t length = 1;
        const bool extended = extendedOpcode != 0 && extendedOpcode == id;
        // The observer sees a plain command only when all its bytes are present.
        if (observer != nullptr && (extended || uint64_t(stop - cursor) >= 8ull * s.rdp.commandLengths[id])) {
            observer(s, command, true);
        }
        if (extended) {
            extendedHandler(s, command);
            cursor = reinterpret_cast<const uint8_t*>(command);
        } else {
            length = s.rdp.commandLengths[id];
            // The tail waits in the carry: a 22-word command with 40 bytes left stores 40 and
            // misses 136.
            if (uint64_t(stop - cursor) < 8ull * length) {
                carry.collected = uint32_t(stop - cursor);
                carry.missing = 8 * length - carry.collected;
                std::memcpy(carry.buffer, cursor, carry.collected);
                break;
            }
            const GBIHandler handler = table->handlers[id];
            if (handler != nullptr) handler(s, command);
        }
        if (cursor == nullptr || s.takeListEnd()) break;
        cursor += 8ull * length;
    }
    return s.displayListProfiler.end();
}

} // namespace QELD
