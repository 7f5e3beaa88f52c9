// Window client sizes for swap chains, read through the window layer that owns the windows.
#include <atomic>

#include "vlarn_d3d12/dxgi_layer.h"

namespace vlarn::d3d12 {
namespace {
std::atomic<WindowClientSizeQuery> windowQuery{nullptr};
} // namespace

void setWindowClientSizeQuery(WindowClientSizeQuery query) {
    windowQuery.store(query);
}

bool windowClientSize(DXGIWindow window, uint32_t& width, uint32_t& height) {
    width = 0;
    height = 0;
    const WindowClientSizeQuery query = windowQuery.load();
    if (query == nullptr || !query(window, width, height)) {
        width = 0;
        height = 0;
        return false;
    }
    return true;
}

} // namespace vlarn::d3d12
