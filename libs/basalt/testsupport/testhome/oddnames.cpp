/*
 * Holds the table of file names with stray bytes and makes the process convert file names as the
 * GTK toolkit start does. It also provides the checks tests run on converted names: strict UTF-8
 * validity and the expected shown stem.
 */
#include "testhome/oddnames.h"

#include <wx/string.h>
#include <wx/strconv.h>

namespace testhome {

void UseToolkitFileNames()
{
    // Where GTK's start set it, a stray byte already comes in as its
    // private-use character; the conversion is kept.
    static wxConvBrokenFileNames fileNames(wxString::FromAscii("UTF-8"));
    // Probes the current conversion with one lone byte. Unless that byte comes back as the single
    // character 0x1000E9, the static converter takes over, and because it is static it outlives
    // every use of the pointer.
    const wxString probe("\xE9", *wxConvFileName, 1);
    if (probe.length() != 1 || probe[0] != wxUniChar(0x1000E9))
        wxConvFileName = &fileNames;
}

const std::vector<OddName>& OddNames()
{
    UseToolkitFileNames();
    static const std::vector<OddName> names = {
        {"Latin-1 e-acute (E9)", "caf\xE9", 1},
        {"stray FF", "x\xFF", 1},
        {"overlong slash (C0 AF)", "a\xC0\xAF", 2},
        {"overlong slash (E0 80 AF)", "b\xE0\x80\xAF", 3},
        {"encoded surrogate (ED A0 80)", "s\xED\xA0\x80", 3},
        {"CESU-8 emoji", "e\xED\xA0\xBD\xED\xB8\x80", 6},
    };
    return names;
}

bool IsStrictUtf8(const std::string& bytes)
{
    // Written out here rather than asked of a library, so that a test's
    // check does not share the code it checks.
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        // Finds the sequence length from the lead byte; 0x80 through 0xC1 and 0xF5 upward start no
        // sequence.
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                      : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > bytes.size())
            return false;
        // For example, C3 A9 has length 2, so value starts at 0xC3 & 0x1F = 3, then becomes 3 << 6
        // | 0x29 = 0xE9, which is at least 0x80 and so valid.
        unsigned value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(bytes[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        static const unsigned kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        at += length;
    }
    return true;
}

std::string ShownStem(const OddName& name)
{
    std::string shown;
    // Copies up to the first byte at or above 0x80. Each name in the table keeps its stray bytes
    // after an ASCII part.
    for (const char byte : name.stem) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            break;
        shown += byte;
    }
    for (int i = 0; i < name.strayBytes; ++i)
        shown += kReplacementUtf8;
    return shown;
}

} // namespace testhome
