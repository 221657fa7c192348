// What the codecs report through the application: dropped warnings, logged
// errors, and the retry question after a failed write, which the writing
// thread waits for and which an abort of the run must answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/codeccallbacks.h"
#include "app/writeerrorquestion.h"
#include "common/resizebase.h"
#include "guitest/guitest.h"
#include "imagecodec/formatcodec.h"

namespace {

// A run that never starts: enough to abort it as the save dialog does.
class IdleRun : public ResizeBase {
public:
    bool UsesPreviewCache() const override { return false; }

protected:
    void DoProcessCleanUp() override {}
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }
};

using Clock = std::chrono::steady_clock;
// Generous, so that only a writer that is truly stuck runs into it, however
// slow or busy the machine.
constexpr std::chrono::seconds kStepBound{30};

// Repeats the action until the state holds; a state that has not come
// within the bound fails the test with the step's name.
bool RepeatUntil(const std::string& step, const std::function<void()>& action, const std::function<bool()>& state)
{
    const Clock::time_point end = Clock::now() + kStepBound;
    while (!state()) {
        if (Clock::now() >= end) {
            ADD_FAILURE() << "step \"" << step << "\" did not reach its state within " << kStepBound.count() << " s";
            return false;
        }
        action();
    }
    return true;
}

// A thread that asks the write-error question. What it touches is its own
// (shared), so a writer that never finishes can be left behind without
// touching a finished test's stack; ending it never waits without a bound.
class Writer {
public:
    explicit Writer(std::function<bool()> ask)
        : thread_([state = state_, ask = std::move(ask)] {
              state->started = true;
              state->answer = ask() ? 1 : 0;
              state->done.set_value();
          })
    {
    }
    ~Writer() { End(); }

    bool Started() const { return state_->started.load(); }
    bool Finished() const { return finished_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    int Answer() const { return state_->answer.load(); }

    // Answers a question still pending so the thread can finish, then joins
    // it; a thread that does not finish even so fails the test and is left.
    void End()
    {
        if (!thread_.joinable())
            return;
        if (RepeatUntil("writer ends after its question is answered", [] {
                CancelWriteErrorQuestions();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }, [this] { return Finished(); }))
            thread_.join();
        else
            thread_.detach();
    }

private:
    struct State {
        std::atomic<bool> started{false};
        std::atomic<int> answer{-1};
        std::promise<void> done;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::future<void> finished_ = state_->done.get_future();
    std::thread thread_;
};

struct WriteErrorQuestion : testing::Test {
    void SetUp() override { InstallCodecCallbacks(); }
    void TearDown() override { SetWriteErrorAsker(nullptr); }
};

TEST_F(WriteErrorQuestion, WriterWaitsForTheAnswerGivenOnTheMainThread)
{
    guitest::DialogDriver answerer(wxID_YES);
    Writer writer([] { return codec::GetCodecDiskFullCallback()("File write error (disk full?)"); });
    RepeatUntil("main thread answers the writer's question", [] { guitest::Pump(10); },
                [&] { return writer.Finished(); });
    writer.End();
    EXPECT_EQ(writer.Answer(), 1);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message, "File write error (disk full?)\nRetry?");
    EXPECT_TRUE(answerer.Records()[0].style & wxICON_ERROR);
}

TEST_F(WriteErrorQuestion, AnAbortAnswersNoRetryWhileTheMainThreadWaitsForTheWriter)
{
    // The main thread never gets to show the question: it aborts the run
    // and waits for the writer, as the save dialog's Abort does.
    bool asked = false;
    SetWriteErrorAsker([&](const wxString&) {
        asked = true;
        return true;
    });
    Writer writer([] { return AskRetryAfterWriteError("File write error (disk full?)"); });
    RepeatUntil("writer thread starts", [] { std::this_thread::yield(); }, [&] { return writer.Started(); });
    // Until the question is registered an abort has nothing to answer, so
    // the abort is repeated until the writer has its answer.
    RepeatUntil("abort answers the writer's question", [] {
        auto* run = new IdleRun;
        run->Abort();
        run->Destroy();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }, [&] { return writer.Finished(); });
    writer.End();
    EXPECT_EQ(writer.Answer(), 0);
    // The question queued for the main thread is not shown afterwards.
    guitest::Pump(100);
    EXPECT_FALSE(asked);
}

TEST_F(WriteErrorQuestion, OnTheMainThreadTheQuestionIsAskedAtOnce)
{
    guitest::DialogDriver answerer(wxID_NO);
    EXPECT_FALSE(AskRetryAfterWriteError("File write error (disk full?)"));
    EXPECT_EQ(answerer.Records().size(), 1u);
}

TEST(CodecMessages, TiffDirectoryAllocationFailuresAreDroppedOthersLogged)
{
    EXPECT_TRUE(IsIgnoredCodecError("Failed to allocate memory for to read TIFF directory (0 elements of 8 bytes each); ReadDirEntryArray"));
    EXPECT_TRUE(IsIgnoredCodecError("Failed to allocate memory to fetch tag value"));
    EXPECT_FALSE(IsIgnoredCodecError("Failed to allocate memory for the strip buffer"));
    EXPECT_FALSE(IsIgnoredCodecError("Not a JPEG file: ReadDirEntryArray"));

    struct Collector : wxLog {
        wxArrayString messages;
        void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { messages.push_back(text); }
    };
    auto* collector = new Collector;
    wxLog* previous = wxLog::SetActiveTarget(collector);
    ImageCodecLogError("Failed to allocate memory to fetch tag value");
    ImageCodecLogError("Bad value 100% in field");
    ImageCodecLogWarning("a warning");
    std::thread([] { ImageCodecLogError("from a worker"); }).join();
    wxLog::SetActiveTarget(previous);
    ASSERT_EQ(collector->messages.size(), 1u);
    EXPECT_TRUE(collector->messages[0].Contains("Bad value 100% in field")) << collector->messages[0];
    delete collector;
}

} // namespace
