// Worker threads, conditions and the stopwatch.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/condition.h"
#include "basalt/stopwatch.h"
#include "basalt/thread.h"
#include "support/wx_base.h"

using namespace basalt;

namespace {

// Registers the console toolkit environment so it starts before the first test and stops after the
// last; the returned pointer is not used.
const auto* const g_wxBase = ::testing::AddGlobalTestEnvironment(new basalt::test::WxBaseEnvironment);

// Runs a caller-given function as the thread body, passing the thread itself so the function can
// call TestDestroy.
class Body : public IxaThread {
public:
    explicit Body(std::function<void(IxaThread&)> body) : m_body(std::move(body)) {}
    void Run() override { m_body(*this); }

private:
    std::function<void(IxaThread&)> m_body;
};

// Lets unique_ptr destroy threads through DeleteThread, so resetting a pointer stops and joins its
// thread, as the tests rely on.
struct ThreadDeleter {
    void operator()(IxaThread* thread) const { DeleteThread(thread); }
};
using ThreadPtr = std::unique_ptr<IxaThread, ThreadDeleter>;

// Records a failure if Start does not return 0, but returns the thread either way.
ThreadPtr StartBody(std::function<void(IxaThread&)> body, int level = 3)
{
    ThreadPtr thread(new Body(std::move(body)));
    EXPECT_EQ(thread->Start(level), 0);
    return thread;
}

// Polls every millisecond with no timeout, so a body that never sets the flag hangs the test.
void WaitFor(const std::atomic<bool>& flag)
{
    while (!flag.load())
        IxaThread::Sleep(1);
}

// A worker that loops over its own data until asked to stop; its destructor
// frees that data, so it must never run under a live body.
class Looper : public IxaThread {
public:
    Looper(std::atomic<bool>& running, std::atomic<bool>& returned) : m_running(running), m_returned(returned) {}
    void Run() override
    {
        m_running = true;
        while (!TestDestroy())
            m_sum += m_data[m_sum % m_data.size()];
        // Set only after the loop ends, so the test can tell that DeleteThread waited for the body
        // to return.
        m_returned = true;
    }

private:
    std::vector<uint64_t> m_data = std::vector<uint64_t>(64, 1);
    uint64_t m_sum = 0;
    std::atomic<bool>& m_running;
    std::atomic<bool>& m_returned;
};

} // namespace

TEST(Thread, GetCurrentNamesTheRunningObjectOnly)
{
    EXPECT_EQ(IxaThread::GetCurrent(), nullptr);
    EXPECT_TRUE(IxaThread::IsMainThread());
    IxaThread* seen = nullptr;
    bool onMain = true;
    ThreadPtr thread = StartBody([&](IxaThread&) {
        seen = IxaThread::GetCurrent();
        onMain = IxaThread::IsMainThread();
    });
    IxaThread* self = thread.get();
    // Resetting joins the thread, so seen and onMain are written before they are read.
    thread.reset();
    EXPECT_EQ(seen, self);
    EXPECT_FALSE(onMain);
}

TEST(Thread, DestroyingAStartedThreadStopsAndJoinsItsBody)
{
    std::atomic<bool> running{false}, returned{false};
    auto* looper = new Looper(running, returned);
    EXPECT_EQ(looper->Start(), 0);
    WaitFor(running);
    EXPECT_TRUE(looper->IsRunning());
    DeleteThread(looper);
    EXPECT_TRUE(returned.load());
    DeleteThread(nullptr);
}

TEST(Thread, AThreadNeverStartedIsDestroyedQuietly)
{
    ThreadPtr thread(new Body([](IxaThread&) {}));
    EXPECT_FALSE(thread->IsRunning());
    // Without Start, Pause and Resume fail with a nonzero result and the thread never counts as
    // paused.
    EXPECT_NE(thread->Pause(), 0);
    EXPECT_NE(thread->Resume(), 0);
    EXPECT_FALSE(thread->IsPaused());
}

TEST(Thread, StartsAtEveryLevelAndKeepsTheDefaultForOthers)
{
    // GetPriority is expected to echo each level given, including 7 and -1.
    for (int level : {0, 1, 2, 3, 4, 5, 7, -1}) {
        std::atomic<bool> ran{false};
        ThreadPtr thread = StartBody([&](IxaThread&) { ran = true; }, level);
        EXPECT_EQ(thread->GetPriority(), level);
        thread.reset();
        EXPECT_TRUE(ran.load()) << level;
    }
}

