/*
 * Keeps the current filter record, basic suite and globals in file-level pointers, and sends every
 * rectangle write and size read either to the filter record's 16-bit fields or to its big-document
 * block's 32-bit fields. Which set is used depends on PluginUsing32BitCoordinates, and only
 * SetFilterRecord sets that flag to 1. So SetFilterRecord must run before the rectangle and size
 * helpers, and those helpers expect a current record. The two host suites are acquired lazily
 * through the basic suite, cached in their holders, and released together by ReleasePluginSuites.
 */
#include "pluginhost.h"

#include <algorithm>
#include <cstring>

namespace tarvexplugin {

namespace {

// One holder per host suite, filled on first use and emptied at unload.
struct SuiteHolder {
    // The acquired suite, or null until an acquire succeeds.
    const void* suite;
    const char* name;
    int32_t version;
    // Result of the latest acquire attempt, kept even after a failure.
    int32_t lastError;
};

FilterRecord* g_filterRecord = nullptr;
SPBasicSuite* g_basicSuite = nullptr;
PluginGlobals* g_globals = nullptr;
SuiteHolder g_descriptorSuite{nullptr, kActionDescriptorSuiteName, kActionDescriptorSuiteVersion, 0};
SuiteHolder g_channelPortsSuite{nullptr, kChannelPortsSuiteName, kChannelPortsSuiteVersion, 0};

// A suite is cached only after it is acquired successfully, so a failed attempt is tried again on
// the next call. A cached suite returns at once with *error set to 0.
const void* Acquire(SuiteHolder& holder, int32_t* error)
{
    if (holder.suite) {
        *error = 0;
        return holder.suite;
    }
    if (!g_basicSuite || !g_basicSuite->AcquireSuite) {
        holder.lastError = kErrorNoBasicSuite;
        *error = kErrorNoBasicSuite;
        return nullptr;
    }
    const void* suite = nullptr;
    holder.lastError = g_basicSuite->AcquireSuite(holder.name, holder.version, &suite);
    *error = holder.lastError;
    if (holder.lastError != 0)
        return nullptr;
    // The host reported success but gave no suite, so this is mapped to the missing-suite code
    // instead of caching a null.
    if (!suite) {
        // A host that reports success without a suite must not be trusted.
        holder.lastError = kErrorNoBasicSuite;
        *error = kErrorNoBasicSuite;
        return nullptr;
    }
    holder.suite = suite;
    return suite;
}

// The holder is cleared even when the host has no ReleaseSuite, so the next Acquire asks the host
// again.
void Release(SuiteHolder& holder)
{
    if (holder.suite && g_basicSuite && g_basicSuite->ReleaseSuite)
        g_basicSuite->ReleaseSuite(holder.name, holder.version);
    holder.suite = nullptr;
}

// Narrowing casts: a coordinate outside the int16 range, such as 70000, does not keep its value in
// the 16-bit rectangle.
Rect16 ToRect16(const PluginRect& r)
{
    return Rect16{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
                  static_cast<int16_t>(r.right)};
}

VRect ToVRect(const PluginRect& r)
{
    return VRect{r.top, r.left, r.bottom, r.right};
}

}  // namespace

FilterRecord* CurrentFilterRecord()
{
    return g_filterRecord;
}

void SetCurrentFilterRecord(FilterRecord* record)
{
    g_filterRecord = record;
}

void SetBasicSuite(SPBasicSuite* basic)
{
    g_basicSuite = basic;
}

void SetCurrentGlobals(PluginGlobals* globals)
{
    g_globals = globals;
}

// Unlike SetCurrentFilterRecord, this also opts in to 32-bit coordinates whenever the host
// supplies a big-document block. From then on every Set*Rect and Get*Size call uses that block.
void SetFilterRecord(FilterRecord* record)
{
    g_filterRecord = record;
    if (record && record->bigDocumentData)
        record->bigDocumentData->PluginUsing32BitCoordinates = 1;
}

bool UsesBigDocument()
{
    return g_filterRecord && g_filterRecord->bigDocumentData &&
           g_filterRecord->bigDocumentData->PluginUsing32BitCoordinates != 0;
}

void SetInRect(const PluginRect& rect)
{
    if (UsesBigDocument())
        g_filterRecord->bigDocumentData->inRect32 = ToVRect(rect);
    else
        g_filterRecord->inRect = ToRect16(rect);
}

void SetOutRect(const PluginRect& rect)
{
    if (UsesBigDocument())
        g_filterRecord->bigDocumentData->outRect32 = ToVRect(rect);
    else
        g_filterRecord->outRect = ToRect16(rect);
}

void SetMaskRect(const PluginRect& rect)
{
    if (UsesBigDocument())
        g_filterRecord->bigDocumentData->maskRect32 = ToVRect(rect);
    else
        g_filterRecord->maskRect = ToRect16(rect);
}

// In big-document mode only the 32-bit rectangles are zeroed, and the 16-bit fields keep their old
// values.
void ClearFilterRects()
{
    const PluginRect empty;
    SetInRect(empty);
    SetOutRect(empty);
    SetMaskRect(empty);
}

// The whole document size, read from wholeSize. GetLayerSize below reads imageSize instead.
DocumentSize GetDocumentSize()
{
    if (UsesBigDocument())
        return {g_filterRecord->bigDocumentData->wholeSize32.h, g_filterRecord->bigDocumentData->wholeSize32.v};
    return {g_filterRecord->wholeSize.h, g_filterRecord->wholeSize.v};
}

DocumentSize GetLayerSize()
{
    if (UsesBigDocument())
        return {g_filterRecord->bigDocumentData->imageSize32.h, g_filterRecord->bigDocumentData->imageSize32.v};
    return {g_filterRecord->imageSize.h, g_filterRecord->imageSize.v};
}

// Writes a length-prefixed string followed by a zero byte. The host buffer must therefore hold 1 +
// 254 + 1 = 256 bytes. Example: a 300-byte text stores length 254, copies bytes into out[1..254]
// and writes the zero into out[255].
void SetErrorString(std::string_view text)
{
    if (!g_filterRecord || !g_filterRecord->errorString)
        return;
    const size_t length = std::min<size_t>(text.size(), 254);
    unsigned char* out = g_filterRecord->errorString;
    std::memcpy(out + 1, text.data(), length);
    out[0] = static_cast<unsigned char>(length);
    out[length + 1] = 0;
}

const ActionDescriptorSuite* AcquireDescriptorSuite(int32_t* error)
{
    return static_cast<const ActionDescriptorSuite*>(Acquire(g_descriptorSuite, error));
}

const ChannelPortsSuite* AcquireChannelPortsSuite(int32_t* error)
{
    return static_cast<const ChannelPortsSuite*>(Acquire(g_channelPortsSuite, error));
}

// Releases both holders, whether or not each one was ever acquired.
void ReleasePluginSuites()
{
    Release(g_descriptorSuite);
    Release(g_channelPortsSuite);
}

}  // namespace tarvexplugin
