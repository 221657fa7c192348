// The three file dialogs for images and the folder they share.
#include "app/imagefiledialogs.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sysopt.h>

#include "app/qvimageapp.h"
#include "basalt/platform.h"
#include "basalt/settings.h"
#include "basalt/strings.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "basalt/chooserpaths.h"
#include "imagecodec/codecregistry.h"

namespace {

// The settings key under which the three dialogs keep the folder they share.
const char* const kLastFolderKey = "FileDir";
const char* const kDialogName = "filedlg";

// A cache of the last folder; empty means it has not been loaded, so GetLastFolder reads the
// settings again after ForgetLastFolder.
wxString g_lastFolder;

// The first extension the writable codec at index lists; empty when it lists none.
wxString FirstExtensionOfWritable(int index)
{
    basalt::Strings extensions;
    codec::GetWritableCodecExtensions(index, extensions);
    return extensions.Count() > 0 ? wxString::FromUTF8(extensions[0].c_str()) : wxString();
}

// The "All Formats" label is translated before the codec layer fills in its extension list.
wxString OpenFilter()
{
    return wxString::FromUTF8(
        codec::BuildOpenFileFilter(basalt::Translate("All Formats (%s)").utf8_str().data()).c_str());
}

// With no application object the dialogs get no parent.
wxWindow* DialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// The toolkit gives its native dialog a name of its own. Its filters list
// the files whose names are no text too.
void PrepareDialog(wxFileDialog& dialog)
{
    dialog.SetName(kDialogName);
    basalt::ListNamesThatAreNoText(dialog);
}

// The open dialogs show their format menu.
void ShowFileTypes() { wxSystemOptions::SetOption("osx.openfiledialog.always-show-types", 1); }

} // namespace

// An empty extension returns empty without asking the codec registry.
wxString WritableFormatOf(const wxString& extension)
{
    if (extension.empty())
        return wxString();
    const int index = codec::FindWritableCodecIndex(extension.utf8_str().data());
    return index < 0 ? wxString() : FirstExtensionOfWritable(index);
}

// For example, "photo.jpg" with the TIFF filter selected keeps its path and gets format "jpg";
// "photo" with a filter whose format is "tif" becomes "photo.tif"; "photo.gif" becomes
// "photo.gif.tif". If the filter's codec has no extension, the path stays unchanged and the format
// stays empty.
SaveAsChoice ResolveSaveAsChoice(const wxString& chosenPath, int filterIndex)
{
    SaveAsChoice choice;
    choice.path = chosenPath;
    choice.format = WritableFormatOf(wxFileName(chosenPath).GetExt());
    if (!choice.format.empty())
        return choice;
    choice.format = FirstExtensionOfWritable(filterIndex);
    if (!choice.format.empty())
        choice.path += "." + choice.format;
    return choice;
}

wxString ProposedSaveName(const wxString& fileName, const wxString& format)
{
    wxFileName proposed(fileName);
    // For example, "img.png" with an empty format takes the first writable codec's extension
    // instead of "png".
    proposed.SetExt(format.empty() ? FirstExtensionOfWritable(0) : format);
    return proposed.GetFullName();
}

// ------------------------------------------------------------ qvImageApp

wxString qvImageApp::GetLastFolder()
{
    if (g_lastFolder.empty()) {
        basalt::string stored;
        // A missing or empty stored value falls back to the user's documents folder.
        if (basalt::ReadProductString(kLastFolderKey, stored, "") && stored.c_str()[0])
            g_lastFolder = wxString::FromUTF8(stored.c_str());
        else
            g_lastFolder = basalt::GetStandardFolder(basalt::kDocumentsFolder).GetPath();
    }
    return g_lastFolder;
}

void qvImageApp::StoreLastFolder(const wxString& fileName)
{
    // Only the folder part is kept, with its volume.
    g_lastFolder = wxFileName(fileName).GetPath(wxPATH_GET_VOLUME);
    basalt::WriteProductString(kLastFolderKey, g_lastFolder.utf8_str());
}

void qvImageApp::ForgetLastFolder() { g_lastFolder.clear(); }

bool qvImageApp::ShowOpenImageDialog(wxString& fileName)
{
    ShowFileTypes();
    wxFileDialog dialog(DialogParent(), basalt::Translate("Open Image"), GetLastFolder(), wxString(), OpenFilter(),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, kDialogName);
    PrepareDialog(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxString chosen = basalt::AcceptedPath(dialog);
    if (chosen.empty())
        return false;
    fileName = chosen;
    StoreLastFolder(fileName);
    return true;
}

bool qvImageApp::ShowSelectImagesDialog(wxArrayString& paths)
{
    ShowFileTypes();
    wxFileDialog dialog(DialogParent(), basalt::Translate("Select Images"), GetLastFolder(), wxString(),
                        OpenFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition,
                        wxDefaultSize, kDialogName);
    PrepareDialog(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // When several files are chosen, the folder of the first one becomes the shared folder.
    const wxArrayString chosen = basalt::AcceptedPaths(dialog);
    if (chosen.empty())
        return false;
    StoreLastFolder(chosen[0]);
    paths = chosen;
    return true;
}

bool qvImageApp::ShowSaveAsDialog(wxString& fileName, wxString& format)
{
    wxString proposed = ProposedSaveName(fileName, format);
    // When the format is unknown, the index is negative and the dialog keeps its default filter.
    int filter = codec::FindWritableCodecIndex(
        (format.empty() ? FirstExtensionOfWritable(0) : format).utf8_str().data());
    // The dialog is shown again until the user cancels or accepts a name that, once completed,
    // does not silently replace an existing file.
    for (;;) {
        // The chooser takes a name only as valid text: it is proposed as
        // the chooser shows it.
        wxFileDialog dialog(DialogParent(), basalt::Translate("Save As"), GetLastFolder(),
                            basalt::DisplayPath(proposed), wxString::FromUTF8(codec::BuildSaveFileFilter().c_str()),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, kDialogName);
        PrepareDialog(dialog);
        if (filter >= 0)
            dialog.SetFilterIndex(filter);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxString chosen = basalt::AcceptedPath(dialog);
        if (chosen.empty())
            return false;
        // The folder is stored even when the loop shows the dialog again, so the next round opens
        // in the folder just chosen.
        StoreLastFolder(chosen);
        const SaveAsChoice choice = ResolveSaveAsChoice(chosen, dialog.GetFilterIndex());
        // The dialog asked about the name as typed; a file under the
        // completed name is only replaced once the user confirmed that one.
        if (choice.path != chosen && wxFileName::FileExists(choice.path)) {
            // The next round proposes the completed name, so the overwrite prompt covers the file
            // that would actually be written.
            proposed = wxFileName(choice.path).GetFullName();
            // The filter chosen in this round is kept for the next one.
            filter = dialog.GetFilterIndex();
            continue;
        }
        fileName = choice.path;
        format = choice.format;
        return true;
    }
}
