#include "common/quietcmdline.h"

#include <mutex>

#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/msgout.h>

namespace {

class CollectingOutput : public wxMessageOutput {
public:
    wxString m_text;

protected:
    void Output(const wxString& str) override { m_text += str; }
};

// The message output is process-wide; parses that swap it take turns.
std::mutex g_swapLock;

} // namespace

int ParseQuietly(wxCmdLineParser& parser)
{
    std::lock_guard<std::mutex> guard(g_swapLock);
    CollectingOutput collector;
    wxMessageOutput* previous = wxMessageOutput::Set(&collector);
    int result;
    {
        wxLogNull noLog;
        result = parser.Parse(false);
    }
    wxMessageOutput::Set(previous);
    // Shown only with the trace mask on (WXTRACE=cmdline).
    wxString text = collector.m_text;
    text.Trim();
    if (!text.empty())
        wxLogTrace("cmdline", "Command-line text rejected: %s", text);
    return result;
}
