#include "app/startuptasks.h"

#include <wx/app.h>
#include <wx/event.h>

#include "app/txappservices.h"
#include "common/interfaceservices.h"

void ShowBenchmarkTask::Run(TxAppServices&)
{
    if (InterfaceServices* interface = GetInterfaceServices())
        interface->AskRunGpuOptimization();
}

void OpenAtStartupTask::Run(TxAppServices& app) { app.OpenImage(m_path, m_exampleFlag); }

void ShowCheckForUpdatesTask::Run(TxAppServices&)
{
    // The update reminder decides here whether the user wants a check now.
}

void DoMenuCommandTask::Run(TxAppServices&)
{
    if (wxTheApp)
        wxQueueEvent(wxTheApp, new wxCommandEvent(wxEVT_MENU, m_commandId));
}

void StartupTaskQueue::Queue(DoAtStartupTask* task) { m_tasks.emplace_back(task); }

void StartupTaskQueue::RunAll(TxAppServices& app)
{
    while (!m_tasks.empty()) {
        size_t chosen = 0;
        for (size_t i = 1; i < m_tasks.size(); ++i) {
            if (m_tasks[i]->m_priority > m_tasks[chosen]->m_priority)
                chosen = i;
        }
        // Out of the queue before it runs: a task may queue others.
        std::unique_ptr<DoAtStartupTask> task = std::move(m_tasks[chosen]);
        m_tasks.erase(m_tasks.begin() + std::ptrdiff_t(chosen));
        task->Run(app);
    }
}
