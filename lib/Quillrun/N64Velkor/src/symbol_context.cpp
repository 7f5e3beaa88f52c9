#include "n64velkor/symbol_context.h"

namespace N64Velkor {

bool SymbolContext::add_dependency(const std::string& name) {
    if (dependency_index_by_name.contains(name)) {
        return false;
    }
    dependency_index_by_name.emplace(name, dependency_names.size());
    dependency_names.push_back(name);
    dependency_events_by_name.emplace_back();
    imports_by_name.emplace_back();
    return true;
}

void SymbolContext::add_import(const std::string& name, std::uint64_t dependency_index) {
    imports_by_name[dependency_index][name] = imports.size();
    imports.push_back({name, {import_section, 0, true}, dependency_index});
}

bool SymbolContext::add_dependency_event(const std::string& name, std::uint64_t dependency_index,
                                         std::uint64_t& index) {
    if (dependency_index >= dependency_names.size()) {
        return false;
    }
    auto& by_name = dependency_events_by_name[dependency_index];
    if (auto it = by_name.find(name); it != by_name.end()) {
        index = it->second;
        return true;
    }
    index = dependency_events.size();
    dependency_events.push_back({dependency_index, name});
    by_name.emplace(name, index);
    return true;
}

bool SymbolContext::add_callback(std::uint64_t dependency_event_index, std::uint64_t function_index) {
    callbacks.push_back({function_index, dependency_event_index});
    return true;
}

void SymbolContext::add_event(const std::string& name) {
    symbol_names[name] = {event_section, events.size()};
    events.push_back({name, {event_section, 0, true}});
}

} // namespace N64Velkor
