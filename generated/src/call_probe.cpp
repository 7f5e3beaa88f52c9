/*
 * Reports the game functions whose mark is set, in an array indexed by function id. The ids are
 * gathered, sorted by game address and printed with the address and group from the manifest, which
 * is joined by host name. With GVDA_CALL_PROBE defined, the report also prints itself once when
 * the program ends.
 */
#include "gvda/call_probe.h"

#include "gvda/generated.h"
#include "gvda/manifest.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace gvda::call_probe {

std::atomic<uint8_t> marks[fn::count] = {};

namespace {

// The manifest row of every host name.
const std::unordered_map<std::string_view, const manifest::Entry*>& rows() {
    // Built on first use and never freed, so exit handlers can still look names up; emplace keeps
    // the first row of a duplicate name.
    static const auto* by_name = [] {
        auto* map = new std::unordered_map<std::string_view, const manifest::Entry*>();
        for (const manifest::Entry& e : manifest::entries()) map->emplace(e.name, &e);
        return map;
    }();
    return *by_name;
}

// A name without a manifest row gives 0 and so sorts first.
uint32_t vram_of(fn::Id id) {
    const auto it = rows().find(generated::callee_names[id]);
    return it == rows().end() ? 0 : it->second->vram;
}

} // namespace

std::vector<fn::Id> called_functions() {
    std::vector<fn::Id> ids;
    for (size_t i = 0; i < fn::count; ++i) {
        if (marks[i].load(std::memory_order_relaxed) != 0) ids.push_back(static_cast<fn::Id>(i));
    }
    std::sort(ids.begin(), ids.end(), [](fn::Id a, fn::Id b) { return vram_of(a) < vram_of(b); });
    return ids;
}

void print(std::FILE* out) {
    const std::vector<fn::Id> ids = called_functions();
    for (fn::Id id : ids) {
        const auto it = rows().find(generated::callee_names[id]);
        std::fprintf(out, "call probe: 0x%08X %s %s\n", vram_of(id), generated::callee_names[id],
                     it == rows().end() ? "-" : it->second->group);
    }
    std::fprintf(out, "call probe: %zu distinct game functions called (of %zu)\n", ids.size(),
                 generated::num_game_functions);
    // quick_exit does not flush stdio, so the report could be lost without this.
    std::fflush(out);
}

#ifdef GVDA_CALL_PROBE
namespace {

// The program ends through quick_exit on its fatal paths and through exit otherwise.
void print_at_exit() {
    static std::atomic<bool> printed{false};
    if (!printed.exchange(true)) print(stdout);
}

[[maybe_unused]] const bool registered = [] {
    // exit and quick_exit each run only their own handler list, hence both registrations.
    std::atexit(print_at_exit);
    std::at_quick_exit(print_at_exit);
    return true;
}();

} // namespace
#endif

} // namespace gvda::call_probe
