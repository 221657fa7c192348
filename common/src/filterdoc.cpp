/*
 * Holds one image job: the file or named source, the resampling method it owns, the selection, and
 * the folder and format of the output. GetImage loads the image lazily. After a failed load it
 * records the source file's modification time, so later calls skip reloading until that file
 * changes. LoadImage resets this state and reads the header at once. ResampleJobMain adds size
 * setters that keep a width and its height in one unit.
 */
#include "common/filterdoc.h"

#include <atomic>
#include <sys/stat.h>
#include <wx/log.h>

#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/imagetransform.h"

wxIMPLEMENT_DYNAMIC_CLASS(FilterDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ResampleJobMain, FilterDoc);

namespace {
// A process-wide limit that any thread can read or set, hence atomic.
std::atomic<int> g_maxPixelDimension{30000};
}

int GetMaxPixelDimension() { return g_maxPixelDimension; }
void SetMaxPixelDimension(int pixels) { g_maxPixelDimension = pixels; }

FilterDoc::FilterDoc() : wxDocument(nullptr)
{
    Clear();
    SetFilename(wxString(), false);
    txSizeSettings::SetSizeMode(SM_UNSET);
    m_selection = basalt::ImageRect();
}

FilterDoc::~FilterDoc()
{
    delete m_method;
    m_method = nullptr;
}

bool FilterDoc::OnCreate(const wxString&, long) { return true; }

wxCommandProcessor* FilterDoc::OnCreateCommandProcessor() { return new qvCommandProcessor; }

// Only setting the modified flag is passed on to the owning document; clearing it stays local.
void FilterDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (modified && m_owner)
        m_owner->Modify(true);
}

bool FilterDoc::DeleteAllViews()
{
    // The views belong to the batch document: forget them, never delete them.
    m_documentViews.clear();
    return wxDocument::DeleteAllViews();
}

void FilterDoc::SetSizeMode(int mode)
{
    txSizeSettings::SetSizeMode(mode);
    UpdateCropAspect();
}

void FilterDoc::RecordSourceFileTime()
{
    m_sourceFileTime = GetSourceFileTime();
    m_fileTimeRecorded = true;
}

// Returns the cached image if it loaded, or if a failed load still matches the file; otherwise it
// tries again. A new failure records the file time, so repeated calls don't retry an unchanged
// file.
txImage& FilterDoc::GetImage()
{
    if (m_image.IsOk() || IsImageUpToDate())
        return m_image;
    m_image = txImage::Create(GetFilename(), m_sourceName);
    if (!m_image.IsOk())
        RecordSourceFileTime();
    return m_image;
}

// With no time recorded, the image must be loaded. Non-file sources never change. A missing file
// stays current while it is missing, and an existing file stays current while its time is
// unchanged.
bool FilterDoc::IsImageUpToDate() const
{
    if (!m_fileTimeRecorded)
        return false;
    if (!HasFileSource())
        return true;
    // A file that was missing counts as changed once it appears.
    const wxDateTime now = GetSourceFileTime();
    if (!now.IsValid() || !m_sourceFileTime.IsValid())
        return now.IsValid() == m_sourceFileTime.IsValid();
    return now == m_sourceFileTime;
}

// Returns an invalid time for named sources and for missing files; wxLogNull keeps the file checks
// from logging.
wxDateTime FilterDoc::GetSourceFileTime() const
{
    wxLogNull quiet;
    if (!m_sourceName.empty())
        return wxInvalidDateTime;
    wxFileName name(GetFilename());
    if (!name.FileExists())
        return wxInvalidDateTime;
    return name.GetModificationTime();
}

bool FilterDoc::LoadImage(const wxString& path, const wxString& sourceName)
{
    SetFilename(path, false);
    m_sourceName = sourceName;
    m_outputFileName = wxFileName(path);
    // Forgetting the recorded time and the image makes the next GetImage load from the new path.
    m_fileTimeRecorded = false;
    m_image.Clear();
    return ReloadHeader();
}

bool FilterDoc::ReloadHeader()
{
    txImage& image = GetImage();
    image.ClearHeaderFlags();
    if (image.IsOk() && image.ReadHeader(true))
        return true;
    RecordSourceFileTime();
    return false;
}

codec::BasicImageInfo FilterDoc::GetJobImageInfo() { return GetImage().GetBasicImageInfo(false); }

