#pragma once
#include <docui/types.h>

#include <functional>
#include <string>

namespace docui {

class Context;
class ElementDocument;
class RenderInterface;
class SystemInterface;

/// Set before Initialise; not owned. Null restores the default (log to standard error).
void SetSystemInterface(SystemInterface* system_interface);
SystemInterface* GetSystemInterface();
/// Set before Initialise; not owned.
void SetRenderInterface(RenderInterface* render_interface);
RenderInterface* GetRenderInterface();

/// Starts the library; false when it is already running.
bool Initialise();
/// Destroys every context and drops the registrations (instancers, hooks, colour parser).
void Shutdown();
bool IsInitialised();

/// Creates a context; null before Initialise or when the name is taken.
Context* CreateContext(const std::string& name, Vector2i dimensions);
/// The context of that name, or null.
Context* GetContext(const std::string& name);

/// Called for every document a context creates, the empty ones included, before it is handed out.
using DocumentCreatedCallback = std::function<void(ElementDocument*)>;
void SetDocumentCreatedCallback(DocumentCreatedCallback callback);

} // namespace docui
