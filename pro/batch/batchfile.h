#pragma once
// The batch file: the toolkit's file-configuration text with a version, the
// path format of the writing system, one group per job ("/Items/Item%u"
// with the job command line under "Cmd") and the batch's output settings
// under "/Settings". Reading is tolerant: items are taken in the order of
// their numbers whatever gaps lie between them, and an item without a
// command line is kept as unreadable so the caller can say so. Writing goes
// through a temporary file beside the target and one rename; a value longer
// than a batch holds (kMaxBatchValueBytes) is refused, and so is a batch
// whose file would be larger than the reader opens (kMaxBatchFileBytes), so
// that whatever is written reads back.
#include <cstddef>
#include <optional>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

// The largest batch file read: a larger file is no batch, and reading it
// whole would only exhaust memory. The writer saves no batch whose file
// would be larger.
constexpr size_t kMaxBatchFileBytes = size_t(64) << 20;

// File-exists actions, indexing the three words of the batch file.
enum : int { kFileExistsSkip = 0, kFileExistsUniqueName = 1, kFileExistsOverwrite = 2 };
// "Skip", "Unique Name" or "Overwrite"; "Skip" for anything else.
wxString FileExistsActionWord(int action);
// The action of a word, compared exactly; -1 for any other text.
int FileExistsActionFromWord(const wxString& word);

struct BatchFileItem {
    wxString name;     // "Item3"
    wxString command;  // the job command line
    bool hasCommand = false;
};

class BatchFileFormat {
public:
    enum class ReadStatus {
        kRead,
        kUnreadable,    // no file, no readable "Version" or not a batch file
        kIncompatible,  // written by a newer format
    };

    // The version this system writes and the newest it reads.
    static const char* const kVersion;

    ReadStatus Read(const wxString& path);
    // Errors go to the toolkit's log; false leaves the target as it was.
    bool Write(const wxString& path) const;

    // Some lines were not in the configuration syntax and were left out.
    bool damagedLines = false;
    // The path format that the command lines' paths are written in.
    wxPathFormat pathFormat = wxPATH_UNIX;
    std::vector<BatchFileItem> items;
    // Settings present in the file (all of them when written).
    std::optional<wxString> outputFolder;
    std::optional<bool> createSubfolders;
    std::optional<wxString> outputFormat;
    std::optional<int> fileExistsAction;  // only a known word gives one
};
