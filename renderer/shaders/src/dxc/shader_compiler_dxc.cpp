// The DirectX shader compiler front end. Built only with QELD_SHADERS_WITH_DXC.
#include <cstdio>
#include <string>
#include <vector>

#include <dxcapi.h>

#include "shaders/shader_compiler.h"

namespace QELD {

namespace {

/// Owns one reference of a compiler interface.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() { reset(); }
    // A copy would hold the same pointer without an AddRef, and the two destructors would then
    // release one reference twice.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    // For out-parameters: drops the reference already held, since the callee overwrites the slot
    // without releasing it.
    T** put() {
        reset();
        return &ptr_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (ptr_) ptr_->Release();
        ptr_ = nullptr;
    }
    // Gives up the pointer without calling Release, so the reference passes to the caller.
    T* release() {
        T* ptr = ptr_;
        ptr_ = nullptr;
        return ptr;
    }

private:
    T* ptr_ = nullptr;
};

// Narrows to 32 bits before widening: where long has 64 bits, a negative HRESULT would otherwise
// be sign-extended, and E_FAIL would print as 0xFFFFFFFF80004005 instead of 0x80004005.
unsigned long code(HRESULT hr) { return static_cast<unsigned long>(static_cast<uint32_t>(hr)); }

/// Raises the compiler's message when the operation failed; otherwise copies its output.
void takeResult(IDxcOperationResult* result, ShaderBlob& out) {
    HRESULT status = E_FAIL;
    // Two results are checked: whether the status could be read, and the status itself, which
    // tells if the compile or link succeeded. A null result, left when the call produced no result
    // object, also counts as failure.
    if (result == nullptr || FAILED(result->GetStatus(&status)) || FAILED(status)) {
        ComRef<IDxcBlobEncoding> errors;
        if (result == nullptr || FAILED(result->GetErrorBuffer(errors.put())) || errors.get() == nullptr) {
            throw ShaderCompilerError("Failed to get shader compiler error");
        }
        const auto* text = static_cast<const char*>(errors->GetBufferPointer());
        // The text is taken by pointer and size, so it does not depend on a terminating zero.
        throw ShaderCompilerError("Shader compilation error: " + std::string(text, text + errors->GetBufferSize()));
    }
    ComRef<IDxcBlob> blob;
    if (FAILED(result->GetResult(blob.put())) || blob.get() == nullptr) {
        throw ShaderCompilerError("Failed to get shader compiler error");
    }
    const auto* bytes = static_cast<const uint8_t*>(blob->GetBufferPointer());
    out.assign(bytes, bytes + blob->GetBufferSize());
}

} // namespace

// Defined here so that the header needs no compiler interfaces.
struct ShaderCompiler::Impl {
    ComRef<IDxcCompiler> compiler;
    ComRef<IDxcUtils> utils;
};

ShaderCompiler::ShaderCompiler() : impl_(std::make_unique<Impl>()) {
    HRESULT hr = DxcCreateInstance(CLSID_DxcCompiler, __uuidof(IDxcCompiler), impl_->compiler.putVoid());
    if (FAILED(hr)) {
        std::fprintf(stderr, "DxcCreateInstance(DxcCompiler) failed with error code 0x%lX.\n", code(hr));
        // Forgets whatever the failed call left in the slot, so that the destructor does not call
        // Release on it. Returning here leaves utils null as well.
        impl_->compiler.release();
        return;
    }
    hr = DxcCreateInstance(CLSID_DxcUtils, __uuidof(IDxcUtils), impl_->utils.putVoid());
    if (FAILED(hr)) {
        std::fprintf(stderr, "DxcCreateInstance(DxcUtils) failed with error code 0x%lX.\n", code(hr));
        impl_->utils.release();
    }
}

// Defaulted here, where Impl is complete, because unique_ptr must be able to delete it.
ShaderCompiler::~ShaderCompiler() = default;

bool ShaderCompiler::isAvailable() const { return impl_->compiler.get() != nullptr && impl_->utils.get() != nullptr; }

