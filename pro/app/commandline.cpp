/*
 * Keeps the raw argument bytes before the toolkit starts, and hands the toolkit only the arguments
 * that convert to text in the locale's encoding. It later rebuilds the program's argument list
 * from those bytes, dropping the ones the toolkit consumed. The other helpers read that list: a
 * lone existing or unopenable file, the "--noversion" flag, the start-mode switches (parsed
 * without output) and the job parser's logo texts. KeepSystemArguments must run before
 * ProgramArguments, and the kept list is static state shared by both.
 */
#include "app/commandline.h"

#include <string>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "basalt/systempath.h"
#include "common/jobcommandline.h"
#include "common/quietcmdline.h"

namespace {

// All five switches are listed so that each one parses without error, though only two of them map
// to a start mode.
const wxCmdLineEntryDesc kStartModeTable[] = {
    {wxCMD_LINE_SWITCH, "nor", "normal", "Start in normal mode"},
    {wxCMD_LINE_SWITCH, "wiz", "wizard", "Start in Wizard mode"},
    {wxCMD_LINE_SWITCH, "batch", "batch", "Start in Batch mode"},
    {wxCMD_LINE_SWITCH, "exp", "export", "Start in Export mode"},
    {wxCMD_LINE_SWITCH, "cmd", "cmdline", "Start in command line mode"},
    {wxCMD_LINE_NONE},
};

// Tested in this order; the first found wins.
const struct {
    const char* name;
    int mode;
} kStartModes[] = {{"normal", kNormalStartMode}, {"batch", kBatchStartMode}};

// The pointers returned by KeepSystemArguments point into toolkitText, so this struct owns the
// text the toolkit reads.
struct KeptArgument {
    std::string bytes;
    // Whether the toolkit got it, and as which text.
    bool toToolkit = false;
    std::wstring toolkitText;
};

std::vector<KeptArgument>& KeptArguments()
{
    // The storage is static, so the returned pointers outlive the call; clearing it on the next
    // call invalidates them.
    static std::vector<KeptArgument> kept;
    return kept;
}

} // namespace

std::vector<wchar_t*> KeepSystemArguments(int argc, char** argv)
{
    std::vector<KeptArgument>& kept = KeptArguments();
    kept.clear();
    for (int i = 0; i < argc; ++i) {
        KeptArgument argument;
        argument.bytes = argv[i];
        // An argument that does not convert gives a null buffer: it is still kept as bytes, but
        // the toolkit never sees it.
        const wxWCharBuffer text = wxConvLocal.cMB2WC(argv[i]);
        argument.toToolkit = text.data() != nullptr;
        if (argument.toToolkit)
            argument.toolkitText = text.data();
        kept.push_back(argument);
    }
    std::vector<wchar_t*> toToolkit;
    // The pointers are taken only after every push_back is done, so no later reallocation of kept
    // can move the strings under them.
    for (KeptArgument& argument : kept)
        if (argument.toToolkit)
            toToolkit.push_back(argument.toolkitText.data());
    // The list ends with a null, the way argv does.
    toToolkit.push_back(nullptr);
    return toToolkit;
}

wxArrayString ProgramArguments(const wxArrayString& toolkitArgs)
{
    const std::vector<KeptArgument>& kept = KeptArguments();
    if (kept.empty())
        return toolkitArgs;
    wxArrayString args;
    size_t next = 0;
    for (const KeptArgument& argument : kept) {
        // Those the toolkit left come in their order; one it got and does
        // not come next was its own.
        if (argument.toToolkit) {
            // For example, the kept list is [prog, --display, :0, file] and the toolkit was left
            // [prog, file]: prog matches, "--display" and ":0" do not match "file" and are
            // skipped, and "file" matches. Arguments never given to the toolkit are always kept.
            if (next >= toolkitArgs.size() || toolkitArgs[next] != wxString(argument.toolkitText))
                continue;
            ++next;
        }
        args.push_back(basalt::PathFromSystem(argument.bytes.data(), argument.bytes.size()));
    }
    return args;
}

bool ShowVersionFromArguments(const wxArrayString& args)
{
    // The flag counts only as the first argument after the program.
    return !(args.size() > 1 && args[1] == "--noversion");
}

wxString FileArgument(const wxArrayString& args)
{
    if (args.size() != 2 || !wxFileName::FileExists(args[1]))
        return wxString();
    return args[1];
}

wxString UnopenableFileArgument(const wxArrayString& args)
{
    // A leading "-" marks a switch, so no file is reported for it.
    if (args.size() != 2 || args[1].StartsWith("-") || wxFileName::FileExists(args[1]))
        return wxString();
    return args[1];
}

int ProbeStartModeSwitches(const wxArrayString& args)
{
    if (args.size() <= 1)
        return kNoStartMode;
    wxCmdLineParser parser(kStartModeTable);
    // The log is silenced while parsing, so a bad switch prints nothing.
    wxLogNull noLog;
    // The parser gets the arguments without the program name.
    const wxArrayString switches(args.begin() + 1, args.end());
    if (ParseQuietly(parser, switches) != 0)
        return kNoStartMode;
    // kStartModes is checked in order, so "normal" wins when both switches are given.
    for (const auto& mode : kStartModes) {
        if (parser.Found(mode.name))
            return mode.mode;
    }
    return kNoStartMode;
}

wxString JoinArguments(const wxArrayString& args)
{
    wxString text;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1)
            text += " ";
        // For example, ["prog", "a b", "c"] gives "\"a b\" c".
        text += args[i].Contains(" ") ? "\"" + args[i] + "\"" : args[i];
    }
    return text;
}

wxString LogoText(const wxString& displayName, const wxString& versionText, const wxString& buildDate)
{
    return wxString::Format("%s %s\nBuild date: %s", displayName, versionText, buildDate);
}

void ConfigureJobParser(wxCmdLineParser& parser, const wxString& logo)
{
    AddJobCommandLineOptions(parser);
    parser.SetLogo(logo);
}

// __DATE__ is the date this translation unit was compiled, in the form "Mmm dd yyyy".
wxString BuildDate() { return __DATE__; }
