/*
 * Runs the metadata tool three times per file and turns what it prints into a ToolMetadata. One
 * run lists every Exif, IPTC and XMP entry as key, type and value, and ParseEntries splits those
 * lines into the entries multimap and the types map. The other two runs capture the comment and
 * the ICC profile as raw text. Values and KeysWithPrefix then query the multimap, and
 * ParseRational turns the tool's rational values into numbers for numeric checks.
 */
#include "support/exivtool.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "support/runprogram.h"

namespace commontest {

namespace {

const char* const kTool = "/usr/bin/exiv2";

bool RunTool(std::vector<std::string> args, std::string& out)
{
    return RunProgram(kTool, std::move(args), out);
}

bool StartsEntry(const std::string& line)
{
    // rfind with position 0 can only match at index 0, so this is a prefix test; a continuation
    // line that merely contains "Exif." further in is not taken for a key.
    return line.rfind("Exif.", 0) == 0 || line.rfind("Iptc.", 0) == 0 || line.rfind("Xmp.", 0) == 0;
}

// Cuts the next blank-separated word off the front of text.
std::string NextWord(std::string& text)
{
    // For "  Exif.Image.Make  Ascii  Foo Bar" the word returned is "Exif.Image.Make" and text
    // becomes "Ascii  Foo Bar"; the last remainder keeps its inner spaces. All blanks give an
    // empty word and empty text.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        text.clear();
        return {};
    }
    const size_t end = text.find(' ', start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t rest = end == std::string::npos ? std::string::npos : text.find_first_not_of(' ', end);
    text = rest == std::string::npos ? std::string() : text.substr(rest);
    return word;
}

// "key  type  value" lines; a line that does not start with a key continues
// the value before it (XMP texts may hold line breaks).
void ParseEntries(const std::string& text, ToolMetadata& out)
{
    auto& entries = out.entries;
    // last marks the most recent entry so that continuation lines can be appended to it; lines
    // before the first key are dropped because last still equals end().
    auto last = entries.end();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (StartsEntry(line)) {
            std::string rest = line;
            const std::string key = NextWord(rest);
            // emplace on the map keeps the first type seen for a repeated key; the value is
            // whatever remains after the key and type words.
            out.types.emplace(key, NextWord(rest));
            // multimap::emplace inserts after existing equal keys, so repeated datasets stay in
            // file order.
            last = entries.emplace(key, rest);
        } else if (last != entries.end()) {
            last->second += "\n" + line;
        }
    }
}

}  // namespace

std::vector<std::string> ToolMetadata::Values(const std::string& key) const
{
    std::vector<std::string> values;
    const auto range = entries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second);
    return values;
}

std::vector<std::string> ToolMetadata::KeysWithPrefix(const std::string& prefix) const
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : entries)
        if (key.rfind(prefix, 0) == 0 && (keys.empty() || keys.back() != key))
            keys.push_back(key);
    return keys;
}

bool ExivToolAvailable()
{
    return access(kTool, X_OK) == 0;
}

bool ReadWithExivTool(const std::string& path, ToolMetadata& out)
{
    // Reset first so that a failed run leaves no data from an earlier file.
    out = ToolMetadata();
    std::string text;
    if (!RunTool({"-q", "-PEIXkyv", path}, text))
        return false;
    ParseEntries(text, out);
    // The -pc and -pC runs write straight into comment and iccProfile; RunProgram clears its
    // output before filling it.
    if (!RunTool({"-q", "-pc", path}, out.comment) || !RunTool({"-q", "-pC", path}, out.iccProfile))
        return false;
    // The comment is printed with a line break after it.
    if (!out.comment.empty() && out.comment.back() == '\n')
        out.comment.pop_back();
    return true;
}

double ParseRational(const std::string& text)
{
    char* end = nullptr;
    const double numerator = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return NAN;
    // A space also ends a plain value, so "72 cm" parses as 72. "300/2" continues past the slash
    // and gives 150, while "1/0", "x" and "3/y" give NaN.
    if (*end == '\0' || *end == ' ')
        return numerator;
    if (*end != '/')
        return NAN;
    const char* rest = end + 1;
    const double denominator = std::strtod(rest, &end);
    if (end == rest || denominator == 0)
        return NAN;
    return numerator / denominator;
}

}  // namespace commontest
