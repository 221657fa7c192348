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
// - a header or an entry's name with a control character (a tab aside),
//   an entry without a name and a quoted value with another quote inside
//   are damaged and left out, and a header that names a group already
//   named is damaged like one that does not close: the reader fails its
//   own checks on them. Control characters in a value are kept: the
//   configuration writer writes most of them as they are.
// Blanks, line ends and group names are the reader's own: a line ends at a
// line feed, a carriage return and line feed pair or a lone carriage
// return; the blanks before a header or an entry are whatever the toolkit
// takes for a space (vertical tabs, form feeds and Unicode spaces too);
// headers name the same group when the reader's path rules make them one.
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
