#include "batchtext.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 character that starts at bytes[at]; 0 when no
// character of UTF-8 starts there (a stray byte, a cut or overlong
// sequence, a value past U+10FFFF). An encoded surrogate (ED A0-BF 80-BF)
// is a character: the toolkit carries a file name's encoded surrogate as
// that surrogate and writes it back as the same three bytes, so a batch
// keeps such a name only by taking it back.
size_t Utf8CharacterLength(const std::string& bytes, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if (!IsContinuation(bytes[at + i]))
            return 0;
    const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// Where the first byte from `offset` on that starts no character of UTF-8
// stands, by the rule above; the text's size when there is none. The
// toolkit's converter is laxer: it takes overlong forms (E0 80 AF for "/")
// and values past U+10FFFF, which would change a path or not be written
// back.
size_t EndOfUtf8(const std::string& bytes, size_t offset)
{
    size_t at = offset;
    for (size_t length = 0; at < bytes.size() && (length = Utf8CharacterLength(bytes, at)) > 0;)
        at += length;
    return at;
}

// The length of the text when it is UTF-8 throughout from `offset`, or
// when it is so but for a file cut inside its last character, without that
// character: such a file is UTF-8 up to the cut, and reading it as another
// encoding would garble every path in it. npos for any other text.
size_t Utf8Length(const std::string& bytes, size_t offset)
{
    const size_t end = EndOfUtf8(bytes, offset);
    const size_t rest = bytes.size() - end;
    if (rest == 0)
        return end;
    const unsigned char first = static_cast<unsigned char>(bytes[end]);
    const size_t needed = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    const bool cut = rest - 1 < needed && std::all_of(bytes.begin() + end + 1, bytes.end(), IsContinuation);
    return cut ? end : std::string::npos;
}

// Latin-1 text holds no C1 control codes (0x80-0x9F): the only bytes it
// has for a continuation byte of UTF-8 are its symbols, from the no-break
// space to "¿".
bool IsLatin1Symbol(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return value >= 0xA0 && value <= 0xBF;
}

// Whether the UTF-8 character of `length` bytes at bytes[at] tells a UTF-8
// text from Latin-1 text. Latin-1 text makes a character of UTF-8 only by
// chance, from an accented letter followed by symbols, and such a character
// is none a path holds: "É" and a no-break space make U+0260, "é\xA0»"
// makes U+983B. A real UTF-8 text holds the letters of its writer's
// language. So a character is evidence when Latin-1 cannot have made it (a
// continuation byte that is no symbol), or when it is a letter of the
// living languages such text writes, in two bytes: U+00A0-U+017F (Latin-1
// Supplement, Latin Extended-A) and U+0380-U+04FF (Greek, Cyrillic). Greek
// starts past U+037F: those few signs are what "Í" before "°" or "»" makes
// (as in "«SÍ»"), and no Greek word needs them.
//
// Many letters of other scripts have only symbols for continuation bytes
// (most of the Hebrew alphabet, much of Arabic, about a quarter of CJK and
// Hangul): a word of them is no evidence letter by letter. But its letters
// stand side by side, and Latin-1 makes two characters of UTF-8 in a row
// only from accented letters and symbols alternating ("Ç°É·"), which no
// word writes: so a character right after another of more than one byte
// (`afterAnother`) is evidence too.
//
// An encoded surrogate is no letter and follows the same rules: the one a
// name's bytes ED A0 80 make, and the second half of an emoji written in
// CESU-8, are evidence; one of symbols only ("í«»" makes U+DAFB) is not,
// so an older batch that holds it beside an accented letter in a word
// ("été") still reads as Latin-1.
bool IsEvidenceOfUtf8(const std::string& bytes, size_t at, size_t length, bool afterAnother)
{
    if (afterAnother)
        return true;
    for (size_t i = 1; i < length; ++i)
        if (!IsLatin1Symbol(bytes[at + i]))
            return true;
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    return length == 2 && ((lead >= 0xC2 && lead <= 0xC5) || (lead >= 0xCE && lead <= 0xD3));
}

struct Scan {
    bool stray = false;     // a byte that starts no character of UTF-8
    bool evidence = false;  // a character that tells UTF-8 from Latin-1
};

Scan Scanned(const std::string& bytes, size_t from, size_t to)
{
    Scan scan;
    size_t previous = 0;  // the length of the character before; 0 for a stray byte
    for (size_t at = from; at < to;) {
        const size_t length = Utf8CharacterLength(bytes, at);
        scan.stray = scan.stray || length == 0;
        scan.evidence = scan.evidence || (length > 1 && IsEvidenceOfUtf8(bytes, at, length, previous > 1));
        previous = length;
        at += std::max<size_t>(length, 1);
    }
    return scan;
}

// Its stray bytes replaced, each by U+FFFD: a byte that damage put into a
// UTF-8 file changes its own line only.
void AppendRepairedUtf8(const std::string& bytes, size_t from, size_t to, std::string& text)
{
    for (size_t at = from; at < to;) {
        const size_t length = Utf8CharacterLength(bytes, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        text.append(bytes, at, length);
        at += length;
    }
}

void AppendLatin1(const std::string& bytes, size_t from, size_t to, std::string& text)
{
    for (size_t at = from; at < to; ++at) {
        const unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text += char(byte);
        } else {
            text += char(0xC0 | (byte >> 6));
            text += char(0x80 | (byte & 0x3F));
        }
    }
}

// A text that is not UTF-8 throughout: an older batch in Latin-1, or a
// UTF-8 batch with damage, possibly lines of an older batch pasted in. A
// text without evidence of UTF-8 (IsEvidenceOfUtf8) is Latin-1 throughout,
// undamaged. A text with evidence is UTF-8 with damage, told: each line
// that is UTF-8 keeps its text; a line with stray bytes is repaired UTF-8
// when it holds evidence itself, else Latin-1.
//
// Known limits. An accented capital Â Ã Ä Å Î Ï Ð Ñ Ò Ó before a symbol
// makes evidence by chance ("«IRMÃ»" holds "û"), and so, far less likely,
// do accented letters and symbols alternating ("Ç°É·"): that Latin-1 text
// reads as damaged UTF-8, and its lines that are UTF-8 by chance, or hold
// that character, are misread; its other lines read right. A damaged UTF-8
// text whose characters of more than one byte are all no evidence reads as
// Latin-1: one whose only such characters stand alone between ASCII, each
// with only symbols for continuation bytes (a folder named with one CJK
// character such as "宿"), cannot be told from Latin-1. And a Latin-1 text
// all of whose accented letters make UTF-8 by chance is UTF-8 throughout,
// read as such like every text the writer writes: so is one whose only
// letters outside ASCII are "í" before two symbols ("í«»"), read as a
// surrogate, the price of keeping every name the toolkit gives.
std::string DecodedLatin1OrDamagedUtf8(const std::string& bytes, size_t offset, bool& damaged)
{
    std::string text;
    text.reserve(bytes.size() - offset);
    if (!Scanned(bytes, offset, bytes.size()).evidence) {
        AppendLatin1(bytes, offset, bytes.size(), text);
        return text;
    }
    damaged = true;
    for (size_t start = offset; start < bytes.size();) {
        const size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        const Scan line = Scanned(bytes, start, end);
        if (!line.stray)
            text.append(bytes, start, end - start);
        else if (line.evidence)
            AppendRepairedUtf8(bytes, start, end, text);
        else
            AppendLatin1(bytes, start, end, text);
        text.append(bytes, end, std::min<size_t>(1, bytes.size() - end));
        start = end + 1;
    }
    return text;
}

// UTF-16 after its byte-order mark; unpaired surrogates and an odd last
// byte are damage, replaced or dropped.
wxString DecodeUtf16(const std::string& bytes, bool bigEndian, bool& damaged)
{
    auto unit = [&](size_t at) {
        const unsigned a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    wxString text;
    size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        const unsigned first = unit(at);
        if (first >= 0xD800 && first < 0xDC00 && at + 3 < bytes.size()) {
            const unsigned second = unit(at + 2);
            if (second >= 0xDC00 && second < 0xE000) {
                text += wxUniChar(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                at += 2;
                continue;
            }
        }
        if (first >= 0xD800 && first < 0xE000) {
            damaged = true;
            text += wxUniChar(0xFFFD);
            continue;
        }
        text += wxUniChar(first);
    }
    if (at < bytes.size())
        damaged = true;
    return text;
}

bool StartsWith(const std::string& bytes, const char* mark)
{
    const size_t length = std::strlen(mark);
    return bytes.size() >= length && std::equal(mark, mark + length, bytes.begin());
}

}  // namespace

std::string DecodeBatchText(std::string& bytes, bool& damaged)
{
    damaged = false;
    std::string text;
    if (StartsWith(bytes, "\xFF\xFE")) {
        text = DecodeUtf16(bytes, false, damaged).utf8_string();
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        text = DecodeUtf16(bytes, true, damaged).utf8_string();
    } else {
        const size_t offset = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
        const size_t length = Utf8Length(bytes, offset);
        if (length != std::string::npos) {
            // Already what the reader takes: no conversion, no copy.
            bytes.resize(length);
            bytes.erase(0, offset);
            text = std::move(bytes);
        } else {
            text = DecodedLatin1OrDamagedUtf8(bytes, offset, damaged);
        }
    }
    std::string().swap(bytes);
    // NULs stay: the line sorting decides what each one damaged.
    if (text.find('\0') != std::string::npos)
        damaged = true;
    return text;
}
