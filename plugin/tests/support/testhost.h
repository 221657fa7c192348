// A host of our own for the plug-in: loads the library with dlopen and
// serves its handle procedures, descriptors, document channels, filter
// buffers, colour services and a client allocator, with counters and error
// injection for the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "filterhost.h"

namespace testhost {

constexpr int32_t Code(const char (&c)[5]) { return FourCharCode(c); }

struct DescriptorItem {
    bool enumerated = false;
    int32_t type = 0;
    int32_t value = 0;
    std::vector<uint8_t> data;
};

struct Descriptor {
    std::map<int32_t, DescriptorItem> items;

    void PutEnum(int32_t key, int32_t type, int32_t value);
    template <class T> void PutRecord(int32_t key, const T& record) { PutBytes(key, &record, sizeof record); }
    void PutBytes(int32_t key, const void* bytes, size_t size);
};

// One channel of the document: samples of (depth / 8) bytes, row by row.
struct Plane {
    int32_t depth = 8;
    VRect bounds{};
    int32_t width = 0;
    std::vector<uint8_t> samples;
    bool readable = true;
};

enum class HandleMode { Host, None, Version2, SevenProcs };

class TestHost {
public:
    TestHost();
    ~TestHost();

    static TestHost* Current() { return s_current; }

    // The plug-in entry; the selector's record is the filter record (the
    // about record for selector 0).
    int16_t Call(int16_t selector);
    int16_t CallAbout(SPBasicSuite* basic);
    int16_t Start(const Descriptor& request);
    const Descriptor* Reply() const;

    void SetHandleMode(HandleMode mode);

    // The document: planes of equal size, composite then transparency.
    void SetDocument(int16_t mode, int32_t depth, int32_t width, int32_t height, int compositePlanes,
                     int transparencyPlanes);
    std::vector<Plane> composite;
    std::vector<Plane> transparency;
    void SetSample(Plane& plane, int x, int y, uint32_t value);

    // The filter layer: interleaved 8-bit planes that input and output share.
    void SetLayer(int16_t mode, int16_t depth, int16_t planes, int32_t width, int32_t height);
    std::vector<uint8_t> layer;
    int32_t layerRowBytes = 0;

    void UseBigDocument(bool on);

    FilterRecord record{};
    BigDocumentStruct big{};
    HandleProcs procs{};
    PIDescriptorParameters parameters{};
    // One basic suite for the process: the plug-in keeps its pointer until
    // it is unloaded.
    static SPBasicSuite basic;
    unsigned char errorString[256]{};
    ReadImageDocumentDesc document{};
    intptr_t dataWord = 0;

    // Error injection: a suite call's name to the error it returns.
    std::map<std::string, int> failures;
    bool refuseDescriptorSuite = false;
    bool refuseChannelPorts = false;
    OSErr advanceStateError = 0;

    // Counters.
    int newHandleCalls = 0;
    int lockHandleCalls = 0;
    int disposeHandleCalls = 0;
    int colorServiceCalls = 0;
    std::vector<uint32_t> allocations;
    std::vector<VRect> inRects, outRects;

    // The client's allocator: records each size and fills the block with
    // this byte.
    static void* Allocate(uint32_t bytes);
    uint8_t allocationFill = 0;
    bool allocatorFails = false;

    // The fixed CMYK formula of the colour services.
    static void CmykToRgb(const int16_t cmyk[4], int16_t rgb[3]);

    std::map<Handle, Descriptor> descriptors;  // descriptor handles
    std::vector<Descriptor*> liveDescriptors;
    std::vector<void*> clientBlocks;
    std::vector<ReadChannelDesc*> channelDescs;

    // Host handles: the host's handle shape (a master pointer to a block).
    Handle NewHostHandle(int32_t size);
    void DisposeHostHandle(Handle h);

private:
    static TestHost* s_current;
    void BuildChannelList();
};

PluginMainProc LoadPlugin();

}  // namespace testhost
