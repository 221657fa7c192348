#include "app/imagefolderscan.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/msgbox.h"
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
        struct stat info {};
        if (::stat(folder.fn_str(), &info) != 0)
            return depth > 0;
        // A folder reached again through a link (a loop, or a second way in)
        // is not entered again.
        if (!m_visited.insert(FolderId{info.st_dev, info.st_ino}).second)
            return true;
        return VisitEntries(folder, depth);
    }

    wxArrayString m_files;

private:
    bool VisitEntries(const wxString& folder, int depth)
    {
        wxDir dir;
        {
            wxLogNull quiet;
            if (!dir.Open(folder))
                return depth > 0;
        }
        wxString name;
        for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_DIRS); more; more = dir.GetNext(&name)) {
            // Past the cap the walk only counts what it leaves out, so that
            // the user learns how much is missing.
            const bool kept = ++m_entries <= m_limits.maxEntries;
            if (!UpdateProgress(-1))
                return false;
            const wxString path = folder + wxFILE_SEP_PATH + name;
            if (wxDirExists(path)) {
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
