#pragma once
// Test kit of the display-list library: an RDRAM image with a guard page after it, a list
// builder, synthetic microcode with rows made from its prefixes, and a full-sync spy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"

namespace QELD::test {

/// RDRAM of `size` bytes (a whole number of pages) followed by an inaccessible page.
class RDRAMImage {
public:
    explicit RDRAMImage(uint32_t size);
    ~RDRAMImage();
    RDRAMImage(const RDRAMImage&) = delete;
    RDRAMImage& operator=(const RDRAMImage&) = delete;

    uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }
    uint32_t word(uint32_t address) const;
    void setWord(uint32_t address, uint32_t value);
    void writeWords(uint32_t address, const std::vector<uint32_t>& words);
    /// Writes bytes in console order (byte i at host offset (address + i) XOR 3).
    void writeConsoleBytes(uint32_t address, const std::string& bytes);

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    size_t mapped_ = 0;
};

/// Commands as host-order word pairs.
class ListBuilder {
public:
    ListBuilder& raw(uint32_t w0, uint32_t w1);
    // Common RDP commands (display-list opcodes).
    ListBuilder& setColorImage(uint32_t fmt, uint32_t siz, uint32_t width, uint32_t address);
    ListBuilder& setTile(uint32_t w0, uint32_t w1) { return raw(w0, w1); }
    ListBuilder& textureRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry, uint32_t tile, uint32_t s,
                             uint32_t t, uint32_t dsdx, uint32_t dtdy);
    ListBuilder& fullSync() { return raw(0xE9000000, 0); }
    // List flow of the F3D family.
    ListBuilder& call(uint32_t address) { return raw(0x06000000, address); }
    ListBuilder& branch(uint32_t address) { return raw(0x06010000, address); }
    ListBuilder& end() { return raw(0xB8000000, 0); }
    ListBuilder& noOp() { return raw(0xC0000000, 0); }
    // Extended GBI.
    ListBuilder& control(uint32_t subCommand, uint32_t argument) {
        return raw(0x00000000 | ExtendedGBI::kControlMagic, (subCommand << 28) | (argument & 0x0FFFFFFF));
    }
    ListBuilder& extended(uint8_t opcode, uint32_t index, uint32_t w1) { return raw((uint32_t(opcode) << 24) | index, w1); }

    const std::vector<uint32_t>& words() const { return words_; }
    uint32_t bytes() const { return uint32_t(words_.size() * 4); }

private:
    std::vector<uint32_t> words_;
};

/// Segments of synthetic microcode: reproducible bytes, the data segment carrying `name`.
struct SyntheticUCode {
    uint32_t textAddress;
    uint32_t dataAddress;
};
SyntheticUCode writeSyntheticUCode(RDRAMImage& rdram, uint32_t textAddress, uint32_t dataAddress, uint32_t seed,
                                   const std::string& name = {});
/// The row whose hash covers the first `size` bytes at `address`.
GBIHashRow rowFromPrefix(const RDRAMImage& rdram, uint32_t address, uint32_t size,
                         std::vector<const GBIDescriptor*> descriptors);
const GBIDescriptor* descriptor(const char* name);

/// Every full sync with the final flag it saw.
struct FullSyncSpy {
    std::vector<bool> finalFlags;
    void attach(State& state);
};

/// A state and an interpreter on an image, linked as the application links them.
struct Rig {
    explicit Rig(uint32_t rdramSize = 1u << 20, const GBIDatabase& database = GBIDatabase());
    RDRAMImage rdram;
    uint32_t mi = 0;
    int interruptChecks = 0;
    Core core;
    std::unique_ptr<State> state;
    std::unique_ptr<Interpreter> interpreter;
    FullSyncSpy spy;

    /// Detects the microcode at the two addresses as a task does.
    void loadUCode(uint32_t text, uint32_t data) { interpreter->loadUCodeGBI(text, data, true); }
    /// Writes the list at `address` and runs it.
    void run(uint32_t address, const ListBuilder& list);
    void runAt(uint32_t address);
    /// Writes the raw words at `address` and walks [address + from, address + to).
    void runRaw(uint32_t address, uint32_t from, uint32_t to);
    /// Detects the F3D family by the name of a synthetic data segment.
    void useF3D();
};

} // namespace QELD::test