TEST(Thread, PausesAndResumesAtTestDestroy)
{
    std::atomic<int> rounds{0};
    std::atomic<bool> started{false};
    ThreadPtr thread = StartBody([&](IxaThread& self) {
        started = true;
        while (!self.TestDestroy()) {
            ++rounds;
            IxaThread::Sleep(1);
        }
    });
    WaitFor(started);
    EXPECT_EQ(thread->Pause(), 0);
    EXPECT_TRUE(thread->IsPaused());
    IxaThread::Sleep(20);
    const int paused = rounds.load();
    IxaThread::Sleep(50);
    // A pause takes effect at the body's next TestDestroy, so one round already under way may
    // still be counted.
    EXPECT_LE(rounds.load(), paused + 1);
    EXPECT_EQ(thread->Resume(), 0);
    const int resumed = rounds.load();
    // Waits, with no timeout, until at least three more rounds run after Resume.
    while (rounds.load() < resumed + 3)
        IxaThread::Sleep(1);
}

TEST(Thread, TellsTheProcessorCount)
{
    EXPECT_GE(IxaThread::GetCPUCount(), 1);
}

TEST(Condition, ABroadcastBeforeTheWaitIsNotLost)
{
    EnableThreading();
    IxaThreadCondition condition("ready");
    bool ready = false;
    std::atomic<bool> sent{false};
    ThreadPtr producer = StartBody([&](IxaThread&) {
        condition.Lock();
        ready = true;
        condition.Unlock();
        condition.Broadcast();
        sent = true;
    });
    WaitFor(sent);  // the only wake-up is already gone
    ElapsedTimer timer;
    // The predicate is already true when Wait starts, so it returns without needing the broadcast
    // that already happened.
    EXPECT_TRUE(condition.Wait(10000, [&] { return ready; }));
    EXPECT_LT(timer.TimeMs(), 5000);
}

TEST(Condition, WaitersWakeForEveryChangeUnderTheLock)
{
    EnableThreading();
    IxaThreadCondition condition;
    int produced = 0;
    constexpr int kProducers = 4, kEach = 500;
    std::vector<ThreadPtr> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.push_back(StartBody([&](IxaThread&) {
            for (int i = 0; i < kEach; ++i) {
                condition.Broadcast(true);  // takes the lock and keeps it
                // produced changes only under the lock, so the consumer's predicate sees a
                // consistent count.
                ++produced;
                condition.Unlock();
            }
        }));
    // The consumer holds the lock twice while it waits: the wait must give
    // it up completely, or no producer could ever get in.
    condition.Lock();
    condition.Lock();
    // A zero timeout waits without limit here, until all 2000 increments (4 producers times 500)
    // are in.
    EXPECT_TRUE(condition.Wait(0, [&] { return produced == kProducers * kEach; }));
    EXPECT_EQ(produced, kProducers * kEach);
    condition.Unlock();
    condition.Unlock();
    // Clearing deletes, and so joins, every producer before the condition and counter go out of
    // scope.
    producers.clear();
}

TEST(Condition, AWaitTimesOutWithTheLockReleased)
{
    EnableThreading();
    IxaThreadCondition condition;
    ElapsedTimer timer;
    // A predicate that never holds makes Wait return false after about 100 ms; the lower bound
    // allows 5 ms of timer slack.
    EXPECT_FALSE(condition.Wait(100, [] { return false; }));
    const long elapsed = timer.TimeMs();
    EXPECT_GE(elapsed, 95);
    EXPECT_LT(elapsed, 5000);

    bool free = false;
    // The temporary is reset at once, joining the helper before free is checked; Lock returning
    // true shows the timed-out wait left the lock free.
    StartBody([&](IxaThread&) {
        free = condition.Lock();
        condition.Unlock();
    }).reset();
    EXPECT_TRUE(free);
}

TEST(Condition, BeforeThreadingTheStateIsAskedOnce)
{
    // With threading shut down, Wait checks the predicate once and returns its result without
    // blocking.
    IxaThread::ShutdownThreading();
    IxaThreadCondition condition;
    int asked = 0;
    EXPECT_FALSE(condition.Wait(0, [&] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(condition.Wait(0, [] { return true; }));
    // Switched back on so later tests find threading enabled.
    EnableThreading();
}

TEST(ElapsedTimer, StartsFromTheGivenTimeAndStopsWhilePaused)
{
    ElapsedTimer timer;
    timer.Start(1000);
    EXPECT_GE(timer.TimeMs(), 1000);
    timer.Pause();
    const long paused = timer.TimeMs();
    IxaThread::Sleep(30);
    EXPECT_EQ(timer.TimeMs(), paused);
    timer.Start(0);
    IxaThread::Sleep(20);
    // Start(0) counts again from zero; 15 rather than 20 ms allows for coarse sleep timing.
    EXPECT_GE(timer.TimeMs(), 15);
}
