/*
 * Turns a pipeline layout description into a Direct3D 12 root signature and keeps the root indices
 * that go with it; it also holds the shader objects' byte code. The layout constructor builds a
 * root layout, copies its index tables, serializes it into a blob and creates the signature from
 * that blob. A failure in either of the last two steps is printed, and the object remains without
 * a usable signature.
 */
#include "vlarn_d3d12/d3d12_pipeline_layout.h"

#include <cstdio>
#include <cstring>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"

namespace vlarn {

namespace {

// Callback for buildD3D12RootLayout, which reads sampler settings through it. It returns the
// address of the record inside the sampler, or null for a null sampler.
const D3D12SamplerRecord* samplerRecordOf(const RenderSampler* sampler) {
    return sampler != nullptr ? &static_cast<const D3D12Sampler*>(sampler)->record : nullptr;
}

} // namespace

D3D12PipelineLayout::D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDescription& description)
    : device(device) {
    const D3D12RootLayout layout = buildD3D12RootLayout(description, samplerRecordOf);
    pushConstantRanges.assign(description.pushConstantRanges,
                              description.pushConstantRanges + description.pushConstantRangesCount);
    // These tables are filled before the signature is created, so they describe the layout even if
    // creation fails below.
    setViewRootIndices = layout.setViewTable;
    setSamplerRootIndices = layout.setSamplerTable;
    rootDescriptorRootIndicesAndTypes = layout.rootDescriptors;
    setCount = description.descriptorSetDescsCount;
    rootCount = uint32_t(layout.parameters.size());

    // rootDesc only borrows the arrays owned by layout, which must therefore outlive the serialize
    // call.
    D3D12_ROOT_SIGNATURE_DESC rootDesc{};
    rootDesc.NumParameters = UINT(layout.parameters.size());
    rootDesc.pParameters = layout.parameters.data();
    rootDesc.NumStaticSamplers = UINT(layout.staticSamplers.size());
    rootDesc.pStaticSamplers = layout.staticSamplers.data();
    rootDesc.Flags = layout.flags;
    ID3DBlob* signature = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT serialized = D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1, &signature, &errors);
    if (FAILED(serialized)) {
        if (errors != nullptr) {
            // The error text is printed with the blob's explicit length, so no terminating zero is
            // relied on.
            fprintf(stderr, "%.*s\n", int(errors->GetBufferSize()), static_cast<const char*>(errors->GetBufferPointer()));
        } else {
            printD3D12Failure("D3D12SerializeRootSignature", serialized);
        }
        releaseCom(errors);
        releaseCom(signature);
        return;
    }
    const HRESULT created = device->d3d()->CreateRootSignature(0, signature->GetBufferPointer(),
                                                               signature->GetBufferSize(), IID_PPV_ARGS(&rootSignature));
    if (FAILED(created)) {
        printD3D12Failure("CreateRootSignature", created);
        rootSignature = nullptr;
    }
    releaseCom(errors);
    releaseCom(signature);
}

D3D12PipelineLayout::~D3D12PipelineLayout() {
    releaseCom(rootSignature);
}

D3D12Shader::D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
                         RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
    // The bytes are copied, so the caller may free data afterwards. Null or zero-sized data leaves
    // byteCode empty, which d3d12ShaderByteCode reports as an empty shader.
    if (data != nullptr && size > 0) {
        byteCode.resize(size_t(size));
        memcpy(byteCode.data(), data, size_t(size));
    }
}

} // namespace vlarn
