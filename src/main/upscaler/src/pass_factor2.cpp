/*
 * Instantiates the factor 2 passes in UpscaleColorFormat order; passes.h gives the const table
 * external linkage.
 */
#include "passes.h"
#include "upscale_pass.h"

namespace gvda::upscaler {

const UpscalePassFn kPassesFactor2[3] = {
    &run_upscale_pass<2, UpscaleColorFormat::Rgb>,
    &run_upscale_pass<2, UpscaleColorFormat::Argb>,
    &run_upscale_pass<2, UpscaleColorFormat::ArgbDirect>,
};

} // namespace gvda::upscaler
