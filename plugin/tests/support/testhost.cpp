/*
 * Fakes the host side of a filter plug-in: it loads the plug-in library once, fills a FilterRecord
 * and calls the entry point with it. Callbacks are plain functions that reach the TestHost through
 * Current(), which the constructor and each Call point at the host in use. Handles are malloc'd
 * master pointers, and descriptors live in a map keyed by handle. Start stores the request under a
 * fresh handle, and Reply reads whatever parameters.descriptor holds after the call. Channel ports
 * are the addresses of Plane objects, and the destructor frees every handle, descriptor, client
 * block and channel entry still left.
 */
#include "testhost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testhost {

// Set by the constructor and by Call/CallAbout, and cleared only by the host it points at.
TestHost* TestHost::s_current = nullptr;

namespace {

// Returned when a key is absent or holds the other kind of item.
constexpr OSErr kNoKey = -1715;

// A call the plug-in should never make stops the test program at once
// (an exception would be caught inside the plug-in's entry point).
[[noreturn]] void Violation(const char* what)
{
    std::fprintf(stderr, "test host: %s\n", what);
    std::abort();
}

// Returns 0 unless the test listed this suite entry in failures, in which case it returns the
// configured error.
OSErr Injected(const char* name)
{
    TestHost* host = TestHost::Current();
    auto it = host->failures.find(name);
    return it == host->failures.end() ? 0 : static_cast<OSErr>(it->second);
}

// A descriptor reference is simply a Descriptor pointer.
Descriptor* D(PIActionDescriptor d)
{
    return reinterpret_cast<Descriptor*>(d);
}

// Handle procedures.
Handle HostNew(int32_t size)
{
    // The destructor relies on this count to tell whether the globals handle came from these
    // procedures.
    TestHost::Current()->newHandleCalls++;
    return TestHost::Current()->NewHostHandle(size);
}
void HostDispose(Handle h)
{
    TestHost::Current()->disposeHandleCalls++;
    TestHost::Current()->DisposeHostHandle(h);
}
int32_t HostGetSize(Handle) { return 0; }
OSErr HostSetSize(Handle, int32_t) { return -1; }
Ptr HostLock(Handle h, unsigned char)
{
    TestHost::Current()->lockHandleCalls++;
    // Locking hands out the master pointer's block; a null handle gives null.
    return h ? reinterpret_cast<Ptr>(*h) : nullptr;
}
void HostUnlock(Handle) {}

// Action-descriptor suite.
OSErr Make(PIActionDescriptor* d)
{
    if (OSErr e = Injected("Make")) return e;
    // Each made descriptor is tracked, so Free can verify it and the destructor can delete
    // leftovers.
    auto* made = new Descriptor;
    TestHost::Current()->liveDescriptors.push_back(made);
    *d = reinterpret_cast<PIActionDescriptor>(made);
    return 0;
}
OSErr Free(PIActionDescriptor d)
{
    auto& live = TestHost::Current()->liveDescriptors;
    auto it = std::find(live.begin(), live.end(), D(d));
    // A descriptor that is not live, whether already freed or never made, stops the program.
    if (it == live.end())
        Violation("descriptor freed twice or never made");
    delete *it;
    live.erase(it);
    return 0;
}
OSErr HandleToDescriptor(Handle h, PIActionDescriptor* d)
{
    if (OSErr e = Injected("HandleToDescriptor")) return e;
    auto& map = TestHost::Current()->descriptors;
    auto found = map.find(h);
    // An unknown handle yields -1.
    if (found == map.end()) return -1;
    // The plug-in works on a copy, so the stored request stays as sent.
    auto* made = new Descriptor(found->second);
    TestHost::Current()->liveDescriptors.push_back(made);
    *d = reinterpret_cast<PIActionDescriptor>(made);
    return 0;
}
OSErr AsHandle(PIActionDescriptor d, Handle* h)
{
    if (OSErr e = Injected("AsHandle")) return e;
    *h = TestHost::Current()->NewHostHandle(8);
    TestHost::Current()->descriptors[*h] = *D(d);
    return 0;
}
OSErr HasKey(PIActionDescriptor d, DescriptorKeyID key, unsigned char* has)
{
    if (OSErr e = Injected("HasKey")) return e;
    *has = D(d)->items.count(key) ? 1 : 0;
    return 0;
}
OSErr GetEnumerated(PIActionDescriptor d, DescriptorKeyID key, DescriptorEnumTypeID* type, DescriptorEnumID* value)
{
    if (OSErr e = Injected("GetEnumerated")) return e;
    auto it = D(d)->items.find(key);
    if (it == D(d)->items.end() || !it->second.enumerated) return kNoKey;
    *type = it->second.type;
    *value = it->second.value;
    return 0;
}
OSErr PutEnumerated(PIActionDescriptor d, DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value)
{
    if (OSErr e = Injected("PutEnumerated")) return e;
    D(d)->PutEnum(key, type, value);
    return 0;
}
OSErr GetDataLength(PIActionDescriptor d, DescriptorKeyID key, int32_t* length)
{
    if (OSErr e = Injected("GetDataLength")) return e;
    auto it = D(d)->items.find(key);
    if (it == D(d)->items.end() || it->second.enumerated) return kNoKey;
    *length = static_cast<int32_t>(it->second.data.size());
    return 0;
}
OSErr GetData(PIActionDescriptor d, DescriptorKeyID key, void* data)
{
    if (OSErr e = Injected("GetData")) return e;
    auto it = D(d)->items.find(key);
    if (it == D(d)->items.end() || it->second.enumerated) return kNoKey;
    // Copies the full stored length, so the caller must size data from GetDataLength first.
    std::memcpy(data, it->second.data.data(), it->second.data.size());
    return 0;
}
OSErr PutData(PIActionDescriptor d, DescriptorKeyID key, int32_t length, void* data)
{
    if (OSErr e = Injected("PutData")) return e;
    D(d)->PutBytes(key, data, static_cast<size_t>(length));
    return 0;
}

const ActionDescriptorSuite kDescriptorSuite = {Make, Free, HandleToDescriptor, AsHandle, HasKey, GetEnumerated,
                                                PutEnumerated, GetDataLength, GetData, PutData};

// Channel ports: a port is the plane itself.
SPErr CanRead(PIChannelPort port, unsigned char* canRead)
{
    if (OSErr e = Injected("CanRead")) return e;
    *canRead = reinterpret_cast<Plane*>(port)->readable ? 1 : 0;
    return 0;
}
SPErr ReadPixelsFromLevel(PIChannelPort port, int32_t level, const VRect* rect, const PixelMemoryDesc* dest)
{
    const Plane& plane = *reinterpret_cast<Plane*>(port);
    // Only level 0 is accepted, with byte-aligned strides and the plane's own depth; any other
    // read stops the program.
    if (level != 0 || dest->bitOffset != 0 || dest->depth != plane.depth || dest->rowBits % 8 || dest->colBits % 8)
        Violation("unexpected channel read");
    const int sampleBytes = plane.depth / 8;
    auto* out = static_cast<uint8_t*>(dest->data);
    for (int y = rect->top; y < rect->bottom; ++y)
        for (int x = rect->left; x < rect->right; ++x) {
            // The source index is relative to the plane's bounds origin; for example bounds
            // starting at 0,0 with width 5 and 1-byte samples put (x 2, y 1) at byte 7.
            const size_t at = (static_cast<size_t>(y - plane.bounds.top) * plane.width + (x - plane.bounds.left)) *
                              sampleBytes;
            // The destination is relative to the rectangle's corner, with strides converted from
            // bits to bytes.
            std::memcpy(out + static_cast<size_t>(y - rect->top) * (dest->rowBits / 8) +
                            static_cast<size_t>(x - rect->left) * (dest->colBits / 8),
                        plane.samples.data() + at, sampleBytes);
        }
    return 0;
}

const ChannelPortsSuite kChannelPorts = {CanRead, ReadPixelsFromLevel};

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    TestHost* host = TestHost::Current();
    // With no current host every suite is refused.
    if (!host)
        return FourCharCode("!Sui");
    // Only version 2 of the descriptor suite and version 3 of channel ports are served, and each
    // can be refused through its flag.
    if (std::strcmp(name, kActionDescriptorSuiteName) == 0 && version == 2 && !host->refuseDescriptorSuite) {
        *suite = &kDescriptorSuite;
        return 0;
    }
    if (std::strcmp(name, kChannelPortsSuiteName) == 0 && version == 3 && !host->refuseChannelPorts) {
        *suite = &kChannelPorts;
        return 0;
    }
    return FourCharCode("!Sui");
}

