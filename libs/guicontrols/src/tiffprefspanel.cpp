/*
 * Builds a preferences page for saving TIFF files: one group of compression radio buttons with a
 * JPEG quality slider, and a byte-order choice. Each button carries its compression code as client
 * data, so both clicks and saving map a button back to its code. SelectCompression keeps the ticks
 * and the slider's enabled state in step. SaveSettings hands the chosen values to the codec and
 * writes them to the common settings store.
 */
#include "guicontrols/formatpanels.h"

#include <cstdint>

#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "basalt/settings.h"
#include "basalt/translate.h"
#include "guicontrols/valueslider.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/savesettings.h"

namespace {

constexpr int kButtonBorder = 5;
constexpr int kBigEndianChoice = 1;
constexpr double kByteOrderHeightFactor = 1.5;

} // namespace

wxBEGIN_EVENT_TABLE(qvTiffPrefsPanel, qvPrefsPanel)
    EVT_RADIOBUTTON(wxID_ANY, qvTiffPrefsPanel::OnRadioButton)
wxEND_EVENT_TABLE()

qvTiffPrefsPanel::qvTiffPrefsPanel(wxWindow* parent, const codec::ImageInfo* imageInfo)
    : qvPrefsPanel(parent), m_imageInfo(imageInfo)
{
    InitLayout();
}

qvTiffPrefsPanel* qvTiffPrefsPanel::Create(wxWindow* parent, const codec::ImageInfo* imageInfo)
{
    return new qvTiffPrefsPanel(parent, imageInfo);
}

// Only code 0 starts a group, so every button made by the loop in CreateControls joins one group.
// The code goes into the client data as a pointer-sized integer and is read back the same way in
// OnRadioButton.
wxRadioButton* qvTiffPrefsPanel::AddCompressionButton(wxWindow* box, int code)
{
    // One group: GTK cannot untick a button that stands alone, so
    // independent buttons would all show ticked.
    const long style = code == 0 ? wxRB_GROUP : 0;
    // Only the "none" name is translated; the other names are used as they stand.
    const wxString label = code == codec::kTiffCompressionNone ? basalt::Translate(TiffCompressionNames[code])
                                                                : wxString(TiffCompressionNames[code]);
    auto* button = new wxRadioButton(box, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style,
                                     wxDefaultValidator, "radioButton");
    button->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(code)));
    return button;
}

// Reads the button array, so it must run after CreateControls has made the buttons. A stored code
// outside 0 to kTiffCompressionCount - 1 gives "none". JPEG stored while its button is disabled
// for this image's pixel format gives ZIP.
int qvTiffPrefsPanel::InitialCompression() const
{
    const int stored = codec::GetTiffCompression();
    if (stored < 0 || stored >= kTiffCompressionCount)
        return codec::kTiffCompressionNone;
    if (stored == codec::kTiffCompressionJpeg && !m_compressionButtons[stored]->IsEnabled())
        return codec::kTiffCompressionZip;
    return stored;
}

void qvTiffPrefsPanel::CreateControls()
{
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(this, wxID_ANY, basalt::Translate("Compression"), wxDefaultPosition, wxDefaultSize,
                                0, "groupBox");
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    for (int code = 0; code < kTiffCompressionCount; ++code) {
        m_compressionButtons[code] = AddCompressionButton(box, code);
        boxSizer->Add(m_compressionButtons[code], 0, wxALL, kButtonBorder);
    }
    // With no image info, every compression, JPEG included, stays selectable.
    if (m_imageInfo && !codec::CanUseTiffJpegCompression(m_imageInfo->GetPixelFormat()))
        m_compressionButtons[codec::kTiffCompressionJpeg]->Disable();

    m_jpegQuality = CreateQualitySlider(box, codec::GetTiffJpegQuality(), false);
    boxSizer->Add(m_jpegQuality, 0, wxALIGN_CENTER_HORIZONTAL);
    m_contentSizer->Add(boxSizer, 0, wxEXPAND);

    // At once rather than through a queued click: the group ticks its first
    // button by itself, and a page saved before the click arrived would store
    // "none" over the stored compression.
    SelectCompression(InitialCompression());

    const wxString orders[] = {"IBM PC (Intel)", "Macintosh (PowerPC)"};
    m_byteOrderBox = new wxRadioBox(this, wxID_ANY, basalt::Translate("Byte Order"), wxDefaultPosition,
                                    wxDefaultSize, 2, orders, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    // Entry 0 is little-endian; a stored 'b' picks entry kBigEndianChoice.
    m_byteOrderBox->SetSelection(codec::GetTiffByteOrder() == 'b' ? kBigEndianChoice : 0);
    // Raises the minimum height to 1.5 times the current one, e.g. 60 pixels become 90.
    m_byteOrderBox->SetMinSize(wxSize(-1, static_cast<int>(m_byteOrderBox->GetSize().y * kByteOrderHeightFactor)));
    m_contentSizer->Add(m_byteOrderBox, 0, wxEXPAND);
}

// Sets each button explicitly rather than relying on the group, and enables the quality slider
// only while JPEG is chosen.
void qvTiffPrefsPanel::SelectCompression(int code)
{
    for (int i = 0; i < kTiffCompressionCount; ++i)
        m_compressionButtons[i]->SetValue(i == code);
    m_jpegQuality->Enable(code == codec::kTiffCompressionJpeg);
}

void qvTiffPrefsPanel::OnRadioButton(wxCommandEvent& event)
{
    // Only this page's compression buttons are handled; any other radio button's event is skipped
    // on.
    auto* button = wxDynamicCast(event.GetEventObject(), wxRadioButton);
    for (wxRadioButton* own : m_compressionButtons) {
        if (own == button) {
            SelectCompression(static_cast<int>(reinterpret_cast<intptr_t>(button->GetClientData())));
            return;
        }
    }
    event.Skip();
}

void qvTiffPrefsPanel::SaveSettings()
{
    // With no button ticked, nothing is saved at all, neither quality nor byte order.
    int code = 0;
    while (code < kTiffCompressionCount && !m_compressionButtons[code]->GetValue())
        ++code;
    if (code == kTiffCompressionCount)
        return;
    codec::SetTiffCompression(code);
    // The settings store the lowercased name, while the codec gets the numeric code.
    basalt::WriteCommonString("/Image Formats/TIFF/Compression", wxString(TiffCompressionNames[code]).Lower().utf8_str());

    const int quality = m_jpegQuality->GetValue();
    // Quality is written only for JPEG, and only when it differs from the codec's current value.
    if (code == codec::kTiffCompressionJpeg && quality != codec::GetTiffJpegQuality()) {
        basalt::WriteCommonInt("/Image Formats/TIFF/JpegQuality", quality);
        codec::SetTiffJpegQuality(quality);
    }

    const bool bigEndian = m_byteOrderBox->GetSelection() == kBigEndianChoice;
    // Written only on change, as "BE" or "LE" in the settings and as 'b' or 'l' in the codec.
    if (bigEndian != (codec::GetTiffByteOrder() == 'b')) {
        basalt::WriteCommonString("/Image Formats/TIFF/ByteOrder", bigEndian ? "BE" : "LE");
        codec::SetTiffByteOrder(bigEndian ? 'b' : 'l');
    }
}
