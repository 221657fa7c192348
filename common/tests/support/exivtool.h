#pragma once
// Metadata of a file as the exiv2 command-line tool reads it back, so that
// what the encoders wrote is checked by a reader other than their own. The
// tool runs at a fixed path with fixed arguments; only the file's path is
// passed, as one argument, and no shell is involved.
#include <map>
#include <string>
#include <vector>

namespace commontest {

struct ToolMetadata {
    // Exif, IPTC and XMP entries by key ("Exif.Image.Make"); repeated
    // datasets (IPTC keywords) keep every value in file order.
    std::multimap<std::string, std::string> entries;
    // The value type the tool names for each key ("Short", "Ascii", ...).
    std::map<std::string, std::string> types;
    std::string comment;
    std::string iccProfile;

    bool Has(const std::string& key) const { return entries.count(key) != 0; }
    // Every value of the key, in order; empty when absent.
    std::vector<std::string> Values(const std::string& key) const;
    // The keys that start with prefix ("Exif.Thumbnail.").
    std::vector<std::string> KeysWithPrefix(const std::string& prefix) const;
};

// Whether the tool is installed (scripts/install-deps.sh installs it).
bool ExivToolAvailable();

// Runs the tool on path; false when it could not be run.
bool ReadWithExivTool(const std::string& path, ToolMetadata& out);

// A rational "n/d" (or a plain number) as a double; NaN when it is neither.
double ParseRational(const std::string& text);

}  // namespace commontest
