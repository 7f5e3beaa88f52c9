/*
 * Builds the console memory, microcode and command lists that display-list tests run on, and a rig
 * that runs them. Scene data goes into an RDRAMImage through the write functions, commands collect
 * in a ListBuilder, and Rig copies the list into the image and hands its address to the
 * interpreter, which works on the rig's State. RDRAM is kept as 32-bit words in host order, so
 * packed words are copied as they are while byte strings need their addresses swizzled. A
 * microcode has to be loaded before a display list is run; raw RDP lists enter through a call of
 * their own.
 */
#include "dl_kit.h"

#include <cmath>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <stdexcept>

#include <xxhash.h>

namespace QELD::test {

// The image ends exactly at a page without access, so an access just past RDRAM faults at once.
// With 4 KiB pages, 1 MiB maps 0x101000 bytes and offset 0x100000 is the first that faults.
// Protection works on whole pages, hence the size check. The anonymous mapping starts as zeros.
RDRAMImage::RDRAMImage(uint32_t size) : size_(size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (size % page != 0) throw std::invalid_argument("RDRAM size must be whole pages");
    mapped_ = size + page;
    void* memory = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    data_ = static_cast<uint8_t*>(memory);
    mprotect(data_ + size, page, PROT_NONE);
}

RDRAMImage::~RDRAMImage() { munmap(data_, mapped_); }

uint32_t RDRAMImage::word(uint32_t address) const {
    uint32_t value;
    std::memcpy(&value, data_ + address, 4);
    return value;
}

void RDRAMImage::setWord(uint32_t address, uint32_t value) { std::memcpy(data_ + address, &value, 4); }

// Nothing is checked against the size: the caller keeps address plus four bytes a word inside the
// image.
void RDRAMImage::writeWords(uint32_t address, const std::vector<uint32_t>& words) {
    std::memcpy(data_ + address, words.data(), words.size() * 4);
}

// On a little-endian host the console's first byte is the word's highest, at host offset 3, so the
// address is XORed with 3. "RSP " at 0x100 puts 'R' at 0x103, and word(0x100) reads 0x52535020.
void RDRAMImage::writeConsoleBytes(uint32_t address, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) data_[(address + i) ^ 3] = uint8_t(bytes[i]);
}

ListBuilder& ListBuilder::raw(uint32_t w0, uint32_t w1) {
    words_.push_back(w0);
    words_.push_back(w1);
    return *this;
}

ListBuilder& ListBuilder::setColorImage(uint32_t fmt, uint32_t siz, uint32_t width, uint32_t address) {
    // The field holds width minus one, so width must be at least 1. Format 0, size 2 and width 320
    // give 0xFF10013F.
    return raw(0xFF000000 | (fmt << 21) | (siz << 19) | (width - 1), address);
}

ListBuilder& ListBuilder::textureRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry, uint32_t tile, uint32_t s,
                                      uint32_t t, uint32_t dsdx, uint32_t dtdy) {
    // Three commands that must stay together in this order: the rectangle, then the texture start,
    // then its steps. The fields aren't masked, so corners must fit 12 bits, and a negative t or
    // dtdy must come already cut to 16 bits.
    raw(0xE4000000 | (lrx << 12) | lry, (tile << 24) | (ulx << 12) | uly);
    raw(0xB4000000, (s << 16) | t);
    return raw(0xB3000000, (dsdx << 16) | dtdy);
}

SyntheticUCode writeSyntheticUCode(RDRAMImage& rdram, uint32_t textAddress, uint32_t dataAddress, uint32_t seed,
                                   const std::string& name) {
    // A fixed seed gives the same words on every run, so prefix hashes taken from them are
    // repeatable.
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < 0x1900; i += 4) rdram.setWord(textAddress + i, uint32_t(random()));
    // The set top bit keeps every random data byte out of ASCII, so the name written below is the
    // only readable text in the data.
    for (uint32_t i = 0; i < 0x1000; i += 4) rdram.setWord(dataAddress + i, uint32_t(random()) | 0x80808080u);
    if (!name.empty()) rdram.writeConsoleBytes(dataAddress + 0x100, name + '\n');
    return {textAddress, dataAddress};
}

