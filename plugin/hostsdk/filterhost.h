// The host side of the filter plug-in interface, as far as this plug-in uses
// it: selectors, the filter and about records, handle procedures, the basic
// suite, the action-descriptor and channel-ports suites, document and channel
// descriptions and the colour-services record. Written for this project from
// what the plug-in needs; both the plug-in and the test host build on it.
#pragma once

#include <cstdint>

extern "C" {

typedef int16_t OSErr;
typedef int32_t SPErr;
typedef int32_t Fixed;  // 16.16
typedef unsigned char* Ptr;
typedef char** Handle;

// Four-character code: the characters from the most significant byte down.
constexpr int32_t FourCharCode(const char (&c)[5])
{
    // Packs the four characters with the first in the top byte, so "abcd" gives 0x61626364. Bytes
    // are taken as unsigned, so characters above 0x7F do not sign-extend.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(c[3])));
}

// Selector values passed as the first argument of PluginMainProc; the numbers are part of the
// interface and must not change.
enum FilterSelector : int16_t {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

// Points and rectangles hold the vertical coordinate first. The 16-bit forms are the
// FilterRecord's own; the 32-bit forms belong to BigDocumentStruct and channel reads.
struct Point16 { int16_t v, h; };
struct Rect16 { int16_t top, left, bottom, right; };
struct VPoint { int32_t v, h; };
struct VRect { int32_t top, left, bottom, right; };

// Basic suite: hands out the other suites by name and version.
struct SPBasicSuite {
    // The suite table comes back through the third argument, looked up by its name and version.
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
};

typedef Handle (*NewPIHandleProc)(int32_t size);
typedef void (*DisposePIHandleProc)(Handle h);
typedef int32_t (*GetPIHandleSizeProc)(Handle h);
typedef OSErr (*SetPIHandleSizeProc)(Handle h, int32_t newSize);
typedef Ptr (*LockPIHandleProc)(Handle h, unsigned char moveHigh);
typedef void (*UnlockPIHandleProc)(Handle h);

// Field order and sizes mirror the host's record; the last two entries are void* placeholders that
// keep the layout without typed signatures.
struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    void* recoverSpaceProc;
    void* disposeRegularHandleProc;
};

// Opaque to the plug-in: a descriptor is made, read, written and freed through
// ActionDescriptorSuite.
typedef struct OpaqueDescriptor* PIActionDescriptor;
typedef int32_t DescriptorKeyID;
typedef int32_t DescriptorEnumTypeID;
typedef int32_t DescriptorEnumID;

// Couples the play and record flags with the descriptor handle; HandleToDescriptor and AsHandle
// convert between that handle and a PIActionDescriptor.
struct PIDescriptorParameters {
    int16_t descriptorParametersVersion;
    int16_t playInfo;
    int16_t recordInfo;
    Handle descriptor;  // the action descriptor as a host handle, or null
};

// This name, with kActionDescriptorSuiteVersion, is the pair given to AcquireSuite.
constexpr const char* kActionDescriptorSuiteName = "df135115-c769-11d0-8079-00c04fd7ec47";
constexpr int32_t kActionDescriptorSuiteVersion = 2;

struct ActionDescriptorSuite {
    OSErr (*Make)(PIActionDescriptor* descriptor);
    OSErr (*Free)(PIActionDescriptor descriptor);
    OSErr (*HandleToDescriptor)(Handle handle, PIActionDescriptor* descriptor);
    OSErr (*AsHandle)(PIActionDescriptor descriptor, Handle* handle);
    OSErr (*HasKey)(PIActionDescriptor descriptor, DescriptorKeyID key, unsigned char* hasKey);
    OSErr (*GetEnumerated)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID* type,
                           DescriptorEnumID* value);
    OSErr (*PutEnumerated)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorEnumTypeID type,
                           DescriptorEnumID value);
    OSErr (*GetDataLength)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* length);
    OSErr (*GetData)(PIActionDescriptor descriptor, DescriptorKeyID key, void* data);
    OSErr (*PutData)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t length, void* data);
};

typedef struct OpaqueChannelPort* PIChannelPort;

// Describes the caller's destination buffer for ReadPixelsFromLevel: its start, its row and column
// strides, its starting bit and its depth.
struct PixelMemoryDesc {
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
};

constexpr const char* kChannelPortsSuiteName = "Photoshop ChannelPorts Suite for Plug-ins";
constexpr int32_t kChannelPortsSuiteVersion = 3;

// Both calls return an SPErr; CanRead answers through its unsigned char out parameter.
struct ChannelPortsSuite {
    SPErr (*CanRead)(PIChannelPort port, unsigned char* canRead);
    SPErr (*ReadPixelsFromLevel)(PIChannelPort port, int32_t level, const VRect* rect,
                                 const PixelMemoryDesc* destination);
};

