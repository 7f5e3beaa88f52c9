#include "qeld/fb/framebuffer_renderer.h"

namespace QELD {

void frameEncodingColor(uint64_t workloadId, uint32_t frameIndex, float color[4]) {
    color[0] = float(workloadId & 0xFF) / 255.0f;
    color[1] = float((workloadId >> 8) & 0xFF) / 255.0f;
    color[2] = float(frameIndex & 0xFF) / 255.0f;
    color[3] = 1.0f;
}

void FramebufferRenderer::recordFrame(vlarn::RenderWorker* worker, RenderTarget& target, uint64_t workloadId,
                                      uint32_t frameIndex) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    target.makeTextureFramebuffer(worker);
    float color[4];
    frameEncodingColor(workloadId, frameIndex, color);
    const vlarn::RenderTextureBarrier toWrite = {target.texture.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toWrite, 1);
    list->setFramebuffer(target.textureFramebuffer.get());
    list->clearColor(0, color, nullptr, 0);
    const vlarn::RenderTextureBarrier toRead = {target.texture.get(), vlarn::RenderTextureLayout::SHADER_READ};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    target.markUsed();
}

} // namespace QELD
