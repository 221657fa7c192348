/*
 * Tests the global progress functions by giving them a fake stopwatch and fake dialogs, so each
 * test runs on the shared clock g_now and checks what ends up in the shared log g_log. Each
 * fixture test begins an operation, moves g_now forward by hand, calls UpdateProgress and compares
 * the dialogs created and the values shown against a schedule. The disabled test is placed first
 * because the fixture's SetUp turns progress on, and it cannot be turned off again.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalprogress.h"
#include "support/testenv.h"

namespace {

// Fake clock in milliseconds that every FakeStopwatch reads; it moves only when a test assigns to
// it.
int64_t g_now = 0;

class FakeStopwatch : public GlobalProgress::Stopwatch {
public:
    // Keeps g_now at creation so TimeMs gives the time since then, e.g. created at 100000 and read
    // at 101500 gives 1500.
    FakeStopwatch() : m_start(g_now) {}
    int64_t TimeMs() const override { return g_now - m_start; }

private:
    int64_t m_start;
};

// What the dialogs were asked to show.
struct DialogLog {
    int made = 0;
    int alive = 0;
    wxString title;
    wxString message;
    int range = 0;
    bool canCancel = false;
    std::vector<int> shown;   // values; -1 for a pulse, with the time
    // Pushed together with shown, so times[i] is the g_now at which shown[i] was asked for.
    std::vector<int64_t> times;
    bool cancelled = false;
};

DialogLog g_log;

class FakeDialog : public GlobalProgress::Dialog {
public:
    FakeDialog() { ++g_log.alive; }
    ~FakeDialog() override { --g_log.alive; }
    bool Update(int value, const wxString& message) override { return Show(value, message); }
    bool Pulse(const wxString& message) override { return Show(-1, message); }
    bool WasCancelled() const override { return g_log.cancelled; }

private:
    // Returns the opposite of g_log.cancelled, so setting that flag makes both Update and Pulse
    // report a cancel.
    bool Show(int value, const wxString& message)
    {
        g_log.shown.push_back(value);
        g_log.times.push_back(g_now);
        g_log.message = message;
        return !g_log.cancelled;
    }
};

// Neither factory captures anything; each new dialog adds to made and stores its constructor
// arguments, while alive follows the FakeDialog constructor and destructor.
void InstallFakes()
{
    GlobalProgress::SetStopwatchFactory([] { return std::make_unique<FakeStopwatch>(); });
    GlobalProgress::SetDialogFactory(
        [](const wxString& title, const wxString& message, int range, bool canCancel) {
            ++g_log.made;
            g_log.title = title;
            g_log.message = message;
            g_log.range = range;
            g_log.canCancel = canCancel;
            return std::make_unique<FakeDialog>();
        });
}

// Must stay the first test: the progress cannot be disabled again.
TEST(GlobalProgressDisabled, DoesNothingBeforeTheApplicationEnablesIt)
{
    InstallFakes();
    g_log = DialogLog();
    BeginProgress("Loading", true);
    EXPECT_FALSE(GlobalProgress::IsRunning());
    g_now = 5000;
    EXPECT_TRUE(UpdateProgress(0.5f));
    EXPECT_EQ(g_log.made, 0);
    EndProgress();
    EXPECT_FALSE(IsProgressCancelled());
}

class GlobalProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        commontest::EnsureToolkit();
        InstallFakes();
        GlobalProgress::Enable();
        // Ends any leftover operation before g_log is cleared, so a dialog destroyed here cannot
        // leave the new log with a negative alive count.
        EndProgress();
        g_log = DialogLog();
        g_now = 100000;
    }
    void TearDown() override { EndProgress(); }

    // Updates from start to end (relative to Begin) every step milliseconds.
    void UpdateEvery(int64_t step, int64_t start, int64_t end, float fraction)
    {
        const int64_t begin = g_now;
        // Times are offsets from the current g_now, and g_now is put back afterwards. For example,
        // step 300 from 0 to 5000 updates at 0, 300, …, 4800.
        for (int64_t t = start; t <= end; t += step) {
            g_now = begin + t;
            UpdateProgress(fraction);
        }
        g_now = begin;
    }
};

TEST_F(GlobalProgressTest, ShortOperationShowsNothing)
{
    BeginProgress("Opening", false);
    EXPECT_TRUE(GlobalProgress::IsRunning());
    // Every update falls before one second, so no dialog is created.
    UpdateEvery(100, 0, 999, 0.3f);
    EXPECT_EQ(g_log.made, 0);
    EndProgress();
    EXPECT_FALSE(GlobalProgress::IsRunning());
    g_now += 5000;
    EXPECT_TRUE(UpdateProgress(0.5f));
    EXPECT_EQ(g_log.made, 0);
}

TEST_F(GlobalProgressTest, DialogAfterOneSecond)
{
    BeginProgress("Decoding photo.jpg", true);
    g_now += 1500;
    EXPECT_TRUE(UpdateProgress(0.5f));
    ASSERT_EQ(g_log.made, 1);
    EXPECT_EQ(g_log.title, "Progress");
    // The dialog's range is 32000, so a fraction of 0.5 is shown as 16000.
    EXPECT_EQ(g_log.range, 32000);
    EXPECT_TRUE(g_log.canCancel);
    EXPECT_EQ(g_log.shown, std::vector<int>{16000});
    EXPECT_EQ(g_log.message, "Decoding photo.jpg");
    EXPECT_TRUE(GlobalProgress::HasDialog());
}

TEST_F(GlobalProgressTest, KnownProgressShowsOncePerSecond)
{
    BeginProgress("Scanning", false);
    const int64_t begin = g_now;
    UpdateEvery(300, 0, 5000, 0.25f);
    ASSERT_EQ(g_log.made, 1);
    std::vector<int64_t> when;
    for (int64_t t : g_log.times)
        when.push_back(t - begin);
    // Updates come every 300 ms, and they are shown only at least a second apart: 1200, 2400, 3600
    // and 4800. 0.25 of 32000 is 8000.
    EXPECT_EQ(when, (std::vector<int64_t>{1200, 2400, 3600, 4800}));
    EXPECT_EQ(g_log.shown.front(), 8000);
}

TEST_F(GlobalProgressTest, UnknownProgressPulsesTenTimesASecond)
{
    BeginProgress("Scanning", false);
    g_now += 1000;
    UpdateProgress(-1.0f);   // the dialog appears and pulses
    ASSERT_EQ(g_log.shown, std::vector<int>{-1});
    // After the pulse at 1000, calls every 30 ms with pulses at least 100 ms apart allow no more
    // than ten shown values.
    UpdateEvery(30, 30, 990, -1.0f);
    ASSERT_GE(g_log.times.size(), 9u);
    EXPECT_LE(g_log.times.size(), 10u);
    for (size_t i = 1; i < g_log.times.size(); ++i)
        EXPECT_GE(g_log.times[i] - g_log.times[i - 1], 100);
    for (int value : g_log.shown)
        EXPECT_EQ(value, -1);
}

TEST_F(GlobalProgressTest, CompletionClosesTheDialogAtOnce)
{
    BeginProgress("Adding files", false);
    g_now += 2000;
    UpdateProgress(0.9f);
    ASSERT_EQ(g_log.alive, 1);
    g_now += 10;
    EXPECT_TRUE(UpdateProgress(1.0f));
    EXPECT_EQ(g_log.alive, 0);
    EXPECT_FALSE(GlobalProgress::IsRunning());
    g_now += 3000;
    EXPECT_TRUE(UpdateProgress(0.5f));
    EXPECT_EQ(g_log.made, 1);
}

TEST_F(GlobalProgressTest, NewBeginRemovesTheDialog)
{
    BeginProgress("First", false);
    g_now += 1500;
    UpdateProgress(0.1f);
    ASSERT_EQ(g_log.alive, 1);
    // A new Begin restarts the one-second wait, so no dialog appears 500 ms later and a second one
    // appears at 1100 ms.
    BeginProgress("Second", false);
    EXPECT_EQ(g_log.alive, 0);
    EXPECT_TRUE(GlobalProgress::IsRunning());
    g_now += 500;
    UpdateProgress(0.2f);
    EXPECT_EQ(g_log.made, 1);
    g_now += 600;
    UpdateProgress(0.3f);
    EXPECT_EQ(g_log.made, 2);
    EXPECT_EQ(g_log.message, "Second");
}

TEST_F(GlobalProgressTest, CancelIsReported)
{
    BeginProgress("Opening batch", true);
    g_now += 1200;
    EXPECT_TRUE(UpdateProgress(0.1f));
    EXPECT_FALSE(IsProgressCancelled());
    g_log.cancelled = true;
    EXPECT_TRUE(IsProgressCancelled());
    g_now += 1000;
    EXPECT_FALSE(UpdateProgress(0.2f));
    EndProgress();
    EXPECT_FALSE(IsProgressCancelled());
}

TEST_F(GlobalProgressTest, WorkerThreadsChangeNothing)
{
    BeginProgress("Decoding", false);
    g_now += 5000;
    bool answer = false;
    // Calls from another thread return true, open no dialog, and do not end the operation even
    // with 1.0.
    std::thread worker([&answer] { answer = UpdateProgress(0.5f); });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(g_log.made, 0);
    std::thread ender([] { UpdateProgress(1.0f); });
    ender.join();
    EXPECT_TRUE(GlobalProgress::IsRunning());
}

} // namespace
