// The life of a resize run around the resampling: progress reports, the
// progress timer, pause and resume, abort and destroy, the time-left
// estimate, and where the owner's hooks are called.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

#include "basalt/thread.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filtertimer.h"
#include "common/interfaceservices.h"
#include "common/resizesavebase.h"
#include "common/timeleftestimator.h"
#include "common/txfilterhost.h"
#include "gfxlib/imageaccessor.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "support/jobfixture.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"

namespace fs = std::filesystem;

namespace {

// What the scripted method does: it keeps the run busy (asking whether to
// stop every millisecond) until the test lets it finish, and reports the
// progress the test sets.
struct Script {
    // Drives resize runs through their life around a scripted method whose progress and finish the
    // test controls through the shared g_script. ScriptedMethod polls IsAborted every millisecond
    // while hold is set, then writes uniform rows into the destination. ProbeRun counts its owner
    // hooks and can call test callbacks from OnProgress and OnStop. Threaded tests call BeginRun
    // then Start, pump the event loop so the progress timer fires, and end each run with Destroy.
    // TimeLeftEstimator is also checked on its own with fixed times. progress is the value
    // GetProgress hands to the run.
    std::atomic<float> progress{0.0f};
    // While true, Resample loops without writing. TearDown clears it so that a run left behind by
    // a failed assertion can end.
    std::atomic<bool> hold{true};
    std::atomic<bool> started{false};
    // Counts turns of the held loop, so tests can wait until the thread is inside Resample and can
    // see whether it stopped moving while paused.
    std::atomic<int> abortChecks{0};
    void Reset()
    {
        progress = 0.0f;
        hold = true;
        started = false;
        abortChecks = 0;
    }
};
// Read and written by the test thread, the run's thread and timer handlers, hence the atomics.
// SetUp resets it for each test.
Script g_script;

class ScriptedMethod : public Filter {
public:
    // No settings and no presets; everything the run sees comes from g_script.
    void InitSettingsAndPresets() override {}
    uint32_t GetCode() const override { return MethodCode("scrp"); }
    float GetProgress() const override { return g_script.progress; }
    Filter* NewInstance() const override { return new ScriptedMethod; }
    // Only the destination and the run are used; the source is never read. There are two abort
    // checks: one per turn while held, and one per output row after release.
    void Resample(gfx::ImageAccessor*, const basalt::RectF&, gfx::ImageAccessor* destination,
                  const basalt::Rect& destRect, ResizeBase* run, bool, int32_t) override
    {
        g_script.started = true;
        while (g_script.hold) {
            ++g_script.abortChecks;
            if (run->IsAborted())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const unsigned bytes = destination->GetPixelFormat().GetBytesPerPixel();
        // One row of width times bytes per pixel, every byte the same, written at each destination
        // row.
        std::vector<uint8_t> row(size_t(destRect.width) * bytes, 0x80);
        for (int y = 0; y < destRect.height; ++y) {
            if (run->IsAborted())
                return;
            destination->WritePixels(destRect.x, destRect.y + y, destRect.width, row.data(), nullptr);
        }
    }
    wxString GetDisplayName() const override { return "Scripted"; }
    wxString GetKey() const override { return "scripted"; }
};

// A save run that records what its owner hears.
class ProbeRun : public ResizeSaveBase {
public:
    // destroyed, when given, counts deletions so a test can see the object was deleted exactly
    // once.
    explicit ProbeRun(bool threaded, int* destroyed = nullptr) : ResizeSaveBase(threaded), m_destroyed(destroyed) {}
    ~ProbeRun() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    void OnStart() override { ++starts; }
    bool OnProgress(float progress, float) override
    {
        ++progressCalls;
        lastProgress = progress;
        // Returning true asks the run to stop; with no handler the run goes on.
        return onProgress ? onProgress(*this) : false;
    }
    void OnStop() override
    {
        ++stops;
        // Called after the stop count is raised, so a handler sees the current count.
        if (onStop)
            onStop(*this);
    }
    void OnFinished() override
    {
        // Records where the hook runs: the run's own thread for threaded runs, and the main thread
        // for an inline run started there.
        finishedOnMain = basalt::IxaThread::IsMainThread();
        ++finishes;
    }

