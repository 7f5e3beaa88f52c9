/*
 * Records docui's geometry as indexed draws on a caller's command list, optionally into a
 * multisampled target that is resolved and blended over the caller's framebuffer. A frame runs
 * start, then RenderGeometry for each piece, then end; start maps the vertex and index buffers,
 * draws append to them, and end unmaps them. Textures are filled through a separate copy queue
 * that is waited on at once, so their pixels are in place before the frame being recorded can run.
 * Named images wait in a queue until LoadTexture moves them into a table and decodes the one asked
 * for. The public class at the end forwards to an implementation object, and its frame and queue
 * calls do nothing while there is none.
 */
#include "velkorui/rml_render_interface.h"

#include <concurrentqueue/concurrentqueue.h>
#include <docui/element_image.h>
#include <docui/render_interface.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "qeld/textures/texture.h"
#include "qeld/textures/texture_cache.h"
#include "render/rgba_upload.h"
#include "spirv_ui_render_frag.h"
#include "spirv_ui_render_vert.h"
#include "vlarn/render_interface.h"

namespace velkorui {

namespace {

// Starting sizes only: room for 512 vertices of 20 bytes and 1024 indices of 4 bytes. Both buffers
// grow when a frame needs more.
constexpr uint32_t kInitialVertexBytes = 10240;
constexpr uint32_t kInitialIndexBytes = 4096;
constexpr uint32_t kVertexStride = sizeof(docui::Vertex);
constexpr uint32_t kTextureSlot = 0;
// Bounds each side of a raw image; at the limit a row is 65536 bytes and the whole image 1 GiB, so
// both still fit in 32 bits.
constexpr uint32_t kMaxImageDimension = 16384;
constexpr uint32_t kFullScreenTriangleBytes = 3 * kVertexStride;
// Pins the vertex at 20 bytes: two floats of position, four colour bytes and two floats of texture
// coordinate, as the input elements in pipeline_description declare.
static_assert(kFullScreenTriangleBytes == 60);

/// Push constants of both programs.
struct Constants {
    float matrix[16];
    float translation[2];
};
// The whole struct is pushed as raw bytes, so it must hold 18 floats with no padding.
static_assert(sizeof(Constants) == 72);

struct Matrix4 {
    float m[16]; // column-major: row r, column c at 4c + r
};

constexpr Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Returns a x b, so b acts on a point first. With a projection 800 wide and a transform that moves
// by 400, element 12 becomes 2/800 * 400 - 1 = 0, the middle of the target.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 product{};
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a.m[4 * k + r] * b.m[4 * c + k];
            product.m[4 * c + r] = sum;
        }
    }
    return product;
}

/// One image registered by name, or the removal of a name (kind 2).
struct ImageFromBytes {
    // For EncodedFile the width and height stay 0 and the decoder supplies them; for RGBA32 they
    // must match the byte count exactly.
    enum Kind : int32_t { EncodedFile = 0, RGBA32 = 1, Forget = 2 };
    int32_t kind = EncodedFile;
    int32_t width = 0;
    int32_t height = 0;
    std::string name;
    std::vector<uint8_t> bytes;
};

// A buffer that a frame fills from front to back. It is mapped from start to end, and growing it
// swaps in a new buffer instead of moving what was written.
struct UploadBuffer {
    std::unique_ptr<vlarn::RenderBuffer> buffer;
    uint32_t capacity = 0;
    // The next free offset in the current buffer; it returns to 0 at each start and at each
    // growth.
    uint32_t used = 0;
    /// Bytes written this frame, across growths.
    uint64_t frame_bytes = 0;
    // Where writes go while mapped: the device buffer's memory, or `fallback` if mapping failed.
    // Null outside a frame.
    uint8_t* mapped = nullptr;
    vlarn::RenderBufferFlags flags = 0;
    // Tells that `mapped` points at `fallback`, so the device buffer must not be unmapped and its
    // contents must not be drawn.
    bool mapping_failed = false;
    std::vector<uint8_t> fallback;
};

// The set refers to the texture; members are destroyed in reverse order, so the set goes first.
struct TextureEntry {
    std::unique_ptr<vlarn::RenderTexture> texture;
    std::unique_ptr<vlarn::RenderDescriptorSet> set;
    // False while the texture is still in the copy-destination layout. The first draw that uses it
    // records the transition and sets this.
    bool shader_readable = false;
};

} // namespace

/// The render interface proper. Owned by the present thread's frame hook and the device hooks,
/// all under the UI lock; only the image queue is filled by any thread.
class RmlRenderInterface_QELD_impl final : public docui::RenderInterface {
public:
    // A null device or one without matching shaders still gives a usable object: images can be
    // queued, while ready() stays false and nothing is drawn.
    RmlRenderInterface_QELD_impl(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device,
                                 uint32_t wanted_sample_count)
        : wanted_sample_count_(wanted_sample_count), image_queue_(1024) {
        setup(renderInterface, device);
    }
    ~RmlRenderInterface_QELD_impl() override { release(); }
    RmlRenderInterface_QELD_impl(const RmlRenderInterface_QELD_impl&) = delete;
    RmlRenderInterface_QELD_impl& operator=(const RmlRenderInterface_QELD_impl&) = delete;

    void setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
    void release();
    void start(vlarn::RenderCommandList* list, uint32_t width, uint32_t height);
    void end(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer);

