#pragma once
#include <docui/element.h>
#include <docui/element_document.h>

#include <memory>
#include <string>
#include <string_view>

namespace docui {

class StyleSheetContainer;

/// Text held in memory with the URL it came from, for messages.
class StreamMemory {
public:
    explicit StreamMemory(std::string_view data) : data_(data) {}
    void SetSourceURL(std::string url) { source_url_ = std::move(url); }
    const std::string& GetSourceURL() const { return source_url_; }
    std::string_view GetData() const { return data_; }

private:
    std::string data_;
    std::string source_url_;
};

/// Makes elements for a tag.
class ElementInstancer {
public:
    virtual ~ElementInstancer() = default;
    /// A new element for tag, or null to fall back to a plain element.
    virtual ElementPtr InstanceElement(const std::string& tag) = 0;
};

/// Instancer of a class T constructed from the tag.
template <typename T> class ElementInstancerGeneric : public ElementInstancer {
public:
    ElementPtr InstanceElement(const std::string& tag) override { return std::make_unique<T>(tag); }
};

/// Process-wide element factory. Internally locked: may be used from any thread.
namespace Factory {
/// Registers instancer (not owned, must outlive its registration) for tag; null removes it.
void RegisterElementInstancer(const std::string& tag, ElementInstancer* instancer);
/// A new element for tag: the registered instancer's, else a plain Element (ElementDocument for
/// documents). Prefer ElementDocument::CreateElement, which also sets the owner document.
ElementPtr InstanceElement(const std::string& tag);
/// A new document for tag: the registered instancer's when it makes an ElementDocument, else a
/// plain ElementDocument. Contexts create their documents with it.
std::unique_ptr<ElementDocument> InstanceDocument(const std::string& tag);
/// Whether an instancer is registered for tag.
bool HasElementInstancer(const std::string& tag);
/// Parses style sheet text from memory; source_url names it in messages.
std::shared_ptr<StyleSheetContainer> InstanceStyleSheetString(std::string_view text, const std::string& source_url);
/// Parses the style sheet text of stream, named by its source URL in messages.
std::shared_ptr<StyleSheetContainer> InstanceStyleSheetStream(const StreamMemory& stream);
/// Drops every registered instancer (Shutdown does).
void ClearInstancers();
} // namespace Factory

} // namespace docui
