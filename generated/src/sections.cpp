#include "gvda/generated.h"

#include "ostrakern/error_handling.h"

#include <cstdio>

namespace gvda::generated {

// No recompiled function is part of this build yet: the tables are empty and the
// patch data is zero.
velkor::SectionTableEntry* const section_table = nullptr;
const size_t section_table_size = 0;
const size_t num_sections = 0;

velkor::SectionTableEntry* const patch_section_table = nullptr;
const size_t patch_section_table_size = 0;

const uint8_t patch_data[patch_data_size] = {};

} // namespace gvda::generated

namespace {

[[noreturn]] void not_implemented(const char* name) {
    std::fprintf(stderr, "not implemented: %s\n", name);
    OSTRAKERN_EXIT_WITH_STATUS(1);
}

} // namespace

extern "C" void func_80246000(uint8_t*, velkor_context*) { not_implemented("func_80246000"); }
