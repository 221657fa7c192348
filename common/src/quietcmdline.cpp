#include "common/quietcmdline.h"

#include <mutex>
#include <vector>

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

int ParseCollecting(wxCmdLineParser& parser, wxString& text)
{
    CollectingOutput collector;
    wxMessageOutput* previous = wxMessageOutput::Set(&collector);
    int result;
    {
        wxLogNull noLog;
        result = parser.Parse(false);
    }
    wxMessageOutput::Set(previous);
    text = collector.m_text;
    text.Trim();
    return result;
}

void SetArguments(wxCmdLineParser& parser, const wxArrayString& args)
{
    std::vector<wxString> copies{wxString()};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<wxChar*> argv;
    for (wxString& arg : copies)
        argv.push_back(const_cast<wxChar*>(arg.wx_str()));
    argv.push_back(nullptr);
    parser.SetCmdLine(int(copies.size()), argv.data());
}

// The test the toolkit's parser makes of the first character of a long
// option's name; after one that fails it, the name it reads is empty.
bool StartsNoOptionName(const wxString& arg)
{
    if (arg.length() < 3 || arg[0] != '-' || arg[1] != '-')
        return false;
    const wxChar first = arg[2];
    return !(wxIsalnum(first) || wxStrchr(wxS("_?-"), first));
}

// Shown only with the trace mask on (WXTRACE=cmdline).
void TraceRejected(const wxString& text)
{
    if (!text.empty())
        wxLogTrace("cmdline", "Command-line text rejected: %s", text);
}

} // namespace

int ParseQuietly(wxCmdLineParser& parser, const wxArrayString& args)
{
    std::lock_guard<std::mutex> guard(g_swapLock);
    // Whether such an argument stands where an option does depends on the
    // options before it. A first parse with each of them given a name that
    // no option of ours starts with ('_') goes the same way as the real one,
    // up to the first of them in an option's place, where it fails as the
    // real one would; when it succeeds, none stood there.
    wxArrayString probe = args;
    std::vector<wxString> refused;
    for (wxString& arg : probe) {
        if (StartsNoOptionName(arg)) {
            refused.push_back(arg);
            arg[2] = '_';
        }
    }
    wxString text;
    if (!refused.empty()) {
        SetArguments(parser, probe);
        const int probed = ParseCollecting(parser, text);
        if (probed != 0) {
            TraceRejected(text);
            for (const wxString& arg : refused)
                TraceRejected(wxString::Format("'%s' names no option", arg));
            return probed;
        }
    }
    SetArguments(parser, args);
    const int result = ParseCollecting(parser, text);
    TraceRejected(text);
    return result;
}

int ParseQuietly(wxCmdLineParser& parser, const wxString& text)
{
    return ParseQuietly(parser, wxCmdLineParser::ConvertStringToArgs(text));
}