GBIHashRow rowFromPrefix(const RDRAMImage& rdram, uint32_t address, uint32_t size,
                         std::vector<const GBIDescriptor*> descriptors) {
    // Hashes the bytes as they lie in host memory now, so the microcode must be written before its
    // row is made.
    return {size, XXH3_64bits(rdram.data() + address, size), std::move(descriptors)};
}

const GBIDescriptor* descriptor(const char* name) {
    const GBIDescriptor* found = findGBIDescriptor(name);
    // A misspelt name stops the test here instead of passing a null descriptor on.
    if (found == nullptr) throw std::invalid_argument(name);
    return found;
}

void FullSyncSpy::attach(State& state) {
    // The hook keeps a pointer to this spy, so the spy must stay in place for as long as the state
    // can reach a full sync.
    state.fullSyncHook = [this](State& s) { finalFlags.push_back(s.finalSync); };
}

Rig::Rig(uint32_t rdramSize, const GBIDatabase& database) : rdram(rdramSize) {
    core.rdram = rdram.data();
    core.miInterruptRegister = &mi;
    core.checkInterrupts = [this] { interruptChecks++; };
    state = std::make_unique<State>(core, rdramSize);
    interpreter = std::make_unique<Interpreter>(database);
    // State and interpreter point at each other: this is one direction, the StateSetup below the
    // other. Whoever replaces the interpreter must renew both, as useDatabase does.
    interpreter->setState(state.get());
    StateSetup setup;
    setup.interpreter = interpreter.get();
    state->setup(setup);
    spy.attach(*state);
}

void Rig::runAt(uint32_t address) {
    interpreter->processDisplayLists(address, reinterpret_cast<const GBICommand*>(state->fromRDRAM(address)));
}

void Rig::run(uint32_t address, const ListBuilder& list) {
    rdram.writeWords(address, list.words());
    runAt(address);
}

void Rig::runRaw(uint32_t address, uint32_t from, uint32_t to) {
    // from and to are byte offsets from address, not addresses.
    interpreter->processRDPLists(address, state->fromRDRAM(address + from), state->fromRDRAM(address + to));
}

void writeVertices(RDRAMImage& rdram, uint32_t address, const std::vector<ConsoleVertex>& vertices) {
    std::vector<uint32_t> words;
    // Cutting to 16 bits first stops the sign of a negative value from spilling into the other
    // half: x = -15, y = -4 pack to 0xFFF1FFFC.
    auto half = [](int32_t v) { return uint32_t(uint16_t(v)); };
    for (const ConsoleVertex& v : vertices) {
        words.push_back(half(v.x) << 16 | half(v.y));
        words.push_back(half(v.z) << 16 | v.flag);
        words.push_back(half(v.s) << 16 | half(v.t));
        words.push_back(uint32_t(v.rgba[0]) << 24 | uint32_t(v.rgba[1]) << 16 | uint32_t(v.rgba[2]) << 8 | v.rgba[3]);
    }
    rdram.writeWords(address, words);
}

void writeFixedMatrix(RDRAMImage& rdram, uint32_t address, const float (&rows)[4][4]) {
    uint32_t fixed[16];
    // Signed 16.16 fixed point, so entries must lie from -32768 to just under 32768: 1/64 becomes
    // 0x00000400 and -50 becomes 0xFFCE0000.
    for (int i = 0; i < 16; i++) fixed[i] = uint32_t(int32_t(std::lround(double(rows[i / 4][i % 4]) * 65536.0)));
    std::vector<uint32_t> words;
    // The eight words of integer halves come first, then the eight of fractions. A last row of 0,
    // 0, -50, 1 ends the integer part with 0xFFCE0001.
    for (int i = 0; i < 16; i += 2) words.push_back((fixed[i] & 0xFFFF0000u) | (fixed[i + 1] >> 16));
    for (int i = 0; i < 16; i += 2) words.push_back((fixed[i] << 16) | (fixed[i + 1] & 0xFFFF));
    rdram.writeWords(address, words);
}

