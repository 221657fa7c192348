#pragma once
// Parsing texts with the toolkit's command-line parser without its error
// and usage output reaching the terminal: the parser prints straight to the
// process's message output, so that is swapped for the time of the parse and
// what it would have printed is logged at debug level instead, as a trace
// of the mask "cmdline".
//
// The toolkit's parser also fails an assertion, and in a build without
// assertions reads before a string, on an argument that starts with "--"
// and a character no option name starts with ("--=1", "--$"). Given the
// arguments, an argument of that kind in the place of an option is refused
// as the parse error it is, before the parser sees it; as an option's value
// or after "--" it is taken as it is.

#include <wx/arrstr.h>
#include <wx/string.h>

class wxCmdLineParser;

// Sets the arguments (the program's name not among them) on the parser and
// parses them as wxCmdLineParser::Parse(false) does, its messages kept out
// of the terminal; returns what Parse returns (0 on success).
int ParseQuietly(wxCmdLineParser& parser, const wxArrayString& args);
// The same for a text that the parser's own splitting divides.
int ParseQuietly(wxCmdLineParser& parser, const wxString& text);
