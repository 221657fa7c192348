#pragma once
// The batch: a list of jobs resized one after the other with common output
// settings, stored as a batch file whose items are job command lines. One
// batch document is current in the application at a time: in batch mode a
// real batch that can be saved, otherwise an implicit one that only carries
// the current image (a job that is shown and edited but not in the batch).
#include <wx/docview.h>

#include "basalt/ptrlist.h"
#include "basalt/threadlock.h"

class FilterDoc;
class txMethodSettings;

// The job's copy of the method settings: the method they belong to, with
// their values. Settings of no known method give the default method, so a
// job is never left without one.
void SetJobMethod(FilterDoc* job, const txMethodSettings* settings);

// A document that knows which jobs the user selected in the batch list.
class txFilterDocSelection : public wxDocument {
public:
    txFilterDocSelection();
    ~txFilterDocSelection() override;

    virtual size_t GetSelectedCount();
    // Null when nothing was ever selected; the list does not own the jobs.
    virtual basalt::DynList<FilterDoc>* GetSelectedDocs();

    // Takes the list (or null) and deletes the previous one.
    void SetSelectedDocs(basalt::DynList<FilterDoc>* list);
    // The selected job when exactly one is selected, else null.
    FilterDoc* GetSingleSelectedDoc();
    FilterDoc* GetFirstSelectedDoc();
    FilterDoc* GetSelectedDoc(size_t index);
    // True when nothing is selected or every selected job uses the same
    // method (and, for the second, the same setting values).
    bool SelectedDocsShareMethod();
    bool SelectedDocsShareSettings();

private:
    basalt::DynList<FilterDoc>* m_selectedDocs = nullptr;
};

class BatchDoc : public txFilterDocSelection {
public:
    // batchView: the batch list view (not owned), or null.
    explicit BatchDoc(wxView* batchView = nullptr);
    ~BatchDoc() override;

    void SetBatchMode(bool batchMode) { m_batchMode = batchMode; }
    bool IsBatchMode() const { return m_batchMode; }
    bool HasView() const { return m_hasView; }

    // Jobs, in batch order; the list does not own them (the document
    // manager does).
    basalt::DynList<FilterDoc>& GetJobs() { return m_jobs; }
    basalt::DynList<FilterDoc>& GetJobList() { return m_jobs; }
    size_t GetJobCount() const { return m_jobs.Count(); }
    void AddJob(FilterDoc* job, bool markModified);
    // A new job on the file, with the default size and the method shown in
    // the main frame; not added to the batch. Null when the file cannot be
    // read.
    FilterDoc* CreateJob(const wxString& path, const wxString& sourceName);

    // The current image.
    FilterDoc* GetCurrentImage() const { return m_currentImage; }
    void SetCurrentImage(FilterDoc* job) { m_currentImage = job; }
    void AddCurrentImageToBatch();
    // Offers to add the current image; true when the user cancelled.
    bool PromptAddCurrentImage();
    // True when the caller may go on.
    bool ConfirmCurrentImage() { return !PromptAddCurrentImage(); }

    // Output settings.
    void SetOutputFormat(const wxString& format);
    // The stored "BatchOutputFormat" is taken when none was chosen yet.
    wxString GetOutputFormat();
    // Marks the batch modified when the folder changes.
    void SetOutputFolder(const wxString& folder);
    // Takes the output settings for the batch and every job before a run:
    // the batch keeps a relative folder as typed (it names a folder beside
    // each source, also when the batch file is opened elsewhere) and an
    // absolute one resolved; each job gets the folder resolved against its
    // source, the format (also as its output file's extension), the action
    // and the subfolder flag. The batch is marked modified when one of its
    // own values changed.
    void ApplyOutputSettings(const wxString& folder, const wxString& format, int fileExistsAction,
                             bool createSubfolders);
    wxString m_outputFolder;
    bool m_createSubfolders = false;
    int m_fileExistsAction = 0;  // kFileExistsSkip, ...UniqueName, ...Overwrite

    // Files.
    bool Open(const wxString& fileName);
    // True once the batch was saved under the name chosen: false when the
    // chooser was cancelled, the name is not valid or the save failed.
    bool SaveAs() override;
    // True when the caller may go on: the answer was No, or Yes and the
    // batch was saved.
    bool AskSaveChanges();
    static wxString GetFileWildcard();
    // Reloads every job (and the current image) whose source is the file.
    void ReloadJobsUsingFile(const wxString& fileName);

    void Modify(bool modified) override;
    size_t GetSelectedCount() override;
    basalt::DynList<FilterDoc>* GetSelectedDocs() override;

protected:
    // Writes the batch file; the document framework's save operations end here.
    bool DoSaveDocument(const wxString& fileName) override;

    // The dialogs and message boxes, parented to the application's main
    // window. The save dialog returns the chosen path (empty: cancelled);
    // the question returns wxYES, wxNO or wxCANCEL.
    virtual wxString AskSaveFileName();
    virtual int AskYesNoCancel(const wxString& question, long icon);
    virtual void ShowWarningBox(const wxString& message);
    // Saves under a name the user chose.
    bool SaveAsFileName(const wxString& chosen);

private:
    bool m_batchMode = false;
    wxView* m_batchView;
    bool m_hasView;
    FilterDoc* m_currentImage = nullptr;
    basalt::IxaThreadLock m_lock{"bd::gs"};
    wxString m_outputFormat;
    basalt::DynList<FilterDoc> m_jobs;
};
