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
    // Geometry commands of the F3D family (slots times 10), and of its variants.
    ListBuilder& matrix(uint32_t address, uint32_t params) { return raw(0x01000040 | (params << 16), address); }
    ListBuilder& vertices(uint32_t first, uint32_t count, uint32_t address) {
        return raw(0x04000000 | ((count - 1) << 20) | (first << 16) | (count * 16), address);
    }
    ListBuilder& triangle(uint32_t a, uint32_t b, uint32_t c) { return raw(0xBF000000, (a * 10) << 16 | (b * 10) << 8 | c * 10); }
    ListBuilder& quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return raw(0xB5000000, (a * 10) << 24 | (b * 10) << 16 | (c * 10) << 8 | d * 10);
    }
    ListBuilder& moveMemory(uint32_t index, uint32_t address) { return raw(0x03000000 | (index << 16), address); }
    ListBuilder& viewport(uint32_t address) { return moveMemory(0x80, address); }
    ListBuilder& light(uint32_t n, uint32_t address) { return moveMemory(0x86 + 2 * n, address); }
    ListBuilder& moveWord(uint32_t index, uint32_t offset, uint32_t value) {
        return raw(0xBC000000 | (offset << 8) | index, value);
    }
    ListBuilder& lightCount(uint32_t n) { return moveWord(0x02, 0, 0x80000000u + (n + 1) * 32); }
    ListBuilder& segment(uint32_t index, uint32_t address) { return moveWord(0x06, index * 4, address); }
    ListBuilder& setGeometryMode(uint32_t bits) { return raw(0xB7000000, bits); }
    ListBuilder& clearGeometryMode(uint32_t bits) { return raw(0xB6000000, bits); }
    ListBuilder& setOtherModeL(uint32_t shift, uint32_t length, uint32_t data) {
        return raw(0xB9000000 | (shift << 8) | length, data);
    }
    ListBuilder& setScissor(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry) {
        return raw(0xED000000 | (ulx << 12) | uly, (lrx << 12) | lry);
    }
    ListBuilder& texture(uint32_t tile, uint32_t level, uint32_t on, uint32_t s, uint32_t t) {
        return raw(0xBB000000 | (level << 11) | (tile << 8) | on, (s << 16) | t);
    }
    /// Four triangles of family 3: corners a, b from w1's nibbles, c from w0's.
    ListBuilder& tri4(uint32_t w0, uint32_t w1) { return raw(0xB1000000 | (w0 & 0xFFFFFF), w1); }
    /// Family 5: slots times 5.
    ListBuilder& index5Vertices(uint32_t first, uint32_t count, uint32_t address) {
        return raw(0x04000000 | ((first * 5) << 16) | (count << 9), address);
    }
    ListBuilder& index5Triangles(const uint32_t (&a)[3], const uint32_t (&b)[3]) {
        return raw(0xB1000000 | (a[0] * 5) << 16 | (a[1] * 5) << 8 | a[2] * 5, (b[0] * 5) << 16 | (b[1] * 5) << 8 | b[2] * 5);
    }

    const std::vector<uint32_t>& words() const { return words_; }
    uint32_t bytes() const { return uint32_t(words_.size() * 4); }

private:
    std::vector<uint32_t> words_;
};

/// A console vertex: position, flag, texture coordinates (S10.5) and colour or normal bytes.
struct ConsoleVertex {
    int16_t x = 0, y = 0, z = 0;
    uint16_t flag = 0;
    int16_t s = 0, t = 0;
    uint8_t rgba[4] = {0, 0, 0, 0xFF};
};
void writeVertices(RDRAMImage& rdram, uint32_t address, const std::vector<ConsoleVertex>& vertices);
/// The console's fixed-point matrix of `rows` (row vectors, translation in row 3).
void writeFixedMatrix(RDRAMImage& rdram, uint32_t address, const float (&rows)[4][4]);
/// Scales and translations as the console viewport holds them (x, y in quarter pixels).
void writeViewport(RDRAMImage& rdram, uint32_t address, const int16_t (&scale)[4], const int16_t (&translate)[4]);
/// A directional light: colour bytes and a direction of signed bytes.
void writeLight(RDRAMImage& rdram, uint32_t address, const uint8_t (&color)[3], const int8_t (&direction)[3]);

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
    /// Detects the built-in descriptor `name` from rows made of synthetic segments.
    void useDescriptor(const char* name);
};

} // namespace QELD::test
