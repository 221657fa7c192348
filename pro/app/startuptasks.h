#pragma once
// Work that waits until the main frame is shown and the event loop runs: the
// GPU benchmark offer, opening the start-up or example image, the update
// reminder. Tasks run highest priority first; equal priorities in the order
// they were queued.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "app/txappservices.h"

class TxAppServices;
class wxWindow;

class DoAtStartupTask {
public:
    explicit DoAtStartupTask(int priority) : m_priority(priority) {}
    virtual ~DoAtStartupTask() = default;
    virtual void Run(TxAppServices& app) = 0;
    int m_priority;
};

class ShowBenchmarkTask : public DoAtStartupTask {
public:
    explicit ShowBenchmarkTask(wxWindow* frame) : DoAtStartupTask(100), m_frame(frame) {}
    void Run(TxAppServices& app) override;

private:
    wxWindow* m_frame;
};

class OpenAtStartupTask : public DoAtStartupTask {
public:
    OpenAtStartupTask(const wxString& path, ImageKind kind)
        : DoAtStartupTask(50), m_path(path), m_kind(kind)
    {
    }
    void Run(TxAppServices& app) override;

private:
    wxString m_path;
    ImageKind m_kind;
};

class ShowCheckForUpdatesTask : public DoAtStartupTask {
public:
    ShowCheckForUpdatesTask() : DoAtStartupTask(0) {}
    void Run(TxAppServices& app) override;
};

// Posts a menu command to the application.
class DoMenuCommandTask : public DoAtStartupTask {
public:
    DoMenuCommandTask(int priority, int commandId) : DoAtStartupTask(priority), m_commandId(commandId) {}
    void Run(TxAppServices& app) override;

private:
    int m_commandId;
};

class StartupTaskQueue {
public:
    // Once stopped, the task is deleted unrun.
    void Queue(DoAtStartupTask* task);
    // Runs and deletes the task of the highest priority; false when none
    // was left.
    bool RunNext(TxAppServices& app);
    bool IsEmpty() const { return m_tasks.empty(); }
    // Drops the tasks not yet run and every task queued later (the program
    // is ending).
    void Stop();

private:
    std::vector<std::unique_ptr<DoAtStartupTask>> m_tasks;
    bool m_stopped = false;
};
