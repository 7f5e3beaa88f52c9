#pragma once

namespace docui {
class Context;
namespace detail {
/// Refreshes the debugger overlay when it belongs to context and is shown.
void UpdateDebugger(Context* context);
} // namespace detail
} // namespace docui
