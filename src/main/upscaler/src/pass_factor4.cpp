/*
 * Instantiates the factor 4 passes in UpscaleColorFormat order; passes.h gives the const table
 * external linkage.
 */
#include "passes.h"
#include "upscale_pass.h"

namespace gvda::upscaler {

const UpscalePassFn kPassesFactor4[3] = {
    &run_upscale_pass<4, UpscaleColorFormat::Rgb>,
    &run_upscale_pass<4, UpscaleColorFormat::Argb>,
    &run_upscale_pass<4, UpscaleColorFormat::ArgbDirect>,
};

} // namespace gvda::upscaler
