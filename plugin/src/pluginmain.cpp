// The plug-in's single exported entry point and the globals record the host
// keeps for it between calls.
#include <cstdint>
#include <new>

#include "basalt/colorengine.h"
#include "descriptorcommand.h"
#include "filterhost.h"
#include "handles.h"
#include "pluginhost.h"

#define TARVEX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace tarvexplugin {

namespace {

// Result codes of the entry point.
constexpr int16_t kResultNoMemory = -108;       // globals cannot be made or locked
constexpr int16_t kResultShowMessage = -30904;  // the host shows the error string
// A command that ended in a failed host call reports that call's error; an
// error that does not fit the 16-bit result (a suite error such as the
// missing basic suite's "Parm"), a missing descriptor-parameter record and an
// unexpected failure report this parameter error instead.
constexpr int16_t kResultParameterError = -50;

constexpr int32_t kMaxSpace = 0x80000;

typedef void (*GlobalsInitialiser)(PluginGlobals* globals);

void InitPluginGlobals(PluginGlobals* globals)
{
    globals->flag = 1;
    globals->word = 0;
}

PluginGlobals* AllocatePluginGlobals(int16_t* result, FilterRecord* record, const HandleProcs* procs, int32_t size,
                                     intptr_t* data, GlobalsInitialiser init)
{
    if (*data != 0) {
        auto* globals = reinterpret_cast<PluginGlobals*>(
            HostLockHandle(procs, reinterpret_cast<Handle>(*data), true));
        if (globals) {
            globals->result = result;
            globals->filterRecord = record;
            *result = 0;
        }
        return globals;
    }
    Handle handle = HostNewHandle(procs, size);
    if (!handle)
        return nullptr;
    auto* globals = reinterpret_cast<PluginGlobals*>(HostLockHandle(procs, handle, true));
    if (!globals) {
        HostDisposeHandle(procs, handle);
        return nullptr;
    }
    globals->result = result;
    globals->filterRecord = record;
    *result = 0;
    init(globals);
    *data = reinterpret_cast<intptr_t>(handle);
    return globals;
}

void PluginPrepare(PluginGlobals* globals)
{
    FilterRecord* record = globals->filterRecord;
    if (record->maxSpace > kMaxSpace)
        record->maxSpace = kMaxSpace;
}

int16_t FailureResult(const HiddenData& state)
{
    if (state.failure != 0 && state.failure >= INT16_MIN && state.failure <= INT16_MAX)
        return static_cast<int16_t>(state.failure);
    return kResultParameterError;
}

// Frees what the plug-in holds of the host and the colour engine when the
// host unloads it.
struct UnloadCleanup {
    ~UnloadCleanup()
    {
        ReleasePluginSuites();
        basalt::ReleaseColorEngine();
    }
};

void RunSelector(int16_t selector, void* recordPointer, intptr_t* data, int16_t* result)
{
    // Made on the first call, after every static object of the library, so
    // that it runs before they are destroyed at unload.
    static UnloadCleanup cleanup;
    basalt::SetLcmsErrorsIgnored();
    auto* record = static_cast<FilterRecord*>(recordPointer);
    SetCurrentFilterRecord(record);
    if (selector == filterSelectorAbout) {
        SetBasicSuite(recordPointer ? static_cast<AboutRecord*>(recordPointer)->sSPBasic : nullptr);
        return;
    }
    if (!record || !data) {
        *result = kResultParameterError;
        return;
    }
    SetBasicSuite(record->sSPBasic);
    PluginGlobals* globals =
        AllocatePluginGlobals(result, record, record->handleProcs, sizeof(PluginGlobals), data, InitPluginGlobals);
    if (!globals) {
        *result = kResultNoMemory;
        return;
    }
    SetCurrentGlobals(globals);
    SetFilterRecord(globals->filterRecord);

    if (selector == filterSelectorPrepare) {
        PluginPrepare(globals);
    } else if (selector == filterSelectorStart) {
        const HiddenData state = PluginStart();
        if (state.ended)
            *result = FailureResult(state);
        if (record->errorString && record->errorString[0] != 0)
            *result = kResultShowMessage;
        ClearFilterRects();
    }
}


}  // namespace

}  // namespace tarvexplugin

TARVEX_PLUGIN_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    if (!result)
        return;
    try {
        tarvexplugin::RunSelector(selector, record, data, result);
    } catch (const std::bad_alloc&) {
        *result = tarvexplugin::kResultNoMemory;
    } catch (...) {
        *result = tarvexplugin::kResultParameterError;
    }
}
