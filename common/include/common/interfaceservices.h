#pragma once
// What the engine needs of the interface (controls, panels, dialogs). The
// interface is built later, on top of the engine: it implements
// InterfaceServices and installs it with SetInterfaceServices(); the engine
// reaches it only through this header. Until one is installed (and in the
// engine's tests) the plain values below stand in: no navigator stop, thread
// counts 0 (automatic), priorities 1, no batch view.
#include <atomic>
#include <wx/string.h>

class wxDocument;
class wxView;
class txMethodSettings;

// The navigator's render-stop flag: set on the main thread while the image
// navigator waits for its render thread to stop. Job commands do nothing
// while it is set.
bool IsNavigatorStopping();
void SetNavigatorStopping(bool stopping);

// The processing preferences, read by resize runs when they are made.
struct ProcessingPreferences {
    int previewThreads = 0;  // 0: automatic
    int saveThreads = 0;
    int previewPriority = 1;  // 1 low, 3 normal, 5 high
    int savePriority = 1;
};
ProcessingPreferences GetProcessingPreferences();
void SetProcessingPreferences(const ProcessingPreferences& preferences);
// "Low", "Normal", "High" as 1, 3 and 5; anything else 1.
int PriorityFromWord(const wxString& word);

// The priority the navigator starts its render thread with; every resize run
// sets it when it is made.
int GetRenderThreadPriority();
void SetRenderThreadPriority(int priority);

// The log page of the GPU speed-optimisation wizard.
class BenchmarkLog {
public:
    virtual ~BenchmarkLog() = default;
    virtual bool IsCancelled() = 0;
    // fraction: negative while unknown.
    virtual void SetProgress(double fraction) = 0;
    virtual void AddHeading(const wxString& text) = 0;
    virtual void AddParagraph(const wxString& text) = 0;
    // Relabels the button "Close" and sets the progress to 1.
    virtual void Finish() = 0;
    virtual void Refresh() = 0;
    virtual bool IsCancelRequested() = 0;
};

class InterfaceServices {
public:
    virtual ~InterfaceServices() = default;
    // The batch list view: appends the job as a row, selected when asked.
    virtual void AddJobToBatchView(wxView* batchView, wxDocument* job, bool selected) = 0;
    // New settings of the method chosen in the method view (the default
    // method's when none is chosen), owned by the caller.
    virtual txMethodSettings* GetMethodViewSettings() = 0;
    // The GPU speed-optimisation wizard's entry.
    virtual void AskRunGpuOptimization() = 0;
};

// nullptr uninstalls; the caller keeps ownership.
void SetInterfaceServices(InterfaceServices* services);
InterfaceServices* GetInterfaceServices();
