/*
 * Turns tag names into elements and documents. Registered instancers sit in one process-wide map
 * behind a mutex and are asked first; built-in classes and then a plain element or document are
 * the fallbacks, so both creating functions return an object for a tag nobody registered. Tags are
 * lowered before the map is touched, both on registering and on looking up.
 */
#include <docui/element_document.h>
#include <docui/element_image.h>
#include <docui/factory.h>
#include <docui/log.h>

#include "controls/builtin_elements.h"
#include "parse_util.h"

#include <mutex>
#include <unordered_map>

namespace docui {

namespace {
struct Registry {
    std::mutex mutex; // guards instancers
    // The pointers are not owned: an instancer must outlive its registration, and erasing an entry
    // does not delete it.
    std::unordered_map<std::string, ElementInstancer*> instancers;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

// Expects a tag already in lower case. The lock is gone when the pointer is returned.
ElementInstancer* FindInstancer(const std::string& tag) {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.instancers.find(tag);
    return it == registry.instancers.end() ? nullptr : it->second;
}
} // namespace

void Factory::RegisterElementInstancer(const std::string& tag, ElementInstancer* instancer) {
    auto& registry = GetRegistry();
    const std::string name = detail::ToLowerAscii(tag);
    std::lock_guard lock(registry.mutex);
    // A second registration of a tag replaces the first, and a null instancer removes the entry.
    if (instancer) registry.instancers[name] = instancer;
    else registry.instancers.erase(name);
}

bool Factory::HasElementInstancer(const std::string& tag) { return FindInstancer(detail::ToLowerAscii(tag)); }

ElementPtr Factory::InstanceElement(const std::string& tag) {
    const std::string name = detail::ToLowerAscii(tag);
    // The instancer runs outside the lock: it may create elements itself.
    if (ElementInstancer* instancer = FindInstancer(name))
        if (ElementPtr element = instancer->InstanceElement(name)) return element;
    // Reached when no instancer is registered or it returned null, so a registered instancer takes
    // precedence over the built-in elements.
    if (name == "img") return std::make_unique<ElementImage>(name);
    if (ElementPtr element = detail::InstanceBuiltinElement(name)) return element;
    return std::make_unique<Element>(name);
}

std::unique_ptr<ElementDocument> Factory::InstanceDocument(const std::string& tag) {
    const std::string name = detail::ToLowerAscii(tag);
    if (ElementInstancer* instancer = FindInstancer(name)) {
        ElementPtr element = instancer->InstanceElement(name);
        // The cast comes before release(): if it fails, element still owns the object and frees
        // it, and a plain document is made below.
        if (auto* document = dynamic_cast<ElementDocument*>(element.get())) {
            element.release();
            return std::unique_ptr<ElementDocument>(document);
        }
        if (element)
            Log::Message(LogType::Warning,
                         "The instancer of <" + name + "> made no document; a plain document is used");
    }
    return std::make_unique<ElementDocument>(name);
}

void Factory::ClearInstancers() {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.instancers.clear();
}

} // namespace docui
