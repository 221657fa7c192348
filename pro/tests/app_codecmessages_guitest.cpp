// What the codecs report through the application: dropped warnings, logged
// errors, and the retry question after a failed write, which the writing
// thread waits for and which an abort of the run must answer.
#include <gtest/gtest.h>

#include <atomic>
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

struct WriteErrorQuestion : testing::Test {
    void SetUp() override { InstallCodecCallbacks(); }
    void TearDown() override { SetWriteErrorAsker(nullptr); }
};

TEST_F(WriteErrorQuestion, WriterWaitsForTheAnswerGivenOnTheMainThread)
{
    guitest::DialogDriver answerer(wxID_YES);
    std::atomic<int> answer{-1};
    std::thread writer([&] { answer = codec::GetCodecDiskFullCallback()("File write error (disk full?)") ? 1 : 0; });
    EXPECT_TRUE(guitest::WaitFor([&] { return answer.load() != -1; }));
    writer.join();
    EXPECT_EQ(answer.load(), 1);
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
    std::atomic<bool> waiting{false};
    std::atomic<int> answer{-1};
    std::thread writer([&] {
        waiting = true;
        answer = AskRetryAfterWriteError("File write error (disk full?)") ? 1 : 0;
    });
    while (!waiting.load())
        std::this_thread::yield();
    // Until the question is registered an abort has nothing to answer; give
    // the writer the moment it needs to start waiting.
    for (int i = 0; i < 200 && answer.load() == -1; ++i) {
        auto* run = new IdleRun;
        run->Abort();
        run->Destroy();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writer.join();
    EXPECT_EQ(answer.load(), 0);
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
