#pragma once
// Compute and graphics pipelines: one pipeline state each.
#include <string>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {

class D3D12Device;
class D3D12PipelineLayout;

class D3D12Pipeline : public RenderPipeline {
public:
    enum class Type : uint32_t { UNKNOWN = 0, COMPUTE = 1, GRAPHICS = 2, RAYTRACING = 3 };
    D3D12Pipeline(D3D12Device* device, Type type) : device(device), type(type) {}
    uint64_t getProgram(const std::string&) const override { return 0; }

    D3D12Device* device;
    Type type;
};

class D3D12ComputePipeline : public D3D12Pipeline {
public:
    /// Without a layout, a shader or a pipeline state from the device, the pipeline has no state.
    D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDescription& description);
    ~D3D12ComputePipeline() override;
    void setName(const std::string& name) const override;

    ID3D12PipelineState* d3d = nullptr;
};

class D3D12GraphicsPipeline : public D3D12Pipeline {
public:
    /// A description with an out-of-range member makes a pipeline without state (with a message).
    D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDescription& description);
    ~D3D12GraphicsPipeline() override;
    void setName(const std::string& name) const override;

    ID3D12PipelineState* d3d = nullptr;
    std::vector<RenderInputSlot> inputSlots;
    /// D3D_PRIMITIVE_TOPOLOGY set with the pipeline; 0 when it has none.
    uint32_t topology = 0;
    uint32_t stencilReference = 0;
};

/// The byte code of a shader of this backend; empty for null.
D3D12_SHADER_BYTECODE d3d12ShaderByteCode(const RenderShader* shader);

} // namespace vlarn
