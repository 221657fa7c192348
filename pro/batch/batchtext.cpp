#include "batchtext.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsUtf8(const std::string& bytes, size_t offset, size_t size)
{
    return size == offset || wxConvUTF8.ToWChar(nullptr, 0, bytes.data() + offset, size - offset) != wxCONV_FAILED;
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of a file cut inside its last character, without that
// character: such a file is UTF-8 up to the cut, and reading it as another
// encoding would garble every path in it.
size_t LengthWithoutCutCharacter(const std::string& bytes, size_t offset)
{
    size_t lead = bytes.size();
    size_t continuation = 0;
    while (lead > offset && continuation < 3 && IsContinuation(bytes[lead - 1])) {
        --lead;
        ++continuation;
    }
    if (lead == offset || IsUtf8(bytes, offset, bytes.size()))
        return bytes.size();
    const unsigned char first = static_cast<unsigned char>(bytes[lead - 1]);
    const size_t needed = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (first < 0xC0 || continuation >= needed || !IsUtf8(bytes, offset, lead - 1))
        return bytes.size();
    return lead - 1;
}

// The length of the UTF-8 character that starts at bytes[at]; 0 when no
// character of UTF-8 starts there (a stray byte, a cut or overlong
// sequence, a surrogate).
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
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// Whether a text that is not UTF-8 throughout is UTF-8 with damage rather
// than text of the legacy encoding. Latin-1 makes a character of UTF-8 only
// by chance ("\xC9\xA0" is an accented capital and a no-break space), and
// each of its other accented letters is a stray byte, on every line that
// has one; damage puts its stray bytes on a line or two, however many it
// puts there. So stray bytes count by line: the text is UTF-8 when its
// characters of more than one byte are at least as many as its lines with
// stray bytes (in doubt, the encoding this system writes).
bool IsDamagedUtf8(const std::string& bytes, size_t offset)
{
    size_t characters = 0, strayLines = 0;
    bool strayOnLine = false;
    for (size_t at = offset; at < bytes.size();) {
        if (bytes[at] == '\n' || bytes[at] == '\r') {
            strayLines += strayOnLine;
            strayOnLine = false;
        }
        const size_t length = Utf8CharacterLength(bytes, at);
        strayOnLine = strayOnLine || length == 0;
        characters += length > 1;
        at += std::max<size_t>(length, 1);
    }
    strayLines += strayOnLine;
    return characters >= strayLines;
}

// UTF-8 with its stray bytes replaced, each by U+FFFD: a byte that damage
// put into a UTF-8 file changes its own line only.
std::string RepairedUtf8(const std::string& bytes, size_t offset)
{
    std::string text;
    text.reserve(bytes.size() - offset);
    for (size_t at = offset; at < bytes.size();) {
        const size_t length = Utf8CharacterLength(bytes, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        text.append(bytes, at, length);
        at += length;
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
        const size_t length = LengthWithoutCutCharacter(bytes, offset);
        if (IsUtf8(bytes, offset, length)) {
            // Already what the reader takes: no conversion, no copy.
            bytes.resize(length);
            bytes.erase(0, offset);
            text = std::move(bytes);
        } else if (IsDamagedUtf8(bytes, offset)) {
            // Its stray bytes are damage; every other character stays what
            // it is.
            damaged = true;
            text = RepairedUtf8(bytes, offset);
        } else {
            text = wxString(bytes.data() + offset, wxConvISO8859_1, bytes.size() - offset).utf8_string();
        }
    }
    std::string().swap(bytes);
    // NULs stay: the line sorting decides what each one damaged.
    if (text.find('\0') != std::string::npos)
        damaged = true;
    return text;
}
