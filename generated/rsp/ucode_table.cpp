/*
 * Maps a task's type to its microcode function; a type other than 2 is logged and yields null.
 */
#include <cstdio>

#include "gvda/rsp/aspMain.h"

namespace gvda::rsp {

ostrakern::rsp::UcodeFunc lookup_microcode(const ostrakern::rsp::OSTask* task) {
    switch (task->type()) {
        case 2:
            return &aspMain_run;
        default:
            std::fprintf(stderr, "Unknown task: %u\n", task->type());
            return nullptr;
    }
}

} // namespace gvda::rsp
