#include "gvda/generated.h"

namespace gvda::generated {

// The patch image is not part of this build yet: it stays zero.
const uint8_t patch_data[patch_data_size] = {};

} // namespace gvda::generated
