#pragma once
// The batch list: one row per job in batch order, five columns, the job as
// each row's item data.

#include <wx/listctrl.h>

class FilterDoc;

enum BatchColumn : int {
    kColumnFileName = 0,
    kColumnInputSize = 1,
    kColumnResizeInfo = 2,
    kColumnMethod = 3,
    kColumnOutputSize = 4,
    kBatchColumnCount = 5
};

class BatchListCtrl : public wxListCtrl {
public:
    explicit BatchListCtrl(wxWindow* parent);

    void AppendJob(FilterDoc* job, bool select);
    FilterDoc* GetJob(long row) const;
    long FindJob(const FilterDoc* job) const;
    void UpdateColumn(long row, int column);
    // Column 0 of every row shortened again to the column's width.
    void RefreshFileNames();
    void ResizeColumns();
    void AutoSizeColumns();

    // The texts of the columns for a job (column 0 at the given width).
    static wxString ColumnText(FilterDoc* job, int column, wxWindow* measure, int width);

private:
    void OnColumnDragEnd(wxListEvent& event);

    wxDECLARE_EVENT_TABLE();
};