// The document keeps its own copy, settings included, and frees the previous one; null leaves the
// document with no method.
void FilterDoc::SetMethod(const Filter* method)
{
    delete m_method;
    m_method = method ? method->CloneWithSettings() : nullptr;
}

void FilterDoc::SetMethodByIndex(int index)
{
    delete m_method;
    m_method = Filter::CreateMethod(index);
}

void FilterDoc::SetSelection(const basalt::ImageRect& rect) { m_selection = rect; }

void FilterDoc::SetOutputFolder(const wxFileName& folder)
{
    m_outputFileName.SetPath(folder.GetPath(wxPATH_GET_VOLUME));
}

void FilterDoc::SetOutputFormat(const wxString& format)
{
    // Stored without the dot, so ".png" and "png" both become "png".
    m_outputFormat = format.StartsWith(".") ? format.Mid(1) : format;
}

bool FilterDoc::OutputFileExists() const
{
    return IsFileOutput() && m_outputFileName.FileExists();
}

wxFileName FilterDoc::GetSaveFolder() const
{
    if (m_sourceName == "plugin")
        return wxFileName();
    return wxFileName(wxFileName(GetFilename()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
}

// Compares device and inode, so two spellings of one file, or links to it, match. If either path
// can't be converted, or stat fails (for instance because the output doesn't exist yet), the files
// count as different.
bool IsSameFile(const wxString& a, const wxString& b)
{
    struct stat sa, sb;
    const std::string pathA = basalt::SystemPath(a), pathB = basalt::SystemPath(b);
    if (pathA.empty() || pathB.empty() || ::stat(pathA.c_str(), &sa) != 0 || ::stat(pathB.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FilterDoc::OutputWouldOverwriteSource() const
{
    if (!IsFileOutput() || !HasFileSource() || !IsSameFile(GetFilename(), GetOutputFilePath()))
        return false;
    wxLogError(basalt::Translate("The output file '%s' is the source file itself; it was not overwritten."),
               basalt::DisplayPath(GetOutputFilePath()));
    return true;
}

// Mixes in the method code, both rectangles, the image's transform hash, the UTF-8 path and the
// method's settings checksum, so the preview key follows changes in each of them. With no method,
// both method parts are 0.
uint32_t FilterDoc::ComputePreviewChecksum(const basalt::RectF& source, const basalt::Rect& destination)
{
    uint32_t checksum = m_method ? m_method->GetCode() : 0;
    const float s[4] = {source.x, source.y, source.width, source.height};
    checksum = MixChecksum(checksum, s, sizeof s);
    const int32_t d[4] = {destination.x, destination.y, destination.width, destination.height};
    checksum = MixChecksum(checksum, d, sizeof d);
    const uint32_t hash = GetImage().GetTransform().ComputeHash();
    checksum = MixChecksum(checksum, &hash, sizeof hash);
    const wxString path = GetFilename();
    if (!path.empty()) {
        const std::string utf8 = basalt::Utf8Path(path);
        checksum = MixChecksum(checksum, utf8.data(), utf8.size());
    }
    const uint32_t settings = m_method ? m_method->ComputeChecksum() : 0;
    return MixChecksum(checksum, &settings, sizeof settings);
}

// Stores the value with SU_NONE. If a unit was given, it then sets that unit on both the field and
// its partner, so a width and its height, or the two print sizes, share one unit. SU_NONE leaves
// both units as they were.
void ResampleJobMain::SetSharingUnit(int field, int partner, SizeUnit unit, double value)
{
    SetValueAt(field, SU_NONE, value);
    if (unit != SU_NONE) {
        SetUnitAt(field, unit);
        SetUnitAt(partner, unit);
    }
}

void ResampleJobMain::SetWidth(SizeUnit unit, double value)
{
    SetSharingUnit(SF_WIDTH, SF_HEIGHT, unit, value);
}

void ResampleJobMain::SetHeight(SizeUnit unit, double value)
{
    SetSharingUnit(SF_HEIGHT, SF_WIDTH, unit, value);
}

void ResampleJobMain::SetPrintWidth(SizeUnit unit, double value)
{
    SetSharingUnit(SF_PRINT_WIDTH, SF_PRINT_HEIGHT, unit, value);
}

void ResampleJobMain::SetPrintHeight(SizeUnit unit, double value)
{
    SetSharingUnit(SF_PRINT_HEIGHT, SF_PRINT_WIDTH, unit, value);
}