    void RenderGeometry(const docui::Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                        docui::TextureHandle texture, docui::Vector2f translation) override;
    // Scissor calls only store state; RenderGeometry turns it into a rectangle for each draw.
    void EnableScissorRegion(bool enable) override { scissor_enabled_ = enable; }
    void SetScissorRegion(int x, int y, int width, int height) override {
        scissor_[0] = x;
        scissor_[1] = y;
        scissor_[2] = width;
        scissor_[3] = height;
    }
    // Null stands for the identity. The combined matrix is refreshed here and in start, the two
    // places where one of its factors changes, so draws can use product_ as it is.
    void SetTransform(const float* matrix) override {
        if (matrix != nullptr) memcpy(transform_.m, matrix, sizeof(transform_.m));
        else transform_ = kIdentity;
        product_ = multiply(projection_, transform_);
    }
    bool LoadTexture(docui::TextureHandle& handle, docui::Vector2i& dimensions, const std::string& source) override;
    bool GenerateTexture(docui::TextureHandle& handle, const uint8_t* rgba, docui::Vector2i dimensions) override;
    void ReleaseTexture(docui::TextureHandle handle) override;

    // Touches nothing but the concurrent queue; the item has no effect until the next LoadTexture
    // drains it.
    void enqueue(ImageFromBytes&& item) { image_queue_.enqueue(std::move(item)); }

    size_t count_images() const { return image_table_.size(); }

private:
    // setup creates this pipeline only after its early returns, and release drops it, so null
    // covers no device, an unsupported shader format and a released device alike.
    bool ready() const { return pipeline_ != nullptr; }
    bool create_texture_from_pixels(docui::TextureHandle handle, const uint8_t* pixels, uint32_t width,
                                    uint32_t height);
    /// Enters a texture (left in the copy-destination layout) under `handle` with its set.
    void enter_texture(docui::TextureHandle handle, std::unique_ptr<vlarn::RenderTexture> texture);
    /// Submits the upload list and waits for it.
    void execute_uploads();
    /// Copies `bytes` into the buffer, growing it within the frame; the offset written at.
    uint32_t write_upload(UploadBuffer& upload, const void* data, uint32_t bytes);
    void map_upload(UploadBuffer& upload);
    void resize_upload_buffer(UploadBuffer& upload, uint32_t size, bool map);
    void unmap_upload(UploadBuffer& upload);
    void process_image_queue();
    std::unique_ptr<QELD::Texture> decode_image(const ImageFromBytes& image,
                                                                 std::unique_ptr<vlarn::RenderBuffer>& upload);
    vlarn::RenderGraphicsPipelineDescription pipeline_description(vlarn::RenderBlendDescription blend,
                                                                  uint32_t samples) const;

    // Also used as a bit when tested against the device's mask of supported counts, so it has to
    // be a power of two.
    const uint32_t wanted_sample_count_;
    vlarn::RenderInterface* interface_ = nullptr;
    vlarn::RenderDevice* device_ = nullptr;
    vlarn::RenderFormat target_format_ = vlarn::RenderFormat::UNKNOWN;
    int32_t scissor_[4] = {0, 0, 0, 0};
    uint32_t target_width_ = 0;
    uint32_t target_height_ = 0;
    vlarn::RenderMultisampling multisampling_;
    Matrix4 projection_ = kIdentity;
    Matrix4 transform_ = kIdentity;
    Matrix4 product_ = kIdentity;
    // Holds what can be drawn now. Handles 0 and 1 are placeholders made on first use; the others
    // come from next_texture_handle_.
    std::unordered_map<docui::TextureHandle, TextureEntry> texture_table_;
    // Starts past the two placeholders and is not reset by release, so a handle from an earlier
    // device can't come to name a new texture.
    docui::TextureHandle next_texture_handle_ = 2;
    UploadBuffer vertices_;
    UploadBuffer indices_;
    std::unique_ptr<vlarn::RenderSampler> sampler_;
    std::unique_ptr<vlarn::RenderShader> vertex_shader_;
    std::unique_ptr<vlarn::RenderShader> pixel_shader_;
    vlarn::DescriptorSetSetup sampler_set_setup_;
    std::unique_ptr<vlarn::RenderDescriptorSet> sampler_set_;
    // Must outlive setup: texture_set_description_ points into its ranges, and enter_texture uses
    // that description for each new texture.
    vlarn::DescriptorSetSetup texture_set_setup_;
    vlarn::RenderDescriptorSetDescription texture_set_description_;
    std::unique_ptr<vlarn::RenderPipelineLayout> pipeline_layout_;
    std::unique_ptr<vlarn::RenderPipeline> pipeline_;
    std::unique_ptr<vlarn::RenderPipeline> ms_pipeline_;
    /// Blends the resolved, premultiplied UI over the framebuffer.
    std::unique_ptr<vlarn::RenderPipeline> composite_pipeline_;
    std::unique_ptr<vlarn::RenderTexture> ms_texture_;
    std::unique_ptr<vlarn::RenderTexture> resolve_texture_;
    std::unique_ptr<vlarn::RenderFramebuffer> ms_framebuffer_;
    // Binds resolve_texture_ for the composite draw, and is written again whenever start replaces
    // that texture.
    std::unique_ptr<vlarn::RenderDescriptorSet> copy_set_;
    std::unique_ptr<vlarn::RenderBuffer> triangle_buffer_;
    std::unique_ptr<vlarn::RenderCommandQueue> upload_queue_;
    std::unique_ptr<vlarn::RenderCommandList> upload_list_;
    // Shared by successive pixel uploads. Reuse works because execute_uploads waits until the copy
    // has finished.
    std::unique_ptr<vlarn::RenderBuffer> staging_buffer_;
    uint32_t staging_capacity_ = 0;
    std::unique_ptr<vlarn::RenderCommandFence> upload_fence_;
    // A member because the pipeline descriptions and vertex buffer calls take its address.
    const vlarn::RenderInputSlot input_slot_ = {0, kVertexStride, vlarn::RenderInputSlotClassification::PER_VERTEX_DATA};
    // Set from start to end; RenderGeometry ignores calls outside that span.
    vlarn::RenderCommandList* list_ = nullptr;
    bool scissor_enabled_ = false;
    // Buffers replaced by a larger one. Draws already recorded still read them, so they are kept
    // until the next start.
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> retired_buffers_;
    /// Released textures; a recorded frame may still use them, so they go at the next start.
    std::vector<TextureEntry> retired_textures_;
    // Limits the unknown-texture message to one per handle, where it would otherwise repeat every
    // frame.
    std::unordered_set<docui::TextureHandle> warned_handles_;
    moodycamel::ConcurrentQueue<ImageFromBytes> image_queue_;
    // Keeps the source bytes after decoding and across release, so an image can be loaded again on
    // a new device. Only Forget removes an entry.
    std::unordered_map<std::string, ImageFromBytes> image_table_;
};

