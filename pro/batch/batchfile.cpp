#include "batchfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include "basalt/translate.h"
#include "batchconfig.h"
#include "batchlayout.h"
#include "batchlines.h"
#include "batchtext.h"
#include "systemfiles.h"

const char* const BatchFileFormat::kVersion = "1.1";

namespace {

const char* const kActionWords[] = {"Skip", "Unique Name", "Overwrite"};

const char* const kItemsGroup = "/Items";

// Text trimmed of ASCII blanks: the blanks every locale takes for blanks.
wxString TrimmedAscii(const wxString& text)
{
    size_t start = 0, end = text.length();
    const auto blank = [&text](size_t at) {
        const wxUniChar c = text[at];
        return c == ' ' || (c >= '\t' && c <= '\r');
    };
    while (start < end && blank(start))
        ++start;
    while (end > start && blank(end - 1))
        --end;
    return text.Mid(start, end - start);
}

// A number in the one form the writer writes, whatever the locale: "1.1"
// never reads as eleven tenths in one locale and not at all in another.
bool ParseVersion(const wxString& text, double& version)
{
    double parsed = 0;
    if (!TrimmedAscii(text).ToCDouble(&parsed) || !std::isfinite(parsed))
        return false;
    version = parsed;
    return true;
}

// A flag as the configuration writes it: a whole number, zero for false.
std::optional<bool> ParseFlag(const wxString& text)
{
    std::string digits = TrimmedAscii(text).utf8_string();
    if (digits.size() > 1 && digits[0] == '+' && digits[1] >= '0' && digits[1] <= '9')
        digits.erase(0, 1);
    long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value != 0;
}

// A value longer than a batch holds is damage: written again, its line
// could grow beyond what is read.
bool IsOverlong(const wxString& value)
{
    return value.length() > kMaxBatchValueBytes / 4 && value.utf8_str().length() > kMaxBatchValueBytes;
}

// A value the batch holds, read as it is, if it is not overlong; damaged
// tells when it was.
std::optional<wxString> ReadValue(wxFileConfig& config, const wxString& key, bool& damaged)
{
    wxString value;
    if (!config.Read(key, &value))
        return std::nullopt;
    if (IsOverlong(value)) {
        damaged = true;
        return std::nullopt;
    }
    return value;
}

// The order of items: by number, of any length, then by name ("Item01"
// after "Item1"). The key is made once per item, so that sorting many items
// costs no more than comparing their short keys.
struct ItemOrder {
    std::string digits;  // the number without leading zeros
    const BatchFileItem* item;
    bool operator<(const ItemOrder& other) const
    {
        if (digits.size() != other.digits.size())
            return digits.size() < other.digits.size();
        if (digits != other.digits)
            return digits < other.digits;
        return item->name < other.item->name;
    }
};

void SortByItemNumber(std::vector<BatchFileItem>& items)
{
    std::vector<ItemOrder> order;
    order.reserve(items.size());
    for (const BatchFileItem& item : items) {
        std::string digits = BatchItemDigits(item.name).utf8_string();
        digits.erase(0, std::min(digits.size(), digits.find_first_not_of('0')));
        order.push_back(ItemOrder{std::move(digits), &item});
    }
    std::sort(order.begin(), order.end());
    // Swapped, not copied: the toolkit's strings copy their text.
    std::vector<BatchFileItem> sorted(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        BatchFileItem& from = items[size_t(order[i].item - items.data())];
        sorted[i].name.swap(from.name);
        sorted[i].command.swap(from.command);
        sorted[i].hasCommand = from.hasCommand;
    }
    items.swap(sorted);
}

// damaged tells when a command line was too long to be one.
void ReadItems(wxFileConfig& config, std::vector<BatchFileItem>& items, bool& damaged)
{
    if (!config.HasGroup(kItemsGroup))
        return;
    config.SetPath(kItemsGroup);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie)) {
        if (BatchItemDigits(name).empty())
            continue;
        BatchFileItem item;
        item.name = name;
        item.hasCommand = config.Read(name + "/Cmd", &item.command);
        if (item.hasCommand && IsOverlong(item.command)) {
            // Unreadable, and named so, like any item whose value is damaged.
            item.hasCommand = false;
            item.command.clear();
            damaged = true;
        }
        items.push_back(item);
    }
    // An item written as a plain entry has no command line; it still counts
    // as an item, so the reader can say it could not be read.
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie)) {
        if (BatchItemDigits(name).empty() || config.HasGroup(name))
            continue;
        BatchFileItem item;
        item.name = name;
        items.push_back(item);
    }
    config.SetPath("/");
}

// Counts what the configuration parser reports about lines it cannot use,
// so the reader can tell the user in its own words.
class ParseProblemCounter : public wxLog {
public:
    ParseProblemCounter() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ParseProblemCounter() override { wxLog::SetActiveTarget(m_previous); }
    int problems = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ++problems;
    }

private:
    wxLog* m_previous;
};

void LogSaveFailed() { wxLogError("%s", basalt::Translate("Saving batch failed.")); }

}  // namespace

wxString FileExistsActionWord(int action)
{
    if (action < kFileExistsSkip || action > kFileExistsOverwrite)
        action = kFileExistsSkip;
    return kActionWords[action];
}

