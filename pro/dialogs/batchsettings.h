#pragma once
// What the user confirms before a batch runs: where the results go, their
// format and its options, what happens to a result that already exists,
// and the processing priority and threads of the run.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/filename.h>

#include "outputfolder.h"

class PriorityAndThreadsControls;
class wxButton;
class wxChoice;
class wxRadioBox;
class wxTextCtrl;

class GlobalBatchSettingsDialog : public wxDialog {
public:
    // sourceFiles: the batch's sources, which a relative output folder is
    // resolved against.
    GlobalBatchSettingsDialog(const wxString& folder, const wxString& format, int fileExistsAction,
                              const wxArrayString& sourceFiles = wxArrayString());
    ~GlobalBatchSettingsDialog() override;

    bool TransferDataFromWindow() override;

    wxTextCtrl* GetFolderText() const { return m_folderText; }
    // The output folder: the one shown (chosen or given), as long as the
    // field shows it unchanged, else the text typed.
    wxString GetFolder() const;
    wxButton* GetBrowseButton() const { return m_browseButton; }
    wxChoice* GetFormatChoice() const { return m_formatChoice; }
    wxButton* GetOptionsButton() const { return m_optionsButton; }
    wxRadioBox* GetExistsChoice() const { return m_existsChoice; }
    wxButton* GetStartButton() const { return m_startButton; }
    wxButton* GetCancelButton() const { return m_cancelButton; }

private:
    void BuildLayout(const wxString& folder, const wxString& format, int fileExistsAction);
    void OnButton(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void UpdateOptionsButton();
    void Browse();
    // The field shows a folder as the chooser shows it (its stray bytes as
    // U+FFFD), while the folder itself is kept.
    void ShowFolder(const wxString& folder);
    // The folders the results go to that do not exist yet.
    wxArrayString MissingOutputFolders() const;
    bool EnsureOutputFolders();

    wxArrayString m_sourceFiles;
    wxString m_folder;
    wxTextCtrl* m_folderText = nullptr;
    wxButton* m_browseButton = nullptr;
    wxChoice* m_formatChoice = nullptr;
    wxButton* m_optionsButton = nullptr;
    wxRadioBox* m_existsChoice = nullptr;
    wxButton* m_startButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    PriorityAndThreadsControls* m_processingControls = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Shows the dialog with the batch's values; on "Start Batch" hands back the
// folder (as chosen, or as typed), the format's extension and the action
// (true). The create-subfolders value has no control here and comes back
// unchanged.
bool ShowBatchSettingsDialog(wxString& folder, bool& createSubfolders, wxString& format, int& fileExistsAction,
                             const wxArrayString& sourceFiles = wxArrayString());
