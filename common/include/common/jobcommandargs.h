#pragma once
// How the arguments of a job command line are quoted and split, so that a
// path reads back unchanged whatever characters it holds. Blanks and tabs
// separate arguments outside double quotes; 2n backslashes before a double
// quote stand for n backslashes and the quote groups, 2n+1 for n
// backslashes and a literal quote; other backslashes are literal, so the
// lines written before quotes were escaped read as they always did.
#include <wx/arrstr.h>
#include <wx/string.h>

// The text in double quotes, its quotes and the backslashes before them
// escaped.
wxString QuoteJobArgument(const wxString& text);

wxArrayString SplitJobCommandLine(const wxString& line);
