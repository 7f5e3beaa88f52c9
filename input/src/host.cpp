/*
 * Keeps one process-wide copy of the host's callbacks, which the other input code reads.
 */
#include "velkorinput/host.h"

namespace velkorinput {

namespace {
HostHooks hooks;
}

void set_host_hooks(const HostHooks& new_hooks) { hooks = new_hooks; }
const HostHooks& get_host_hooks() { return hooks; }

} // namespace velkorinput
