/*
 * Converts between single argument strings and one command line using the backslash-and-quote
 * convention. QuoteJobArgument wraps a value in quotes and escapes it, and SplitJobCommandLine
 * splits a line back into values, so a quoted value splits back to itself.
 */
#include "common/jobcommandargs.h"

wxString QuoteJobArgument(const wxString& text)
{
    wxString quoted = "\"";
    size_t backslashes = 0;
    for (const wxUniChar c : text) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // A quote preceded by n backslashes is written with 2n+1 of them, so the reader
            // restores n and keeps the quote literal; e.g. a\" becomes a\\\" inside the
            // surrounding quotes.
            quoted += wxString(wxUniChar('\\'), 2 * backslashes + 1);
            backslashes = 0;
        } else {
            quoted += wxString(wxUniChar('\\'), backslashes);
            backslashes = 0;
        }
        if (c != '\\')
            quoted += c;
    }
    // Before the closing quote every backslash is doubled.
    quoted += wxString(wxUniChar('\\'), 2 * backslashes);
    return quoted + "\"";
}

wxArrayString SplitJobCommandLine(const wxString& line)
{
    wxArrayString args;
    wxString arg;
    bool inArgument = false;
    bool inQuotes = false;
    size_t backslashes = 0;
    for (const wxUniChar c : line) {
        if (c == '\\') {
            ++backslashes;
            inArgument = true;
            continue;
        }
        if (c == '"') {
            // An even run of backslashes before a quote keeps half of them and the quote toggles
            // quoting; an odd run keeps half plus a literal quote, e.g. three backslashes and a
            // quote yield one backslash and a quote.
            arg += wxString(wxUniChar('\\'), backslashes / 2);
            if (backslashes % 2 == 1)
                arg += c;
            else
                inQuotes = !inQuotes;
            backslashes = 0;
            inArgument = true;
            continue;
        }
        // Backslashes not followed by a quote are kept exactly as written.
        arg += wxString(wxUniChar('\\'), backslashes);
        backslashes = 0;
        // Unquoted spaces or tabs end an argument, and runs of them make no empty arguments; an
        // empty quoted pair still yields an empty argument because the quotes set inArgument.
        if (!inQuotes && (c == ' ' || c == '\t')) {
            if (inArgument)
                args.push_back(arg);
            arg.clear();
            inArgument = false;
            continue;
        }
        arg += c;
        inArgument = true;
    }
    arg += wxString(wxUniChar('\\'), backslashes);
    if (inArgument)
        args.push_back(arg);
    return args;
}
