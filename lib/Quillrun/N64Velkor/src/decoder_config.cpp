/*
 * Sets the MIPS decoder's pseudo-instruction options: b and negu are on, the other five named here
 * are off.
 */
#include "n64velkor/decoder_config.h"

#include "mipsdec/decoder.h"

namespace velkor::mods {

void configure_mips_decoder() {
    mipsdec::PseudoOptions options;
    options.b = true;
    options.negu = true;
    options.beqz = false;
    options.bnez = false;
    options.move = false;
    options.not_ = false;
    options.bal = false;
    mipsdec::set_pseudo_options(options);
}

} // namespace velkor::mods