// The pipelines differ only in blending and sample count. The target format, layout and both
// shaders must be set before this is called, since the description takes them from the members.
vlarn::RenderGraphicsPipelineDescription RmlRenderInterface_QELD_impl::pipeline_description(
    vlarn::RenderBlendDescription blend, uint32_t samples) const {
    // Static because the returned description keeps a pointer to this array.
    static const vlarn::RenderInputElement elements[] = {
        {"POSITION", 0, 0, vlarn::RenderFormat::R32G32_FLOAT, 0, offsetof(docui::Vertex, position)},
        {"COLOR", 0, 1, vlarn::RenderFormat::R8G8B8A8_UNORM, 0, offsetof(docui::Vertex, colour)},
        {"TEXCOORD", 0, 2, vlarn::RenderFormat::R32G32_FLOAT, 0, offsetof(docui::Vertex, tex_coord)}};
    vlarn::RenderGraphicsPipelineDescription description;
    description.pipelineLayout = pipeline_layout_.get();
    description.vertexShader = vertex_shader_.get();
    description.pixelShader = pixel_shader_.get();
    description.primitiveTopology = vlarn::RenderPrimitiveTopology::TRIANGLE_LIST;
    // With no culling, geometry that a transform mirrors, and so winds the other way, is still
    // drawn.
    description.cullMode = vlarn::RenderCullMode::NONE;
    description.frontFace = vlarn::RenderFrontFace::CLOCKWISE;
    description.depthClipEnabled = false;
    description.depthEnabled = false;
    description.depthWriteEnabled = false;
    description.stencilEnabled = false;
    description.alphaToCoverageEnabled = false;
    description.logicOpEnabled = false;
    description.multisampling.sampleCount = samples;
    description.renderTargetFormat[0] = target_format_;
    description.renderTargetBlend[0] = blend;
    description.renderTargetCount = 1;
    description.inputSlots = &input_slot_;
    description.inputSlotsCount = 1;
    description.inputElements = elements;
    description.inputElementsCount = 3;
    return description;
}

