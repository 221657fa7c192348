/*
 * Puts the retry question to the user on the main thread and blocks the asking thread until an
 * answer arrives. A worker registers a shared Question in g_pending, posts the asking step to the
 * main thread with CallAfter, and waits on the question's condition variable. Whichever answers
 * first, the box or CancelWriteErrorQuestions, decides. The posted lambda holds the question by
 * shared pointer, so an answered and already removed question stays alive until the posted call
 * runs and skips the box.
 */
#include "app/writeerrorquestion.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "basalt/msgbox.h"
#include "basalt/thread.h"
#include "basalt/translate.h"

namespace {

struct Question {
    std::mutex lock;
    std::condition_variable answeredSignal;
    bool answered = false;
    bool retry = false;

    // The first answer counts: an abort may answer before the user does.
    void Answer(bool wantRetry)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (answered)
                return;
            answered = true;
            retry = wantRetry;
        }
        answeredSignal.notify_all();
    }
    bool IsAnswered()
    {
        std::lock_guard<std::mutex> guard(lock);
        return answered;
    }
};

std::mutex g_pendingLock;
std::vector<std::shared_ptr<Question>> g_pending;
std::function<bool(const wxString&)> g_asker;

bool AskOnMainThread(const wxString& message)
{
    if (g_asker)
        return g_asker(message);
    return wxMessageBox(message, basalt::GetAppDisplayName(), wxYES_NO | wxICON_ERROR) == wxYES;
}

} // namespace

bool AskRetryAfterWriteError(const char* text)
{
    const wxString message = wxString::Format(basalt::Translate("%s\nRetry?"), wxString::FromUTF8(text ? text : ""));
    // On the main thread the box is shown directly: waiting there would block the very loop that
    // must run the posted call.
    if (basalt::IxaThread::IsMainThread())
        return AskOnMainThread(message);
    // Without an application object no posted call could ever run, so the worker answers no retry
    // instead of waiting forever.
    if (!wxTheApp)
        return false;

    auto question = std::make_shared<Question>();
    {
        std::lock_guard<std::mutex> guard(g_pendingLock);
        g_pending.push_back(question);
    }
    wxTheApp->CallAfter([question, message] {
        if (!question->IsAnswered())
            question->Answer(AskOnMainThread(message));
    });
    {
        std::unique_lock<std::mutex> wait(question->lock);
        question->answeredSignal.wait(wait, [&] { return question->answered; });
    }
    std::lock_guard<std::mutex> guard(g_pendingLock);
    g_pending.erase(std::remove(g_pending.begin(), g_pending.end(), question), g_pending.end());
    return question->retry;
}

void CancelWriteErrorQuestions()
{
    std::lock_guard<std::mutex> guard(g_pendingLock);
    for (const std::shared_ptr<Question>& question : g_pending)
        question->Answer(false);
}

void SetWriteErrorAsker(std::function<bool(const wxString&)> asker) { g_asker = std::move(asker); }
