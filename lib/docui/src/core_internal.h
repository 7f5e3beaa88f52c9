#pragma once
#include <docui/element.h>

namespace docui {
class ElementDocument;
namespace detail {
/// Runs the document-created hook for a new document.
void NotifyDocumentCreated(ElementDocument* document);
/// Holds an element that could not be placed or destroyed safely until Shutdown.
void KeepUntilShutdown(ElementPtr element);
/// The system interface's elapsed time in seconds (a steady clock when none is set).
double ElapsedTime();
} // namespace detail
} // namespace docui
