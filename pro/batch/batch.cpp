/*
 * Implements the batch document and the selection document it derives from. The selection owns a
 * list of chosen jobs; BatchDoc overrides it so that while a current image exists, that image
 * alone counts as selected. BatchDoc keeps jobs in batch order and creates them from images with
 * the main frame's method. It writes them as command lines through BatchFileFormat and rebuilds
 * them from those lines on Open, dropping and reporting items that cannot be parsed or whose
 * source cannot be read. Output settings live on the batch and are copied into every job by
 * ApplyOutputSettings; changes go through Modify, which refreshes the frame title.
 */
#include "batch.h"

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "basalt/chooserpaths.h"
#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/settings.h"
#include "basalt/translate.h"
#include "batchfile.h"
#include "batchservices.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/globalprogress.h"
#include "common/interfaceservices.h"
#include "outputfolder.h"
#include "systemfiles.h"
#include "basalt/sizeunits.h"

using basalt::Translate;

namespace {

const char* const kBatchExtension = "txb";
const char* const kOldBatchExtension = "lxb";
const char* const kOutputFormatKey = "BatchOutputFormat";

// Relative paths are made absolute against the current working directory, so stored names and
// comparisons do not depend on how the path was given.
wxString FullPath(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

// The message for an item whose command line cannot be read: the item goes,
// but never without the user being told which one.
void ReportUnreadableItem(const BatchFileItem& item)
{
    const wxString text =
        item.hasCommand ? wxString::Format(Translate("Could not read the batch item '%s' (%s)."), item.name, item.command)
                        : wxString::Format(Translate("Could not read the batch item '%s'."), item.name);
    wxLogError("%s %s", text, Translate("The item has been removed from the batch."));
}

}  // namespace

void SetJobMethod(FilterDoc* job, const txMethodSettings* settings)
{
    // Settings that already are a Filter are handed to the job as they are; only bare settings
    // need a prototype cloned.
    if (const auto* method = dynamic_cast<const Filter*>(settings)) {
        job->SetMethod(method);
        return;
    }
    // Null settings or an id outside 0 to count-1 find no prototype; for example, id 7 with 5
    // methods gives index -1.
    const bool known = settings && settings->GetMethodId() >= 0 && settings->GetMethodId() < Filter::GetMethodCount();
    const Filter* prototype = known ? Filter::GetMethod(static_cast<int>(settings->GetMethodId())) : nullptr;
    if (!prototype) {
        job->SetMethodByIndex(-1);
        return;
    }
    // The clone takes the settings' values through AppendCopiesOf, and the unique_ptr deletes it
    // when the function returns, after SetMethod has used it.
    std::unique_ptr<Filter> method(prototype->Clone());
    method->AppendCopiesOf(*settings);
    job->SetMethod(method.get());
}

// ---------------------------------------------------------------------------
// Selection

txFilterDocSelection::txFilterDocSelection() : wxDocument(nullptr) {}

// The selection owns its list and deletes it; the jobs listed in it are not deleted.
txFilterDocSelection::~txFilterDocSelection() { delete m_selectedDocs; }

size_t txFilterDocSelection::GetSelectedCount() { return m_selectedDocs ? m_selectedDocs->Count() : 0; }

basalt::DynList<FilterDoc>* txFilterDocSelection::GetSelectedDocs() { return m_selectedDocs; }

void txFilterDocSelection::SetSelectedDocs(basalt::DynList<FilterDoc>* list)
{
    // Setting the same list again must not delete it, or the document would keep a pointer to
    // freed memory.
    if (list == m_selectedDocs)
        return;
    delete m_selectedDocs;
    m_selectedDocs = list;
}

FilterDoc* txFilterDocSelection::GetSingleSelectedDoc()
{
    return GetSelectedCount() == 1 ? GetSelectedDocs()->Get(0) : nullptr;
}

FilterDoc* txFilterDocSelection::GetFirstSelectedDoc()
{
    return GetSelectedCount() > 0 ? GetSelectedDocs()->Get(0) : nullptr;
}

FilterDoc* txFilterDocSelection::GetSelectedDoc(size_t index)
{
    return index < GetSelectedCount() ? GetSelectedDocs()->Get(index) : nullptr;
}

bool txFilterDocSelection::SelectedDocsShareMethod()
{
    const size_t count = GetSelectedCount();
    if (count == 0)
        return true;
    const basalt::DynList<FilterDoc>* list = GetSelectedDocs();
    // A job without a method counts as code 0, so such jobs agree with each other and with a
    // method whose code is 0.
    auto code = [](const FilterDoc* job) { return job->GetMethod() ? job->GetMethod()->GetCode() : 0u; };
    const uint32_t first = code(list->Get(0));
    for (size_t i = 1; i < count; ++i)
        if (code(list->Get(i)) != first)
            return false;
    return true;
}

bool txFilterDocSelection::SelectedDocsShareSettings()
{
    // Equal values only make sense between jobs of one method, so the method check comes first.
    if (!SelectedDocsShareMethod())
        return false;
    const size_t count = GetSelectedCount();
    if (count == 0)
        return true;
    const basalt::DynList<FilterDoc>* list = GetSelectedDocs();
    const Filter* first = list->Get(0)->GetMethod();
    for (size_t i = 1; i < count; ++i) {
        const Filter* method = list->Get(i)->GetMethod();
        // When either job of a pair has no method, the pair is not compared and counts as sharing.
        if (first && method && !method->EqualValues(*first))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Batch document

BatchDoc::BatchDoc(wxView* batchView) : m_batchView(batchView), m_hasView(batchView != nullptr)
{
    // A new batch starts under a translated placeholder name, whose stem the save chooser
    // proposes.
    SetFilename(Translate("Untitled"), false);
}

BatchDoc::~BatchDoc()
{
    BatchAppServices& app = GetBatchAppServices();
    // The jobs are closed through the application services, since the list does not own them;
    // clearing afterwards leaves no pointer to a closed job.
    for (size_t i = 0; i < m_jobs.Count(); ++i)
        app.CloseJobDocument(m_jobs.Get(i));
    m_jobs.Clear();
}

void BatchDoc::AddJob(FilterDoc* job, bool markModified)
{
    m_jobs.Add(job);
    if (markModified)
        Modify(true);
}

FilterDoc* BatchDoc::CreateJob(const wxString& path, const wxString& sourceName)
{
    BatchAppServices& app = GetBatchAppServices();
    FilterDoc* job = app.CreateJobDocument(this);
    if (!job)
        return nullptr;
    // The size unit mode chooses between print width and pixel width; either way the new job
    // starts at 100 percent.
    if (GetSizeUnitMode() != 0)
        job->SetPrintWidth(SU_PRINT_PERCENT, 100);
    else
        job->SetWidth(SU_PERCENT, 100);
    // The settings from the services are owned here and freed on return, after SetJobMethod has
    // read them.
    const std::unique_ptr<txMethodSettings> settings(app.GetCurrentMethodSettings());
    SetJobMethod(job, settings.get());
    // A job whose image does not load is closed at once, so the caller gets either a loaded job or
    // null.
    if (!job->LoadImage(path, sourceName)) {
        app.CloseJobDocument(job);
        return nullptr;
    }
    job->KeepLeadingDimension();
    return job;
}

void BatchDoc::AddCurrentImageToBatch()
{
    if (!m_currentImage)
        return;
    // The pointer is cleared once the job is in the batch, so one job is never both the current
    // image and a batch item; the view is told only when interface services exist.
    FilterDoc* job = m_currentImage;
    AddJob(job, true);
    if (InterfaceServices* interface = GetInterfaceServices())
        interface->AddJobToBatchView(m_batchView, job, true);
    m_currentImage = nullptr;
}

bool BatchDoc::PromptAddCurrentImage()
{
    if (!m_batchMode || !m_currentImage)
        return false;
    const int answer = AskYesNoCancel(
        Translate("The current image is not in the batch.\n\nDo you want to add the image to the batch?"),
        wxICON_EXCLAMATION);
    // Yes and No act; any other answer (the box's Cancel, or one the
    // program's end forced) leaves everything as it was.
    if (answer == wxYES) {
        // The image is now in the batch, so the caller may go on: false means not cancelled.
        AddCurrentImageToBatch();
        return false;
    }
    if (answer != wxNO)
        return true;
    // No discards the current image: its job is closed, the pointer cleared, and the caller goes
    // on.
    GetBatchAppServices().CloseJobDocument(m_currentImage);
    m_currentImage = nullptr;
    return false;
}

void BatchDoc::SetOutputFormat(const wxString& format)
{
    if (format == m_outputFormat)
        return;
    // The format is also stored in the product settings, so a later batch with no format of its
    // own starts from it in GetOutputFormat.
    m_outputFormat = format;
    Modify(true);
    basalt::WriteProductString(kOutputFormatKey, format.utf8_str());
}

void BatchDoc::SetOutputFolder(const wxString& folder)
{
    if (folder == m_outputFolder)
        return;
    m_outputFolder = folder;
    Modify(true);
}

void BatchDoc::ApplyOutputSettings(const wxString& folder, const wxString& format, int fileExistsAction,
                                   bool createSubfolders)
{
    // A relative folder is kept as typed; an absolute one is resolved with no source name, and
    // only its path with volume is kept.
    SetOutputFolder(IsRelativeFolder(folder) ? folder
                                             : ResolveOutputFolder(folder, wxString()).GetPath(wxPATH_GET_VOLUME));
    if (createSubfolders != m_createSubfolders) {
        m_createSubfolders = createSubfolders;
        Modify(true);
    }
    if (fileExistsAction != m_fileExistsAction) {
        m_fileExistsAction = fileExistsAction;
        Modify(true);
    }
    SetOutputFormat(format);
    // Each job resolves the typed folder, not the batch's stored one, against its own source. The
    // output file keeps its name and takes the format as extension: photo.png with format jpg
    // becomes photo.jpg.
    for (size_t i = 0; i < m_jobs.Count(); ++i) {
        FilterDoc* job = m_jobs.Get(i);
        job->SetOutputFolder(ResolveOutputFolder(folder, job->GetFilename()));
        job->SetOutputFormat(format);
        job->SetCreateSubfolders(createSubfolders);
        wxFileName output = job->GetOutputFileName();
        output.SetExt(format);
        job->SetOutputFileName(output);
        job->SetFileExistsAction(fileExistsAction);
    }
}

wxString BatchDoc::GetOutputFormat()
{
    // Only an empty format looks at the stored setting; when none is stored it stays empty and the
    // lookup repeats on the next call.
    if (m_outputFormat.empty()) {
        basalt::string stored;
        if (basalt::ReadProductString(kOutputFormatKey, stored, ""))
            m_outputFormat = wxString::FromUTF8(stored.c_str());
    }
    return m_outputFormat;
}

wxString BatchDoc::GetFileWildcard()
{
    // The part before the bar is the description, the part after it the pattern, as wxFileDialog
    // wildcards expect; the current and the old extension are both accepted.
    return wxString::Format(Translate("Tarvex Batch (*.%s;*.%s)"), kBatchExtension, kOldBatchExtension) +
           wxString::Format("|*.%s;*.%s", kBatchExtension, kOldBatchExtension);
}

bool BatchDoc::AskSaveChanges()
{
    // Outside batch mode, or with nothing changed, there is nothing to lose and the caller may go
    // on.
    if (!m_batchMode || !IsModified())
        return true;
    const wxString text =
        wxString::Format("%s\n\n%s", wxString::Format(Translate("The settings in the '%s' batch have changed."), GetFilename()),
                         Translate("Do you want to save the changes?"));
    switch (AskYesNoCancel(text, wxICON_QUESTION)) {
    case wxYES:
        // Never saved batches (and only those) go through the save dialog.
        return Save();
    case wxNO:
        return true;
    default:
        // Cancel, or an answer the program's end forced: nothing is saved
        // and the batch stays open.
        return false;
    }
}

bool BatchDoc::SaveAs()
{
    // A cancelled chooser saved nothing: a step that asked to save before
    // it closes or replaces the batch must not take that for a save.
    const wxString chosen = AskSaveFileName();
    if (chosen.empty())
        return false;
    return SaveAsFileName(chosen);
}

bool BatchDoc::SaveAsFileName(const wxString& chosen)
{
    wxFileName name(chosen);
    // A path with no file name, such as one ending in a separator, is refused before anything
    // changes.
    if (!name.IsOk() || name.GetFullName().empty())
        return false;
    // A name typed without an extension gets the batch extension: "week" becomes "week.txb".
    if (!name.HasExt())
        name.SetExt(kBatchExtension);
    // A failed save leaves the batch under its old name: the title, the
    // save question and the next Save must all name the file on disk.
    const wxString previous = GetFilename();
    SetFilename(name.GetFullPath(), false);
    Modify(true);
    if (OnSaveDocument(name.GetFullPath()))
        return true;
    SetFilename(previous, false);
    // Marked changed above, the title may have been made with the new name.
    GetBatchAppServices().UpdateFrameTitle();
    return false;
}

bool BatchDoc::DoSaveDocument(const wxString& fileName)
{
    // The busy cursor is shown only when a GUI application object exists, so saving also works
    // without one; the optional removes it on return.
    std::optional<wxBusyCursor> busy;
    if (wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI())
        busy.emplace();
    BatchFileFormat file;
    for (size_t i = 0; i < m_jobs.Count(); ++i) {
        BatchFileItem item;
        // Each job is saved as the command line it builds, the form Open parses back with
        // ParseCommandLine.
        item.command = m_jobs.Get(i)->BuildCommandLine();
        item.hasCommand = true;
        file.items.push_back(item);
    }
    file.outputFolder = m_outputFolder;
    file.createSubfolders = m_createSubfolders;
    // GetOutputFormat rather than the field, so a batch whose format was never set saves the
    // stored one.
    file.outputFormat = GetOutputFormat();
    file.fileExistsAction = m_fileExistsAction;
    // A failed write adds nothing to the recent batches and reports false to the framework.
    if (!file.Write(fileName))
        return false;
    GetBatchAppServices().AddToRecentBatches(fileName);
    return true;
}

bool BatchDoc::Open(const wxString& fileName)
{
    BatchFileFormat file;
    // Only a file read as a whole goes on to its items; the other two statuses end with their own
    // message.
    switch (file.Read(fileName)) {
    case BatchFileFormat::ReadStatus::kUnreadable:
        ShowOpenFileError(fileName);
        return false;
    case BatchFileFormat::ReadStatus::kIncompatible:
        ShowWarningBox(
            wxString::Format(Translate("The batch format of '%s' is incompatible with this format."), FullPath(fileName)));
        return false;
    case BatchFileFormat::ReadStatus::kRead:
        break;
    }

    if (file.damagedLines) {
        // Lines that were left out may have held items or settings: saving
        // the batch again must be the user's informed choice.
        wxLogError(Translate("Some lines of the batch file '%s' could not be read."), FullPath(fileName));
        Modify(true);
    }
    // Relative sources lie beside the batch file, wherever the program runs.
    const wxString folder = wxFileName(FullPath(fileName)).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    BatchAppServices& app = GetBatchAppServices();
    BeginProgress(Translate("Opening batch..."), false);
    const size_t count = file.items.size();
    size_t failed = 0;
    bool completed = true;
    for (size_t i = 0; i < count; ++i) {
        // Progress is the share done before each item: the third of four items reports 2/4 = 0.5.
        // A false return stops the loop with the jobs read so far.
        if (!UpdateProgress(static_cast<float>(i) / static_cast<float>(count))) {
            completed = false;
            break;
        }
        const BatchFileItem& item = file.items[i];
        // An item without a command line gets no job, so it falls into the unreadable branch with
        // parsed still -1.
        FilterDoc* job = item.hasCommand ? app.CreateJobDocument(this) : nullptr;
        int parsed = -1;
        if (job) {
            // The parser's own messages are silenced; ReportUnreadableItem gives the one message
            // for the item.
            wxLogNull quiet;
            parsed = job->ParseCommandLine(item.command, file.pathFormat, folder);
        }
        // A dropped item marks the batch modified, since saving it now would no longer hold that
        // item.
        if (parsed < 0) {
            app.CloseJobDocument(job);
            ReportUnreadableItem(item);
            Modify(true);
            ++failed;
            continue;
        }
        const wxString source = job->GetFilename();
        bool readable;
        {
            wxLogNull quiet;
            // Both a decoded image and a regular file on disk are needed; the checks' own log
            // output is silenced so that one message names the file.
            readable = job->GetImage().IsOk() && IsRegularFile(source);
        }
        if (!readable) {
            wxLogError("%s %s", wxString::Format(Translate("Could not open file '%s'."), source),
                       Translate("The file has been removed from the batch."));
            Modify(true);
            app.CloseJobDocument(job);
            ++failed;
            continue;
        }
        // The output name starts as the source's name; ApplyOutputSettings later gives it the
        // format as extension.
        job->SetOutputFileName(wxFileName(source));
        job->SettingsChanged();
        // Added without marking modified, so a batch read cleanly opens unchanged.
        AddJob(job, false);
    }

    // A stopped opening takes neither the file's settings nor its name, so the batch keeps its
    // previous name.
    if (completed) {
        // A single failure already has its own message; the summary is added only for two or more.
        if (failed > 1)
            wxLogError("%s", Translate("There were problems opening the batch."));
        // Settings the file does not hold keep the document's current values.
        if (file.outputFolder)
            m_outputFolder = *file.outputFolder;
        if (file.createSubfolders)
            m_createSubfolders = *file.createSubfolders;
        if (file.outputFormat)
            m_outputFormat = *file.outputFormat;
        if (file.fileExistsAction)
            m_fileExistsAction = *file.fileExistsAction;
        // Save writes straight back to this file.
        SetFilename(FullPath(fileName), false);
        SetDocumentSaved(true);
    }
    // EndProgress runs on both the finished and the stopped path, matching BeginProgress.
    EndProgress();
    return completed;
}

void BatchDoc::ReloadJobsUsingFile(const wxString& fileName)
{
    const wxString path = FullPath(fileName);
    // Both sides go through FullPath, so a relative and an absolute name of one file match; null
    // jobs and jobs without a source are skipped.
    auto reload = [&path](FilterDoc* job) {
        if (job && !job->GetFilename().empty() && FullPath(job->GetFilename()) == path)
            job->ReloadImage();
    };
    for (size_t i = 0; i < m_jobs.Count(); ++i)
        reload(m_jobs.Get(i));
    // The current image is not in the job list, so it is checked on its own.
    reload(m_currentImage);
}

void BatchDoc::Modify(bool modified)
{
    // The change is measured before the base call sets the flag, so the frame title is refreshed
    // only when the state actually flips.
    const bool changed = modified != IsModified();
    txFilterDocSelection::Modify(modified);
    if (changed)
        GetBatchAppServices().UpdateFrameTitle();
}

size_t BatchDoc::GetSelectedCount()
{
    // While a current image exists it alone counts as selected, whatever was selected in the batch
    // list.
    return m_currentImage ? 1 : txFilterDocSelection::GetSelectedCount();
}

basalt::DynList<FilterDoc>* BatchDoc::GetSelectedDocs()
{
    if (!m_currentImage)
        return txFilterDocSelection::GetSelectedDocs();
    // One list for every batch, kept until exit: callers may hold on to it.
    static basalt::DynList<FilterDoc>* const shared = new basalt::DynList<FilterDoc>;
    // The shared list is refilled only when it does not already hold exactly the current image.
    m_lock.Lock(__LINE__, __FILE__);
    if (shared->Count() != 1 || shared->Get(0) != m_currentImage) {
        shared->Clear();
        shared->Add(m_currentImage);
    }
    m_lock.Unlock();
    return shared;
}

wxString BatchDoc::AskSaveFileName()
{
    const wxFileName current(GetFilename());
    // The name proposed is the one the chooser shows: GTK refuses one that
    // is no valid text.
    wxFileDialog dialog(GetBatchDialogParent(), Translate("Save Batch As"), current.GetPath(),
                        basalt::DisplayPath(current.GetName()), GetFileWildcard(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    basalt::ListNamesThatAreNoText(dialog);
    // Any answer but OK, such as closing the dialog, returns an empty path, which SaveAs takes as
    // cancelled.
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return basalt::AcceptedPath(dialog);
}

int BatchDoc::AskYesNoCancel(const wxString& question, long icon)
{
    return basalt::MessageBox(question, basalt::GetAppDisplayName(), wxYES_NO | wxCANCEL | icon | wxCENTRE,
                              GetBatchDialogParent());
}

void BatchDoc::ShowWarningBox(const wxString& message)
{
    basalt::ShowWarningMessage(message, GetBatchDialogParent());
}
