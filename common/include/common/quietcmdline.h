#pragma once
// Parsing texts with the toolkit's command-line parser without its error
// and usage output reaching the terminal: the parser prints straight to the
// process's message output, so that is swapped for the time of the parse and
// what it would have printed is logged at debug level instead, as a trace
// of the mask "cmdline".

class wxCmdLineParser;

// wxCmdLineParser::Parse(false) with its messages kept out of the terminal;
// returns what Parse returns (0 on success).
int ParseQuietly(wxCmdLineParser& parser);