// Channels form singly linked lists through next, each node with its own port, bounds and depth.
struct ReadChannelDesc {
    int32_t minVersion;
    int32_t maxVersion;
    ReadChannelDesc* next;
    PIChannelPort port;
    VRect bounds;
    int32_t depth;
};

// Reached through FilterRecord::documentInfo; each ReadChannelDesc pointer heads a linked list of
// that kind of channel.
struct ReadImageDocumentDesc {
    int32_t minVersion;
    int32_t maxVersion;
    int32_t imageMode;
    int32_t depth;
    VRect bounds;
    ReadChannelDesc* mergedCompositeChannels;
    ReadChannelDesc* mergedTransparency;
    ReadChannelDesc* alphaChannels;
};

// Image modes of the host.
enum HostImageMode : int16_t {
    plugInModeBitmap = 0, plugInModeGrayScale = 1, plugInModeIndexedColor = 2, plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4, plugInModeHSLColor = 5, plugInModeHSBColor = 6, plugInModeMultichannel = 7,
    plugInModeDuotone = 8, plugInModeLabColor = 9, plugInModeGray16 = 10, plugInModeRGB48 = 11,
    plugInModeLab48 = 12, plugInModeCMYK64 = 13, plugInModeDeepMultichannel = 14, plugInModeDuotone16 = 15,
    plugInModeRGB96 = 16, plugInModeGray32 = 17
};

// Colour spaces of the colour services.
enum HostColorSpace : int16_t {
    // Numbers of the colour spaces named in ColorServicesInfo's sourceSpace and resultSpace.
    plugIncolorServicesRGBSpace = 0, plugIncolorServicesHSBSpace = 1, plugIncolorServicesCMYKSpace = 2,
    plugIncolorServicesLabSpace = 3, plugIncolorServicesGraySpace = 4, plugIncolorServicesHSLSpace = 5
};

// Selector for a conversion between colour spaces, stored in ColorServicesInfo::selector.
constexpr int16_t plugIncolorServicesConvertColor = 1;

// Filled with infoSize, selector and the two spaces, then passed to ColorServicesProc; the results
// are read back from colorComponents.
struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    unsigned char resultGamutInfoValid;
    unsigned char resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    void* selectorParameter;
};
// With 8-byte pointers, 12 bytes of numbers pad to 16, two pointers reach 32, four components
// reach 40 and two more pointers reach 56. With 4-byte pointers the size differs and the build
// stops here.
static_assert(sizeof(ColorServicesInfo) == 56, "the colour-services record is 56 bytes");

typedef OSErr (*AdvanceStateProc)(void);
typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

// 32-bit copies of the FilterRecord's 16-bit sizes and rectangles, for coordinates that do not fit
// in int16_t.
struct BigDocumentStruct {
    int32_t PluginUsing32BitCoordinates;
    VPoint imageSize32;
    VRect filterRect32;
    VRect inRect32;
    VRect outRect32;
    VRect maskRect32;
    VPoint floatCoord32;
    VPoint wholeSize32;
};

// Field order and sizes must match the host's record exactly, since the plug-in reads it through
// this layout. inData and outData are walked with their row and column byte strides.
struct FilterRecord {
    int32_t serialNumber;
    int32_t maxSpace;
    Point16 imageSize;
    int16_t planes;
    Rect16 filterRect;
    Rect16 inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect16 outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    Rect16 maskRect;
    void* inData;
    int32_t inRowBytes;
    int32_t inColumnBytes;
    void* outData;
    int32_t outRowBytes;
    int32_t outColumnBytes;
    void* maskData;
    int32_t maskRowBytes;
    Fixed imageHRes;
    Fixed imageVRes;
    int16_t imageMode;
    int16_t depth;
    Point16 wholeSize;
    AdvanceStateProc advanceState;
    ColorServicesProc colorServices;
    HandleProcs* handleProcs;
    unsigned char* errorString;  // 256-byte length-prefixed string
    ReadImageDocumentDesc* documentInfo;
    SPBasicSuite* sSPBasic;
    // Through sSPBasic the plug-in acquires suites such as the descriptor and channel-ports suites
    // named above.
    PIDescriptorParameters* descriptorParameters;
    BigDocumentStruct* bigDocumentData;
};

// The record for filterSelectorAbout, carrying only platform data and the basic suite.
struct AboutRecord {
    void* platformData;
    SPBasicSuite* sSPBasic;
};

// The plug-in's entry: selector, the selector's record (an AboutRecord for
// the about selector, a FilterRecord otherwise), the host's data word for the
// plug-in, and the result.
typedef void (*PluginMainProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);

}  // extern "C"