// Builds everything that depends on the device but not on the target's size; start makes the sized
// targets. The order matters: set descriptions feed the pipeline layout, and the layout and
// shaders feed the pipelines.
void RmlRenderInterface_QELD_impl::setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    interface_ = renderInterface;
    device_ = device;
    if (device == nullptr) return;
    // Only SPIR-V programs are built in. Returning here leaves pipeline_ null, which turns the
    // drawing calls into no-ops.
    if (renderInterface->getCapabilities().shaderFormat != vlarn::RenderShaderFormat::SPIRV) {
        fprintf(stderr, "UI: no UI shaders for the device's shader format %u; the UI draws nothing.\n",
                uint32_t(renderInterface->getCapabilities().shaderFormat));
        return;
    }
    // Pipelines and multisample targets share this format, so the framebuffer given to end has to
    // use it as well.
    target_format_ = device->getCapabilities().preferredSwapChainFormat;
    multisampling_ = {};
    // The count doubles as its own bit: a wanted 4 against a mask of 1|4 gives 4, while a wanted 8
    // against the same mask falls back to 1, which means no multisampling.
    multisampling_.sampleCount =
        (device->getSampleCountsSupported(target_format_) & wanted_sample_count_) != 0 ? wanted_sample_count_ : 1;

    vertices_.flags = vlarn::RenderBufferFlag::VERTEX;
    indices_.flags = vlarn::RenderBufferFlag::INDEX;
    // Left unmapped, as start maps both buffers for each frame.
    resize_upload_buffer(vertices_, kInitialVertexBytes, false);
    resize_upload_buffer(indices_, kInitialIndexBytes, false);
    retired_buffers_.clear();

    vlarn::RenderSamplerDescription samplerDescription;
    samplerDescription.minFilter = vlarn::RenderFilter::LINEAR;
    samplerDescription.magFilter = vlarn::RenderFilter::LINEAR;
    samplerDescription.mipmapMode = vlarn::RenderMipmapMode::LINEAR;
    samplerDescription.addressU = vlarn::RenderTextureAddressMode::CLAMP;
    samplerDescription.addressV = vlarn::RenderTextureAddressMode::CLAMP;
    samplerDescription.addressW = vlarn::RenderTextureAddressMode::CLAMP;
    // The bias leans towards the sharper mip level of images that have several; textures with one
    // level are unaffected.
    samplerDescription.mipLODBias = -0.5f;
    samplerDescription.anisotropyEnabled = false;
    samplerDescription.maxAnisotropy = 16;
    samplerDescription.comparisonEnabled = false;
    samplerDescription.comparisonFunc = vlarn::RenderComparisonFunction::NEVER;
    samplerDescription.borderColor = vlarn::RenderBorderColor::OPAQUE_BLACK;
    samplerDescription.minLOD = 0.0f;
    samplerDescription.maxLOD = FLT_MAX;
    sampler_ = device->createSampler(samplerDescription);

    vertex_shader_ = device->createShader(qeld_spirv_UiRenderVS, sizeof(qeld_spirv_UiRenderVS), "VSMain",
                                          vlarn::RenderShaderFormat::SPIRV);
    pixel_shader_ = device->createShader(qeld_spirv_UiRenderPS, sizeof(qeld_spirv_UiRenderPS), "PSMain",
                                         vlarn::RenderShaderFormat::SPIRV);

    sampler_set_setup_ = {};
    const vlarn::RenderSampler* samplers[] = {sampler_.get()};
    sampler_set_setup_.addImmutableSamplers(1, samplers, 1);
    vlarn::RenderDescriptorSetDescription samplerSetDescription;
    samplerSetDescription.descriptorRanges = sampler_set_setup_.ranges.data();
    samplerSetDescription.descriptorRangesCount = sampler_set_setup_.rangeCount;
    sampler_set_ = device->createDescriptorSet(samplerSetDescription);

    texture_set_setup_ = {};
    texture_set_setup_.ranges.push_back({vlarn::RenderDescriptorRangeType::TEXTURE, 1, 2, nullptr});
    // The range was pushed directly, so the counts are set by hand to agree with it.
    texture_set_setup_.rangeCount = 1;
    texture_set_setup_.descriptorTotal = 1;
    texture_set_description_ = {};
    texture_set_description_.descriptorRanges = texture_set_setup_.ranges.data();
    texture_set_description_.descriptorRangesCount = 1;

    vlarn::PipelineLayoutSetup layout;
    layout.begin(false, true);
    layout.pushConstantRanges.push_back({0, 0, 0, sizeof(Constants), vlarn::RenderShaderStageFlag::VERTEX});
    // The order fixes the set numbers used when binding: the sampler is set 0 and the texture set
    // 1.
    layout.addDescriptorSet(samplerSetDescription);
    layout.addDescriptorSet(texture_set_description_);
    pipeline_layout_ = device->createPipelineLayout(layout.getDescription());

    pipeline_ = device->createGraphicsPipeline(
        pipeline_description(vlarn::RenderBlendDescription::AlphaBlend(), 1));
    if (multisampling_.sampleCount > 1) {
        ms_pipeline_ = device->createGraphicsPipeline(
            pipeline_description(vlarn::RenderBlendDescription::AlphaBlend(), multisampling_.sampleCount));
        // Drawing with alpha blending onto a transparent target already multiplies colour by
        // alpha: white at alpha 0.5 is stored as 0.5. The composite must add that value as it is;
        // multiplying by alpha again would give 0.25.
        vlarn::RenderBlendDescription premultiplied = vlarn::RenderBlendDescription::AlphaBlend();
        premultiplied.srcBlend = vlarn::RenderBlend::ONE;
        composite_pipeline_ = device->createGraphicsPipeline(pipeline_description(premultiplied, 1));
        copy_set_ = device->createDescriptorSet(texture_set_description_);
        triangle_buffer_ = device->createBuffer(
            vlarn::RenderBufferDescription::UploadBuffer(kFullScreenTriangleBytes, vlarn::RenderBufferFlag::VERTEX));
        const docui::Colourb white = {255, 255, 255, 255};
        // One triangle that overhangs the screen. Clip x = 1 lies halfway from -1 to 3, where u is
        // 1, and y = -1 lies halfway from 1 to -3, where v is 1, so the visible part shows the
        // texture exactly once.
        const docui::Vertex triangle[3] = {{{-1, 1}, white, {0, 0}}, {{-1, -3}, white, {0, 2}}, {{3, 1}, white, {2, 0}}};
        if (void* mapped = triangle_buffer_ != nullptr ? triangle_buffer_->map() : nullptr) {
            memcpy(mapped, triangle, sizeof(triangle));
            triangle_buffer_->unmap();
        }
    }

    // With a queue of its own, an upload can run to completion while the frame's list is still
    // being recorded.
    upload_queue_ = device->createCommandQueue(vlarn::RenderCommandListType::COPY);
    upload_list_ = upload_queue_->createCommandList();
    upload_fence_ = device->createCommandFence();
}

// Drops all device objects and leaves the image table, the queue and the handle counter, so setup
// can follow with another device. The device must still be alive here.
void RmlRenderInterface_QELD_impl::release() {
    // The library's textures (images, vector rasters, glyph atlases) come back through ReleaseTexture.
    docui::ReleaseTextures();
    // Textures that docui just gave back were moved to the retired list, so both containers have
    // to be emptied.
    texture_table_.clear();
    retired_textures_.clear();
    vertices_ = {};
    indices_ = {};
    retired_buffers_.clear();
    // Users go before what they use: the set and framebuffer before their textures, the pipelines
    // before their layout and shaders.
    copy_set_.reset();
    ms_framebuffer_.reset();
    resolve_texture_.reset();
    ms_texture_.reset();
    triangle_buffer_.reset();
    composite_pipeline_.reset();
    ms_pipeline_.reset();
    pipeline_.reset();
    pipeline_layout_.reset();
    sampler_set_.reset();
    pixel_shader_.reset();
    vertex_shader_.reset();
    sampler_.reset();
    staging_buffer_.reset();
    staging_capacity_ = 0;
    upload_list_.reset();
    upload_fence_.reset();
    upload_queue_.reset();
    multisampling_ = {};
    // A zero size makes the next start build the multisample targets anew.
    target_width_ = 0;
    target_height_ = 0;
    list_ = nullptr;
    interface_ = nullptr;
    device_ = nullptr;
}

