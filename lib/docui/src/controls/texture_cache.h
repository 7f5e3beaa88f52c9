#pragma once
#include <docui/render_interface.h>

#include <functional>
#include <string>

namespace docui::detail {

/// Makes a texture; false with error set when there is none.
using TextureLoader = std::function<bool(TextureHandle& handle, Vector2i& dimensions, std::string& error)>;

/// A counted use of a process-wide texture cache entry. Entries are keyed by a name unique to
/// what they hold and grouped by source for ReleaseTexture(source); the last reference releases
/// the texture. The cache is internally locked.
class TextureReference {
public:
    TextureReference() = default;
    ~TextureReference() { Reset(); }
    TextureReference(const TextureReference&) = delete;
    TextureReference& operator=(const TextureReference&) = delete;

    /// Refers to the entry key (made with loader when it is new), dropping the previous one.
    void Set(const std::string& source, const std::string& key, TextureLoader loader);
    void Reset();
    bool IsSet() const { return !key_.empty(); }
    /// Loads the texture when it is not loaded; false (error set on the first failure after a
    /// load attempt) when there is none. A failed entry is not retried until it is released.
    bool Get(TextureHandle& handle, Vector2i& dimensions, std::string* error = nullptr);

private:
    std::string key_;
};

} // namespace docui::detail

namespace docui::detail {
/// Releases every cached texture, or those of one source (true when there were any); they are
/// made again when next asked for.
void ReleaseCachedTextures();
bool ReleaseCachedTextures(const std::string& source);
} // namespace docui::detail