SPErr ReleaseSuite(const char*, int32_t) { return 0; }

}  // namespace

SPBasicSuite TestHost::basic = {AcquireSuite, ReleaseSuite};

namespace {

VRect RectOf(const Rect16& r) { return VRect{r.top, r.left, r.bottom, r.right}; }

OSErr AdvanceState()
{
    TestHost* host = TestHost::Current();
    FilterRecord& r = host->record;
    // The 32-bit rectangles are used only when big-document data is attached and the plug-in has
    // set the flag.
    const bool big = r.bigDocumentData && r.bigDocumentData->PluginUsing32BitCoordinates;
    const VRect in = big ? r.bigDocumentData->inRect32 : RectOf(r.inRect);
    const VRect out = big ? r.bigDocumentData->outRect32 : RectOf(r.outRect);
    // Rectangles are logged before the injected error is returned, so failing calls still show
    // what was asked for.
    host->inRects.push_back(in);
    host->outRects.push_back(out);
    if (host->advanceStateError)
        return host->advanceStateError;
    // Both pointers are cleared first, so an empty rectangle leaves null data.
    r.inData = r.outData = nullptr;
    const int planes = r.planes;
    if (in.bottom > in.top && in.right > in.left) {
        // The layer is interleaved with one byte per plane; for example 4 wide with 3 planes and a
        // rectangle at top 2, left 3 starts at byte 2*12 + 9 = 33.
        r.inData = host->layer.data() + static_cast<size_t>(in.top) * host->layerRowBytes + in.left * planes;
        r.inRowBytes = host->layerRowBytes;
        r.inColumnBytes = planes;
    }
    if (out.bottom > out.top && out.right > out.left) {
        r.outData = host->layer.data() + static_cast<size_t>(out.top) * host->layerRowBytes + out.left * planes;
        r.outRowBytes = host->layerRowBytes;
        r.outColumnBytes = planes;
    }
    return 0;
}

OSErr ColorServices(ColorServicesInfo* info)
{
    TestHost* host = TestHost::Current();
    host->colorServiceCalls++;
    // Only 56-byte CMYK-to-RGB conversion requests are expected.
    if (info->infoSize != 56 || info->selector != plugIncolorServicesConvertColor ||
        info->sourceSpace != plugIncolorServicesCMYKSpace || info->resultSpace != plugIncolorServicesRGBSpace)
        Violation("unexpected colour-services request");
    int16_t rgb[3];
    TestHost::CmykToRgb(info->colorComponents, rgb);
    // The RGB result overwrites the first three components in place.
    std::copy(rgb, rgb + 3, info->colorComponents);
    return 0;
}

}  // namespace