// Makes `mapped` writable even when the device buffer can't be mapped, so write_upload needs no
// failure path.
void RmlRenderInterface_QELD_impl::map_upload(UploadBuffer& upload) {
    upload.mapped = upload.buffer != nullptr ? static_cast<uint8_t*>(upload.buffer->map()) : nullptr;
    upload.mapping_failed = upload.mapped == nullptr;
    if (upload.mapping_failed) {
        // Same size as the buffer, so the capacity check in write_upload holds for either
        // destination.
        upload.fallback.resize(upload.capacity);
        upload.mapped = upload.fallback.data();
    }
}

void RmlRenderInterface_QELD_impl::unmap_upload(UploadBuffer& upload) {
    if (upload.mapped != nullptr && !upload.mapping_failed) upload.buffer->unmap();
    upload.mapped = nullptr;
    upload.mapping_failed = false;
}

// Retires the old buffer without copying its contents, because earlier draws keep reading them
// there. Unmapping comes first, while the buffer is still at hand.
void RmlRenderInterface_QELD_impl::resize_upload_buffer(UploadBuffer& upload, uint32_t size, bool map) {
    unmap_upload(upload);
    if (upload.buffer != nullptr) retired_buffers_.push_back(std::move(upload.buffer));
    upload.buffer = device_->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, upload.flags));
    upload.capacity = size;
    upload.used = 0;
    if (map) map_upload(upload);
}

// The offset is valid only with the buffer that is current after the call, since growth replaces
// it.
uint32_t RmlRenderInterface_QELD_impl::write_upload(UploadBuffer& upload, const void* data, uint32_t bytes) {
    if (uint64_t(upload.used) + bytes > upload.capacity) {
        const uint64_t needed = uint64_t(upload.used) + bytes;
        // Half as much again is added. With 10000 of 10240 bytes used, a write of 600 needs 10600,
        // so the new buffer has 15900 bytes and the write lands at offset 0.
        resize_upload_buffer(upload, uint32_t(needed + needed / 2), true);
    }
    const uint32_t offset = upload.used;
    memcpy(upload.mapped + offset, data, bytes);
    upload.used += bytes;
    upload.frame_bytes += bytes;
    return offset;
}

// Prepares the list and the per-frame state. When not ready it returns after storing the list, and
// RenderGeometry makes the same check.
void RmlRenderInterface_QELD_impl::start(vlarn::RenderCommandList* list, uint32_t width, uint32_t height) {
    list_ = list;
    if (!ready()) return;
    const bool multisampled = multisampling_.sampleCount > 1;
    // The targets are kept from frame to frame and rebuilt only when the size changes.
    if (multisampled && (width != target_width_ || height != target_height_)) {
        ms_framebuffer_.reset();
        resolve_texture_.reset();
        ms_texture_.reset();
        auto description = vlarn::RenderTextureDescription::Texture2D(width, height, 1, target_format_,
                                                                      vlarn::RenderTextureFlag::RENDER_TARGET);
        resolve_texture_ = device_->createTexture(description);
        // The same description serves twice: single-sampled for the resolve target above, then
        // with the sample count for the texture that is drawn to.
        description.multisampling = multisampling_;
        ms_texture_ = device_->createTexture(description);
        const vlarn::RenderTexture* attachments[] = {ms_texture_.get()};
        vlarn::RenderFramebufferDescription framebuffer;
        framebuffer.colorAttachments = attachments;
        framebuffer.colorAttachmentsCount = 1;
        ms_framebuffer_ = device_->createFramebuffer(framebuffer);
        // The set still names the texture destroyed above, so it must be pointed at the new one.
        copy_set_->setTexture(kTextureSlot, resolve_texture_.get(), vlarn::RenderTextureLayout::SHADER_READ);
    }
    list->setPipeline(multisampled ? ms_pipeline_.get() : pipeline_.get());
    list->setGraphicsPipelineLayout(pipeline_layout_.get());
    list->setGraphicsDescriptorSet(sampler_set_.get(), 0);

    target_width_ = width;
    target_height_ = height;
    // Maps pixels with the origin at the top left to clip space with y up. At 1280 x 720, (0, 0)
    // becomes (-1, 1), (640, 360) becomes (0, 0) and (1280, 720) becomes (1, -1).
    projection_ = {};
    projection_.m[0] = 2.0f / float(width);
    projection_.m[5] = -2.0f / float(height);
    // Shrinks the depth that a 3D transform may produce; a z of 100 becomes 0.01.
    projection_.m[10] = 0.0001f;
    projection_.m[12] = -1.0f;
    projection_.m[13] = 1.0f;
    projection_.m[14] = -0.0f;
    projection_.m[15] = 1.0f;
    // The transform carries over from the previous frame, so it has to be combined with the new
    // projection even if docui sets none.
    product_ = multiply(projection_, transform_);

    retired_buffers_.clear();
    // The caller has waited for the previous frame, the last one that could use these.
    retired_textures_.clear();
    for (UploadBuffer* upload : {&vertices_, &indices_}) {
        upload->used = 0;
        upload->frame_bytes = 0;
        map_upload(*upload);
    }

    if (multisampled) {
        // After the first frame the texture was left as a resolve source, so it must return to the
        // colour layout before the clear.
        const vlarn::RenderTextureBarrier toColour = {ms_texture_.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColour, 1);
        list->setFramebuffer(ms_framebuffer_.get());
        // Fully transparent, so that pixels the UI doesn't cover leave the framebuffer unchanged
        // in the composite.
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        list->clearColor(0, clear, nullptr, 0);
    }
}

