#pragma once
// The UI's render interface on the graphics-API layer: the documents' geometry drawn into the
// framebuffer the renderer hands the UI, optionally through a multisampled target of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace docui {
class RenderInterface;
}
namespace vlarn {
class RenderCommandList;
class RenderDevice;
class RenderFramebuffer;
class RenderInterface;
} // namespace vlarn

namespace velkorui {

class RmlRenderInterface_QELD_impl;

/// Owns at most one implementation and forwards to it. Every call but the queue operations
/// runs under the UI lock (the present thread's frame hook, the device-reset and shutdown hooks).
class RmlRenderInterface_QELD {
public:
    RmlRenderInterface_QELD();
    ~RmlRenderInterface_QELD();
    RmlRenderInterface_QELD(const RmlRenderInterface_QELD&) = delete;
    RmlRenderInterface_QELD& operator=(const RmlRenderInterface_QELD&) = delete;

    /// Makes a new implementation set up on the device, destroying a previous one.
    void init(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
    /// With a device: sets the implementation up on it; with null: releases every device object.
    void set_device(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
    /// Destroys the implementation.
    void reset();
    /// The interface to register with the document library; null without an implementation.
    docui::RenderInterface* get_rml_interface();

    /// Begins a frame of width x height recorded into `list`.
    void start(vlarn::RenderCommandList* list, uint32_t width, uint32_t height);
    /// Ends the frame; a multisampled frame is resolved and composited onto `framebuffer`.
    void end(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer);

    /// Queues the bytes of an image file under `name`. Any thread, no lock.
    void queue_image_from_bytes(const std::string& name, std::vector<uint8_t> bytes);
    /// Queues RGBA32 pixels (rows top first, no padding) under `name`. Any thread, no lock.
    void queue_image_from_rgba32(const std::string& name, std::vector<uint8_t> pixels, uint32_t width,
                                 uint32_t height);
    /// Queues the removal of `name` from the image table. Any thread, no lock.
    void queue_forget_image(const std::string& name);

    /// Tests only: the entries of the image table (0 without an implementation).
    size_t count_images_for_tests() const;
    /// Tests only: the sample count the offscreen path takes instead of 8, from the next `init`.
    void override_sample_count_for_tests(uint32_t sampleCount);

private:
    std::unique_ptr<RmlRenderInterface_QELD_impl> impl_;
    uint32_t sample_count_ = 8;
};

} // namespace velkorui
