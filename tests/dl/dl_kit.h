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

    // F3DEX: slots times 2.
    ListBuilder& exVertices(uint32_t first, uint32_t count, uint32_t address) {
        return raw(0x04000000 | (first * 2) << 16 | count << 10 | (count * 16 - 1), address);
    }
    ListBuilder& exTriangle(uint32_t a, uint32_t b, uint32_t c) { return raw(0xBF000000, exCorners(a, b, c)); }
    ListBuilder& exTriangles(const uint32_t (&a)[3], const uint32_t (&b)[3]) {
        return raw(0xB1000000 | exCorners(a[0], a[1], a[2]), exCorners(b[0], b[1], b[2]));
    }
    ListBuilder& exQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return raw(0xB5000000, (a * 2) << 24 | exCorners(b, c, d));
    }
    /// G_BRANCH_Z (F3DEX 0xB0, F3DEX2 0x04) after its RDPHALF_1 target (0xB4 or 0xE1).
    ListBuilder& branchZ(uint8_t opcode, uint8_t half1, uint32_t slot, uint32_t z, uint32_t target) {
        raw(uint32_t(half1) << 24, target);
        return raw(uint32_t(opcode) << 24 | (slot * 5) << 12 | slot * 2, z);
    }
    /// G_LOAD_UCODE (F3DEX 0xAF, F3DEX2 0xDD) after its RDPHALF_1 data address.
    ListBuilder& loadUCode(uint8_t opcode, uint8_t half1, uint32_t text, uint32_t data) {
        raw(uint32_t(half1) << 24, data);
        return raw(uint32_t(opcode) << 24 | 0xFFF, text);
    }
    // F3DEX2 (and its families): slots times 2 in w0.
    ListBuilder& ex2Vertices(uint32_t first, uint32_t count, uint32_t address) {
        return raw(0x01000000 | count << 12 | (first + count) << 1, address);
    }
    ListBuilder& ex2Triangle(uint32_t a, uint32_t b, uint32_t c) { return raw(0x05000000 | exCorners(a, b, c), 0); }
    ListBuilder& ex2Triangles(uint8_t opcode, const uint32_t (&a)[3], const uint32_t (&b)[3]) {
        return raw(uint32_t(opcode) << 24 | exCorners(a[0], a[1], a[2]), exCorners(b[0], b[1], b[2]));
    }
    /// `params` as the list carries them: push when bit 0 is clear.
    ListBuilder& ex2Matrix(uint32_t address, uint32_t params) { return raw(0xDA380000 | params, address); }
    ListBuilder& ex2MoveMemory(uint32_t index, uint32_t offsetWords, uint32_t address) {
        return raw(0xDC000000 | offsetWords << 8 | index, address);
    }
    ListBuilder& ex2MoveWord(uint32_t index, uint32_t offset, uint32_t value) {
        return raw(0xDB000000 | index << 16 | offset, value);
    }
    ListBuilder& ex2Segment(uint32_t index, uint32_t address) { return ex2MoveWord(6, index * 4, address); }
    ListBuilder& ex2OtherModeL(uint32_t a, uint32_t b, uint32_t data) { return raw(0xE2000000 | b << 8 | a, data); }
    ListBuilder& ex2Call(uint32_t address) { return raw(0xDE000000, address); }
    ListBuilder& ex2End() { return raw(0xDF000000, 0); }
    // S2DEX (S2DEX2 opcodes in brackets): backgrounds 0x01 0x02 (0x09 0x0A), object loads
    // 0xC1-0xC4 (0x05-0x08), render mode 0xB1 (0x0B).
    ListBuilder& background(uint8_t opcode, uint32_t address) { return raw(uint32_t(opcode) << 24, address); }
    ListBuilder& objectLoad(uint8_t opcode, uint32_t address) { return raw(uint32_t(opcode) << 24 | 23, address); }

    const std::vector<uint32_t>& words() const { return words_; }
    uint32_t bytes() const { return uint32_t(words_.size() * 4); }

