/*
 * Holds the root signature next to the root-parameter maps used for binding descriptor sets, and
 * the sampler and shader objects that feed root signatures and pipeline states. Samplers are
 * translated to their D3D12 record at construction.
 */
#pragma once
// Root signatures made from pipeline-layout descriptions, and shaders.
#include <string>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {

class D3D12Device;

class D3D12PipelineLayout : public RenderPipelineLayout {
public:
    D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDescription& description);
    ~D3D12PipelineLayout() override;

    ID3D12RootSignature* rootSignature = nullptr;
    D3D12Device* device;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<uint32_t> setViewRootIndices;
    std::vector<uint32_t> setSamplerRootIndices;
    // Pairs of root parameter index and range type; the type is kept because constant-buffer,
    // shader-resource and unordered-access root descriptors are set through different command-list
    // calls.
    std::vector<std::pair<uint32_t, uint32_t>> rootDescriptorRootIndicesAndTypes;
    uint32_t setCount = 0;
    uint32_t rootCount = 0;
};

/// A sampler as root signatures and descriptor sets read it.
class D3D12Sampler : public RenderSampler {
public:
    D3D12Sampler(D3D12Device* device, const D3D12SamplerFields& fields)
        : record(toD3D12Sampler(fields)), device(device) {}
    D3D12SamplerRecord record;
    D3D12Device* device;
};

class D3D12Shader : public RenderShader {
public:
    D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
                RenderShaderFormat format);
    // D3D12_SHADER_BYTECODE carries only a pointer and a length, so bytes passed that way must
    // outlive the pipeline creation reading them.
    std::vector<uint8_t> byteCode;
    std::string entryPointName;
    D3D12Device* device;
    RenderShaderFormat format;
};

} // namespace vlarn
