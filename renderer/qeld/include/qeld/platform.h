#pragma once
// Platform services of the renderer: the shader-compiler libraries loaded beside the program,
// the render hooks through which the UI draws, and thread naming, priorities and sleeps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlarn {
class RenderInterface;
class RenderDevice;
class RenderCommandList;
class RenderFramebuffer;
} // namespace vlarn

namespace QELD {

struct DynamicLibraryEntry {
    std::string fileName;
    bool required = true;
};

/// The libraries the renderer loads before the graphics API starts; none on this platform.
const std::vector<DynamicLibraryEntry>& dynamicLibraryTable();

/// The folder of the module holding the renderer's own code, with its trailing slash; empty
/// (with a message) when it cannot be found.
std::string rendererModuleFolder();

/// Loads each library of `table` from `folder` for the life of the process. A required
/// library that fails prints its full path with the loader's error and makes the result false.
bool loadDynamicLibraries(const std::vector<DynamicLibraryEntry>& table, const std::string& folder);
/// The table above from the renderer's own folder.
bool loadDynamicLibraries();

using RenderHookInit = std::function<void(vlarn::RenderInterface*, vlarn::RenderDevice*)>;
using RenderHookDraw = std::function<void(vlarn::RenderCommandList*, vlarn::RenderFramebuffer*)>;
using RenderHookDeinit = std::function<void()>;
using RenderHookDeviceReset = std::function<void(vlarn::RenderInterface*, vlarn::RenderDevice*)>;

/// Process-wide; set before the renderer starts.
void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit);
void setRenderHookDeviceReset(RenderHookDeviceReset deviceReset);
const RenderHookInit& getRenderHookInit();
const RenderHookDraw& getRenderHookDraw();
const RenderHookDeinit& getRenderHookDeinit();
const RenderHookDeviceReset& getRenderHookDeviceReset();

void setCurrentThreadName(const std::string& utf8Name);

/// Priority indices 0 to 5: idle, lowest, below normal, normal, above normal, highest.
constexpr uint32_t ThreadPriorityNormal = 3;
/// The nice value of a priority index; indices above 5 are normal (0).
int threadPriorityNiceValue(uint32_t index);
/// Sets the calling thread's nice value from the table. Raising it above normal needs the
/// right to do so; without it the thread keeps its priority. False when the host refused.
bool setCurrentThreadPriority(uint32_t index);

void sleepMilliseconds(uint32_t ms);

} // namespace QELD