void writeViewport(RDRAMImage& rdram, uint32_t address, const int16_t (&scale)[4], const int16_t (&translate)[4]) {
    auto pack = [](int16_t a, int16_t b) { return uint32_t(uint16_t(a)) << 16 | uint16_t(b); };
    rdram.writeWords(address, {pack(scale[0], scale[1]), pack(scale[2], scale[3]), pack(translate[0], translate[1]),
                               pack(translate[2], translate[3])});
}

void writeLight(RDRAMImage& rdram, uint32_t address, const uint8_t (&color)[3], const int8_t (&direction)[3]) {
    const uint32_t c = uint32_t(color[0]) << 24 | uint32_t(color[1]) << 16 | uint32_t(color[2]) << 8;
    const uint32_t d = uint32_t(uint8_t(direction[0])) << 24 | uint32_t(uint8_t(direction[1])) << 16 |
                       uint32_t(uint8_t(direction[2])) << 8;
    // The colour is stored twice, then the direction as signed bytes; the low byte of each word
    // stays zero.
    rdram.writeWords(address, {c, c, d, 0});
}

void writeBackground(RDRAMImage& rdram, uint32_t address, const BackgroundRecord& r) {
    auto pack = [](uint32_t high, uint32_t low) { return (high & 0xFFFF) << 16 | (low & 0xFFFF); };
    rdram.writeWords(address, {pack(r.imageX, r.imageW), pack(uint16_t(r.frameX), r.frameW), pack(r.imageY, r.imageH),
                               pack(uint16_t(r.frameY), r.frameH), r.imagePtr,
                               pack(r.imageLoad, uint32_t(r.imageFmt) << 8 | r.imageSiz), pack(r.imagePal, r.imageFlip),
                               pack(r.scaleW, r.scaleH), uint32_t(r.imageYorig)});
}

void writeObjectTexture(RDRAMImage& rdram, uint32_t address, const ObjectTextureRecord& r) {
    rdram.writeWords(address, {r.type, r.image, uint32_t(r.tmem) << 16 | r.size, uint32_t(r.line) << 16 | r.sid,
                               r.flag, r.mask});
}