    // Atomics because the hooks run on the run's thread or in a timer tick while the test reads
    // them.
    std::atomic<int> starts{0};
    std::atomic<int> progressCalls{0};
    std::atomic<int> stops{0};
    std::atomic<int> finishes{0};
    std::atomic<float> lastProgress{-1.0f};
    std::atomic<bool> finishedOnMain{false};
    std::function<bool(ProbeRun&)> onProgress;
    std::function<void(ProbeRun&)> onStop;

private:
    int* m_destroyed;
};

// Ends the test program when a run hangs, instead of hanging the test run.
class Watchdog {
public:
    // The thread waits up to seconds for the destructor's flag. On timeout it prints what hung and
    // aborts the process, so a deadlock fails the program instead of stalling it.
    explicit Watchdog(const char* what, int seconds = 60)
        : m_thread([this, what, seconds] {
              std::unique_lock<std::mutex> hold(m_mutex);
              // The predicate covers spurious wake-ups and a notify that comes before the wait
              // starts.
              if (!m_done.wait_for(hold, std::chrono::seconds(seconds), [this] { return m_finished; })) {
                  std::fprintf(stderr, "deadlock: %s\n", what);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            // The flag is set under the lock before notifying, so the waiting thread cannot miss
            // it. join ensures the thread is gone before the members it uses are destroyed.
            std::lock_guard<std::mutex> hold(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Runs the toolkit's event loop (which fires the progress timers) until
// done() or the limit; false at the limit.
bool PumpUntil(const std::function<bool()>& done, long limitMs = 20000)
{
    // A fresh event loop is made active for the pump, because timer events are delivered only
    // while some loop dispatches.
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    wxEventLoopActivator activate(loop.get());
    wxStopWatch clock;
    while (!done()) {
        if (clock.Time() > limitMs)
            return false;
        // At most 10 ms per turn, so done() is checked often.
        loop->DispatchTimeout(10);
    }
    return true;
}

void PumpFor(long milliseconds)
{
    wxStopWatch clock;
    // PumpUntil's limit is one second past the wanted time, so the clock condition ends the pump
    // and not the limit.
    PumpUntil([&] { return clock.Time() >= milliseconds; }, milliseconds + 1000);
}

bool WaitFor(const std::function<bool()>& done, int limitMs = 20000)
{
    // Polls without dispatching events, for conditions the run's thread sets. waited counts sleeps
    // rather than real time, so the limit is approximate.
    for (int waited = 0; !done(); waited += 2) {
        if (waited > limitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode, so the file holds exactly the text that TargetUntouchedAndNoPart compares.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

class ResizeProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The codec registry is shared across tests, so BMP is registered only when it is missing.
        if (!codec::FindCodecByExtension("bmp"))
            codec::RegisterCodec(codec::CreateBmpCodec);
        g_script.Reset();
        // Default preferences for each test, because some tests set their own.
        SetProcessingPreferences(ProcessingPreferences());
    }
    // Releases any method still held, so a thread left running cannot loop forever.
    void TearDown() override { g_script.hold = false; }

    // A 40 x 30 source resized to 52 x 39 into photo.bmp, whose existing
    // content is "original".
    FilterDoc* Job()
    {
        FilterDoc* job = f.NewJob();
        rawcodec::WritePatternFile(f.dir.Path("src.trw"), 40, 30, basalt::PixelFormat(basalt::PixelFormatBgr24));
        EXPECT_TRUE(job->LoadImage(f.dir.Path("src.trw"), ""));
        ScriptedMethod method;
        job->SetMethod(&method);
        job->SetWidth(SU_PIXELS, 52);
        job->SetHeight(SU_PIXELS, 39);
        job->SetOutputFormat("bmp");
        // The target already exists with known text. Action 2 overwrites it, and the abort tests
        // check that it was left as it was.
        WriteText(Target(), "original");
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(Target())));
        job->SetFileExistsAction(2);  // overwrite
        return job;
    }
    std::string Target() const { return f.dir.Path("photo.bmp"); }
    bool TargetUntouchedAndNoPart() const
    {
        // Any leftover file with a .part extension in the job directory counts as a touched
        // target.
        for (const auto& entry : fs::directory_iterator(f.dir.Root()))
            if (entry.path().extension() == ".part")
                return false;
        return commontest::ReadWholeFile(Target()) == "original";
    }

    commontest::JobFixture f;
};

}  // namespace

TEST(TimeLeftEstimator, FollowsTheAveragedRate)
{
    // Times in ms, progress as binary fractions so the rates are exact.
    struct Step {
        int64_t now;
        double progress;
        int64_t expected;
        const char* why;
    };
    const Step steps[] = {
        {500, 0.0, 0, "the first call only starts the measurement"},
        {1000, 0.125, 0, "one rate (8000 ms per run) is not averaged yet"},
        {2000, 0.25, 7000, "average 8000: 8000 x 0.75 + 1000"},
        {2000, 0.25, 0, "no time passed"},
        {2500, 0.25 + 1e-6, 0, "progress moved by no more than 1e-5"},
        {4000, 0.5, 5000, "rate 6000 from the last sample, at an odd slot: average kept, 8000 x 0.5 + 1000"},
        {4500, 0.625, 3437, "rates 8000, 8000, 6000, 4000 average 6500: 6500 x 0.375 = 2437.5, + 1000"},
        {5000, 0.5, 0, "progress going back gives no estimate"},
        {5000, 1.0, 0, "nothing left"},
    };
    // One estimator fed in order: each step depends on the samples kept from the steps before.
    TimeLeftEstimator estimator;
    for (const Step& s : steps)
        EXPECT_EQ(estimator.Estimate(s.now, s.progress), s.expected) << s.why;

    estimator.Reset();
    EXPECT_EQ(estimator.Estimate(9000, 0.5), 0) << "after a reset the measurement starts again";
}

TEST(TimeLeftEstimator, RateIsTruncatedAndAveragedWithIntegerDivision)
{
    TimeLeftEstimator estimator;
    // Time 0 with no progress only starts the measurement.
    estimator.Estimate(0, 0.0);
    EXPECT_EQ(estimator.Estimate(1, 0.375), 0);  // rate 1 / 0.375 = 2.67 -> 2 (odd slot)
    // Rate 1 / 0.125 = 8; average (2 + 8) / 2 = 5; 5 x 0.5 = 2.5 -> 2; + 1000.
    EXPECT_EQ(estimator.Estimate(2, 0.5), 1002);
    // Rates 2, 8, 8, 8: 26 / 4 = 6 in whole milliseconds; 6 x 0.25 = 1.5 -> 1.
    EXPECT_EQ(estimator.Estimate(3, 0.625), 1001);  // odd slot: average 5 kept, 5 x 0.375 -> 1
    EXPECT_EQ(estimator.Estimate(4, 0.75), 1001);
    // Nearly done: 6 x 0.125 truncates to 0, which means unknown.
    EXPECT_EQ(estimator.Estimate(5, 0.875), 0);
}

TEST_F(ResizeProgress, TimeLeftOfARunningRun)
{
    auto* run = new ProbeRun(true);
    EXPECT_EQ(run->GetEstimatedTimeLeft(), 0) << "no method copy before the run";
    // BeginRun comes before Start and fires OnStart once.
    run->BeginRun();
    run->Start(Job(), nullptr);
    // Waits until Resample is running, so the estimates below see the method's progress.
    ASSERT_TRUE(WaitFor([] { return g_script.started.load(); }));

    EXPECT_EQ(run->GetEstimatedTimeLeft(), 0) << "first call";
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(run->GetEstimatedTimeLeft(), 0) << "no progress";
    g_script.progress = 0.1f;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    run->GetEstimatedTimeLeft();  // the first rate alone gives no average yet
    // Each turn first moves progress while time passes, which gives at least 1001. It then leaves
    // progress where it is, which gives 0, as in the estimator's own test.
    for (float progress : {0.2f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        g_script.progress = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_GE(run->GetEstimatedTimeLeft(), 1001) << progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(run->GetEstimatedTimeLeft(), 0) << "stalled at " << progress;
    }
    // Releases the method so the run can finish; Wait returns once its thread has ended.
    g_script.hold = false;
    run->Wait();
    EXPECT_TRUE(run->GetResult());
    run->Destroy();
}

TEST_F(ResizeProgress, TimerReportsTheMethodsProgressOnlyWhileResampling)
{
    auto* run = new ProbeRun(true);
    ASSERT_NE(run->GetProgressTimer(), nullptr) << "a threaded save run has a progress timer";
    run->BeginRun();
    EXPECT_EQ(run->starts, 1);
    run->Start(Job(), nullptr);
    g_script.progress = 0.25f;
    ASSERT_TRUE(PumpUntil([&] { return run->progressCalls > 0; }));
    // The first report already carries 0.25, because the method reports only g_script.progress.
    EXPECT_EQ(run->lastProgress, 0.25f);
    EXPECT_FALSE(run->finishedOnMain);

    g_script.hold = false;
    ASSERT_TRUE(PumpUntil([&] { return run->IsFinished(); }));
    // The timer is detached once the run finishes, so three more intervals of pumping bring no
    // further report.
    EXPECT_FALSE(run->GetProgressTimer()->IsAttached());
    const int calls = run->progressCalls;
    PumpFor(3 * FilterTimer::kIntervalMs);
    EXPECT_EQ(run->progressCalls, calls) << "no report after the resampling";

    EXPECT_TRUE(run->GetResult());
    EXPECT_EQ(run->finishes, 1);
    EXPECT_FALSE(run->finishedOnMain) << "OnFinished runs on the run's own thread";
    run->Destroy();
}

TEST_F(ResizeProgress, PauseFreezesTheClockTheThreadAndTheTimer)
{
    auto* run = new ProbeRun(true);
    run->BeginRun();
    run->Start(Job(), nullptr);
    ASSERT_TRUE(WaitFor([] { return g_script.abortChecks > 5; }));

    run->Resume();  // not paused: nothing to resume
    run->Pause();
    run->Pause();  // a second pause changes nothing; one Resume ends it
    EXPECT_TRUE(run->IsPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread reaches its next check
    const int64_t elapsed = run->GetElapsedTime();
    const int checks = g_script.abortChecks;
    const int calls = run->progressCalls;
    // Paused for three timer intervals: elapsed time, the abort-check counter and the progress
    // reports all stay as they were.
    PumpFor(3 * FilterTimer::kIntervalMs);
    EXPECT_EQ(run->GetElapsedTime(), elapsed);
    EXPECT_EQ(g_script.abortChecks, checks) << "the run's thread is held";
    EXPECT_EQ(run->progressCalls, calls) << "the timer reports nothing while paused";

    run->Resume();
    EXPECT_FALSE(run->IsPaused());
    // After Resume, both the thread and the timer move again.
    ASSERT_TRUE(PumpUntil([&] { return run->progressCalls > calls && g_script.abortChecks > checks; }));
    EXPECT_GT(run->GetElapsedTime(), elapsed);

    g_script.hold = false;
    run->Wait();
    EXPECT_TRUE(run->GetResult());
    run->Destroy();
}

TEST_F(ResizeProgress, TheOwnerCanStopTheRunFromItsProgressHandler)
{
    // The handler runs on the main thread inside a timer tick; aborting
    // there waits for the run's thread, which must still be able to end.
    struct Case {
        const char* what;
        std::function<bool(ProbeRun&)> handler;
    };
    const Case cases[] = {
        {"handler answers stop", [](ProbeRun&) { return true; }},
        {"handler aborts the run",
         [](ProbeRun& run) {
             run.Abort();
             return false;
         }},
    };
    for (const Case& c : cases) {
        g_script.Reset();
        auto* run = new ProbeRun(true);
        // Installed before Start, so the first timer tick already calls it.
        run->onProgress = c.handler;
        run->BeginRun();
        run->Start(Job(), nullptr);
        {
            Watchdog watchdog(c.what);
            ASSERT_TRUE(PumpUntil([&] { return run->IsFinished(); })) << c.what;
            // The run has finished either way, so this Abort on a finished run returns without
            // waiting.
            run->Abort();
        }
        EXPECT_FALSE(run->GetResult()) << c.what;
        EXPECT_EQ(run->finishes, 1) << c.what;
        // A stopped save leaves the existing target as it was and no leftover file.
        EXPECT_TRUE(TargetUntouchedAndNoPart()) << c.what;
        run->Destroy();
    }
}

TEST_F(ResizeProgress, AbortFromTheMainThreadDuringTheResampling)
{
    auto* run = new ProbeRun(true);
    run->BeginRun();
    run->Start(Job(), nullptr);
    // Several checks first, so the thread is inside the held loop when Abort comes.
    ASSERT_TRUE(WaitFor([] { return g_script.abortChecks > 3; }));
    {
        Watchdog watchdog("abort during the resampling");
        // Abort blocks until the thread has ended; the watchdog turns a hang here into a process
        // abort.
        run->Abort();
    }
    EXPECT_TRUE(run->IsFinished()) << "Abort waits for the run's end";
    EXPECT_FALSE(run->GetResult());
    EXPECT_EQ(run->finishes, 1);
    EXPECT_TRUE(TargetUntouchedAndNoPart());
    run->Destroy();
}

TEST_F(ResizeProgress, AbortAndDestroyAreOnce)
{
    {
        // A second Abort finds the flag set and returns at once.
        auto* run = new ProbeRun(true);
        run->BeginRun();
        run->Start(Job(), nullptr);
        ASSERT_TRUE(WaitFor([] { return g_script.started.load(); }));
        Watchdog watchdog("abort twice");
        run->Abort();
        run->Abort();
        EXPECT_FALSE(run->GetResult());
        EXPECT_EQ(run->finishes, 1);
        run->Destroy();
    }
    {
        // Aborting a paused run wakes it first.
        g_script.Reset();
        auto* run = new ProbeRun(true);
        run->BeginRun();
        run->Start(Job(), nullptr);
        ASSERT_TRUE(WaitFor([] { return g_script.abortChecks > 3; }));
        // After Pause the thread is given time to block at its next check, so Abort meets a held
        // thread.
        run->Pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Watchdog watchdog("abort while paused");
        run->Abort();
        EXPECT_TRUE(run->IsFinished());
        EXPECT_FALSE(run->GetResult());
        run->Destroy();
    }
    {
        // Destroy while the run is still resampling (no Abort first), and
        // a Destroy from within the owner's stop hook: one stop, one delete.
        g_script.Reset();
        int destroyed = 0;
        auto* run = new ProbeRun(true, &destroyed);
        int stops = 0;
        // The hook records the stop count and calls Destroy again from inside the first Destroy's
        // stop.
        run->onStop = [&stops](ProbeRun& self) {
            stops = self.stops;
            self.Destroy();
        };
        run->BeginRun();
        run->Start(Job(), nullptr);
        ASSERT_TRUE(WaitFor([] { return g_script.abortChecks > 3; }));
        Watchdog watchdog("destroy a running run");
        // stops 1 and destroyed 1: the nested Destroy neither stops nor deletes a second time.
        run->Destroy();
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(TargetUntouchedAndNoPart());
    }
}

TEST_F(ResizeProgress, InlineRunsReportProgressThemselvesOnlyOnTheMainThread)
{
    // An inline run on the main thread has no timer: its abort checks
    // report progress (at most every 100 ms) and keep the toolkit's events
    // flowing. Inline runs on other threads leave that to their owner.
    struct Case {
        const char* what;
        bool onMainThread;
    };
    for (const Case& c : {Case{"main thread", true}, Case{"render thread", false}}) {
        g_script.Reset();
        // A stack object: this inline run is not passed to Destroy.
        ProbeRun run(false);
        EXPECT_EQ(run.GetProgressTimer(), nullptr);
        run.BeginRun();
        g_script.progress = 0.5f;
        // Releases the method after 450 ms from another thread, because an inline Start does not
        // return until the run ends.
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(450));
            g_script.hold = false;
        });
        FilterDoc* job = Job();
        if (c.onMainThread) {
            run.Start(job, nullptr);
        } else {
            // Start on a thread of its own, joined before the checks.
            std::thread render([&] { run.Start(job, nullptr); });
            render.join();
        }
        release.join();
        EXPECT_TRUE(run.GetResult()) << c.what;
        if (c.onMainThread) {
            EXPECT_GE(run.progressCalls, 1) << c.what;
            // At most one report per 100 ms of elapsed time, plus one.
            EXPECT_LE(run.progressCalls, run.GetElapsedTime() / 100 + 1) << c.what;
            EXPECT_EQ(run.lastProgress, 0.5f);
            EXPECT_TRUE(run.finishedOnMain);
        } else {
            EXPECT_EQ(run.progressCalls, 0) << c.what;
        }
        EXPECT_EQ(run.finishes, 1) << c.what;
    }
}

TEST_F(ResizeProgress, OnFinishedHearsEveryOutcome)
{
    struct Case {
        const char* what;
        int fileExistsAction;
        bool expected;
        bool skipped;
        size_t messages;  // a skip says so
    };
    // Action 2 overwrites the target. Action 0 makes the run skip it, give a false result and log
    // one message.
    const Case cases[] = {{"written", 2, true, false, 0}, {"skipped", 0, false, true, 1}};
    for (const Case& c : cases) {
        g_script.Reset();
        // Not held, so the method finishes at once and Wait returns promptly.
        g_script.hold = false;
        auto* run = new ProbeRun(true);
        FilterDoc* job = Job();
        job->SetFileExistsAction(c.fileExistsAction);
        commontest::LogCapture log;
        run->BeginRun();
        run->Start(job, nullptr);
        run->Wait();
        wxLog::FlushActive();  // the run thread's messages come out through the main thread
        EXPECT_EQ(run->GetResult(), c.expected) << c.what;
        EXPECT_EQ(run->finishes, 1) << c.what;
        // Only the skip case reports WasSkipped; a written file does not.
        EXPECT_EQ(run->WasSkipped(), c.skipped) << c.what;
        EXPECT_EQ(log.records.size(), c.messages) << c.what << ": " << log.Joined();
        run->Destroy();
    }
}

namespace {
// The navigator's run is a plain ResizeBase.
class PreviewRun : public ResizeBase {
public:
    // A run that is not a save: the test below expects it to take the preview preferences.
    bool UsesPreviewCache() const override { return true; }

protected:
    void DoProcessCleanUp() override {}
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }
};
}  // namespace

TEST_F(ResizeProgress, ConstructionPublishesTheProcessingPreferences)
{
    // Preferences: preview threads, save threads, preview priority, save priority.
    struct Case {
        const char* what;
        ProcessingPreferences preferences;
        bool saveRun;
        int threads;
        int priority;
    };
    const Case cases[] = {
        {"preview, automatic threads", {0, 7, 3, 5}, false, -1, 3},
        {"preview, two threads", {2, 7, 5, 1}, false, 2, 5},
        {"save, automatic threads", {2, 0, 1, 5}, true, -1, 5},
        {"save, four threads", {0, 4, 5, 3}, true, 4, 3},
    };
    // Constructing the run is enough. A thread count of 0 shows as -1, and the priority is the one
    // for the run's kind: e.g. {0, 7, 3, 5} as a preview gives -1 threads and priority 3.
    for (const Case& c : cases) {
        SetProcessingPreferences(c.preferences);
        // Each run is destroyed at the end of its turn, before the next preferences are set.
        std::unique_ptr<ResizeBase> run;
        if (c.saveRun)
            run = std::make_unique<ProbeRun>(false);
        else
            run = std::make_unique<PreviewRun>();
        EXPECT_EQ(txFilterRegistry::GetWorkerThreadCount(), c.threads) << c.what;
        EXPECT_EQ(GetRenderThreadPriority(), c.priority) << c.what;
    }
}