// Copies one piece of geometry into this frame's buffers and records its draw with all the state
// it needs, so the caller's arrays aren't needed after the return.
void RmlRenderInterface_QELD_impl::RenderGeometry(const docui::Vertex* vertices, int num_vertices,
                                                  const uint32_t* indices, int num_indices,
                                                  docui::TextureHandle handle, docui::Vector2f translation) {
    if (!ready() || list_ == nullptr || num_vertices <= 0 || num_indices <= 0) return;
    // Placeholders are made on demand, also after a change of device: handle 0 is one opaque white
    // pixel for untextured geometry, handle 1 one transparent pixel for images LoadTexture didn't
    // know. Both values read the same in either byte order.
    if (handle <= 1 && texture_table_.find(handle) == texture_table_.end()) {
        const uint32_t pixel = handle == 0 ? 0xFFFFFFFFu : 0x00000000u;
        create_texture_from_pixels(handle, reinterpret_cast<const uint8_t*>(&pixel), 1, 1);
    }
    const uint32_t vertexBytes = uint32_t(num_vertices) * kVertexStride;
    const uint32_t indexBytes = uint32_t(num_indices) * sizeof(uint32_t);
    const uint32_t vertexOffset = write_upload(vertices_, vertices, vertexBytes);
    const uint32_t indexOffset = write_upload(indices_, indices, indexBytes);
    // Geometry that went to a fallback never reaches the device; drawing would read stale bytes.
    if (vertices_.mapping_failed || indices_.mapping_failed) return;
    // Looked up only now, so that a placeholder entered above is found.
    const auto found = texture_table_.find(handle);
    if (found == texture_table_.end()) {
        if (warned_handles_.insert(handle).second) {
            fprintf(stderr, "UI: geometry drawn with unknown texture %llu is skipped.\n", (unsigned long long)handle);
        }
        return;
    }

    const vlarn::RenderViewport viewport = {0.0f, 0.0f, float(target_width_), float(target_height_), 0.0f, 1.0f};
    list_->setViewports(&viewport, 1);
    vlarn::RenderRect scissor = {0, 0, int32_t(target_width_), int32_t(target_height_)};
    // Edges are summed in 64 bits and clamped to the target. At a width of 800, x = 700 with width
    // 200 gives 700 to 800, and x = -50 with width 100 gives 0 to 50. The max keeps a region that
    // lies outside, or has a negative size, empty rather than inverted.
    if (scissor_enabled_) {
        const auto clampX = [&](int64_t x) { return int32_t(std::clamp<int64_t>(x, 0, target_width_)); };
        const auto clampY = [&](int64_t y) { return int32_t(std::clamp<int64_t>(y, 0, target_height_)); };
        scissor.left = clampX(scissor_[0]);
        scissor.top = clampY(scissor_[1]);
        scissor.right = std::max(scissor.left, clampX(int64_t(scissor_[0]) + scissor_[2]));
        scissor.bottom = std::max(scissor.top, clampY(int64_t(scissor_[1]) + scissor_[3]));
    }
    list_->setScissors(&scissor, 1);
    vlarn::RenderIndexBufferView indexView;
    // The offset sits in the view, and likewise for the vertices, so the draw below starts at
    // index 0 and vertex 0 of this piece.
    indexView.buffer = vlarn::RenderBufferReference(indices_.buffer.get(), indexOffset);
    indexView.size = indexBytes;
    indexView.format = vlarn::RenderFormat::R32_UINT;
    list_->setIndexBuffer(&indexView);
    const vlarn::RenderVertexBufferView vertexView = {vlarn::RenderBufferReference(vertices_.buffer.get(), vertexOffset),
                                                      vertexBytes};
    list_->setVertexBuffers(0, &vertexView, 1, &input_slot_);

    TextureEntry& entry = found->second;
    // Uploads leave a texture in the copy-destination layout. The transition is recorded on the
    // frame's own list, just ahead of the first draw that samples it.
    if (!entry.shader_readable) {
        const vlarn::RenderTextureBarrier toRead = {entry.texture.get(), vlarn::RenderTextureLayout::SHADER_READ};
        list_->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
        entry.shader_readable = true;
    }
    list_->setGraphicsDescriptorSet(entry.set.get(), 1);
    Constants constants;
    memcpy(constants.matrix, product_.m, sizeof(constants.matrix));
    constants.translation[0] = translation.x;
    constants.translation[1] = translation.y;
    list_->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
    list_->drawIndexedInstanced(uint32_t(num_indices), 1, 0, 0, 0);
}

