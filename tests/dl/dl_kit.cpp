#include "dl_kit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <stdexcept>

#include <xxhash.h>

namespace QELD::test {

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

void RDRAMImage::writeWords(uint32_t address, const std::vector<uint32_t>& words) {
    std::memcpy(data_ + address, words.data(), words.size() * 4);
}

void RDRAMImage::writeConsoleBytes(uint32_t address, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) data_[(address + i) ^ 3] = uint8_t(bytes[i]);
}

ListBuilder& ListBuilder::raw(uint32_t w0, uint32_t w1) {
    words_.push_back(w0);
    words_.push_back(w1);
    return *this;
}

ListBuilder& ListBuilder::setColorImage(uint32_t fmt, uint32_t siz, uint32_t width, uint32_t address) {
    return raw(0xFF000000 | (fmt << 21) | (siz << 19) | (width - 1), address);
}

ListBuilder& ListBuilder::textureRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry, uint32_t tile, uint32_t s,
                                      uint32_t t, uint32_t dsdx, uint32_t dtdy) {
    raw(0xE4000000 | (lrx << 12) | lry, (tile << 24) | (ulx << 12) | uly);
    raw(0xB4000000, (s << 16) | t);
    return raw(0xB3000000, (dsdx << 16) | dtdy);
}

SyntheticUCode writeSyntheticUCode(RDRAMImage& rdram, uint32_t textAddress, uint32_t dataAddress, uint32_t seed,
                                   const std::string& name) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < 0x1900; i += 4) rdram.setWord(textAddress + i, uint32_t(random()));
    for (uint32_t i = 0; i < 0x1000; i += 4) rdram.setWord(dataAddress + i, uint32_t(random()) | 0x80808080u);
    if (!name.empty()) rdram.writeConsoleBytes(dataAddress + 0x100, name + '\n');
    return {textAddress, dataAddress};
}

GBIHashRow rowFromPrefix(const RDRAMImage& rdram, uint32_t address, uint32_t size,
                         std::vector<const GBIDescriptor*> descriptors) {
    return {size, XXH3_64bits(rdram.data() + address, size), std::move(descriptors)};
}

const GBIDescriptor* descriptor(const char* name) {
    const GBIDescriptor* found = findGBIDescriptor(name);
    if (found == nullptr) throw std::invalid_argument(name);
    return found;
}

void FullSyncSpy::attach(State& state) {
    state.fullSyncHook = [this](State& s) { finalFlags.push_back(s.finalSync); };
}

Rig::Rig(uint32_t rdramSize, const GBIDatabase& database) : rdram(rdramSize) {
    core.rdram = rdram.data();
    core.miInterruptRegister = &mi;
    core.checkInterrupts = [this] { interruptChecks++; };
    state = std::make_unique<State>(core, rdramSize);
    interpreter = std::make_unique<Interpreter>(database);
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
    interpreter->processRDPLists(address, state->fromRDRAM(address + from), state->fromRDRAM(address + to));
}

void Rig::useF3D() {
    writeSyntheticUCode(rdram, 0x1000, 0x3000, 1, "RSP SW Version: 2.0D, 04-01-96");
    loadUCode(0x1000, 0x3000);
}

} // namespace QELD::test
