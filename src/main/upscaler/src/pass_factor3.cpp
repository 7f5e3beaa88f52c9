/*
 * Instantiates the factor 3 passes in UpscaleColorFormat order; passes.h gives the const table
 * external linkage.
 */
#include "passes.h"
#include "upscale_pass.h"

namespace gvda::upscaler {

const UpscalePassFn kPassesFactor3[3] = {
    &run_upscale_pass<3, UpscaleColorFormat::Rgb>,
    &run_upscale_pass<3, UpscaleColorFormat::Argb>,
    &run_upscale_pass<3, UpscaleColorFormat::ArgbDirect>,
};

} // namespace gvda::upscaler
