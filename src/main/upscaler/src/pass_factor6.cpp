/*
 * Instantiates the factor 6 passes in UpscaleColorFormat order; passes.h gives the const table
 * external linkage.
 */
#include "passes.h"
#include "upscale_pass.h"

namespace gvda::upscaler {

const UpscalePassFn kPassesFactor6[3] = {
    &run_upscale_pass<6, UpscaleColorFormat::Rgb>,
    &run_upscale_pass<6, UpscaleColorFormat::Argb>,
    &run_upscale_pass<6, UpscaleColorFormat::ArgbDirect>,
};

} // namespace gvda::upscaler
