/*
 * Shows the batch settings and checks them on Start. The text field shows a folder's display form,
 * and m_folder keeps the folder as given. On OK, TransferDataFromWindow offers to create the
 * missing output folders, saves the processing settings and stores the folder for the next batch.
 * ShowBatchSettingsDialog then reads the controls back.
 */
#include "dialogs/batchsettings.h"

#include <set>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "basalt/msgbox.h"
#include "basalt/platform.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "basalt/chooserpaths.h"
#include "dialogs/folderchooser.h"
#include "guicontrols/saveoptions.h"
#include "panels/formatchoice.h"
#include "panels/panelapp.h"
#include "panels/processingcontrols.h"

using basalt::Translate;

namespace {

// The position of each action is the fileExistsAction value and the radio box's selection: 0
// skips, 1 makes a unique name, 2 overwrites.
const char* const kExistsActions[] = {"Don't resample image", "Create unique name", "Overwrite existing file"};

wxString FolderPath(const wxFileName& folder)
{
    return folder.GetPath(wxPATH_GET_VOLUME);
}

// The folder stored by the last confirmed batch, else the Documents folder ending in a separator.
wxString DefaultOutputFolder()
{
    wxString stored;
    if (GetPanelApp().ReadSettingString(basalt::kBatchOutputDirLocationKey, stored, wxString()))
        return stored;
    return basalt::GetStandardFolder(basalt::kDocumentsFolder).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

} // namespace

wxBEGIN_EVENT_TABLE(GlobalBatchSettingsDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, GlobalBatchSettingsDialog::OnButton)
    EVT_CHOICE(wxID_ANY, GlobalBatchSettingsDialog::OnChoice)
wxEND_EVENT_TABLE()

GlobalBatchSettingsDialog::GlobalBatchSettingsDialog(const wxString& folder, const wxString& format,
                                                     int fileExistsAction, const wxArrayString& sourceFiles)
    : wxDialog(nullptr, wxID_ANY, Translate("Batch Settings"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_sourceFiles(sourceFiles)
{
    // An empty folder is replaced by the default. The options button can be set only once the
    // format choice exists.
    BuildLayout(folder.empty() ? DefaultOutputFolder() : folder, format, fileExistsAction);
    UpdateOptionsButton();
}

GlobalBatchSettingsDialog::~GlobalBatchSettingsDialog()
{
    // The dialog owns the processing controls and deletes them.
    delete m_processingControls;
}

void GlobalBatchSettingsDialog::BuildLayout(const wxString& folder, const wxString& format, int fileExistsAction)
{
    auto* folderBox = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, Translate("Output folder"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
        wxVERTICAL);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    m_folderText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                  wxSize(30 * GetCharWidth(), -1), 0, wxDefaultValidator, "text");
    // Comes after the text control exists, because ShowFolder writes into it.
    ShowFolder(folder);
    folderRow->Add(m_folderText, 1, wxALIGN_CENTER_VERTICAL);
    m_browseButton = new wxButton(this, wxID_ANY, Translate("Browse..."), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button");
    folderRow->Add(m_browseButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    folderBox->Add(folderRow, 0, wxEXPAND);

    auto* formatBox = new wxStaticBoxSizer(wxHORIZONTAL, this, Translate("Output format"));
    m_formatChoice = CreateFormatChoice(this);
    m_formatChoice->SetSize(m_formatChoice->GetBestSize());
    // An empty format keeps the choice's first selection.
    if (!format.empty())
        SelectFormatInChoice(m_formatChoice, format);
    formatBox->Add(m_formatChoice, 1, wxALIGN_CENTER_VERTICAL);
    m_optionsButton = new wxButton(this, wxID_ANY, Translate("Options..."));
    formatBox->Add(m_optionsButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    wxString actions[3];
    for (int i = 0; i < 3; ++i)
        actions[i] = Translate(kExistsActions[i]);
    m_existsChoice = new wxRadioBox(this, wxID_ANY, Translate("If destination file already exists then"),
                                    wxDefaultPosition, wxDefaultSize, 3, actions, 1, wxRA_SPECIFY_COLS,
                                    wxDefaultValidator, "radioBox");
    // A value outside 0..2 keeps the radio box's own selection.
    if (fileExistsAction >= 0 && fileExistsAction < 3)
        m_existsChoice->SetSelection(fileExistsAction);

    auto* processingBox = new wxStaticBoxSizer(wxVERTICAL, this, Translate("Processing"));
    m_processingControls = NewPriorityAndThreadsControls(this, processingBox);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_cancelButton = new wxButton(this, wxID_CANCEL, Translate("Cancel"));
    buttons->Add(m_cancelButton);
    buttons->AddStretchSpacer();
    m_startButton = new wxButton(this, wxID_OK, Translate("Start Batch"));
    buttons->Add(m_startButton);
    m_startButton->SetDefault();
    m_startButton->SetFocus();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(folderBox, 0, wxEXPAND);
    column->Add(formatBox, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    column->Add(m_existsChoice, 1, wxEXPAND);
    column->Add(processingBox, 0, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND | wxTOP, 4);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 10);
    SetSizer(outer);
    outer->Fit(this);
    outer->SetSizeHints(this);
    Centre(wxBOTH);
    // Mnemonics are assigned last, once every labelled control exists.
    basalt::AssignDialogMnemonics(this, wxString());
}

void GlobalBatchSettingsDialog::UpdateOptionsButton()
{
    // Some formats have no save options, and then the button is disabled.
    m_optionsButton->Enable(HasSaveOptions(GetChoiceFormat(m_formatChoice)));
}

void GlobalBatchSettingsDialog::OnChoice(wxCommandEvent& event)
{
    UpdateOptionsButton();
    // Skipped so the event also reaches the toolkit's own handling.
    event.Skip();
}

void GlobalBatchSettingsDialog::OnButton(wxCommandEvent& event)
{
    // OK and Cancel keep the toolkit's own handling.
    event.Skip();
    // Buttons are told apart by their object, since all of them are bound through wxID_ANY.
    if (event.GetEventObject() == m_browseButton)
        Browse();
    else if (event.GetEventObject() == m_optionsButton)
        ShowSaveOptionsDialog(this, GetChoiceFormat(m_formatChoice), true, nullptr);
}

void GlobalBatchSettingsDialog::Browse()
{
    wxDirDialog dialog(this, Translate("Choose Folder"), FolderChooserStart(GetFolder()), 0, wxDefaultPosition,
                       wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty path from the chooser leaves the field and m_folder as they were.
    const wxString folder = basalt::AcceptedPath(dialog);
    if (!folder.empty())
        ShowFolder(folder);
}

void GlobalBatchSettingsDialog::ShowFolder(const wxString& folder)
{
    m_folder = folder;
    m_folderText->SetValue(basalt::DisplayPath(folder));
}

wxString GlobalBatchSettingsDialog::GetFolder() const
{
    const wxString text = m_folderText->GetValue();
    // Example: a chosen folder whose name has bytes that are not UTF-8 shows them as U+FFFD. While
    // the text is unchanged, the kept folder is returned with its real bytes; once the user edits
    // the text, the typed text is returned.
    return text == basalt::DisplayPath(m_folder) ? m_folder : text;
}

// An absolute folder gives one candidate. A relative one gives one per source folder, and the set
// counts each path once: "resized" with /a/x.jpg, /a/y.jpg and /b/z.jpg checks /a/resized and
// /b/resized. A relative folder with no sources gives no candidates.
wxArrayString GlobalBatchSettingsDialog::MissingOutputFolders() const
{
    const wxString text = GetFolder();
    std::set<wxString> seen;
    wxArrayString missing;
    auto consider = [&](const wxFileName& folder) {
        const wxString path = FolderPath(folder);
        if (seen.insert(path).second && !folder.DirExists())
            missing.push_back(path);
    };
    if (!IsRelativeFolder(text)) {
        consider(ResolveOutputFolder(text, wxString()));
    } else {
        for (const wxString& source : m_sourceFiles)
            consider(ResolveOutputFolder(text, source));
    }
    return missing;
}

bool GlobalBatchSettingsDialog::EnsureOutputFolders()
{
    const wxArrayString missing = MissingOutputFolders();
    if (missing.empty())
        return true;
    // One question covers every missing folder; a relative folder may stand
    // for one beside each source folder of the batch.
    const wxString question =
        wxString::Format(Translate("The folder '%s' doesn't exist.\nDo you want this folder to be created now?"),
                         missing[0]);
    // Answering No returns false, which keeps the dialog open.
    if (basalt::MessageBox(question, wxTheApp->GetAppDisplayName(), wxYES_NO, this) != wxYES)
        return false;
    // Stops at the first folder that cannot be made. Folders made before it stay.
    for (const wxString& path : missing) {
        // The added separator makes the whole path a folder to create. The DirExists check
        // confirms it is really there.
        if (!basalt::CreateFolderPath(path + wxFILE_SEP_PATH) || !wxFileName::DirExists(path)) {
            wxLogError(Translate("Could not create folder '%s'."), path);
            return false;
        }
    }
    return true;
}

bool GlobalBatchSettingsDialog::TransferDataFromWindow()
{
    // An item over the largest output image is no reason to stop here: no
    // format writes it, and the run refuses it alone, with its reason.
    // An empty text is no folder at all; the batch command says so, and the
    // folder stored for the next batch stays.
    const wxString text = GetFolder();
    // A false return keeps the dialog open, so the user can change the folder.
    if (!text.empty() && !EnsureOutputFolders())
        return false;
    m_processingControls->SaveSettings();
    // A relative folder is stored as typed, so the next batch resolves it against its own sources.
    // An absolute one is stored normalized.
    if (!text.empty())
        GetPanelApp().WriteSettingString(basalt::kBatchOutputDirLocationKey,
                                         IsRelativeFolder(text) ? text : FolderPath(ResolveOutputFolder(text, {})));
    return true;
}

// All values are read back before Destroy. On Cancel the arguments stay as they were.
bool ShowBatchSettingsDialog(wxString& folder, bool& createSubfolders, wxString& format, int& fileExistsAction,
                             const wxArrayString& sourceFiles)
{
    auto* dialog = new GlobalBatchSettingsDialog(folder, format, fileExistsAction, sourceFiles);
    const bool ok = dialog->ShowModal() == wxID_OK;
    if (ok) {
        folder = dialog->GetFolder();
        // No control shows it: the batch keeps its own value.
        (void)createSubfolders;
        format = GetChoiceFormat(dialog->GetFormatChoice());
        // The selection is the index into kExistsActions.
        fileExistsAction = dialog->GetExistsChoice()->GetSelection();
    }
    dialog->Destroy();
    return ok;
}
