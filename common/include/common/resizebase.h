#pragma once
// A resize run: carries one job through one resize into an output. This
// holds what the engine accessors bind to: the job, the encoder, the
// output scan line, an optional in-memory target and the result and abort
// flags, which worker threads poll while the owner may set them.

#include <atomic>
#include <cstdint>
#include <thread>

#include "basalt/geometry.h"
#include "basalt/pixelformat.h"

namespace basalt {
class IxaImage;
}
namespace codec {
class FormatEncoder;
class ScanLine;
}
namespace basalt {
class IxaFile;
}
namespace gfx {
class ImageAccessor;
}
class FilterDoc;
class Filter;

class ResizeBase {
public:
    ResizeBase();
    virtual ~ResizeBase();
    ResizeBase(const ResizeBase&) = delete;
    ResizeBase& operator=(const ResizeBase&) = delete;

    // The scan line a result row is converted into before it goes to the
    // encoder; in-memory subclasses point it at that row of their target.
    virtual codec::ScanLine* GetOutputScanLine(int32_t row);

    // Runs the job: inline on the calling thread, or on a thread of its own
    // (then Wait or Abort ends it). The outcome is GetResult.
    void Start(FilterDoc* job, bool threaded);
    // Waits for a threaded run's end.
    void Wait();
    // Fails the run and waits for its thread; a second call does nothing.
    void Abort();
    bool IsFinished() const { return m_finished.load(); }

    virtual bool UsesPreviewCache() const = 0;
    virtual basalt::PixelFormat GetOutputPixelFormat();
    // Called on the run's thread when the run ended, for every outcome.
    virtual void OnFinished() {}

    // Polled by the methods before each row or block.
    bool IsAborted() const { return m_abort.load(std::memory_order_relaxed); }
    bool GetResult() const { return m_result.load(std::memory_order_relaxed); }
    // A failed output write: the run fails and the method stops at its
    // next abort test.
    void FailOutput();

    FilterDoc* GetJob() const { return m_job; }
    codec::FormatEncoder* GetEncoder() const { return m_encoder; }
    basalt::IxaImage* GetTargetImage() const { return m_targetImage; }

protected:
    virtual bool Prepare() { return true; }
    // After the encoder was closed: finishes or removes the output.
    virtual void DoProcessCleanUp() = 0;
    // File output: creates the output file the encoder writes to; null on
    // failure (reported).
    virtual basalt::IxaFile* CreateOutputFile(uint32_t typeCode) = 0;

    bool DoProcess();
    bool DoProcessInit();
    void ReleaseOutput();

    FilterDoc* m_job = nullptr;
    gfx::ImageAccessor* m_sourceAccessor = nullptr;
    gfx::ImageAccessor* m_destAccessor = nullptr;
    Filter* m_method = nullptr;
    basalt::RectF m_sourceRect;
    basalt::Rect m_destRect{0, 0, 0, 0};
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    codec::FormatEncoder* m_encoder = nullptr;
    codec::ScanLine* m_scanLine = nullptr;
    basalt::IxaImage* m_targetImage = nullptr;
    std::atomic<bool> m_result{true};
    std::atomic<bool> m_abort{false};
};
