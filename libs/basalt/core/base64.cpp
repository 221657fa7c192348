#include "basalt/base64.h"

#include <climits>
#include <cstdint>

namespace basalt {

namespace {

// Position in the alphabet, or -1 for any other character (NUL included).
int AlphabetIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The decoded length of the run of alphabet characters at the start.
uint64_t DecodedLength(const char* text)
{
    uint64_t letters = 0;
    while (AlphabetIndex(text[letters]) >= 0)
        ++letters;
    // A lone letter in the last group yields nothing.
    return letters / 4 * 3 + (letters % 4 > 1 ? letters % 4 - 1 : 0);
}

} // namespace

int Base64Decode(const char* text, ByteBuffer& out)
{
    if (!text)
        text = "";
    uint64_t length = DecodedLength(text);
    if (length > uint64_t(INT_MAX) - 1)
        length = (uint64_t(INT_MAX) - 1) / 3 * 3;
    out.SetSize(static_cast<int>(length) + 1);
    uint8_t* dst = out.Data();
    uint64_t n = 0;
    for (const char* p = text; n < length; p += 4) {
        const int c0 = AlphabetIndex(p[0]);
        const int c1 = c0 < 0 ? -1 : AlphabetIndex(p[1]);
        if (c1 < 0)
            break;
        dst[n++] = static_cast<uint8_t>(c0 << 2 | c1 >> 4);
        const int c2 = AlphabetIndex(p[2]);
        if (c2 < 0 || n >= length)
            break;
        dst[n++] = static_cast<uint8_t>(c1 << 4 | c2 >> 2);
        const int c3 = AlphabetIndex(p[3]);
        if (c3 < 0 || n >= length)
            break;
        dst[n++] = static_cast<uint8_t>(c2 << 6 | c3);
    }
    dst[n] = 0;
    out.SetSize(static_cast<int>(n));
    return static_cast<int>(n);
}

} // namespace basalt
