#pragma once
// The D3D12 headers with the Win32 adapter types they need on this platform.
#include <wsl/winadapter.h>
#include <directx/d3d12.h>
#include <dxguids/dxguids.h>

namespace vlarn {
/// The GPU-upload heap type, newer than these headers.
constexpr D3D12_HEAP_TYPE D3D12HeapTypeGpuUpload = D3D12_HEAP_TYPE(5);
} // namespace vlarn
