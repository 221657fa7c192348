#pragma once
// A CombinedGfxFilter is one filter made of a graph of sub-filters. No
// intermediate image is stored: when a stage reads a row of an input that
// is another stage's output, the producing stage renders exactly that row
// into the reader's buffer. A combined filter and its graph belong to one
// thread.

#include <cstdint>

#include "basalt/geometry.h"
#include "basalt/pixelformat.h"
#include "basalt/ptrlist.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

class CombinedGfxFilter;
class SubFilterImageAccessor;

class SubFilterHost : public GfxFilterHost {
public:
    SubFilterHost(const char* descriptor, CombinedGfxFilter* parent);

    ImageAccessor* GetInputAccessor(int32_t input, int32_t threadIndex) override;
    bool QueryOption(int32_t a, int32_t b, int32_t c) override;
    void GetHostInfo(GfxHostInfo& out) override;
    ImageAccessor* GetResourceImage(const char* name, int32_t width, int32_t height,
                                    int32_t threadIndex = -1) override;
    ImageAccessor* AcquireSharedImage(const void* data, int32_t width, int32_t height, int32_t size,
                                      int32_t threadIndex = -1) override;
    void ReleaseSharedImage(ImageAccessor* accessor, int32_t threadIndex = -1) override;
    bool IsAborted() override;
    // Keeps the best fraction and folds the parent's progress when it grew.
    void ReportProgress(int32_t progressIndex, int32_t row, float fraction) override;
    ImageAccessor* GetInput(int32_t input, int32_t threadIndex) override;
    ImageAccessor* GetOutput(int32_t output, int32_t threadIndex) override;

    void SetSubFilter(GfxFilter* filter) { m_subFilter = filter; }
    GfxFilter* GetSubFilter() const { return m_subFilter; }
    void ResetProgress()
    {
        m_bestFraction = 0.0f;
        m_bestRow = 0;
    }
    float GetBestFraction() const { return m_bestFraction; }
    int32_t GetBestRow() const { return m_bestRow; }

private:
    GfxFilterHost* ParentHost() const;
    int32_t ParentThreadIndex() const;

    CombinedGfxFilter* m_parent;
    float m_bestFraction = 0.0f;
    int32_t m_bestRow = 0;
    GfxFilter* m_subFilter = nullptr;
    ImageAccessor* m_output = nullptr;
};

// What a sub-filter's write accessor writes into: the buffer of the reader
// that pulled the row.
class SubFilterWriteImageAccessor : public ImageAccessor {
public:
    explicit SubFilterWriteImageAccessor(SubFilterImageAccessor* owner) : m_owner(owner) {}

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) override;
    // Copies or converts into the target buffer, then forgets it.
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) override;
    int32_t GetFormatMatch(const basalt::PixelFormat& format) const override;

    // The reader's buffer, room for count pixels in the owner's format.
    void SetTarget(void* buffer, int32_t count)
    {
        m_target = buffer;
        m_targetCount = count;
    }

private:
    SubFilterImageAccessor* m_owner;
    void* m_target = nullptr;
    int32_t m_targetCount = 0;
};

// The output of one sub-filter as its consumers see it.
class SubFilterImageAccessor : public ImageAccessor {
public:
    explicit SubFilterImageAccessor(GfxFilter* producer);
    ~SubFilterImageAccessor() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    // The producer begins once every expected consumer has registered, over
    // the union of their rectangles.
    void AddUser(const basalt::Rect& rect, GfxFilter* filter) override;
    // The producer ends when its last consumer leaves.
    void RemoveUser(GfxFilter* filter) override;
    // Renders row y through the producer straight into dst.
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) override;
    int32_t GetFormatMatch(const basalt::PixelFormat& format) const override;

    void SetSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    bool m_autoSize = true;
    bool m_autoFormat = true;
    basalt::PixelFormat m_intermediateFormat;
    int32_t m_destImageWidth = 0;
    int32_t m_destImageHeight = 0;
    int32_t m_expectedConsumers = 0;

    SubFilterWriteImageAccessor* GetWriteAccessor() const { return m_writeAccessor; }
    GfxFilter* GetProducer() const { return m_producer; }
    const basalt::Rect& GetRequestedRect() const { return m_requested; }
    int32_t GetRegisteredConsumers() const { return m_registeredConsumers; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    SubFilterWriteImageAccessor* m_writeAccessor;
    GfxFilter* m_producer;
    basalt::Rect m_requested{0, 0, 0, 0};
    int32_t m_registeredConsumers = 0;
    bool m_producerBegun = false;
};

class CombinedGfxFilter : public GfxFilter {
public:
    struct SubFilterInfo {
        GfxFilter* filter = nullptr;  // owned, together with its host
        SubFilterHost* host = nullptr;
        SubFilterImageAccessor* output = nullptr;  // owned
        float weight = 0.0f;
        bool used = false;
        ~SubFilterInfo();
    };
    struct ConnectionInfo {
        GfxFilter* source = nullptr;  // null: a combined-filter input feeds the destination
        int32_t sourceInput = 0;
        GfxFilter* destination = nullptr;  // a sub-filter, or the combined filter itself
        int32_t destinationInput = 0;
    };

    CombinedGfxFilter(GfxFilterHost* host, int32_t threadIndex);
    ~CombinedGfxFilter() override;

    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest) override;
    // Called before every run: set the sub-filters' parameters, connections
    // and image sizes for that run.
    virtual void BuildSubFilters();

    GfxFilter* AddSubFilter(const char* descriptor, GfxFilterFactory factory, float weight);
    void Connect(GfxFilter* source, GfxFilter* destination, int32_t destinationInput);
    void ConnectInput(int32_t input, GfxFilter* destination, int32_t destinationInput);
    void ClearConnections();
    void SetSubFilterImageSize(GfxFilter* subFilter, int32_t width, int32_t height);

    int32_t FindSubFilter(const GfxFilter* subFilter) const;  // -1 when absent
    // First connection into destination (and that input unless input is -1); -1 when absent.
    int32_t FindConnection(const GfxFilter* destination, int32_t input) const;
    SubFilterImageAccessor* GetSubFilterOutput(const GfxFilter* subFilter) const;
    const ConnectionInfo* GetConnection(int32_t index) const;
    int32_t GetSubFilterCount() const { return static_cast<int32_t>(m_subFilters.Count()); }
    SubFilterInfo* GetSubFilterInfo(int32_t index) const { return m_subFilters.Get(index); }

    // Called by a sub-filter host that stored a new best fraction.
    void FoldProgress();

protected:
    basalt::DynList<SubFilterInfo> m_subFilters;
    basalt::DynList<ConnectionInfo> m_connections;

private:
    void MarkUsed(const GfxFilter* filter);
    void RecountConsumers();
    GfxFilter* FinalStage() const;
    SubFilterHost* HostOf(const GfxFilter* filter) const;
};

}  // namespace gfx
