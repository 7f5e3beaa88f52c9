#pragma once
// Small helpers for COM objects and HRESULT messages.
#include <cstdio>

#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn {

/// Prints "<call> failed with error code 0x<hr>." to standard error.
inline void printD3D12Failure(const char* call, HRESULT result) {
    fprintf(stderr, "%s failed with error code 0x%lX.\n", call, (unsigned long)(uint32_t)result);
}

/// Releases a COM object once and clears the pointer.
template <typename T> void releaseCom(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace vlarn
