#pragma once
// The present side's RAM upload of a picture no workload drew: the RDRAM rows go through a
// framebuffer storage of their own into a RAM upload's images, converted on the GPU.
#include "qeld/fb/framebuffer_storage.h"
#include "qeld/present_queue.h"

namespace QELD {

class FramebufferPictureUpload : public RDRAMPictureUpload {
public:
    explicit FramebufferPictureUpload(const ShaderLibrary* shaderLibrary) : shaderLibrary_(shaderLibrary) {}
    /// The worker's earlier lists must have executed: their slots are freed here.
    bool record(vlarn::RenderWorker* worker, RAMUpload& upload, const uint8_t* bytes, uint32_t width, uint32_t rows,
                uint32_t siz) override;

private:
    const ShaderLibrary* shaderLibrary_;
    FramebufferStorage storage_;
};

} // namespace QELD
