#pragma once
// The RSP vertex passes on lavapipe with the validation layer: the shader library, source buffers
// made from host arrays and output buffers read back after a pass.
#include <cstring>
#include <memory>
#include <vector>

#include "qeld/fb/rsp_processor.h"
#include "qeld/fb/workload_data_sets.h"
#include "shaderlib_vulkan_fixture.h"

namespace QELD::test {

/// The world-transform set over a previous workload (slot 0) and the current one (slot 1), whose
/// first transform is matched for translation; the others are unmatched.
struct BlendedWorldTransforms {
    Workload ring[WorkloadMatchState::SlotCount];
    WorkloadMatchState matching;
    WorkloadDataSetContext context;
    WorkloadWorldTransformSet set;

    const WorkloadWorldTransformOutput& blend(std::vector<mat4> previous, std::vector<mat4> current, float weight,
                                              float previousWeight) {
        ring[0].drawData.transforms = std::move(previous);
        ring[1].drawData.transforms = std::move(current);
        matching.workloadSlots = {1};
        matching.matches.resize(WorkloadMatchState::SlotCount);
        matching.matches[1].valid = 1;
        matching.matches[1].prevSlot = 0;
        matching.matches[1].modelInterp.assign(ring[1].drawData.transforms.size(), TransformInterpolation::reset());
        matching.matches[1].modelInterp[0].matched = 1;
        matching.matches[1].modelInterp[0].translationFlag = 1;
        context.workloads = ring;
        context.matching = &matching;
        context.interpolate = true;
        context.weight = weight;
        context.previousWeight = previousWeight;
        set.process(context);
        return set.output(1);
    }
};

/// Source buffers made from host arrays, kept until the store goes.
struct RSPSourceStore {
    vlarn::RenderDevice* device = nullptr;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> buffers;
    std::vector<std::unique_ptr<vlarn::RenderBufferFormattedView>> views;

    /// An upload buffer holding `data`, with a formatted view when `format` is given.
    RSPSourceBuffer source(const void* data, uint64_t size, vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN,
                           vlarn::RenderBufferFlags extra = 0) {
        const vlarn::RenderBufferFlags flags =
            format != vlarn::RenderFormat::UNKNOWN ? vlarn::RenderBufferFlag::FORMATTED : vlarn::RenderBufferFlag::STORAGE;
        buffers.push_back(device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, flags | extra)));
        std::memcpy(buffers.back()->map(), data, size);
        buffers.back()->unmap();
        RSPSourceBuffer out{buffers.back().get(), nullptr};
        if (format != vlarn::RenderFormat::UNKNOWN) {
            views.push_back(buffers.back()->createBufferFormattedView(format));
            out.view = views.back().get();
        }
        return out;
    }
    template <typename T> RSPSourceBuffer source(const std::vector<T>& data, vlarn::RenderFormat format) {
        return source(data.data(), data.size() * sizeof(T), format);
    }
    template <typename T> const vlarn::RenderBuffer* records(const std::vector<T>& data) {
        return source(data.data(), data.size() * sizeof(T)).buffer;
    }
    void clear() {
        views.clear();
        buffers.clear();
    }
};

class RSPVulkanTest : public ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        store.device = device.get();
    }
    void TearDown() override {
        store.clear();
        buffers.clear();
        ShaderLibraryVulkanTest::TearDown();
    }

    RSPSourceBuffer source(const void* data, uint64_t size, vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN) {
        return store.source(data, size, format);
    }
    template <typename T> RSPSourceBuffer source(const std::vector<T>& data, vlarn::RenderFormat format) {
        return store.source(data, format);
    }
    template <typename T> const vlarn::RenderBuffer* records(const std::vector<T>& data) { return store.records(data); }

    /// A device buffer the passes write, of `vertexCount` elements of the output's stride, its
    /// bytes first set to `fill` by an upload copy recorded into the list.
    vlarn::RenderBuffer* output(RSPVertexOutputs& outputs, uint32_t which, uint32_t vertexCount, uint8_t fill = 0) {
        const uint64_t size = uint64_t(vertexCount) * RSPVertexOutputs::Strides[which];
        buffers.push_back(device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            size, vlarn::RenderBufferFlag::STORAGE | vlarn::RenderBufferFlag::UNORDERED_ACCESS)));
        vlarn::RenderBuffer* buffer = buffers.back().get();
        const std::vector<uint8_t> bytes(size, fill);
        list->copyBufferRegion({buffer}, {source(bytes.data(), size).buffer}, size);
        outputs.buffers[which] = buffer;
        return buffer;
    }

    /// Records a copy of `buffer` into a new read-back buffer.
    vlarn::RenderBuffer* readback(const vlarn::RenderBuffer* buffer, uint64_t size) {
        buffers.push_back(device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(size)));
        list->copyBufferRegion({buffers.back().get()}, {buffer}, size);
        return buffers.back().get();
    }

    RSPSourceStore store;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> buffers;
};

} // namespace QELD::test
