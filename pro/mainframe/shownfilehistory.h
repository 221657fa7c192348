#pragma once
// A file history whose menu entries show as valid text: a file whose name
// is no UTF-8 shows each stray byte as U+FFFD, as the file chooser shows it.
// The history keeps each path as it is, so that an entry opens that file.
#include <wx/filehistory.h>

class ShownFileHistory : public wxFileHistory {
public:
    using wxFileHistory::wxFileHistory;

    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;
    void AddFilesToMenu() override;
    void AddFilesToMenu(wxMenu* menu) override;

private:
    // The toolkit labels the entries with the paths as they are; each of
    // its calls above is followed by this, before GTK lays a label out.
    void ShowLabels();
};