// Finishes the frame. `framebuffer` is used only when multisampling; otherwise start bound none,
// and the draws went to whichever one the caller had bound on the list.
void RmlRenderInterface_QELD_impl::end(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
    if (ready() && multisampling_.sampleCount > 1) {
        const vlarn::RenderTextureBarrier toResolve[] = {
            {ms_texture_.get(), vlarn::RenderTextureLayout::RESOLVE_SOURCE},
            {resolve_texture_.get(), vlarn::RenderTextureLayout::RESOLVE_DEST}};
        list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
        list->resolveTexture(resolve_texture_.get(), ms_texture_.get());
        const vlarn::RenderTextureBarrier toRead = {resolve_texture_.get(), vlarn::RenderTextureLayout::SHADER_READ};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
        // From here the list draws to the caller's target, with the resolved UI as the texture.
        list->setFramebuffer(framebuffer);
        list->setPipeline(composite_pipeline_.get());
        list->setGraphicsPipelineLayout(pipeline_layout_.get());
        list->setGraphicsDescriptorSet(sampler_set_.get(), 0);
        list->setGraphicsDescriptorSet(copy_set_.get(), 1);
        // A frame without geometry set no viewport on this list.
        const vlarn::RenderViewport viewport = {0.0f, 0.0f, float(target_width_), float(target_height_), 0.0f, 1.0f};
        list->setViewports(&viewport, 1);
        const vlarn::RenderRect scissor = {0, 0, int32_t(target_width_), int32_t(target_height_)};
        list->setScissors(&scissor, 1);
        const vlarn::RenderVertexBufferView view = {vlarn::RenderBufferReference(triangle_buffer_.get()),
                                                    kFullScreenTriangleBytes};
        list->setVertexBuffers(0, &view, 1, &input_slot_);
        Constants constants = {};
        // The triangle is already in clip space, so it gets the identity and no translation.
        memcpy(constants.matrix, kIdentity.m, sizeof(constants.matrix));
        list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
        list->drawInstanced(3, 1, 0, 0);
    }
    for (UploadBuffer* upload : {&vertices_, &indices_}) {
        unmap_upload(*upload);
        // A frame that outgrew the buffer gets one that holds it all, so the same frame again
        // makes no buffer; this one is retired, as the frame's draws read it.
        if (ready() && upload->frame_bytes > upload->capacity) {
            // Starting at 10240 bytes, four writes of 9000 grow the buffer once, to 27000, and
            // total 36000. The replacement then has 54000 bytes, and the next start maps it.
            resize_upload_buffer(*upload, uint32_t(upload->frame_bytes + upload->frame_bytes / 2), false);
        }
    }
    list_ = nullptr;
}

// The upload list must have been ended. On return the copies are done, so staging memory may be
// freed or written again.
void RmlRenderInterface_QELD_impl::execute_uploads() {
    const vlarn::RenderCommandList* lists[] = {upload_list_.get()};
    upload_queue_->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, upload_fence_.get());
    upload_queue_->waitForCommandFence(upload_fence_.get());
}

// The set already names the shader-read layout; RenderGeometry brings the texture there before it
// is first sampled. An entry already under this handle is replaced.
void RmlRenderInterface_QELD_impl::enter_texture(docui::TextureHandle handle,
                                                 std::unique_ptr<vlarn::RenderTexture> texture) {
    TextureEntry entry;
    entry.set = device_->createDescriptorSet(texture_set_description_);
    // Must come before the move below, which empties `texture`.
    entry.set->setTexture(kTextureSlot, texture.get(), vlarn::RenderTextureLayout::SHADER_READ);
    entry.texture = std::move(texture);
    texture_table_[handle] = std::move(entry);
}

