/*
 * Tabulates ycbcr_magnitude for all 256 x 256 x 256 triples of signed byte differences. The first
 * caller of build_ycbcr_difference_table_once fills the table under the mutex and publishes its
 * address; later callers get the same pointer back without a second build.
 */
#include "color_math.h"

#include <memory>
#include <mutex>

namespace gvda::upscaler {

std::atomic<const float*> g_ycbcr_difference_table{nullptr};

namespace {

// g_build_mutex guards g_table_store and the build; readers only load
// g_ycbcr_difference_table, which is published after the store is complete.
std::mutex g_build_mutex;
std::unique_ptr<float[]> g_table_store;
std::atomic<unsigned> g_build_count{0};

} // namespace

void build_ycbcr_difference_table(float* store) {
    std::size_t index = 0;
    for (int r = 0; r < 256; ++r) {
        // The index byte is a signed half difference: 127 gives 254.0, 128 wraps to -128 and gives
        // -256.0, 255 gives -2.0.
        const double dr = 2.0 * static_cast<std::int8_t>(r);
        for (int g = 0; g < 256; ++g) {
            const double dg = 2.0 * static_cast<std::int8_t>(g);
            for (int b = 0; b < 256; ++b) {
                const double db = 2.0 * static_cast<std::int8_t>(b);
                // Blue varies fastest, so a triple sits at r * 65536 + g * 256 + b.
                store[index++] = static_cast<float>(ycbcr_magnitude(dr, dg, db));
            }
        }
    }
}

const float* build_ycbcr_difference_table_once() {
    std::lock_guard lock(g_build_mutex);
    if (const float* table = g_ycbcr_difference_table.load(std::memory_order_acquire)) {
        return table;
    }
    std::unique_ptr<float[]> store(new float[kYcbcrTableSize]);
    build_ycbcr_difference_table(store.get());
    g_table_store = std::move(store);
    g_build_count.fetch_add(1, std::memory_order_relaxed);
    g_ycbcr_difference_table.store(g_table_store.get(), std::memory_order_release);
    return g_table_store.get();
}

unsigned ycbcr_difference_table_build_count() { return g_build_count.load(std::memory_order_relaxed); }

} // namespace gvda::upscaler
