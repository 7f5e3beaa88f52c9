#pragma once
#include <memory>

namespace docui {

namespace detail {
struct ObserverBlock {
    void* pointer = nullptr;
};
} // namespace detail

template <typename T> class EnableObserverPtr;

/// Weak reference to an object that derives from EnableObserverPtr<T>: Get() answers null once
/// the object is destroyed. Not synchronised; use on the thread that owns the object.
template <typename T> class ObserverPtr {
public:
    ObserverPtr() = default;
    T* Get() const { return block_ ? static_cast<T*>(block_->pointer) : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }

private:
    friend class EnableObserverPtr<T>;
    explicit ObserverPtr(std::shared_ptr<detail::ObserverBlock> block) : block_(std::move(block)) {}
    std::shared_ptr<detail::ObserverBlock> block_;
};

/// Base that lets observer pointers see the object's destruction. Copies get no observers.
template <typename T> class EnableObserverPtr {
public:
    ObserverPtr<T> GetObserverPtr() const {
        if (!block_) {
            block_ = std::make_shared<detail::ObserverBlock>();
            block_->pointer = static_cast<T*>(const_cast<EnableObserverPtr*>(this));
        }
        return ObserverPtr<T>(block_);
    }

protected:
    EnableObserverPtr() = default;
    EnableObserverPtr(const EnableObserverPtr&) {}
    EnableObserverPtr& operator=(const EnableObserverPtr&) { return *this; }
    ~EnableObserverPtr() {
        if (block_) block_->pointer = nullptr;
    }

private:
    mutable std::shared_ptr<detail::ObserverBlock> block_;
};

} // namespace docui