// Uploads tightly packed RGBA8 pixels and waits for the copy. Both dimensions must be at least 1;
// the result is false when the texture can't be created.
bool RmlRenderInterface_QELD_impl::create_texture_from_pixels(docui::TextureHandle handle, const uint8_t* pixels,
                                                              uint32_t width, uint32_t height) {
    auto texture = device_->createTexture(
        vlarn::RenderTextureDescription::Texture2D(width, height, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
    if (texture == nullptr) return false;
    const uint32_t pitch = rgba8UploadPitch(width);
    const uint64_t needed = uint64_t(pitch) * height;
    // A 100 x 100 image has rows of 400 bytes padded to 512, so it needs 51200 bytes and makes a
    // buffer of 76800. The old buffer can go at once, as no upload is still running.
    if (staging_capacity_ < needed) {
        staging_buffer_.reset();
        staging_capacity_ = uint32_t(needed * 3 / 2);
        staging_buffer_ = device_->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(staging_capacity_));
    }
    if (auto* mapped = staging_buffer_ != nullptr ? static_cast<uint8_t*>(staging_buffer_->map()) : nullptr) {
        writeUploadRows(mapped, pitch, pixels, width * 4, width, height);
        staging_buffer_->unmap();
        upload_list_->begin();
        recordRGBA8Copy(upload_list_.get(), texture.get(), staging_buffer_.get(), width, height, pitch);
        upload_list_->end();
        execute_uploads();
    }
    enter_texture(handle, std::move(texture));
    return true;
}

bool RmlRenderInterface_QELD_impl::GenerateTexture(docui::TextureHandle& handle, const uint8_t* rgba,
                                                   docui::Vector2i dimensions) {
    // An empty bitmap counts as success and maps to the shared white placeholder, so no texture is
    // made for it.
    if (dimensions.x <= 0 || dimensions.y <= 0) {
        handle = 0;
        return true;
    }
    if (!ready()) return false;
    // The number is used up even if creation fails, so it is not given out twice.
    handle = next_texture_handle_++;
    return create_texture_from_pixels(handle, rgba, uint32_t(dimensions.x), uint32_t(dimensions.y));
}

void RmlRenderInterface_QELD_impl::ReleaseTexture(docui::TextureHandle handle) {
    // The placeholders are shared by all geometry and stay until the device is released.
    if (handle <= 1) return;
    const auto found = texture_table_.find(handle);
    if (found == texture_table_.end()) return;
    retired_textures_.push_back(std::move(found->second));
    texture_table_.erase(found);
}

// The first registration of a name wins until it is forgotten: A, B, Forget, C under one name
// leaves C. Items from one thread come out in the order it queued them; between threads no order
// is promised.
void RmlRenderInterface_QELD_impl::process_image_queue() {
    ImageFromBytes item;
    while (image_queue_.try_dequeue(item)) {
        if (item.kind == ImageFromBytes::Forget) {
            image_table_.erase(item.name);
        } else if (image_table_.find(item.name) == image_table_.end()) {
            // A separate copy for the key, as the item is moved from, its name included.
            std::string name = item.name;
            image_table_.emplace(std::move(name), std::move(item));
        }
    }
}

// Records the image's upload on upload_list_, which must be open, and hands back in `upload` the
// buffer that the copy reads. Null means the image can't be used.
std::unique_ptr<QELD::Texture> RmlRenderInterface_QELD_impl::decode_image(
    const ImageFromBytes& image, std::unique_ptr<vlarn::RenderBuffer>& upload) {
    if (image.kind == ImageFromBytes::EncodedFile) {
        return QELD::TextureCache::loadTextureFromBytes(device_, upload_list_.get(), image.bytes, upload);
    }
    if (image.kind != ImageFromBytes::RGBA32) return nullptr;
    const auto width = uint32_t(image.width), height = uint32_t(image.height);
    // The signed checks catch zero and negative sizes, and the product is taken in 64 bits. The
    // byte count must match exactly: a 2 x 2 image needs 16 bytes.
    if (image.width <= 0 || image.height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension ||
        uint64_t(width) * height * 4 != image.bytes.size()) {
        return nullptr;
    }
    auto texture = std::make_unique<QELD::Texture>();
    if (!texture->setRGBA32(device_, upload_list_.get(), image.bytes.data(), width, height, width * 4, upload)) {
        return nullptr;
    }
    return texture;
}

// Each load decodes the stored bytes afresh and gets its own handle. The table entry stays, so the
// same name can be loaded again.
bool RmlRenderInterface_QELD_impl::LoadTexture(docui::TextureHandle& handle, docui::Vector2i& dimensions,
                                               const std::string& source) {
    // Drained first, so that an image queued just before this call is found.
    process_image_queue();
    const auto found = image_table_.find(source);
    if (found == image_table_.end()) {
        // An unknown name succeeds with the transparent placeholder, even without a device; false
        // is kept for known images that can't be loaded.
        handle = 1;
        dimensions = {1, 1};
        return true;
    }
    if (!ready()) return false;
    std::unique_ptr<vlarn::RenderBuffer> upload;
    upload_list_->begin();
    std::unique_ptr<QELD::Texture> texture = decode_image(found->second, upload);
    // The list is closed and run even if decoding failed, so it is ready for the next begin.
    upload_list_->end();
    execute_uploads();
    // Freed only after the wait, because the copy reads from it.
    upload.reset();
    if (texture == nullptr || texture->texture == nullptr) return false;
    handle = next_texture_handle_++;
    dimensions = {int(texture->width), int(texture->height)};
    enter_texture(handle, std::move(texture->texture));
    return true;
}

// Defined here, where the implementation type is complete, as destroying it through a smart
// pointer requires.
RmlRenderInterface_QELD::RmlRenderInterface_QELD() = default;
RmlRenderInterface_QELD::~RmlRenderInterface_QELD() = default;

void RmlRenderInterface_QELD::init(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    // The old implementation is destroyed before the new one exists, so its textures are given
    // back while it is still the one in use. Its queued and stored images go with it.
    impl_.reset();
    impl_ = std::make_unique<RmlRenderInterface_QELD_impl>(renderInterface, device, sample_count_);
}

// Changes the device but keeps the implementation, and with it the registered images and the
// pointer from get_rml_interface. Pass null between two devices: only release drops the old
// textures and target size.
void RmlRenderInterface_QELD::set_device(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    if (impl_ == nullptr) return;
    if (device != nullptr) impl_->setup(renderInterface, device);
    else impl_->release();
}

void RmlRenderInterface_QELD::reset() { impl_.reset(); }

// Null before init and after reset; the pointer lasts until the next init or reset.
docui::RenderInterface* RmlRenderInterface_QELD::get_rml_interface() { return impl_.get(); }

void RmlRenderInterface_QELD::start(vlarn::RenderCommandList* list, uint32_t width, uint32_t height) {
    if (impl_ != nullptr) impl_->start(list, width, height);
}

void RmlRenderInterface_QELD::end(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
    if (impl_ != nullptr) impl_->end(list, framebuffer);
}

// Replaces nothing: while the name is registered, new bytes are dropped unless queue_forget_image
// was queued first.
void RmlRenderInterface_QELD::queue_image_from_bytes(const std::string& name, std::vector<uint8_t> bytes) {
    if (impl_ != nullptr) impl_->enqueue({ImageFromBytes::EncodedFile, 0, 0, name, std::move(bytes)});
}

void RmlRenderInterface_QELD::queue_image_from_rgba32(const std::string& name, std::vector<uint8_t> pixels,
                                                      uint32_t width, uint32_t height) {
    if (impl_ != nullptr) {
        // Without the limit a large value would turn negative in the cast. 3000000000 becomes
        // 2147483647, which decode_image then rejects as too large.
        impl_->enqueue({ImageFromBytes::RGBA32, int32_t(std::min<uint32_t>(width, INT32_MAX)),
                        int32_t(std::min<uint32_t>(height, INT32_MAX)), name, std::move(pixels)});
    }
}

// Drops only the stored bytes; a texture already loaded from them lives until docui releases it.
void RmlRenderInterface_QELD::queue_forget_image(const std::string& name) {
    if (impl_ != nullptr) impl_->enqueue({ImageFromBytes::Forget, 0, 0, name, {}});
}

// Counts images already drained into the table; those still queued appear after the next
// LoadTexture.
size_t RmlRenderInterface_QELD::count_images_for_tests() const {
    return impl_ != nullptr ? impl_->count_images() : 0;
}

// Takes effect at the next init, which passes the count to the new implementation; an existing one
// keeps its own.
void RmlRenderInterface_QELD::override_sample_count_for_tests(uint32_t sampleCount) { sample_count_ = sampleCount; }

} // namespace velkorui
