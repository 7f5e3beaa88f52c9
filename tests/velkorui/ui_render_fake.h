/*
 * Stands in for a graphics device and turns the calls made on it into short text entries, so that
 * a test can compare order, names and lifetimes as strings. RecordingDevice owns the log and the
 * draw counters; it hands pointers to both to its queues, which pass them on to their command
 * lists, while textures and descriptor sets get the log alone. These are plain pointers, so the
 * device has to outlive what it made. Names come from counters in order of creation, which lets an
 * entry such as "set2 holds tex1" tie two objects together.
 */
#pragma once
// A recording backend for the UI render interface: the fakes of tests/qeld with the objects
// the interface makes (textures, sets, pipelines) named in the log, and their destruction.
#include <string>

#include "fake_render.h"

namespace velkorui::test {

using QELD::test::FakeLog;

/// Logs "destroy <name>" when it goes.
struct Logged {
    Logged(FakeLog* log, std::string name) : log(log), name(std::move(name)) {}
    // Runs while the owner is being destroyed, so the log must still exist at that moment; a test
    // that makes its own device has to let the UI drop its objects first.
    ~Logged() { log->add("destroy " + name); }
    FakeLog* log;
    std::string name;
};

// Logged is the second base and is therefore destroyed first, so the destroy entry is written
// before the FakeTexture part goes.
class RecordingTexture : public QELD::test::FakeTexture, public Logged {
public:
    using Logged::Logged;
};

class RecordingSet : public vlarn::RenderDescriptorSet, public Logged {
public:
    using Logged::Logged;
    // Buffer and sampler bindings leave no entry; only textures are traced through sets.
    void setBuffer(uint32_t, const vlarn::RenderBuffer*, uint64_t, const void*,
                   const vlarn::RenderBufferFormattedView*) override {}
    void setTexture(uint32_t, const vlarn::RenderTexture* texture, vlarn::RenderTextureLayout,
                    const vlarn::RenderTextureView*) override {
        // The cast gives null for a null texture as well as for one of another type; both are
        // logged as "?" instead of being dereferenced.
        const auto* recorded = dynamic_cast<const RecordingTexture*>(texture);
        log->add(name + " holds " + (recorded != nullptr ? recorded->Logged::name : "?"));
    }
    void setSampler(uint32_t, const vlarn::RenderSampler*) override {}
    void setAccelerationStructure(uint32_t, const vlarn::RenderAccelerationStructure*) override {}
};

/// Named by its blending and samples: "straight", "straight x8", "premultiplied".
class RecordingPipeline : public QELD::test::FakePipeline {
public:
    // Not derived from Logged, so a pipeline's end leaves no entry and does not add to a count of
    // "destroy".
    explicit RecordingPipeline(std::string name) : name(std::move(name)) {}
    std::string name;
};

class FakeShader : public vlarn::RenderShader {};
class FakeSampler : public vlarn::RenderSampler {};
class FakeLayout : public vlarn::RenderPipelineLayout {};

// Short names that keep the expected barrier strings readable. A layout without a case here shows
// up as "other", which makes an expected string differ rather than pass unnoticed.
inline const char* layoutName(vlarn::RenderTextureLayout layout) {
    switch (layout) {
    case vlarn::RenderTextureLayout::SHADER_READ: return "read";
    case vlarn::RenderTextureLayout::COLOR_WRITE: return "colour";
    case vlarn::RenderTextureLayout::COPY_DEST: return "copy-dest";
    case vlarn::RenderTextureLayout::RESOLVE_SOURCE: return "resolve-src";
    case vlarn::RenderTextureLayout::RESOLVE_DEST: return "resolve-dst";
    default: return "other";
    }
}

/// Per-draw calls, counted always and logged while `logDraws` is set.
struct DrawCounts {
    // The benchmark switches this off so that a thousand frames of draws do not swell the log;
    // barriers, resolves and drawInstanced are logged regardless.
    bool logDraws = true;
    uint64_t indexedDraws = 0;
};

class RecordingList : public QELD::test::FakeCommandList {
public:
    RecordingList(FakeLog* log, DrawCounts* counts) : FakeCommandList(log), counts(counts) {}
    DrawCounts* counts;
    // One call gives one entry, with its textures in the order passed, as in "barrier copy
    // tex2>resolve-src tex1>resolve-dst". Stages other than exactly COPY read as "graphics", and
    // buffer barriers are left out.
    void barriers(vlarn::RenderBarrierStages stages, const vlarn::RenderBufferBarrier*, uint32_t,
                  const vlarn::RenderTextureBarrier* textures, uint32_t count) override {
        std::string entry = std::string("barrier ") + (stages == vlarn::RenderBarrierStage::COPY ? "copy" : "graphics");
        for (uint32_t i = 0; i < count; i++) {
            const auto* texture = dynamic_cast<const RecordingTexture*>(textures[i].texture);
            entry += std::string(" ") + (texture != nullptr ? texture->Logged::name : "?") + ">" + layoutName(textures[i].layout);
        }
        log->add(entry);
    }
    void setPipeline(const vlarn::RenderPipeline* pipeline) override {
        // The static cast relies on the pipeline having come from RecordingDevice; the same holds
        // for the sets bound below.
        if (counts->logDraws) log->add("pipeline " + static_cast<const RecordingPipeline*>(pipeline)->name);
    }
    void setViewports(const vlarn::RenderViewport* viewport, uint32_t) override {
        if (counts->logDraws) log->add("viewport " + std::to_string(int(viewport->width)) + "x" + std::to_string(int(viewport->height)));
    }
    void setScissors(const vlarn::RenderRect* rect, uint32_t) override {
        if (counts->logDraws) log->add("scissor " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
                 std::to_string(rect->right) + " " + std::to_string(rect->bottom));
    }
    void setGraphicsDescriptorSet(vlarn::RenderDescriptorSet* set, uint32_t index) override {
        if (counts->logDraws) log->add("bind " + static_cast<RecordingSet*>(set)->name + " at " + std::to_string(index));
    }
    void resolveTexture(const vlarn::RenderTexture*, const vlarn::RenderTexture*) override { log->add("resolve"); }
    // Logged even with logDraws off and not added to indexedDraws, so the composite's three-vertex
    // draw stays apart from the document's geometry.
    void drawInstanced(uint32_t vertices, uint32_t, uint32_t, uint32_t) override {
        log->add("draw " + std::to_string(vertices));
    }
    void drawIndexedInstanced(uint32_t indices, uint32_t, uint32_t, int32_t, uint32_t) override {
        // Counted before the check, so the benchmark gets its draws per frame without any log
        // entries.
        counts->indexedDraws++;
        if (counts->logDraws) log->add("drawIndexed " + std::to_string(indices));
    }
};

class RecordingQueue : public QELD::test::FakeCommandQueue {
public:
    RecordingQueue(FakeLog* log, const std::function<void()>* onExecute, DrawCounts* counts)
        : FakeCommandQueue(log, onExecute), counts(counts) {}
    std::unique_ptr<vlarn::RenderCommandList> createCommandList() override {
        // The list receives the log and the counters but no pointer to the queue, so it can
        // outlive the queue that made it.
        return std::make_unique<RecordingList>(log, counts);
    }
    DrawCounts* counts;
};

class RecordingDevice : public QELD::test::FakeDevice {
public:
    RecordingDevice() { capabilities.preferredSwapChainFormat = vlarn::RenderFormat::B8G8R8A8_UNORM; }
    std::unique_ptr<vlarn::RenderDescriptorSet> createDescriptorSet(const vlarn::RenderDescriptorSetDescription&) override {
        // Incremented before use, so the first set is "set1". Its creation is not logged; it shows
        // up when it is bound, given a texture or destroyed.
        return std::make_unique<RecordingSet>(&log, "set" + std::to_string(++sets));
    }
    std::unique_ptr<vlarn::RenderShader> createShader(const void*, uint64_t, const char*,
                                                      vlarn::RenderShaderFormat) override {
        return std::make_unique<FakeShader>();
    }
    std::unique_ptr<vlarn::RenderSampler> createSampler(const vlarn::RenderSamplerDescription&) override {
        return std::make_unique<FakeSampler>();
    }
    std::unique_ptr<vlarn::RenderPipeline> createGraphicsPipeline(
        const vlarn::RenderGraphicsPipelineDescription& description) override {
        // The colour source factor picks the name: ONE gives "premultiplied", another factor
        // "straight". The remaining factors must be the same for both kinds, and blending must be
        // on; otherwise the name becomes "unexpected-blend" and matches no expected entry.
        const vlarn::RenderBlendDescription& blend = description.renderTargetBlend[0];
        std::string name = blend.srcBlend == vlarn::RenderBlend::ONE ? "premultiplied" : "straight";
        if (blend.dstBlend != vlarn::RenderBlend::INV_SRC_ALPHA || blend.srcBlendAlpha != vlarn::RenderBlend::ONE ||
            blend.dstBlendAlpha != vlarn::RenderBlend::INV_SRC_ALPHA || !blend.blendEnabled) {
            name = "unexpected-blend";
        }
        // One sample adds no suffix, so "straight" and "straight x8" are told apart, although the
        // first is a prefix of the second.
        if (description.multisampling.sampleCount > 1) name += " x" + std::to_string(description.multisampling.sampleCount);
        return std::make_unique<RecordingPipeline>(name);
    }
    std::unique_ptr<vlarn::RenderPipelineLayout> createPipelineLayout(
        const vlarn::RenderPipelineLayoutDescription&) override {
        return std::make_unique<FakeLayout>();
    }
    std::unique_ptr<vlarn::RenderCommandQueue> createCommandQueue(vlarn::RenderCommandListType) override {
        return std::make_unique<RecordingQueue>(&log, &onExecute, &counts);
    }
    std::unique_ptr<vlarn::RenderTexture> createTexture(const vlarn::RenderTextureDescription& description) override {
        // The same name goes into the create entry and the object, so "create tex2 100x100 x8" can
        // be matched with a later "destroy tex2".
        const std::string name = "tex" + std::to_string(++textures);
        log.add("create " + name + " " + std::to_string(description.width) + "x" + std::to_string(description.height) +
                (description.multisampling.sampleCount > 1
                     ? " x" + std::to_string(description.multisampling.sampleCount)
                     : ""));
        return std::make_unique<RecordingTexture>(&log, name);
    }
    // The answer is the same for each format; a test chooses it through sampleCounts before the UI
    // is initialised.
    vlarn::RenderSampleCounts getSampleCountsSupported(vlarn::RenderFormat) const override { return sampleCounts; }

    vlarn::RenderSampleCounts sampleCounts = vlarn::RenderSampleCount::COUNT_1;
    DrawCounts counts;
    int sets = 0;
    int textures = 0;
};

class FakeInterface : public vlarn::RenderInterface {
public:
    FakeInterface() { capabilities.shaderFormat = vlarn::RenderShaderFormat::SPIRV; }
    // Tests construct a RecordingDevice themselves, so this fake has no device to give.
    std::unique_ptr<vlarn::RenderDevice> createDevice(const std::string&) override { return nullptr; }
    const std::vector<std::string>& getDeviceNames() const override { return names; }
    const vlarn::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }
    vlarn::RenderInterfaceCapabilities capabilities;
    std::vector<std::string> names;
};

} // namespace velkorui::test
