/*
 * Holds the library's global state: the system and render interfaces, the contexts, the document
 * callback and elements kept until shutdown. Initialise must come before CreateContext, and
 * Shutdown takes everything down again. The interfaces are atomics outside the core lock, so
 * logging and rendering code can read them while that lock is held.
 */
#include "core_internal.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/factory.h>
#include <docui/font_engine.h>
#include <docui/log.h>
#include <docui/property_registry.h>
#include <docui/system_interface.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace docui {

namespace {
// Both pointers are borrowed: nothing here deletes them, so the objects must stay alive while set.
std::atomic<SystemInterface*> g_system_interface{nullptr};
std::atomic<RenderInterface*> g_render_interface{nullptr};

struct CoreState {
    std::mutex mutex; // guards everything below
    bool initialised = false;
    std::vector<std::unique_ptr<Context>> contexts;
    DocumentCreatedCallback document_created;
    std::vector<ElementPtr> kept;
};

CoreState& Core() {
    static CoreState state;
    return state;
}
} // namespace

double SystemInterface::GetElapsedTime() {
    // Started by the first call, so time counts from there and that call returns about zero.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double detail::ElapsedTime() {
    if (SystemInterface* system = GetSystemInterface()) return system->GetElapsedTime();
    static SystemInterface fallback;
    return fallback.GetElapsedTime();
}

bool SystemInterface::LogMessage(LogType type, const std::string& message) {
    // Indexed by the value of LogType, so the order must match the enum and a new type needs a
    // name here.
    static const char* const names[] = {"Error", "Warning", "Info", "Debug"};
    std::fprintf(stderr, "[docui %s] %s\n", names[static_cast<int>(type)], message.c_str());
    return true;
}

void SetSystemInterface(SystemInterface* system_interface) { g_system_interface = system_interface; }
SystemInterface* GetSystemInterface() { return g_system_interface; }
void SetRenderInterface(RenderInterface* render_interface) { g_render_interface = render_interface; }
RenderInterface* GetRenderInterface() { return g_render_interface; }

void Log::Message(LogType type, const std::string& message) {
    // Loaded once, so that the check and the call use the same pointer even if another thread
    // replaces it.
    if (SystemInterface* system = g_system_interface.load()) {
        system->LogMessage(type, message);
        return;
    }
    SystemInterface fallback;
    fallback.LogMessage(type, message);
}

// Returns false when the library is already initialised, and succeeds again after Shutdown.
bool Initialise() {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    if (core.initialised) return false;
    core.initialised = true;
    return true;
}

void Shutdown() {
    auto& core = Core();
    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<ElementPtr> kept;
    {
        std::lock_guard lock(core.mutex);
        if (!core.initialised) return;
        // Cleared before anything is destroyed, so a destructor that calls CreateContext is
        // refused.
        core.initialised = false;
        contexts.swap(core.contexts);
        kept.swap(core.kept);
        core.document_created = nullptr;
    }
    // Destroyed outside the lock: element destructors may call back into the library.
    while (!contexts.empty()) contexts.pop_back();
    // Kept elements go after the contexts, and the instancers, colour parser and font engine
    // follow once these elements are destroyed.
    kept.clear();
    Factory::ClearInstancers();
    StyleSheetSpecification::SetColourParser(nullptr);
    FontEngine::Shutdown();
}

bool IsInitialised() {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    return core.initialised;
}

// Names are unique; a duplicate gives null and not the existing context. The library owns the
// result, which stays valid until Shutdown.
Context* CreateContext(const std::string& name, Vector2i dimensions) {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    if (!core.initialised) {
        // Logged with the core lock held, so a system interface must not call back into functions
        // here that take it, such as GetContext.
        Log::Message(LogType::Error, "CreateContext(\"" + name + "\") called before Initialise");
        return nullptr;
    }
    for (const auto& context : core.contexts) {
        if (context->GetName() == name) {
            Log::Message(LogType::Error, "A context named \"" + name + "\" already exists");
            return nullptr;
        }
    }
    core.contexts.push_back(std::make_unique<Context>(name, dimensions));
    return core.contexts.back().get();
}

Context* GetContext(const std::string& name) {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    for (const auto& context : core.contexts)
        if (context->GetName() == name) return context.get();
    return nullptr;
}

void SetDocumentCreatedCallback(DocumentCreatedCallback callback) {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    core.document_created = std::move(callback);
}

void detail::KeepUntilShutdown(ElementPtr element) {
    auto& core = Core();
    std::lock_guard lock(core.mutex);
    core.kept.push_back(std::move(element));
}

void detail::NotifyDocumentCreated(ElementDocument* document) {
    DocumentCreatedCallback callback;
    {
        auto& core = Core();
        std::lock_guard lock(core.mutex);
        // Copied under the lock and called after its release, so the callback may itself look up
        // contexts or replace the callback.
        callback = core.document_created;
    }
    if (callback) callback(document);
}

} // namespace docui
