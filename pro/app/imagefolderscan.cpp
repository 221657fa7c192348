#include "app/imagefolderscan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/filename.h>

#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "common/globalprogress.h"
#include "imagecodec/codecregistry.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

class FolderScan {
public:
    FolderScan(const FolderScanLimits& limits, bool recursive) : m_limits(limits), m_recursive(recursive) {}

    // False when the folder cannot be opened or the user cancelled.
    bool Visit(const wxString& folder, int depth)
    {
        const std::string bytes = basalt::SystemPath(folder);
        struct stat info {};
        if (bytes.empty() || ::stat(bytes.c_str(), &info) != 0)
            return depth > 0;
        // A folder reached again through a link (a loop, or a second way in)
        // is not entered again.
        if (!m_visited.insert(FolderId{info.st_dev, info.st_ino}).second)
            return true;
        return VisitEntries(folder, bytes, depth);
    }

    wxArrayString m_files;

private:
    // The entries' names come as bytes and become text through the
    // file-name conversion, so a name that is no UTF-8 reaches the batch
    // as the file's own.
    bool VisitEntries(const wxString& folder, const std::string& bytes, int depth)
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(bytes.c_str()), &::closedir);
        if (!dir)
            return depth > 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            // Hidden entries (and the folder and its parent) are left out.
            if (entry->d_name[0] == '.')
                continue;
            // Past the cap the walk only counts what it leaves out, so that
            // the user learns how much is missing.
            const bool kept = ++m_entries <= m_limits.maxEntries;
            if (!UpdateProgress(-1))
                return false;
            const wxString path = folder + wxFILE_SEP_PATH + basalt::PathFromSystem(entry->d_name);
            struct stat info {};
            const bool isFolder = ::stat((bytes + '/' + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            if (isFolder) {
                if (m_recursive && depth < m_limits.maxDepth && !Visit(path, depth + 1))
                    return false;
            } else if (IsReadableImagePath(path)) {
                if (kept)
                    m_files.push_back(path);
                else
                    ++m_leftOut;
            }
        }
        return true;
    }

    FolderScanLimits m_limits;
    bool m_recursive;
    size_t m_entries = 0;
    std::set<FolderId> m_visited;

public:
    size_t m_leftOut = 0;
};

void TellImagesLeftOut(const wxString& folder, const FolderScanLimits& limits, size_t leftOut)
{
    const wxString text =
        wxString::Format(basalt::Translate("Only the first %d files and folders in '%s' were scanned; %d image "
                                           "files were left out."),
                         int(limits.maxEntries), folder, int(leftOut));
    basalt::ShowWarningMessage(text, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

} // namespace

bool IsReadableImagePath(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension.empty())
        return false;
    const codec::FormatCodec* codec = codec::FindCodecByExtension(extension.utf8_str());
    return codec && !codec->IsHidden();
}

bool ScanFolderForImages(const wxString& folder, bool recursive, wxArrayString& out, const FolderScanLimits& limits)
{
    FolderScan scan(limits, recursive);
    wxString root = folder;
    while (root.length() > 1 && root.EndsWith(wxFILE_SEP_PATH))
        root.RemoveLast();
    if (!scan.Visit(root, 0))
        return false;
    if (scan.m_leftOut > 0)
        TellImagesLeftOut(root, limits, scan.m_leftOut);
    scan.m_files.Sort();
    for (const wxString& file : scan.m_files)
        out.push_back(file);
    return true;
}
