/*
 * Passes each libFuzzer input straight to the style sheet target.
 */
#include "parser_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    docui::fuzz::StyleSheet(data, size);
    return 0;
}
