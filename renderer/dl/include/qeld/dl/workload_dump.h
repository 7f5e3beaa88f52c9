#pragma once
// A workload as JSON: its vertex and record lists, framebuffer pairs with their projection
// records, and the keys of its draw calls; for the trace tool and tests.
#include <nlohmann/json.hpp>

#include "qeld/workload.h"

namespace QELD {

struct WorkloadDump {
    /// Every list the display-list state fills, the first `framebufferPairCount` pairs and the
    /// draw calls.
    static nlohmann::ordered_json toJson(const Workload& workload);
};

} // namespace QELD