void Descriptor::PutEnum(int32_t key, int32_t type, int32_t value)
{
    DescriptorItem item;
    item.enumerated = true;
    item.type = type;
    item.value = value;
    // A second put under the same key replaces the first item.
    items[key] = item;
}

void Descriptor::PutBytes(int32_t key, const void* bytes, size_t size)
{
    DescriptorItem item;
    item.data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    items[key] = item;
}

PluginMainProc LoadPlugin()
{
    // The static loads the library once per process and never closes it, so state the plug-in
    // keeps survives from one TestHost to the next. A failed dlopen throws.
    static PluginMainProc entry = [] {
        void* library = dlopen(TARVEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error(dlerror());
        return reinterpret_cast<PluginMainProc>(dlsym(library, "PluginMain"));
    }();
    return entry;
}

TestHost::TestHost()
{
    s_current = this;
    SetHandleMode(HandleMode::Host);
    record.sSPBasic = &basic;
    record.handleProcs = &procs;
    record.maxSpace = 0x100000;
    record.descriptorParameters = &parameters;
    record.errorString = errorString;
    record.advanceState = AdvanceState;
    record.colorServices = ColorServices;
    record.documentInfo = &document;
    // The resolutions are 72 and 96 in 16.16 fixed point.
    record.imageHRes = 72 << 16;
    record.imageVRes = 96 << 16;
    document.minVersion = document.maxVersion = 1;
    // The plug-in keeps the previous call's suites; a new host serves them anew.
    LoadPlugin();
}

TestHost::~TestHost()
{
    // Disposing of each handle also removes its map entry, so this loop ends.
    while (!descriptors.empty())
        DisposeHostHandle(descriptors.begin()->first);
    // The globals handle, when the plug-in made it through this host.
    if (dataWord && newHandleCalls > 0) {
        DisposeHostHandle(reinterpret_cast<Handle>(dataWord));
    } else if (dataWord) {
        // Made by the plug-in's own fallback: a master pointer to the block.
        Handle handle = reinterpret_cast<Handle>(dataWord);
        std::free(*handle);
        std::free(handle);
    }
    for (Descriptor* d : liveDescriptors)
        delete d;
    for (void* block : clientBlocks)
        std::free(block);
    for (ReadChannelDesc* c : channelDescs)
        delete c;
    // Cleared only if no later host has become current.
    if (s_current == this)
        s_current = nullptr;
}

Handle TestHost::NewHostHandle(int32_t size)
{
    auto* master = static_cast<char**>(std::malloc(sizeof(char*)));
    *master = static_cast<char*>(std::calloc(1, static_cast<size_t>(std::max(size, 1))));
    return master;
}

void TestHost::DisposeHostHandle(Handle h)
{
    // A null handle is ignored, and any descriptor stored under the handle is dropped with it.
    if (!h) return;
    auto it = descriptors.find(h);
    if (it != descriptors.end()) descriptors.erase(it);
    std::free(*h);
    std::free(h);
}

void TestHost::SetHandleMode(HandleMode mode)
{
    procs = HandleProcs{};
    // Version 2 only in Version2 mode, 7 procedures only in SevenProcs mode, and None removes the
    // procedures from the record entirely.
    procs.handleProcsVersion = mode == HandleMode::Version2 ? 2 : 1;
    procs.numHandleProcs = mode == HandleMode::SevenProcs ? 7 : 8;
    procs.newProc = HostNew;
    procs.disposeProc = HostDispose;
    procs.getSizeProc = HostGetSize;
    procs.setSizeProc = HostSetSize;
    procs.lockProc = HostLock;
    procs.unlockProc = HostUnlock;
    record.handleProcs = mode == HandleMode::None ? nullptr : &procs;
}

int16_t TestHost::Call(int16_t selector)
{
    s_current = this;
    // The sentinel shows whether the plug-in wrote a result.
    int16_t result = 12345;
    LoadPlugin()(selector, &record, &dataWord, &result);
    return result;
}

int16_t TestHost::CallAbout(SPBasicSuite* basicSuite)
{
    s_current = this;
    AboutRecord about{nullptr, basicSuite};
    int16_t result = 0;
    LoadPlugin()(filterSelectorAbout, &about, &dataWord, &result);
    return result;
}

int16_t TestHost::Start(const Descriptor& request)
{
    // Every Start makes a new handle; older ones stay in the map until the destructor.
    Handle h = NewHostHandle(8);
    descriptors[h] = request;
    parameters.descriptor = h;
    return Call(filterSelectorStart);
}

const Descriptor* TestHost::Reply() const
{
    // Returns null when parameters.descriptor no longer names a stored descriptor.
    auto it = descriptors.find(parameters.descriptor);
    return it == descriptors.end() ? nullptr : &it->second;
}

void TestHost::SetDocument(int16_t mode, int32_t depth, int32_t width, int32_t height, int compositePlanes,
                           int transparencyPlanes)
{
    document.imageMode = mode;
    document.depth = depth;
    // The rectangle is {top, left, bottom, right}, so {0, 0, height, width}.
    document.bounds = VRect{0, 0, height, width};
    record.wholeSize = Point16{static_cast<int16_t>(height), static_cast<int16_t>(width)};
    big.wholeSize32 = VPoint{height, width};
    auto make = [&](int count) {
        std::vector<Plane> planes(static_cast<size_t>(count));
        for (Plane& p : planes) {
            p.depth = depth;
            p.bounds = VRect{0, 0, height, width};
            p.width = width;
            // Zeroed samples of depth/8 bytes each, row-major and width samples per row.
            p.samples.assign(static_cast<size_t>(width) * height * (depth / 8), 0);
        }
        return planes;
    };
    composite = make(compositePlanes);
    transparency = make(transparencyPlanes);
    // Ports hold addresses inside the new plane vectors, so the list is rebuilt after every
    // reassignment; resizing those vectors later would leave ports dangling.
    BuildChannelList();
}

void TestHost::BuildChannelList()
{
    for (ReadChannelDesc* c : channelDescs)
        delete c;
    channelDescs.clear();
    auto chain = [&](std::vector<Plane>& planes) -> ReadChannelDesc* {
        ReadChannelDesc* head = nullptr;
        // Building from the back makes the head the first plane, with next following plane order.
        for (auto it = planes.rbegin(); it != planes.rend(); ++it) {
            auto* c = new ReadChannelDesc{1, 1, head, reinterpret_cast<PIChannelPort>(&*it), it->bounds, it->depth};
            channelDescs.push_back(c);
            head = c;
        }
        return head;
    };
    document.mergedCompositeChannels = chain(composite);
    document.mergedTransparency = chain(transparency);
    document.alphaChannels = nullptr;
}

void TestHost::SetSample(Plane& plane, int x, int y, uint32_t value)
{
    const int bytes = plane.depth / 8;
    // Copies the first depth/8 bytes of value into the row-major sample at (x, y).
    std::memcpy(plane.samples.data() + (static_cast<size_t>(y) * plane.width + x) * bytes, &value, bytes);
}

void TestHost::SetLayer(int16_t mode, int16_t depth, int16_t planes, int32_t width, int32_t height)
{
    record.imageMode = mode;
    record.depth = depth;
    record.planes = planes;
    record.imageSize = Point16{static_cast<int16_t>(height), static_cast<int16_t>(width)};
    big.imageSize32 = VPoint{height, width};
    // One byte per plane per pixel, interleaved and zeroed.
    layerRowBytes = width * planes;
    layer.assign(static_cast<size_t>(layerRowBytes) * height, 0);
}

void TestHost::UseBigDocument(bool on)
{
    record.bigDocumentData = on ? &big : nullptr;
}

void* TestHost::Allocate(uint32_t bytes)
{
    TestHost* host = Current();
    // Each request is logged even when it is refused.
    host->allocations.push_back(bytes);
    if (host->allocatorFails)
        return nullptr;
    // Allocates at least one byte and pre-fills it with allocationFill so unwritten bytes stay
    // visible; the block is freed by the destructor.
    void* block = std::malloc(bytes ? bytes : 1);
    std::memset(block, host->allocationFill, bytes);
    host->clientBlocks.push_back(block);
    return block;
}

void TestHost::CmykToRgb(const int16_t cmyk[4], int16_t rgb[3])
{
    // For example cmyk {255, 0, 255, 0} gives k = 255 and rgb {0, 255, 0}.
    const int k = 255 - cmyk[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<int16_t>((255 - cmyk[i]) * k / 255);
}

}  // namespace testhost
