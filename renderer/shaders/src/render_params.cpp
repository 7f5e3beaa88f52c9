/*
 * Turns a RenderParams into a hash of its raw bytes and into shader statements that rebuild it.
 */
#include "shaders/render_params.h"

#include <xxhash.h>

namespace QELD {

uint64_t hashRenderParams(const RenderParams& params) {
    return XXH3_64bits(&params, sizeof(RenderParams));
}

std::string printRenderParams(const RenderParams& params) {
    // Fields are assigned by name, so this order need not match the struct's declaration.
    std::string text = "RenderParams rp;";
    text += "rp.omL = " + std::to_string(params.omL) + "U;";
    text += "rp.omH = " + std::to_string(params.omH) + "U;";
    text += "rp.ccL = " + std::to_string(params.ccL) + "U;";
    text += "rp.ccH = " + std::to_string(params.ccH) + "U;";
    text += "rp.flags = " + std::to_string(params.flags) + ";";
    return text;
}

} // namespace QELD
