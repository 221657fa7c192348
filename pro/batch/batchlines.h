#pragma once
// The lines of a batch file's text, sorted before the configuration reader
// sees them, so that damage stays where it is and no item takes another
// item's values. The reader itself would put every entry after a broken
// section header into the section before it, where a key given twice takes
// the later value (Item1's command, with Item1's header lost, replaced
// Item0's), and it slows down badly on very long lines. Here, in one pass
// over the text:
// - a line longer than any batch writes is a damaged line and left out;
// - a section header that does not close (a NUL or a line end inside it,
//   or cut off), that has a control character (a tab aside) in its name or
//   that names a group already named is damaged: its section's lines are
//   left out up to the next intact header;
// - a line that does not start with "[" but shows an item's name where an
//   entry has its name ("x[Items/Item1]=v", "Items/Item1]", a header behind
//   a no-break space or a byte-order mark, or made a comment) is that
//   item's header, damaged, and left out the same way;
// - an item's name ("Items/Item1") shown by a damaged header, or by the
//   header of a group the reader does not use ("[Items/Item1 ]"), is told,
//   so the caller can say which item was dropped;
// - a key given twice in one item makes the item unreadable (its lines are
//   left out and its name told); a key given twice elsewhere is left out;
// - any other line the writer does not write costs only itself: one
//   without "=" (the configuration reader passes over it too), an entry
//   without a name or with a control character in it, a quoted value with
//   another quote inside (the reader fails its own checks on those);
// - a NUL elsewhere ends a line, and what follows it is a line of its own;
// - what follows a header's "]" other than a comment is left out.
// Control characters in a value or in a header's comment are kept: the
// configuration writer writes most of them as they are.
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

// The longest value a batch holds; a job command line is far shorter.
// Longer values are damage, and the writer refuses them.
constexpr size_t kMaxBatchValueBytes = 1 << 20;
// Longer lines are damaged lines. The writer escapes a tab, a line end, a
// quote or a backslash in two bytes and may quote a value, so the line it
// writes for the longest value is up to twice as long, with its key: every
// value read is written again in a line that reads back.
constexpr size_t kMaxBatchLineBytes = 2 * kMaxBatchValueBytes + 64;

struct BatchLines {
    std::string text;                  // the intact lines, UTF-8
    std::vector<wxString> droppedItems;  // "Item3" for each item left out whose name was read
    bool damaged = false;               // some line was left out or split
};

BatchLines KeepIntactLines(const std::string& utf8);

// The configuration writer's text with every value that starts with a
// Unicode blank quoted: the writer quotes such a value only in a locale
// that takes the blank for one, and the text then reads the same in every
// locale, whichever locale wrote it.
std::string QuoteUnicodeBlankValues(const std::string& utf8);
