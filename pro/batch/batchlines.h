#pragma once
// The lines of a batch file's text, sorted before the configuration reader
// sees them, so that damage stays where it is. The reader itself would put
// every entry after a broken section header into the section before it (a
// NUL inside "[Items/Item1]" gave Item0 the width of Item1), and it slows
// down badly on very long lines. Here, in one pass over the text:
// - a line longer than any batch writes is a damaged line and left out;
// - a section header that does not close (a NUL or a line end inside it,
//   or cut off) is damaged: its section's lines are left out up to the next
//   intact header, and an item's section is named, so the caller can say
//   which item was dropped;
// - a NUL elsewhere ends a line, and what follows it is a line of its own;
// - a line without "=" that holds a "[", or one whose name starts with
//   characters beyond ASCII before a "[", is a header the reader refuses
//   or takes for an entry (something that is a blank in no locale before
//   it, a no-break space or a byte-order mark): damaged like a header that
//   does not close, so its lines never go to the section before it;
// - a header's name or an entry's name with a control character (a tab
//   aside), an entry without a name and a quoted value with another quote
//   inside are damaged and left out, and a header that names a group
//   already named is damaged like one that does not close: the reader
//   fails its own checks on them. Control characters in a value or in a
//   header's comment are kept: the configuration writer writes most of
//   them as they are.
// Blanks, line ends and group names are the reader's own: a line ends at a
// line feed, a carriage return and line feed pair or a lone carriage
// return; the blanks before a header or an entry are whatever the toolkit
// takes for a space in some locale (vertical tabs, form feeds and Unicode
// spaces too), and a name is trimmed of ASCII blanks before its "=".
// Headers name the same group when the reader's path rules make them one.
// The toolkit asks the locale what a blank is, so the kept lines leave it
// nothing to ask: they lose the blanks they start with, and a value that
// starts with a Unicode blank is quoted, so a batch reads the same in
// every locale.
#include <string>
#include <vector>

#include <wx/string.h>

// Longer lines are damaged lines; a job command line is far shorter.
constexpr size_t kMaxBatchLineBytes = 1 << 20;

struct BatchLines {
    std::string text;                  // the intact lines, UTF-8
    std::vector<wxString> droppedItems;  // "Item3" for each item whose header was damaged
    bool damaged = false;               // some line was left out or split
};

BatchLines KeepIntactLines(const std::string& utf8);

// The configuration writer's text with every value that starts with a
// Unicode blank quoted: the writer quotes such a value only in a locale
// that takes the blank for one, and the text then reads the same in every
// locale, whichever locale wrote it.
std::string QuoteUnicodeBlankValues(const std::string& utf8);
