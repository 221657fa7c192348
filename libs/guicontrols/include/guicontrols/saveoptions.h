#pragma once
// The options asked before an image is written as JPEG, PNG or TIFF.
#include <wx/string.h>

namespace codec {
class ImageInfo;
}
class wxWindow;

// "jpg", "png" and "tif" have options (exact comparison).
bool HasSaveOptions(const wxString& extension);

// Shows the options of the format (unless the user hid the dialog and Shift
// is up; forced: always, without the hide check box). True: saving goes on.
bool ShowSaveOptionsDialog(wxWindow* parent, const wxString& extension, bool forced, const codec::ImageInfo* imageInfo);
