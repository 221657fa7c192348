// The colour engine: a thin adapter over Little CMS 2 with the current ICC
// profile, one cached transform and the conversions between type words.
#include "basalt/colorengine.h"

#include <lcms2.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "basalt/threadlock.h"
#include "colorengine_internal.h"
#include "samplelayout.h"
#include "typewordconvert.h"

namespace basalt {

namespace {

using namespace lcmstype;

// Version 1 asked for intent 2 with "preserve black, high-resolution
// precalculation, no cache" (0x8000 | 0x0400 | 0x0040). Version 2 moved
// preserve-black into the intent and reused bit 0x8000 for "no negatives".
// Black preservation only acts on CMYK-to-CMYK links, which never arise here
// (the output is sRGB), and version 2 treats the intent as saturation then.
constexpr cmsUInt32Number kIntent = INTENT_PRESERVE_K_ONLY_SATURATION;
constexpr cmsUInt32Number kFlags = cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_NOCACHE;

IxaThreadLock g_lcmsLock("globalLcmsLock");

enum class InputProfile { None, Current, Lab };

struct TransformKey {
    uint32_t source = 0, dest = 0;
    InputProfile input = InputProfile::None;
    uint64_t profileHash = 0;
    size_t profileSize = 0;
    bool operator==(const TransformKey&) const = default;
};

struct Engine {
    // The current profile, opened from our own copy of the caller's data.
    cmsHPROFILE current = nullptr;
    std::vector<uint8_t> currentData;
    uint64_t currentHash = 0;
    const void* lastPointer = nullptr;
    size_t lastSize = 0;

    cmsHPROFILE srgb = nullptr;
    cmsHPROFILE lab = nullptr;

    // One cached transform; a failed build is cached as a null transform so
    // that the plain conversion is used without retrying every line.
    bool cached = false;
    TransformKey key;
    cmsHTRANSFORM transform = nullptr;

