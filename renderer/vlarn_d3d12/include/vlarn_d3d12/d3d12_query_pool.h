#pragma once
// Timestamp query pools: a query heap, a read-back buffer and the results in nanoseconds.
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"
#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn {

class D3D12Device;
class D3D12Buffer;

class D3D12QueryPool : public RenderQueryPool {
public:
    D3D12QueryPool(D3D12Device* device, uint32_t queryCount);
    ~D3D12QueryPool() override;
    /// Reads the timestamps back as nanoseconds; zeros without a buffer or once the device is lost.
    void queryResults() override;
    const uint64_t* getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }

    D3D12Device* device;
    ID3D12QueryHeap* d3d = nullptr;
    std::vector<uint64_t> results;
    std::unique_ptr<D3D12Buffer> readbackBuffer;
};

} // namespace vlarn