namespace TexturedQuad {

void writeScene(RDRAMImage& rdram) {
    std::string texels(128, '\0'), palette(32, '\0');
    for (uint32_t t = 0; t < 16; t++) {
        for (uint32_t s = 0; s < 16; s += 2) {
            // Two 4-bit texels a byte, the even one in the high half, and 8 bytes a row: s = 2, t
            // = 1 goes to byte 9.
            texels[t * 8 + s / 2] = char(paletteIndex(s, t) << 4 | paletteIndex(s + 1, t));
        }
    }
    for (uint32_t i = 0; i < 16; i++) {
        palette[2 * i] = char(paletteEntry(i) >> 8);
        palette[2 * i + 1] = char(paletteEntry(i) & 0xFF);
    }
    rdram.writeConsoleBytes(TextureAddress, texels);
    rdram.writeConsoleBytes(PaletteAddress, palette);
    // Only the model-view matrix is written. appendCommands also loads a projection from
    // MatrixAddress, which the caller has to supply.
    const float modelView[4][4] = {{1.0f / 64, 0, 0, 0}, {0, 1.0f / 64, 0, 0}, {0, 0, 1.0f / 64, 0}, {0, 0, -5, 1}};
    writeFixedMatrix(rdram, MatrixAddress + 64, modelView);
    writeViewport(rdram, ViewportAddress, {640, 640, 511, 0}, {640, 480, 511, 0});
    // Texture coordinates have five fraction bits, so 16 texels are 512.
    const int16_t st = 16 * 32;
    writeVertices(rdram, VertexAddress,
                  {{-128, 128, 0, 0, 0, 0}, {128, 128, 0, 0, st, 0}, {128, -128, 0, 0, st, st}, {-128, -128, 0, 0, 0, st}});
}

void appendCommands(ListBuilder& list, const int32_t (&moved)[2]) {
    auto otherModeH = [&](uint32_t shift, uint32_t length, uint32_t data) {
        list.raw(0xBA000000 | shift << 8 | length, data);
    };
    list.setColorImage(0, 2, Width, ColorImage).setScissor(0, 0, Width * 4, Height * 4);
    otherModeH(20, 2, 3u << 20);
    // The fill colour is one 16-bit pixel given twice, as fill mode writes 32 bits at a time. The
    // rectangle's last column and row are included, hence the minus one.
    list.raw(0xF7000000, 0x07C107C1).raw(0xF6000000 | (Width - 1) << 14 | (Height - 1) << 2, 0);
    // One cycle, point sampled, perspective-corrected, RGBA16 palette; texel 0 straight out.
    otherModeH(20, 2, 0);
    otherModeH(12, 2, 0);
    otherModeH(19, 1, 1u << 19);
    otherModeH(14, 2, 2u << 14);
    list.setOtherModeL(3, 29, 0).raw(0xFCFFFFFF, 0xFFFCF279).texture(0, 0, 1, 0xFFFF, 0xFFFF);
    // The palette into the upper half of TMEM, then the texture as 64 16-bit words.
    list.raw(0xFD100000, PaletteAddress).raw(0xF5000100, 0x07000000).raw(0xE6000000, 0)
        .raw(0xF0000000, 0x07000000 | 15u << 14).raw(0xE7000000, 0);
    // 64 texels of 16 bits carry the 128 bytes of 4-bit texels. A step of 2048 ends a row after
    // each 8-byte word, which is 16 texels.
    list.raw(0xFD500000, TextureAddress).raw(0xF5500000, 0x07000000).raw(0xE6000000, 0)
        .raw(0xF3000000, 0x07000000 | 63u << 12 | 2048).raw(0xE7000000, 0);
    // Tile 0: CI4, one TMEM word a row, palette 0, masks of 16 texels.
    list.raw(0xF5400200, 4u << 14 | 4u << 4).raw(0xF2000000, 60u << 12 | 60u);
    list.viewport(ViewportAddress).matrix(MatrixAddress, 3).matrix(MatrixAddress + 64, 2);
    list.vertices(0, 4, VertexAddress);
    // Must follow the vertex load, since it overwrites the screen positions of loaded vertices.
    // Each takes 40 bytes with the position at 24, in quarter pixels: moved = {8, 0} gives vertex
    // 1 offset 64 and the word 0x03A000E0.
    if (moved[0] != 0 || moved[1] != 0) {
        const int32_t corners[4][2] = {{96, 56}, {224, 56}, {224, 184}, {96, 184}};
        for (uint32_t v = 0; v < 4; v++) {
            const uint32_t x = uint32_t((corners[v][0] + moved[0]) * 4), y = uint32_t((corners[v][1] + moved[1]) * 4);
            list.moveWord(0x0C, v * 40 + 24, x << 16 | (y & 0xFFFF));
        }
    }
    list.triangle(0, 1, 2).triangle(0, 2, 3);
}

} // namespace TexturedQuad

void Rig::useDescriptor(const char* name) {
    // Written without a name, so the choice rests on the hashes: both rows cover the first 0x100
    // bytes just written and list only the wanted descriptor.
    writeSyntheticUCode(rdram, 0x1000, 0x3000, 7);
    GBIDatabase database;
    database.textRows = {rowFromPrefix(rdram, 0x1000, 0x100, {descriptor(name)})};
    database.dataRows = {rowFromPrefix(rdram, 0x3000, 0x100, {descriptor(name)})};
    useDatabase(database, 0x1000, 0x3000);
}

void Rig::useDatabase(const GBIDatabase& database, uint32_t text, uint32_t data) {
    interpreter = std::make_unique<Interpreter>(database);
    interpreter->setState(state.get());
    // This setup carries the interpreter alone, so a test that wants a texture cache as well sets
    // it after this call.
    StateSetup setup;
    setup.interpreter = interpreter.get();
    state->setup(setup);
    loadUCode(text, data);
}

void Rig::useF3D() {
    // The version text is there for the detection to find; the interpreter and its database stay
    // as they were.
    writeSyntheticUCode(rdram, 0x1000, 0x3000, 1, "RSP SW Version: 2.0D, 04-01-96");
    loadUCode(0x1000, 0x3000);
}

} // namespace QELD::test
