/*
 * Holds a heap of GPU timestamps, a readback buffer with eight bytes for each query, and a CPU
 * array of results in nanoseconds. queryResults maps the buffer and converts what it finds there,
 * so the GPU must have resolved the queries into it beforehand.
 */
#include "vlarn_d3d12/d3d12_query_pool.h"

#include <algorithm>
#include <cstring>

#include "vlarn_d3d12/d3d12_com.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {

D3D12QueryPool::D3D12QueryPool(D3D12Device* device, uint32_t queryCount) : device(device), results(queryCount, 0) {
    D3D12_QUERY_HEAP_DESC desc{};
    desc.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    desc.Count = queryCount;
    // Once a forced loss has expired, the heap is not requested and the ordinary failure path runs
    // with a device-removed code.
    const HRESULT result = device->forcedLossExpired() ? DXGI_ERROR_DEVICE_REMOVED
                                                       : device->d3d()->CreateQueryHeap(&desc, IID_PPV_ARGS(&d3d));
    if (FAILED(result)) {
        printD3D12Failure("CreateQueryHeap", result);
        d3d = nullptr;
    }
    readbackBuffer = std::make_unique<D3D12Buffer>(device, nullptr,
                                                   RenderBufferDescription::ReadbackBuffer(uint64_t(queryCount) * 8));
}

D3D12QueryPool::~D3D12QueryPool() {
    readbackBuffer.reset();
    releaseCom(d3d);
}

void D3D12QueryPool::queryResults() {
    void* data = nullptr;
    if (readbackBuffer->d3d != nullptr && !device->isLost()) {
        data = readbackBuffer->map(0, nullptr);
    }
    // Without readable data the results become zero, so values from an earlier read are not
    // mistaken for new ones.
    if (data == nullptr) {
        std::fill(results.begin(), results.end(), 0);
        return;
    }
    memcpy(results.data(), data, results.size() * sizeof(uint64_t));
    readbackBuffer->unmap(0, nullptr);
    // The copied values are raw ticks; each is replaced in place using the device's timestamp
    // frequency.
    for (uint64_t& value : results) {
        value = d3d12TicksToNanoseconds(value, device->timestampFrequency());
    }
}

} // namespace vlarn