int FileExistsActionFromWord(const wxString& word)
{
    for (int i = 0; i < 3; ++i)
        if (word == kActionWords[i])
            return i;
    return -1;
}

BatchFileFormat::ReadStatus BatchFileFormat::Read(const wxString& path)
{
    *this = BatchFileFormat();
    // The caller reports a file that cannot be read.
    std::string bytes;
    if (!ReadRegularFile(path, kMaxBatchFileBytes, bytes))
        return ReadStatus::kUnreadable;
    // Read from memory; nothing is written back.
    bool damagedText = false;
    const BatchLines lines = KeepIntactLines(DecodeBatchText(bytes, damagedText));
    std::unique_ptr<wxFileConfig> parsed;
    {
        ParseProblemCounter counter;
        parsed = ParsedConfig(lines.text);
        damagedLines = damagedText || lines.damaged || counter.problems > 0;
    }
    wxFileConfig& config = *parsed;
    // Paths may hold "$HOME" or "${x}" as they are.
    config.SetExpandEnvVars(false);
    // What the reader would pass over may have been an item or a setting.
    damagedLines = damagedLines || HasUnknownGroupsOrKeys(config);

    wxString versionText;
    double version = 0;
    if (!config.Read("/Version", &versionText) || !ParseVersion(versionText, version))
        return ReadStatus::kUnreadable;
    double newest = 0;
    ParseVersion(kVersion, newest);
    if (version > newest)
        return ReadStatus::kIncompatible;

    wxString format;
    if (!config.Read("/PathFormat", &format))
        pathFormat = wxPATH_MAC;  // written before paths were stored natively
    else if (format == "win")
        pathFormat = wxPATH_WIN;
    else
        pathFormat = wxPATH_UNIX;

    ReadItems(config, items, damagedLines);
    // Items whose header was damaged are kept by name, without a command
    // line, so the caller says which were dropped.
    std::unordered_set<wxString> names;
    for (const BatchFileItem& item : items)
        names.insert(item.name);
    for (const wxString& name : lines.droppedItems)
        if (names.insert(name).second)
            items.push_back(BatchFileItem{name, wxString(), false});
    SortByItemNumber(items);

    // A setting that is there but cannot be read is damage, told like any.
    outputFolder = ReadValue(config, "/Settings/Output Folder", damagedLines);
    if (const auto flag = ReadValue(config, "/Settings/Create Subfolders", damagedLines)) {
        createSubfolders = ParseFlag(*flag);
        damagedLines = damagedLines || !createSubfolders;
    }
    outputFormat = ReadValue(config, "/Settings/Output Format", damagedLines);
    if (const auto word = ReadValue(config, "/Settings/File Exists Action", damagedLines)) {
        const int action = FileExistsActionFromWord(*word);
        if (action >= 0)
            fileExistsAction = action;
        damagedLines = damagedLines || action < 0;
    }
    return ReadStatus::kRead;
}

namespace {

// The batch's text as its file holds it; false when it could not be made.
bool FileText(const BatchFileFormat& batch, std::string& bytes)
{
    wxStringInputStream nothing(wxString{});
    wxFileConfig config(nothing, wxConvUTF8);
    unsigned index = 0;
    for (const BatchFileItem& item : batch.items)
        config.Write(wxString::Format("/Items/Item%u/Cmd", index++), item.command);
    config.Write("/Settings/Output Folder", batch.outputFolder.value_or(wxString()));
    config.Write("/Settings/Create Subfolders", batch.createSubfolders.value_or(false));
    config.Write("/Settings/Output Format", batch.outputFormat.value_or(wxString()));
    config.Write("/Settings/File Exists Action",
                 FileExistsActionWord(batch.fileExistsAction.value_or(kFileExistsSkip)));
    config.Write("/Version", BatchFileFormat::kVersion);
    config.Write("/PathFormat", "unix");
    std::string saved;
    if (!SavedText(config, saved)) {
        wxLogError("%s", basalt::Translate("The batch holds a character that cannot be written."));
        return false;
    }
    // The writer's quoting follows its locale; the file reads the same in all.
    bytes = QuoteUnicodeBlankValues(saved);
    return true;
}

}  // namespace

bool BatchFileFormat::Write(const wxString& path) const
{
    // What is longer than a batch holds would not read back.
    const bool overlong =
        std::any_of(items.begin(), items.end(), [](const BatchFileItem& item) { return IsOverlong(item.command); }) ||
        IsOverlong(outputFolder.value_or(wxString())) || IsOverlong(outputFormat.value_or(wxString()));
    std::string bytes;
    if (overlong || !FileText(*this, bytes)) {
        LogSaveFailed();
        return false;
    }
    // Nor would a file larger than the reader opens.
    if (bytes.size() > kMaxBatchFileBytes) {
        wxLogError(basalt::Translate("The batch is too large: its file would be larger than %d MiB."),
                   int(kMaxBatchFileBytes >> 20));
        LogSaveFailed();
        return false;
    }
    wxFileName target(path);
    target.MakeAbsolute();
    if (!ReplaceFileWith(target.GetFullPath(), bytes)) {
        LogSaveFailed();
        return false;
    }
    return true;
}
