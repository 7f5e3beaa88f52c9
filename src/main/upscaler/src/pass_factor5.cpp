/*
 * Instantiates the factor 5 passes in UpscaleColorFormat order; passes.h gives the const table
 * external linkage.
 */
#include "passes.h"
#include "upscale_pass.h"

namespace gvda::upscaler {

const UpscalePassFn kPassesFactor5[3] = {
    &run_upscale_pass<5, UpscaleColorFormat::Rgb>,
    &run_upscale_pass<5, UpscaleColorFormat::Argb>,
    &run_upscale_pass<5, UpscaleColorFormat::ArgbDirect>,
};

} // namespace gvda::upscaler
