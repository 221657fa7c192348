#pragma once
// The options asked before an image is written as JPEG, PNG or TIFF.
#include <wx/dialog.h>
#include <wx/string.h>

namespace codec {
class ImageInfo;
}
class qvPrefsPanel;
class wxCheckBox;
class wxWindow;

// "jpg", "png" and "tif" have options (exact comparison).
bool HasSaveOptions(const wxString& extension);

// Shows the options of the format (unless the user hid the dialog and Shift
// is up; forced: always, without the hide check box). True: saving goes on.
bool ShowSaveOptionsDialog(wxWindow* parent, const wxString& extension, bool forced,
                           const codec::ImageInfo* imageInfo);

// The format's panel with OK and Cancel; OK writes what the panel changed.
class qvSavePrefsDialog : public wxDialog {
public:
    // extension in lower case, one that HasSaveOptions accepts.
    qvSavePrefsDialog(wxWindow* parent, const wxString& extension, bool forced, const codec::ImageInfo* imageInfo);

    bool TransferDataFromWindow() override;

    // Mirrors "/HiddenDialogs/SaveOptions" (1: shown only with Shift down);
    // -1 until first needed.
    static int m_saveOptionsHidden;

private:
    qvPrefsPanel* m_panel = nullptr;
    wxCheckBox* m_hideCheckBox = nullptr;
    bool m_forced;
};
