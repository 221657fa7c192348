#pragma once
// The option table of the job command line (the text form of one job that
// batch files store).
#include <wx/cmdline.h>

// Results of FilterDoc::ParseCommandLine besides the size errors.
enum : int {
    JOB_CMDLINE_HELP = -0xFFF1,
    JOB_CMDLINE_SYNTAX = -0xFFF2,
    JOB_CMDLINE_UNKNOWN_METHOD = -0xFFF3,
    JOB_CMDLINE_OVERDETERMINED = -0xFFF0
};

// Describes the job command line's options on a parser: the static table
// from "help" to "exit", then "format", "method" and "settings" with help
// texts that list the writable formats and the registered methods.
void AddJobCommandLineOptions(wxCmdLineParser& parser);

// The registered method whose key or display name is name (case ignored);
// -1 when there is none.
int FindMethodIndexByName(const wxString& name);
