// The process-wide registry of library filters the engine runs. It exists
// from the first registry reference to the release of the last, so that
// nothing of the library is built before the first resize run.

#include "common/txfilterhost.h"

#include <atomic>
#include <mutex>

#include "basalt/strings.h"
#include "gfxlib/downsampler.h"
#include "gfxlib/filmgrain.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/mphview2.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/passthrough.h"
#include "gfxlib/reducejpegartifacts.h"
#include "gfxlib/simplescaler.h"

namespace {

// A growable array that grows to the smallest of 64, 128, 256 ... slots that
// holds count + 2 entries.
template <class T>
struct GrowArray {
    T* items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    void Append(T value)
    {
        // Grows when count + 2 exceeds capacity, so one slot stays spare after each append; for
        // example, at count 63 with 64 slots, the array grows to 128 slots.
        if (count + 2 > capacity) {
            int32_t grown = 64;
            while (grown < count + 2) {
                grown *= 2;
            }
            // New slots are value-initialised and existing entries copied by assignment; the old
            // array is freed only after the copy.
            T* bigger = new T[grown]();
            for (int32_t i = 0; i < count; ++i) {
                bigger[i] = items[i];
            }
            delete[] items;
            items = bigger;
            capacity = grown;
        }
        items[count++] = value;
    }

    void Free()
    {
        delete[] items;
        items = nullptr;
        capacity = 0;
        count = 0;
    }
};

// Parallel arrays: index i of descriptors, factories, definitions, paramDeclarations and
// defaultValues all belong to the i-th registered filter, and filterCount says how many are valid.
struct Registry {
    int32_t references = 0;
    GrowArray<const char*> descriptors;
    GrowArray<gfx::GfxFilterFactory> factories;
    GrowArray<gfx::FilterDefinition*> definitions;
    basalt::Strings paramDeclarations;
    basalt::Strings defaultValues;
    int32_t filterCount = 0;
    std::atomic<int32_t> workerThreads{-1};  // set by runs on the main thread, read on theirs
    // Runs are made on the main thread; the lock only keeps a stray
    // reference from another thread from tearing the arrays.
    std::mutex lock;
};

Registry& TheRegistry()
{
    // A function-local static, which C++ initialises once on first use, even with concurrent
    // callers, and keeps until program exit.
    static Registry registry;
    return registry;
}

bool IsRegistered(const Registry& r, int32_t index)
{
    return index >= 0 && index < r.filterCount;
}

void Register(Registry& r, gfx::GfxFilterFactory factory, const char* descriptor, const char* name = nullptr)
{
    // Appends to all five arrays in the same order, so their indices stay aligned; each definition
    // made here belongs to the registry until UnregisterAll.
    r.descriptors.Append(descriptor);
    r.factories.Append(factory);
    auto* definition = new gfx::FilterDefinition(descriptor);
    if (name != nullptr) {
        definition->m_name = name;
    }
    r.definitions.Append(definition);
    const char* declarations = definition->GetParamsText().c_str();
    r.paramDeclarations.Add(declarations);
    // The declarations are parsed into parameters holding their defaults, and the text form of
    // those is kept as the filter's default values.
    gfx::FilterParams defaults(declarations);
    r.defaultValues.Add(defaults.ToText().c_str());
    ++r.filterCount;
}

void RegisterAll(Registry& r)
{
    // The order of registration fixes each filter's index, which CreateFilter, GetDefinition and
    // the other lookups take; IndexOfId maps a filter id to that index.
    Register(r, gfx::CreateGfxFilter<gfx::SimpleScaler>, gfx::SimpleScaler::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::MphView2>, gfx::MphView2::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::NeuralEnlarge>, gfx::NeuralEnlarge::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::DownSampler>, gfx::DownSampler::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::LattixMax>, gfx::LattixMax::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::FilmGrain>, gfx::FilmGrain::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::DummyFilter>, gfx::DummyFilter::kDescriptor);
    Register(r, gfx::CreateGfxFilter<gfx::ReduceJpegArtifacts>, gfx::ReduceJpegArtifacts::kDescriptor);
}

void UnregisterAll(Registry& r)
{
    // Only the definitions were allocated by Register, so only they are deleted one by one before
    // the arrays are freed.
    for (int32_t i = 0; i < r.definitions.count; ++i) {
        delete r.definitions.items[i];
    }
    r.descriptors.Free();
    r.factories.Free();
    r.definitions.Free();
    r.filterCount = 0;
    r.paramDeclarations.Clear();
    r.defaultValues.Clear();
}

}  // namespace

void txFilterRegistry::AddReference()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // The first reference builds the registry; later references only add to the count.
    if (r.references == 0) {
        RegisterAll(r);
    }
    ++r.references;
}

void txFilterRegistry::ReleaseReference()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // A release without a matching add is ignored, so the count never goes below zero; the last
    // release frees every definition and array.
    if (r.references <= 0) {
        return;
    }
    if (--r.references == 0) {
        UnregisterAll(r);
    }
}

int32_t txFilterRegistry::GetReferenceCount()
{
    return TheRegistry().references;
}

int32_t txFilterRegistry::GetFilterCount()
{
    return TheRegistry().filterCount;
}

int32_t txFilterRegistry::GetCapacity()
{
    // Slots in the definitions array, not filters; for example, the eight filters registered here
    // occupy 64 slots.
    return TheRegistry().definitions.capacity;
}

gfx::GfxFilter* txFilterRegistry::CreateFilter(gfx::GfxFilterHost* host, int32_t index, int32_t threadIndex)
{
    Registry& r = TheRegistry();
    // An index outside 0 ... filterCount - 1 gives null; that includes -1 from IndexOfId and any
    // index while no reference is held.
    if (!IsRegistered(r, index)) {
        return nullptr;
    }
    return r.factories.items[index](host, threadIndex);
}

const gfx::FilterDefinition* txFilterRegistry::GetDefinition(int32_t index)
{
    Registry& r = TheRegistry();
    return IsRegistered(r, index) ? r.definitions.items[index] : nullptr;
}

void txFilterRegistry::SetHostDefinition(gfx::GfxFilterHost* host, int32_t index)
{
    Registry& r = TheRegistry();
    // An unknown index sets an empty definition text on the host.
    host->SetFilterDefinition(IsRegistered(r, index) ? r.descriptors.items[index] : "");
}

int32_t txFilterRegistry::IndexOfId(int32_t id)
{
    Registry& r = TheRegistry();
    // Linear search in registration order: the first filter with the id wins, and -1 means no
    // filter has it.
    for (int32_t i = 0; i < r.filterCount; ++i) {
        if (r.definitions.items[i]->GetId() == id) {
            return i;
        }
    }
    return -1;
}

const char* txFilterRegistry::GetParamDeclarations(int32_t index)
{
    Registry& r = TheRegistry();
    // Unknown indices give an empty string rather than null.
    return IsRegistered(r, index) ? r.paramDeclarations[static_cast<size_t>(index)].c_str() : "";
}

const char* txFilterRegistry::GetDefaultValues(int32_t index)
{
    Registry& r = TheRegistry();
    return IsRegistered(r, index) ? r.defaultValues[static_cast<size_t>(index)].c_str() : "";
}

void txFilterRegistry::SetWorkerThreadCount(int32_t count)
{
    // Atomic, so a worker thread that reads the count sees a whole value; it stays -1 until some
    // run sets it.
    TheRegistry().workerThreads = count;
}

int32_t txFilterRegistry::GetWorkerThreadCount()
{
    return TheRegistry().workerThreads;
}
