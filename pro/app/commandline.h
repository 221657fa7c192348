#pragma once
// The program's own arguments: a single argument naming an existing file is
// opened at start, "--noversion" first hides the minor version in titles,
// and the start-mode switches "normal" and "batch" choose the start mode.
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxCmdLineParser;

enum StartMode : int { kNoStartMode = -1, kNormalStartMode = 0, kBatchStartMode = 1 };

// The program's entry keeps its arguments as the system gave them before
// the toolkit starts: the toolkit would read them as text in the locale's
// encoding and drop, with a warning, an argument that is not, while a
// file's name is bytes in any encoding. Gives the arguments the toolkit is
// to get, as that text, in their order and ended by a null: those that are
// such text (valid until the next call).
std::vector<wchar_t*> KeepSystemArguments(int argc, char** argv);

// The program's arguments, the program first: each as the bytes the system
// gave, through the file-name conversion, less those the toolkit took as
// its own options (GTK's display and the like). toolkitArgs: what the
// toolkit was left with of those it got. Without kept arguments, these.
wxArrayString ProgramArguments(const wxArrayString& toolkitArgs);

// args[0] is the program.
bool ShowVersionFromArguments(const wxArrayString& args);
// The single argument after the program when it names an existing file.
wxString FileArgument(const wxArrayString& args);
// The single argument after the program when it is no switch and names no
// existing file: a file the user meant that cannot be opened.
wxString UnopenableFileArgument(const wxArrayString& args);
// The first of "normal" and "batch" given (the other switches of the table
// are accepted and ignored); kNoStartMode when none is, or the arguments do
// not parse. Nothing is printed.
int ProbeStartModeSwitches(const wxArrayString& args);

// The arguments after the program joined by blanks, those with a blank in
// double quotes.
wxString JoinArguments(const wxArrayString& args);

// "%s %s\nBuild date: %s".
wxString LogoText(const wxString& displayName, const wxString& versionText, const wxString& buildDate);
// The job command line's options and the logo, set on the parser that reads
// batch items.
void ConfigureJobParser(wxCmdLineParser& parser, const wxString& logo);

// "Mar 14 2014": the date the program was built.
wxString BuildDate();
