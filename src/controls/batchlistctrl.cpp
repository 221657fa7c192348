/*
 * Fills and maintains the batch list. Each row stores its FilterDoc pointer as item data, and
 * every cell's text comes from ColumnText, so a row is refreshed by recomputing one column at a
 * time through UpdateColumn. AppendJob adds a row at the end and fills all five columns. FindJob
 * is a linear search by pointer that returns -1 when the job is absent. The file-name text is
 * shortened to the current width of column 0, so it is rebuilt after a column drag ends.
 */
#include "controls/batchlistctrl.h"

#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "common/filterdoc.h"
#include "basalt/sizeunits.h"

using basalt::Translate;

wxBEGIN_EVENT_TABLE(BatchListCtrl, wxListCtrl)
    EVT_LIST_COL_END_DRAG(wxID_ANY, BatchListCtrl::OnColumnDragEnd)
wxEND_EVENT_TABLE()

namespace {

// Untranslated headings indexed by BatchColumn; the constructor passes each one through Translate.
const char* const kHeadings[kBatchColumnCount] = {"Filename", "Input size", "Resize information", "Resize method",
                                                  "Output size"};

// Formats the resolutions and print sizes shown in the input and output size columns.
wxString Number(double value)
{
    return FormatNumber(0, 0, 4, value);
}

} // namespace

BatchListCtrl::BatchListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 80), wxLC_REPORT | wxBORDER_SUNKEN,
                 wxDefaultValidator, "listCtrl")
{
    // Translated once per process, as the language only changes on restart.
    static const wxString headings[kBatchColumnCount] = {Translate(kHeadings[0]), Translate(kHeadings[1]),
                                                         Translate(kHeadings[2]), Translate(kHeadings[3]),
                                                         Translate(kHeadings[4])};
    for (int c = 0; c < kBatchColumnCount; ++c)
        AppendColumn(headings[c], wxLIST_FORMAT_LEFT);
    // The columns start with equal widths taken from the client width the window has at
    // construction.
    ResizeColumns();
}

wxString BatchListCtrl::ColumnText(FilterDoc* job, int column, wxWindow* measure, int width)
{
    switch (column) {
    case kColumnFileName:
        // Shown as valid text before it is measured: the measure is the
        // text GTK gets.
        return basalt::EllipsizePathToWidth(basalt::DisplayPath(job->GetImage().GetPath()), measure, "",
                                            std::max(1, width - 8));
    case kColumnInputSize: {
        const codec::BasicImageInfo info = job->GetJobImageInfo();
        return wxString::Format(Translate("%d px x %d px @ %s DPI"), int(info.GetWidth()), int(info.GetHeight()),
                                Number(info.GetXResolution()));
    }
    case kColumnResizeInfo:
        return job->FormatSizeText();
    case kColumnMethod:
        return job->DescribeMethod();
    // Every column past the method column, including kColumnOutputSize, gets the output text:
    // pixel size, then print size in inches and resolution in DPI.
    default: {
        unsigned w = 0, h = 0;
        job->GetOutputPixelDimensions(w, h);
        double pw = 0, ph = 0, res = 0;
        job->GetOutputPrintSize(&pw, SU_INCH, &ph, SU_INCH);
        job->GetOutputResolution(&res, SU_DPI);
        return wxString::Format(Translate("%d px x %d px (%s\" x %s\" @ %s DPI)"), int(w), int(h),
                                Number(pw), Number(ph), Number(res));
    }
    }
}

void BatchListCtrl::AppendJob(FilterDoc* job, bool select)
{
    // Runs before any column text is computed, because those texts read the job's sizes and
    // method.
    job->SettingsChanged();
    // Inserting at GetItemCount() appends, so rows stay in the order the jobs were added.
    const long row = InsertItem(GetItemCount(), "");
    // GetJob and FindJob read this pointer back.
    SetItemPtrData(row, wxUIntPtr(job));
    if (select)
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    for (int c = 0; c < kBatchColumnCount; ++c)
        UpdateColumn(row, c);
}

FilterDoc* BatchListCtrl::GetJob(long row) const
{
    return reinterpret_cast<FilterDoc*>(GetItemData(row));
}

long BatchListCtrl::FindJob(const FilterDoc* job) const
{
    // Linear in the number of rows; RemoveSelected calls it once for each job it removes.
    for (long row = 0; row < GetItemCount(); ++row) {
        if (GetJob(row) == job)
            return row;
    }
    return -1;
}

void BatchListCtrl::UpdateColumn(long row, int column)
{
    FilterDoc* job = GetJob(row);
    if (job)
        SetItem(row, column, ColumnText(job, column, this, GetColumnWidth(kColumnFileName)));
}

void BatchListCtrl::RefreshFileNames()
{
    for (long row = 0; row < GetItemCount(); ++row)
        UpdateColumn(row, kColumnFileName);
}

void BatchListCtrl::ResizeColumns()
{
    // Integer division: a 503-pixel client gives five columns of 100 pixels, and the 3 left over
    // are unused.
    const int width = GetClientSize().x / kBatchColumnCount;
    for (int c = 0; c < kBatchColumnCount; ++c)
        SetColumnWidth(c, width);
}

void BatchListCtrl::AutoSizeColumns()
{
    // An empty list keeps its current column widths.
    if (GetItemCount() == 0)
        return;
    for (int c = 0; c < kBatchColumnCount; ++c)
        SetColumnWidth(c, wxLIST_AUTOSIZE);
}

void BatchListCtrl::OnColumnDragEnd(wxListEvent& event)
{
    // The new width is only known once the drag has been applied.
    CallAfter([this] { RefreshFileNames(); });
    // Skipped so that the list's own handling of the drag still runs.
    event.Skip();
}
