#include "qeld/fb/framebuffer_manager.h"

#include <algorithm>

namespace QELD {

void Framebuffer::readbackRows(uint8_t* destination, uint32_t, uint32_t firstRow, uint32_t endRow) const {
    if (manager != nullptr && manager->convertToRAM) manager->convertToRAM(*this, destination, firstRow, endRow);
}

Framebuffer& FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer& fb = framebuffers[address];
    fb.manager = this;
    if (fb.width == width && fb.siz == siz) {
        fb.frameHeight = std::max(fb.frameHeight, height);
        fb.maxHeight = std::max(fb.maxHeight, height);
        fb.height = fb.frameHeight;
    } else {
        fb.frameHeight = fb.maxHeight = fb.height = height;
        fb.extraRows = 0;
    }
    fb.siz = siz;
    fb.width = width;
    fb.addressStart = address;
    fb.addressEnd = uint32_t(std::min<uint64_t>(uint64_t(address) + fb.imageBytes(fb.height), UINT32_MAX));
    return fb;
}

Framebuffer* FramebufferManager::find(uint32_t address) {
    const auto found = framebuffers.find(address);
    return found == framebuffers.end() ? nullptr : &found->second;
}

} // namespace QELD
