// The named recursive lock: free before threading starts, exclusive after.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/thread.h"
#include "basalt/threadlock.h"
#include "support/wx_base.h"

using namespace basalt;

namespace {

const auto* const g_wxBase = ::testing::AddGlobalTestEnvironment(new basalt::test::WxBaseEnvironment);

// A thread whose body is a function.
class Body : public IxaThread {
public:
    explicit Body(std::function<void()> body) : m_body(std::move(body)) {}
    void Run() override { m_body(); }

private:
    std::function<void()> m_body;
};

void WaitFor(const std::atomic<bool>& flag)
{
    while (!flag.load())
        IxaThread::Sleep(1);
}

struct ThreadDeleter {
    void operator()(IxaThread* thread) const { DeleteThread(thread); }
};
using ThreadPtr = std::unique_ptr<IxaThread, ThreadDeleter>;

ThreadPtr StartBody(std::function<void()> body)
{
    ThreadPtr thread(new Body(std::move(body)));
    EXPECT_EQ(thread->Start(), 0);
    return thread;
}

} // namespace

TEST(ThreadLock, ALockBuiltBeforeThreadingBlocksNothingUntilThreadingStarts)
{
    IxaThread::ShutdownThreading();  // back to the state before any thread
    ASSERT_FALSE(IsThreadingEnabled());
    IxaThreadLock lock("early");
    EXPECT_TRUE(lock.Lock(__LINE__, __FILE__));
    EXPECT_TRUE(lock.Lock());
    EXPECT_EQ(lock.UncontendedCount(), 0u);  // no mutex, nothing counted

    // Starting the first thread gives the lock its mutex. What the main
    // thread "held" before was no hold at all: the worker gets the lock at
    // once.
    std::atomic<bool> workerGotIt{false};
    bool workerWaited = true;
    ThreadPtr worker = StartBody([&] {
        workerWaited = !lock.Lock();
        workerGotIt = true;
        lock.Unlock();
    });
    worker.reset();
    EXPECT_TRUE(IsThreadingEnabled());
    EXPECT_TRUE(workerGotIt.load());
    EXPECT_FALSE(workerWaited);
    lock.Unlock();  // releases nothing it does not hold
    lock.Unlock();

    // From now on the same lock excludes other threads.
    ASSERT_TRUE(lock.Lock());
    std::atomic<bool> trying{false}, acquired{false};
    bool waited = false;
    worker = StartBody([&] {
        trying = true;
        waited = !lock.Lock();
        acquired = true;
        lock.Unlock();
    });
    WaitFor(trying);
    IxaThread::Sleep(50);
    EXPECT_FALSE(acquired.load());
    lock.Unlock();
    worker.reset();
    EXPECT_TRUE(acquired.load());
    EXPECT_TRUE(waited);
    EXPECT_EQ(lock.ContendedCount(), 1u);
}

TEST(ThreadLock, LockingAFreeLockDoesNotWaitAndABusyOneIsCounted)
{
    EnableThreading();
    IxaThreadLock lock;
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
    EXPECT_EQ(lock.UncontendedCount(), 1u);
    EXPECT_EQ(lock.ContendedCount(), 0u);
    EXPECT_FALSE(lock.CountersNearWrap());

    std::atomic<bool> holding{false}, release{false};
    ThreadPtr holder = StartBody([&] {
        lock.Lock();
        holding = true;
        WaitFor(release);
        lock.Unlock();
    });
    WaitFor(holding);
    std::atomic<bool> mainWaiting{false};
    ThreadPtr releaser = StartBody([&] {
        WaitFor(mainWaiting);
        IxaThread::Sleep(30);
        release = true;
    });
    mainWaiting = true;
    EXPECT_FALSE(lock.Lock());
    lock.Unlock();
    EXPECT_EQ(lock.ContendedCount(), 1u);
    EXPECT_EQ(lock.UncontendedCount(), 2u);
}

TEST(ThreadLock, IsRecursiveAndHeldUntilTheLastRelease)
{
    EnableThreading();
    IxaThreadLock lock("recursive");
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();

    std::atomic<bool> trying{false}, acquired{false};
    ThreadPtr worker = StartBody([&] {
        trying = true;
        lock.Lock();
        acquired = true;
        lock.Unlock();
    });
    WaitFor(trying);
    IxaThread::Sleep(50);
    EXPECT_FALSE(acquired.load()) << "one release of two must keep the lock held";
    lock.Unlock();
    worker.reset();
    EXPECT_TRUE(acquired.load());
}

TEST(ThreadLock, LocksDestroyedInAnyOrderLeaveTheDeferredListSound)
{
    IxaThread::ShutdownThreading();
    {
        std::vector<std::unique_ptr<IxaThreadLock>> locks;
        for (int i = 0; i < 6; ++i)
            locks.push_back(std::make_unique<IxaThreadLock>());
        // First, last and middle links are removed.
        locks[0].reset();
        locks[5].reset();
        locks[2].reset();
        EnableThreading();  // walks the list: every remaining lock gets a mutex
        locks[3].reset();   // unlinked under the list protection
        IxaThread::ShutdownThreading();
        // Deferred locks work again without mutexes.
        EXPECT_TRUE(locks[1]->Lock());
        locks[1]->Unlock();
    }
    EnableThreading();
    IxaThreadLock late;
    EXPECT_TRUE(late.Lock());
    late.Unlock();
    EXPECT_EQ(late.UncontendedCount(), 1u);
}