    std::vector<uint8_t> wideIn, wideOut;
    uint64_t builds = 0;
};

Engine g_engine;
std::atomic<bool> g_profileOpen{false};

uint64_t HashContent(const uint8_t* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

void DropTransform(Engine& e)
{
    if (e.transform)
        cmsDeleteTransform(e.transform);
    e.transform = nullptr;
    e.cached = false;
}

void CloseProfiles(Engine& e)
{
    if (e.current)
        cmsCloseProfile(e.current);
    e.current = nullptr;
    e.currentData.clear();
    e.currentData.shrink_to_fit();
    e.currentHash = 0;
    g_profileOpen.store(false);
}

void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// Built on the engine's behalf; a failure leaves a null transform.
cmsHTRANSFORM BuildTransform(Engine& e, const TransformKey& key)
{
    cmsHPROFILE input = nullptr;
    if (key.input == InputProfile::Lab) {
        if (!e.lab)
            e.lab = cmsCreateLab4Profile(nullptr);  // D50 white
        input = e.lab;
    } else {
        input = e.current;
    }
    if (!e.srgb)
        e.srgb = cmsCreate_sRGBProfile();
    ++e.builds;
    if (!input || !e.srgb)
        return nullptr;
    return cmsCreateTransform(input, key.source, e.srgb, key.dest, kIntent, kFlags);
}

cmsHTRANSFORM TransformFor(Engine& e, const TransformKey& key)
{
    if (e.cached && e.key == key)
        return e.transform;
    DropTransform(e);
    e.transform = BuildTransform(e, key);
    e.key = key;
    e.cached = true;
    return e.transform;
}

bool DiffersOnlyInDepthAndFlavor(uint32_t s, uint32_t d)
{
    return ((s ^ d) & ~(7u | MinIsWhiteBit)) == 0;
}

// Runs the transform between 16-bit-or-narrower words, widening or narrowing
// samples around it where the engine has no formatter. Returns false when no
// transform could be built. Called with the lock held.
bool TransformLine(Engine& e, const TransformKey& base, uint32_t s, const uint8_t* src, uint8_t* dst, uint32_t d,
                   int64_t n, const uint8_t*& usedSource, uint32_t& usedSourceType)
{
    TransformKey key = base;
    usedSource = src;
    usedSourceType = s;
    if (Bytes(s) > 2) {
        usedSourceType = detail::NarrowType(s);
        e.wideIn.resize(detail::LineSize(usedSourceType, n));
        detail::ResampleSamples(s, src, usedSourceType, e.wideIn.data(), n, 0);
        usedSource = e.wideIn.data();
    }
    uint32_t outType = d;
    uint8_t* out = dst;
    if (Bytes(d) > 2) {
        outType = detail::NarrowType(d);
        e.wideOut.resize(detail::LineSize(outType, n));
        out = e.wideOut.data();
    }
    key.source = usedSourceType;
    key.dest = outType;
    cmsHTRANSFORM transform = TransformFor(e, key);
    if (!transform)
        return false;
    cmsDoTransform(transform, usedSource, out, static_cast<cmsUInt32Number>(n));
    if (out != dst)
        detail::ResampleSamples(outType, out, d, dst, n, 0);
    return true;
}

}  // namespace

namespace detail {

bool ColorProfileOpen() { return g_profileOpen.load(std::memory_order_relaxed); }

void ConvertTypeWordLine(uint32_t s, const uint8_t* src, uint8_t* dst, uint32_t d, int64_t n, bool useProfile)
{
    if (Bytes(d) == 0 || n <= 0)
        return;  // no size to write
    if (Bytes(s) == 0) {
        std::memset(dst, 0, LineSize(d, n));  // a layout we cannot read gives black
        return;
    }
    const bool profileWanted = useProfile && ColorProfileOpen();
    if (!profileWanted && DiffersOnlyInDepthAndFlavor(s, d)) {
        const uint32_t mask = MinIsWhite(s) != MinIsWhite(d) ? 0xFFFF : 0;
        ResampleSamples(s, src, d, dst, n, mask);
        return;
    }
    InputProfile input = InputProfile::None;
    if (ColorSpace(s) == SpaceLab && ColorSpace(d) == SpaceRgb)
        input = InputProfile::Lab;
    else if (profileWanted)
        input = InputProfile::Current;

    const uint8_t* alphaSource = src;
    uint32_t alphaType = s;
    bool transformed = false;
    if (input != InputProfile::None) {
        IxaLockGuard guard(g_lcmsLock, __LINE__, __FILE__);
        Engine& e = g_engine;
        if (input == InputProfile::Current && !e.current)
            input = ColorSpace(s) == SpaceLab && ColorSpace(d) == SpaceRgb ? InputProfile::Lab : InputProfile::None;
        if (input != InputProfile::None) {
            TransformKey key;
            key.input = input;
            if (input == InputProfile::Current) {
                key.profileHash = e.currentHash;
                key.profileSize = e.currentData.size();
            }
            transformed = TransformLine(e, key, s, src, dst, d, n, alphaSource, alphaType);
            if (transformed) {
                // The scratch line stays valid under the lock only: finish the alpha here.
                FinishExtras(alphaType, alphaSource, d, dst, n, !profileWanted);
                return;
            }
        }
    }
    // No profile applies, or the transform could not be built.
    PlainConvert(s, src, d, dst, n);
    FinishExtras(s, src, d, dst, n, !profileWanted);
}

}  // namespace detail

bool SetIccProfile(const void* data, size_t size)
{
    IxaLockGuard guard(g_lcmsLock, __LINE__, __FILE__);
    Engine& e = g_engine;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool hasData = bytes && size > 0;
    // Also a change when the same block now holds other bytes.
    const bool sameContent = hasData ? (e.currentData.size() == size &&
                                        std::memcmp(e.currentData.data(), bytes, size) == 0)
                                     : e.currentData.empty();
    const bool changed = data != e.lastPointer || size != e.lastSize || !sameContent;
    DropTransform(e);
    CloseProfiles(e);
    e.lastPointer = data;
    e.lastSize = size;
    if (hasData && size <= UINT32_MAX) {
        e.currentData.assign(bytes, bytes + size);
        e.currentHash = HashContent(bytes, size);
        e.current = cmsOpenProfileFromMem(e.currentData.data(), static_cast<cmsUInt32Number>(size));
        g_profileOpen.store(e.current != nullptr);
    }
    return changed;
}

void SetLcmsErrorsIgnored() { cmsSetLogErrorHandler(IgnoreLcmsError); }

void ReleaseColorEngine()
{
    IxaLockGuard guard(g_lcmsLock, __LINE__, __FILE__);
    Engine& e = g_engine;
    DropTransform(e);
    CloseProfiles(e);
    e.lastPointer = nullptr;
    e.lastSize = 0;
    if (e.srgb)
        cmsCloseProfile(e.srgb);
    if (e.lab)
        cmsCloseProfile(e.lab);
    e.srgb = e.lab = nullptr;
    e.wideIn = {};
    e.wideOut = {};
}

uint64_t GetColorTransformBuildCount()
{
    IxaLockGuard guard(g_lcmsLock, __LINE__, __FILE__);
    return g_engine.builds;
}

namespace {
// Releases the engine at exit, before the lock it uses is destroyed.
struct ExitRelease {
    ~ExitRelease() { ReleaseColorEngine(); }
} g_exitRelease;
}  // namespace

}  // namespace basalt
