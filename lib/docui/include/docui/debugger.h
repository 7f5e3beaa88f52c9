#pragma once

namespace docui {

class Context;

/// A small overlay document that shows the element under the pointer: its tag, id, classes,
/// border box and a few computed values, and the focused element. It is hidden until
/// SetVisible(true) and refreshed by every Context::Update of its context.
namespace Debugger {
/// Makes the overlay document in context; false when context is null or a debugger exists.
bool Initialise(Context* context);
/// Destroys the overlay document (when its context still exists).
void Shutdown();
bool IsVisible();
void SetVisible(bool visible);
} // namespace Debugger

} // namespace docui
