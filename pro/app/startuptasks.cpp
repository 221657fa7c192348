#include "app/startuptasks.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/window.h>

#include "app/txappservices.h"
#include "common/interfaceservices.h"
#include "update/updatereminder.h"

namespace {
// The main frame's "Check for Updates" command.
constexpr int kCheckForUpdatesCommand = 6300;
} // namespace

void ShowBenchmarkTask::Run(TxAppServices&)
{
    if (InterfaceServices* interface = GetInterfaceServices())
        interface->AskRunGpuOptimization();
}

void OpenAtStartupTask::Run(TxAppServices& app) { app.OpenImage(m_path, m_kind); }

void ShowCheckForUpdatesTask::Run(TxAppServices& app)
{
    wxWindow* frame = app.GetMainWindow();
    if (frame && RunStartupUpdateCheck())
        wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, kCheckForUpdatesCommand));
}

void DoMenuCommandTask::Run(TxAppServices&)
{
    if (wxTheApp)
        wxQueueEvent(wxTheApp, new wxCommandEvent(wxEVT_MENU, m_commandId));
}

void StartupTaskQueue::Queue(DoAtStartupTask* task)
{
    std::unique_ptr<DoAtStartupTask> queued(task);
    if (!m_stopped)
        m_tasks.push_back(std::move(queued));
}

void StartupTaskQueue::Stop()
{
    m_stopped = true;
    m_tasks.clear();
}

bool StartupTaskQueue::RunNext(TxAppServices& app)
{
    if (m_tasks.empty())
        return false;
    size_t chosen = 0;
    for (size_t i = 1; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->m_priority > m_tasks[chosen]->m_priority)
            chosen = i;
    }
    // Out of the queue before it runs: a task may queue others.
    std::unique_ptr<DoAtStartupTask> task = std::move(m_tasks[chosen]);
    m_tasks.erase(m_tasks.begin() + std::ptrdiff_t(chosen));
    // What the steps before logged is shown first, in a box of its own,
    // never on top of the task's question.
    wxLog::FlushActive();
    task->Run(app);
    return true;
}