private:
    static uint32_t exCorners(uint32_t a, uint32_t b, uint32_t c) { return (a * 2) << 16 | (b * 2) << 8 | c * 2; }
    std::vector<uint32_t> words_;
};

/// A background record of the sprite microcodes (sizes and positions with 2 fraction bits,
/// imageX and imageY with 5, scales 1024 = 1.0).
struct BackgroundRecord {
    uint16_t imageX = 0, imageW = 0;
    int16_t frameX = 0;
    uint16_t frameW = 0, imageY = 0, imageH = 0;
    int16_t frameY = 0;
    uint16_t frameH = 0;
    uint32_t imagePtr = 0;
    uint16_t imageLoad = 0;
    uint8_t imageFmt = 0, imageSiz = 2;
    uint16_t imagePal = 0, imageFlip = 0;
    uint16_t scaleW = 1024, scaleH = 1024;
    int32_t imageYorig = 0;
};
void writeBackground(RDRAMImage& rdram, uint32_t address, const BackgroundRecord& record);

/// An object-texture record: the load type, image, TMEM address, size, line and status fields.
struct ObjectTextureRecord {
    uint32_t type = 0, image = 0;
    uint16_t tmem = 0, size = 0, line = 0, sid = 0;
    uint32_t flag = 0, mask = 0;
};
void writeObjectTexture(RDRAMImage& rdram, uint32_t address, const ObjectTextureRecord& record);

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

/// An F3D scene on a 320x240 RGBA16 colour image: an opaque green fill, then a 16x16 CI4 texture
/// (index (s + 3t) mod 16) through a 16-entry RGBA16 palette drawn unfiltered by a quad of two
/// triangles through the RSP vertex passes. The model view scales by 1/64 and moves the quad 5
/// units away; the projection at `MatrixAddress` (written by the caller) takes its corners at
/// +-128 to +-0.4 of the viewport's 160-pixel half extents: x 96..224, y 56..184.
namespace TexturedQuad {
constexpr uint32_t Width = 320, Height = 240, ColorImage = 0x100000;
constexpr uint32_t TextureAddress = 0x70000, PaletteAddress = 0x70100, MatrixAddress = 0x70200,
                   ViewportAddress = 0x70300, VertexAddress = 0x70400;
/// Channel values whose 5-bit words widen to the same byte by replication and by rounding.
constexpr uint8_t Levels5[4] = {0, 10, 21, 31};
inline uint32_t paletteIndex(uint32_t s, uint32_t t) { return (s + 3 * t) & 15; }
inline uint16_t paletteEntry(uint32_t i) {
    return uint16_t(Levels5[i & 3] << 11 | Levels5[i >> 2] << 6 | Levels5[(i + 1) & 3] << 1 | 1);
}
inline uint32_t widen5(uint32_t c) { return c << 3 | c >> 2; }
/// The texels, palette, model view, viewport and vertices.
void writeScene(RDRAMImage& rdram);
/// The commands up to the quad's last triangle; screen edits move its corners by `moved` pixels.
void appendCommands(ListBuilder& list, const int32_t (&moved)[2]);
} // namespace TexturedQuad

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

/// Reproducible 32-bit values (xorshift) for tests of registers of any value.
struct XorShift {
    uint64_t seed;
    uint32_t next() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint32_t(seed >> 16);
    }
};
/// A VI whose fourteen registers are random.
inline VI randomVI(XorShift& random) {
    VI vi;
    uint32_t* words = reinterpret_cast<uint32_t*>(&vi);
    for (uint32_t w = 0; w < 14; w++) words[w] = random.next();
    return vi;
}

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
    /// A new interpreter detecting with `database`, then the microcode at (text, data).
    void useDatabase(const GBIDatabase& database, uint32_t text, uint32_t data);
};

} // namespace QELD::test
