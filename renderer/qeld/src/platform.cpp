/*
 * Holds the renderer's Linux helpers: loading shared libraries that lie beside its own module, one
 * set of render hooks for the process, and naming, prioritising and sleeping of the calling
 * thread. The loader without arguments passes the table and the module's folder to the general
 * one; the table built here is empty, so it succeeds at once. The hooks have no lock, so they must
 * not be replaced while another thread may be calling them.
 */
#include "qeld/platform.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <velkor/platform/thread.h>

namespace QELD {

const std::vector<DynamicLibraryEntry>& dynamicLibraryTable() {
    static const std::vector<DynamicLibraryEntry> table;
    return table;
}

std::string rendererModuleFolder() {
    Dl_info info = {};
    // The address of this very function identifies the module, so the result is the renderer's own
    // file even when a host program loaded it as a library.
    if (dladdr(reinterpret_cast<void*>(&rendererModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
        fprintf(stderr, "dladdr failed to find the renderer's module\n");
        return {};
    }
    std::string path = info.dli_fname;
    const size_t slash = path.find_last_of("\\/");
    // The slash is kept so that a file name can be appended: /opt/app/libr.so gives /opt/app/, and
    // a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool loadDynamicLibraries(const std::vector<DynamicLibraryEntry>& table, const std::string& folder) {
    // A failure does not end the loop, so one call reports each required library that did not
    // load; a missing optional one goes unreported.
    bool loaded = true;
    for (const DynamicLibraryEntry& entry : table) {
        const std::string path = folder + entry.fileName;
        // Kept open for the life of the process.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr && entry.required) {
            const char* error = dlerror();
            fprintf(stderr, "Loading the library with path %s failed: %s\n", path.c_str(), error ? error : "unknown");
            loaded = false;
        }
    }
    return loaded;
}

bool loadDynamicLibraries() {
    const std::vector<DynamicLibraryEntry>& table = dynamicLibraryTable();
    if (table.empty()) return true;
    const std::string folder = rendererModuleFolder();
    if (folder.empty()) return false;
    return loadDynamicLibraries(table, folder);
}

namespace {

struct RenderHooks {
    RenderHookInit init;
    RenderHookDraw draw;
    RenderHookDeinit deinit;
    RenderHookDeviceReset deviceReset;
};

// Created on first use, so a hook can be set even from another file's static constructor.
RenderHooks& renderHooks() {
    static RenderHooks hooks;
    return hooks;
}

} // namespace

void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit) {
    renderHooks().init = std::move(init);
    renderHooks().draw = std::move(draw);
    renderHooks().deinit = std::move(deinit);
}

void setRenderHookDeviceReset(RenderHookDeviceReset deviceReset) { renderHooks().deviceReset = std::move(deviceReset); }
const RenderHookInit& getRenderHookInit() { return renderHooks().init; }
const RenderHookDraw& getRenderHookDraw() { return renderHooks().draw; }
const RenderHookDeinit& getRenderHookDeinit() { return renderHooks().deinit; }
const RenderHookDeviceReset& getRenderHookDeviceReset() { return renderHooks().deviceReset; }

void setCurrentThreadName(const std::string& utf8Name) { velkor::platform::set_current_thread_name(utf8Name); }

// Index 4 gives -5, for example; 6 and above count as normal.
int threadPriorityNiceValue(uint32_t index) {
    // Idle, lowest, below normal, normal, above normal, highest.
    static constexpr int niceValues[6] = {19, 10, 5, 0, -5, -10};
    return index < 6 ? niceValues[index] : 0;
}

bool setCurrentThreadPriority(uint32_t index) {
    // A Linux thread has its own nice value, addressed by its thread id.
    const pid_t tid = pid_t(syscall(SYS_gettid));
    // Negative nice values usually need a privilege; without it the call fails and the priority
    // stays as it was.
    return setpriority(PRIO_PROCESS, id_t(tid), threadPriorityNiceValue(index)) == 0;
}

void sleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace QELD
