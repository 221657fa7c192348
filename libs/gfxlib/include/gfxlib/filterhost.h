#pragma once
// GfxFilterHost: the environment of one filter instance. It owns the
// filter's parsed descriptor and parameter block, hands out input accessors,
// reports progress and abort, and gives access to images shared by all
// hosts of the process (decoded images keyed by their data, and textures).

#include <cstdint>

#include "basalt/image.h"

namespace gfx {

class FilterDefinition;
class FilterParams;
class ImageAccessor;
class IxaImageAccessor;

// The record filled by GfxFilterHost::GetHostInfo.
struct GfxHostInfo {
    float first = 0.0f;
    float second = 0.0f;
    int32_t value = 0;
};

class GfxFilterHost {
public:
    explicit GfxFilterHost(const char* descriptor = nullptr);
    virtual ~GfxFilterHost();
    GfxFilterHost(const GfxFilterHost&) = delete;
    GfxFilterHost& operator=(const GfxFilterHost&) = delete;

    // threadIndex: -1 for a filter running alone.
    virtual ImageAccessor* GetInputAccessor(int32_t input, int32_t threadIndex);
    virtual ImageAccessor* GetOutputAccessor(int32_t output, int32_t threadIndex);
    // Host query without a role in this library: false.
    virtual bool QueryOption(int32_t a, int32_t b, int32_t c);
    // Host record without a role in this library: 0.5, 1.0, 31438.
    virtual void GetHostInfo(GfxHostInfo& out);
    // A texture ("textures\Canvas 1" ...) as a shared image of that size;
    // lives until the last host ends.
    virtual ImageAccessor* GetResourceImage(const char* name, int32_t width, int32_t height,
                                            int32_t threadIndex = -1);
    // One reference to the image decoded from data (size 0: data starts with
    // a 32-bit size), shared by all callers with the same data, width and height.
    virtual ImageAccessor* AcquireSharedImage(const void* data, int32_t width, int32_t height, int32_t size,
                                              int32_t threadIndex = -1);
    virtual void ReleaseSharedImage(ImageAccessor* accessor, int32_t threadIndex = -1);
    // A new opaque 32 bit ARGB image (the caller owns it): data decoded, or
    // 256 x 256 white; resized when width or height is given.
    virtual basalt::IxaImage* CreateImage(const void* data, int32_t width, int32_t height, int32_t size);
    virtual bool IsAborted();
    virtual void ReportProgress(int32_t progressIndex, int32_t row, float fraction);
    virtual void FilterFinished(int32_t progressIndex);
    // null: this host cannot decode.
    virtual basalt::IxaImage* DecodeImage(const void* data, int32_t size);
    virtual ImageAccessor* GetInput(int32_t input, int32_t threadIndex) = 0;
    virtual ImageAccessor* GetOutput(int32_t output, int32_t threadIndex);

    // Replaces the definition and redefines the parameters; earlier values are lost.
    void SetFilterDefinition(const char* descriptor);
    FilterDefinition* GetDefinition() const { return m_definition; }
    FilterParams& GetParams() const { return *m_params; }
    bool GetLineDelivery() const { return m_lineDelivery; }
    void SetLineDelivery(bool lineDelivery) { m_lineDelivery = lineDelivery; }

    // The base forms of the shared-image operations, which also give the
    // entry's index in the process-wide image list (for per-thread tables).
    ImageAccessor* AcquireSharedImageEntry(const void* data, int32_t width, int32_t height, int32_t size,
                                           int32_t* index);
    ImageAccessor* GetResourceImageEntry(const char* name, int32_t width, int32_t height, int32_t* index);
    // Drops n references; true when that deleted the shared image. An
    // accessor no entry holds is ignored (false).
    static bool ReleaseSharedImageCount(ImageAccessor* accessor, int32_t n);

protected:
    FilterDefinition* m_definition = nullptr;
    FilterParams* m_params = nullptr;
    bool m_lineDelivery = true;
};

}  // namespace gfx
