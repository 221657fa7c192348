#pragma once
// One process-wide progress display for operations that run on the main
// thread and may take a while (decoding a source image, opening a batch,
// scanning folders). Nothing shows for the first second; after that a
// toolkit progress dialog appears and is updated at most once a second (ten
// times a second while the progress is unknown). Calls from other threads
// are ignored, so shared code may report progress on worker threads too.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

class GlobalProgress {
public:
    // The dialog as the progress drives it.
    class Dialog {
    public:
        virtual ~Dialog() = default;   // hides and destroys the window
        // Both return false once the user has cancelled.
        virtual bool Update(int value, const wxString& message) = 0;
        virtual bool Pulse(const wxString& message) = 0;
        virtual bool WasCancelled() const = 0;
    };

    // Milliseconds since the stopwatch was made.
    class Stopwatch {
    public:
        virtual ~Stopwatch() = default;
        virtual int64_t TimeMs() const = 0;
    };

    using DialogFactory = std::function<std::unique_ptr<Dialog>(
        const wxString& title, const wxString& message, int range, bool canCancel)>;
    using StopwatchFactory = std::function<std::unique_ptr<Stopwatch>()>;

    static constexpr int kRange = 32000;

    // Switches the progress on for the rest of the process; until then every
    // operation does nothing.
    static void Enable();
    static bool IsEnabled();

    // Seams for running without a display or a real clock; an empty factory
    // restores the toolkit's dialog or stopwatch.
    static void SetDialogFactory(DialogFactory factory);
    static void SetStopwatchFactory(StopwatchFactory factory);

    // Whether a progress is running (between Begin and End).
    static bool IsRunning();
    // Whether a dialog is shown.
    static bool HasDialog();
};

void BeginProgress(const wxString& message, bool canCancel);
// fraction 0..1, or negative when unknown; false when the user cancelled.
bool UpdateProgress(float fraction);
void EndProgress();
bool IsProgressCancelled();
