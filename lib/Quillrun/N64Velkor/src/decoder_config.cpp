#include "n64velkor/decoder_config.h"

namespace velkor::mods {

// The decoder has no options yet.
void configure_mips_decoder() {}

} // namespace velkor::mods
