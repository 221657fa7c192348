/*
 * Makes flat horizontal toolbars and loads their PNG pictures. Transparency is flattened to a
 * magenta mask, with soft edges blended toward a middle grey.
 */
#include "guicontrols/toolbar.h"

#include <wx/image.h>

#include "basalt/utils.h"

namespace {

// Soft edges are blended onto this grey, a middle tone that suits light
// and dark toolbars alike.
constexpr int kEdgeGrey = 176;
constexpr int kOpaqueFrom = 250;

long ToolBarStyle(int iconSize)
{
    // Text labels show only for icon sizes of 17 and above.
    return wxTB_HORIZONTAL | wxTB_FLAT | (iconSize >= 17 ? wxTB_TEXT : 0);
}

} // namespace

qvToolBar::qvToolBar(wxWindow* parent, int iconSize)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, ToolBarStyle(iconSize), "toolbar")
{
}

wxToolBarToolBase* qvToolBar::AddTool(int id, const wxString& label, const wxBitmap& bitmap, const wxString& help,
                                      wxItemKind kind)
{
    // The help text becomes the short help; no disabled bitmap, long help or client data is given.
    return wxToolBar::AddTool(id, label, bitmap, wxNullBitmap, kind, help, wxString(), nullptr);
}

wxToolBarToolBase* qvToolBar::InsertTool(size_t pos, int id, const wxString& label, const wxBitmap& bitmap,
                                         const wxString& help, wxItemKind kind)
{
    return wxToolBar::InsertTool(pos, id, label, bitmap, wxNullBitmap, kind, help, wxString(), nullptr);
}

void FlattenAlphaToMask(wxImage& image)
{
    if (!image.HasAlpha())
        return;
    unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        const int a = alpha[i];
        // Alpha 0 or 1 becomes masked magenta, and alpha 250 or more keeps the pixel. In between,
        // each channel blends toward grey with weight (a - 1) / 249; e.g. a = 125 turns a channel
        // of 0 into (0 + 125 * 176) / 249 = 88.
        if (a <= 1) {
            rgb[0] = 255;
            rgb[1] = 0;
            rgb[2] = 255;
        } else if (a < kOpaqueFrom) {
            const int u = a - 1;
            for (int c = 0; c < 3; ++c)
                rgb[c] = (unsigned char)((u * rgb[c] + (kOpaqueFrom - 1 - u) * kEdgeGrey) / (kOpaqueFrom - 1));
        }
    }
    image.ClearAlpha();
    image.SetMaskColour(255, 0, 255);
}

wxBitmap LoadToolBarBitmap(const unsigned char* blob, wxToolBar* toolBar)
{
    wxImage image;
    if (!basalt::LoadImageFromBlob(image, blob, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return wxNullBitmap;
    if (toolBar) {
        const int height = toolBar->GetToolBitmapSize().y;
        // Scales to a square, the toolbar's bitmap height on a side, whenever the width differs; a
        // zero height leaves the picture as loaded.
        if (height > 0 && height != image.GetWidth())
            image.Rescale(height, height, wxIMAGE_QUALITY_NORMAL);
    }
    FlattenAlphaToMask(image);
    return wxBitmap(image);
}

wxString GetUpdaterVersion()
{
    return "1.2.0";
}
