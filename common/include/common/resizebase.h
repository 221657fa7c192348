#pragma once
// A resize run: carries one job through one resize into an output (a file
// through the encoder of the job's output format, or an in-memory image).
// It takes a private copy of the job's method, lets it resample the whole
// image, closes the output and reports the outcome; while it runs it
// reports progress, can be paused, resumed and aborted, and estimates the
// remaining time.
//
// Threads: the main thread makes, pauses, resumes, aborts and destroys a
// run and receives the progress ticks; a threaded run executes on a thread
// of its own; an inline run executes on the thread that starts it. Flags
// that other threads poll are atomics.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include <wx/stopwatch.h>

#include "basalt/geometry.h"
#include "basalt/pixelformat.h"
#include "basalt/threadlock.h"
#include "common/timeleftestimator.h"
#include "common/txfilterhost.h"

namespace basalt {
class IxaImage;
class IxaFile;
}
namespace codec {
class FormatEncoder;
class ScanLine;
}
namespace gfx {
class ImageAccessor;
}
class EncoderThread;
class FilterDoc;
class Filter;
class FilterTimer;

class ResizeBase {
public:
    // threaded: Start runs the resize on a thread of its own. withTimer: a
    // progress timer reports progress every 250 ms (made on the main thread).
    explicit ResizeBase(bool threaded = false, bool withTimer = false);
    virtual ~ResizeBase();
    ResizeBase(const ResizeBase&) = delete;
    ResizeBase& operator=(const ResizeBase&) = delete;

    // The scan line a result row is converted into before it goes to the
    // encoder; in-memory subclasses point it at that row of their target.
    virtual codec::ScanLine* GetOutputScanLine(int32_t row);
    // Whether the run's thread was asked to stop.
    virtual bool TestDestroy();
    virtual bool UsesPreviewCache() const = 0;
    virtual basalt::PixelFormat GetOutputPixelFormat();
    // The owner's hooks. OnStart from BeginRun; OnProgress on the main
    // thread (true stops the run with result false); OnStop inside Destroy;
    // OnFinished at the end of the run body on the run's own thread, for
    // every outcome - an owner with an interface must hand it over to the
    // main thread (queue an event) and never touch windows there.
    virtual void OnStart() {}
    virtual bool OnProgress(float progress, float completedPart);
    virtual void OnStop() {}
    virtual void OnFinished() {}

    // Called once before Start: restarts the clock and enables progress.
    void BeginRun();
    // Runs the job: inline (returns when done) or on the run's thread.
    void Start(FilterDoc* job, void* callerData);
    // Sets whether the run gets a thread, then Start(job, nullptr).
    void Start(FilterDoc* job, bool threaded);
    // Waits until a threaded run's body has ended (without stopping it).
    void Wait();
    bool IsFinished() const { return m_finished.load(); }

    // Asked by the methods before each row or block. An inline run on the
    // main thread also reports progress and lets the toolkit process
    // pending events here, at most every 100 ms.
    bool IsAborted();
    bool GetResult() const { return m_result.load(); }
    // The run wrote nothing on purpose (its target exists and the job says
    // skip): not a success, and not a failure either.
    bool WasSkipped() const { return m_skipped.load(); }
    // What the decoder found damaged in the source ("File truncated at byte
    // 5120"): the run wrote what could be read, and logged a warning naming
    // the file and the damage. Empty for a clean source. Read it once the
    // run has finished.
    const std::string& GetSourceDamage() const { return m_sourceDamage; }
    // A failed output write: the run fails and the method stops at its
    // next abort test.
    void FailOutput();

    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused.load(); }
    // The thread-count preference the run was made with; 0 = automatic.
    int GetThreadPreference() const { return m_threadPreference; }
    // Fails the run and waits for its thread's end; a second call (or a call
    // after the run failed by itself) does nothing.
    void Abort();
    // Ends the run and deletes the object; owners end every run with it.
    // A heap object only; a second call does nothing.
    void Destroy();

    // Milliseconds since BeginRun, pauses excluded.
    int64_t GetElapsedTime() const;
    // Milliseconds left; 0 while unknown.
    int64_t GetEstimatedTimeLeft();
    // Asks the method copy for its progress and hands it to OnProgress.
    void UpdateProgress();

    FilterDoc* GetJob() const { return m_job; }
    void* GetCallerData() const { return m_callerData; }
    codec::FormatEncoder* GetEncoder() const { return m_encoder; }
    EncoderThread* GetEncoderThread() const { return m_encoderThread; }
    basalt::IxaImage* GetTargetImage() const { return m_targetImage; }
    // The output pixels the in-memory target holds (empty without one).
    basalt::Rect GetTargetRect() const;
    FilterTimer* GetProgressTimer() const { return m_timer; }

protected:
    // Declines the run (result false, nothing opened) when false. In-memory
    // subclasses set the source and destination rectangles here.
    virtual bool Prepare() { return true; }
    // After the encoder was closed: finishes or removes the output.
    virtual void DoProcessCleanUp() = 0;
    // File output: creates the output file the encoder writes to; null on
    // failure (reported).
    virtual basalt::IxaFile* CreateOutputFile(uint32_t typeCode) = 0;

    bool DoProcess();
    bool DoProcessInit();
    void ReleaseOutput();
    // OnStop, the timer, the thread and the method copy go; the run fails.
    void Stop();
    // Stops and deletes a remaining thread (never from the thread itself).
    void EndThread();
    bool IsOnRunThread() const;
    // Takes the source's damage into the result once the output is written.
    void NoteSourceDamage(int64_t damageLoggedBefore);

    // Held for the run's lifetime: the processing library's filters exist
    // while any run does.
    txFilterRegistryRef m_registryRef;
    FilterDoc* m_job = nullptr;
    void* m_callerData = nullptr;
    gfx::ImageAccessor* m_sourceAccessor = nullptr;
    gfx::ImageAccessor* m_destAccessor = nullptr;
    codec::FormatEncoder* m_encoder = nullptr;
    codec::ScanLine* m_scanLine = nullptr;
    // Encodes a file output's rows beside the resampling (threaded runs).
    EncoderThread* m_encoderThread = nullptr;
    // Set by an in-memory subclass before the run; null for file output.
    basalt::IxaImage* m_targetImage = nullptr;
    bool m_deleting = false;
    basalt::RectF m_sourceRect;
    basalt::Rect m_destRect{0, 0, 0, 0};
    // Set by an in-memory subclass that renders part of the output: the
    // output pixels the method computes (empty: all of m_destRect), and the
    // output pixel the target image's first pixel shows.
    basalt::Rect m_region{0, 0, 0, 0};
    basalt::Point m_targetOrigin{0, 0};
    std::atomic<bool> m_abort{false};
    wxStopWatch m_stopwatch;
    std::atomic<int64_t> m_nextRefresh{0};
    std::atomic<bool> m_result{true};
    std::atomic<bool> m_skipped{false};
    std::string m_sourceDamage;
    TimeLeftEstimator m_timeLeft;
    // Made at the start of the resampling, deleted by Stop; guarded by the
    // run lock against the main thread's progress queries.
    Filter* m_method = nullptr;
    FilterTimer* m_timer = nullptr;
    basalt::IxaThreadLock m_runLock{"rb:f"};
    std::atomic<bool> m_paused{false};
    bool m_threaded;
    int m_threadPreference = 0;

private:
    class MyThread;
    void RunBody();

    std::atomic<MyThread*> m_thread{nullptr};
    std::atomic<bool> m_finished{false};
    std::mutex m_finishedMutex;
    std::condition_variable m_finishedSignal;
};