void ShaderCompiler::compile(std::string_view source, const std::wstring& entryPoint, const std::wstring& targetProfile,
                             uint32_t shaderFormat, ShaderBlob& out) {
    out.clear();
    if (!isAvailable()) {
        std::fprintf(stderr, "The DirectX shader compiler could not be created.\n");
        return;
    }
    const std::vector<std::wstring> arguments = shaderCompilerArguments(targetProfile, shaderFormat);
    // An unsupported shader format yields no arguments; the call then ends silently with out
    // empty.
    if (arguments.empty()) return;

    ComRef<IDxcBlobEncoding> sourceBlob;
    // The blob refers to the caller's text without copying it, so source must stay valid until
    // Compile returns.
    HRESULT hr = impl_->utils->CreateBlobFromPinned(source.data(), static_cast<UINT32>(source.size()), 0,
                                                    sourceBlob.put());
    if (FAILED(hr)) {
        std::fprintf(stderr, "CreateBlobFromPinned failed with error code 0x%lX.\n", code(hr));
        return;
    }
    // These pointers refer into the strings of arguments, which must stay alive and unchanged
    // through the call.
    std::vector<LPCWSTR> argumentPointers;
    for (const std::wstring& argument : arguments) argumentPointers.push_back(argument.c_str());
    ComRef<IDxcOperationResult> result;
    // The HRESULT is not looked at: takeResult judges the outcome from the result object. No
    // include handler is passed, so the source has to be self-contained.
    impl_->compiler->Compile(sourceBlob.get(), L"", entryPoint.c_str(), targetProfile.c_str(), argumentPointers.data(),
                             static_cast<UINT32>(argumentPointers.size()), nullptr, 0, nullptr, result.put());
    takeResult(result.get(), out);
}

void ShaderCompiler::link(const std::wstring& entryPoint, const std::wstring& targetProfile, const ShaderBlob* libraries,
                          const std::wstring* names, uint32_t count, ShaderBlob& out) {
    out.clear();
    if (!isAvailable()) {
        std::fprintf(stderr, "The DirectX shader compiler could not be created.\n");
        return;
    }
    // A new linker for each call keeps the registered library names from carrying over to the next
    // link.
    ComRef<IDxcLinker> linker;
    HRESULT hr = DxcCreateInstance(CLSID_DxcLinker, __uuidof(IDxcLinker), linker.putVoid());
    if (FAILED(hr)) {
        std::fprintf(stderr, "DxcCreateInstance(DxcLinker) failed with error code 0x%lX.\n", code(hr));
        linker.release();
        return;
    }
    // Sized once up front because ComRef can be neither copied nor moved, so the vector could not
    // grow. The blobs pin the callers' library bytes and stay alive until the link is done.
    std::vector<ComRef<IDxcBlobEncoding>> blobs(count);
    std::vector<LPCWSTR> namePointers;
    for (uint32_t i = 0; i < count; ++i) {
        hr = impl_->utils->CreateBlobFromPinned(libraries[i].data(), static_cast<UINT32>(libraries[i].size()), 0,
                                                blobs[i].put());
        if (FAILED(hr)) {
            std::fprintf(stderr, "CreateBlobFromPinned failed with error code 0x%lX.\n", code(hr));
            return;
        }
        hr = linker->RegisterLibrary(names[i].c_str(), blobs[i].get());
        if (FAILED(hr)) {
            std::fprintf(stderr, "RegisterLibrary failed with error code 0x%lX.\n", code(hr));
            return;
        }
        namePointers.push_back(names[i].c_str());
    }
    ComRef<IDxcOperationResult> result;
    // Links exactly the libraries registered above, found by name; takeResult then fills out or
    // throws, leaving it empty.
    linker->Link(entryPoint.c_str(), targetProfile.c_str(), namePointers.data(), count, nullptr, 0, result.put());
    takeResult(result.get(), out);
}

} // namespace QELD
