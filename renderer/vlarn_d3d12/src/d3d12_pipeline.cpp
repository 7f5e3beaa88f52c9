/*
 * Builds Direct3D 12 compute and graphics pipeline objects from the renderer's descriptions. Each
 * constructor takes the root signature from the pipeline layout and the shader bytes from
 * d3d12ShaderByteCode, then asks the device for a pipeline state. A failure throws nothing: it
 * leaves no pipeline object, and the setName methods skip a null one.
 */
#include "vlarn_d3d12/d3d12_pipeline.h"

#include <cstdio>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

// The result points into the shader's own byteCode vector, so the shader must stay alive and
// unchanged until the create call that uses it has returned. A null or empty shader gives a null
// pointer with length zero.
D3D12_SHADER_BYTECODE d3d12ShaderByteCode(const RenderShader* shader) {
    const auto* d3dShader = static_cast<const D3D12Shader*>(shader);
    if (d3dShader == nullptr || d3dShader->byteCode.empty()) {
        return {};
    }
    return {d3dShader->byteCode.data(), d3dShader->byteCode.size()};
}

D3D12ComputePipeline::D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDescription& description)
    : D3D12Pipeline(device, Type::COMPUTE) {
    const auto* layout = static_cast<const D3D12PipelineLayout*>(description.pipelineLayout);
    // A layout object can exist without a root signature, because its constructor leaves the
    // pointer null when creation fails.
    if (device->d3d() == nullptr || layout == nullptr || layout->rootSignature == nullptr ||
        description.computeShader == nullptr) {
        return;
    }
    D3D12_COMPUTE_PIPELINE_STATE_DESC desc{};
    desc.pRootSignature = layout->rootSignature;
    desc.CS = d3d12ShaderByteCode(description.computeShader);
    desc.NodeMask = 0;
    desc.Flags = D3D12_PIPELINE_STATE_FLAG_NONE;
    if (FAILED(device->d3d()->CreateComputePipelineState(&desc, IID_PPV_ARGS(&d3d)))) {
        d3d = nullptr;
    }
}

D3D12ComputePipeline::~D3D12ComputePipeline() {
    releaseCom(d3d);
}

void D3D12ComputePipeline::setName(const std::string& name) const {
    if (d3d != nullptr) {
        d3d->SetName(widenD3D12Name(name).c_str());
    }
}

D3D12GraphicsPipeline::D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDescription& description)
    : D3D12Pipeline(device, Type::GRAPHICS) {
    const auto* layout = static_cast<const D3D12PipelineLayout*>(description.pipelineLayout);
    D3D12GraphicsPipelineState state;
    std::string error;
    // d3d12ShaderByteCode is passed as a callback, so the builder gets shader bytes without
    // handling D3D12Shader itself. On failure, error holds the name of the rejected part for the
    // message.
    if (!buildD3D12GraphicsPipelineState(description, layout != nullptr ? layout->rootSignature : nullptr,
                                         d3d12ShaderByteCode, state, error)) {
        fprintf(stderr, "D3D12: the graphics pipeline's %s is out of range; no pipeline state is made.\n",
                error.c_str());
        return;
    }
    // Copied before the device and layout checks, so these values are set even when no pipeline
    // state can be created.
    inputSlots = state.inputSlots;
    topology = state.topology;
    stencilReference = state.stencilReference;
    if (device->d3d() == nullptr || layout == nullptr || layout->rootSignature == nullptr) {
        return;
    }
    if (FAILED(device->d3d()->CreateGraphicsPipelineState(&state.desc, IID_PPV_ARGS(&d3d)))) {
        d3d = nullptr;
    }
}

D3D12GraphicsPipeline::~D3D12GraphicsPipeline() {
    releaseCom(d3d);
}

void D3D12GraphicsPipeline::setName(const std::string& name) const {
    if (d3d != nullptr) {
        d3d->SetName(widenD3D12Name(name).c_str());
    }
}

} // namespace vlarn
