/*
 * Shows facts about one image: uncompressed size and file size, pixel format, dimensions in a size
 * unit and the horizontal resolution. The panel remembers the last size and resolution units and
 * replaces them on each update only when the given unit, or else the application's default, is
 * absolute. qvOriginalView forwards Update to its panel; txOriginalView reads the batch document's
 * single selected job on image hints and passes null, which shows dashes and disables the panel,
 * when there is none.
 */
#include "panels/originalview.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "basalt/image.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filesizetext.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "imagecodec/imageinfo.h"
#include "panels/panelapp.h"

using basalt::Translate;

namespace {

// The unit to show: the given one when it is an absolute unit, else the
// application's default; null when neither is absolute.
bool PickAbsoluteUnit(SizeUnit given, SizeUnit fallback, SizeUnit& chosen)
{
    // Example: SU_NONE as given tries the fallback; if that is not absolute either, false is
    // returned and chosen keeps its old value, so the caller's last unit stays.
    const SizeUnit unit = (given != SU_NONE && IsAbsoluteUnit(given)) ? given : fallback;
    if (!IsAbsoluteUnit(unit))
        return false;
    chosen = unit;
    return true;
}

} // namespace

// m_sizeUnit depends on m_printShown, which the class declares earlier and so is initialized
// first.
qvOriginalPanel::qvOriginalPanel(wxWindow* parent, qvOriginalView* view, bool withGroupBox)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view),
      m_printShown(GetSizeUnitMode() != UC_PIXEL),
      m_sizeUnit(m_printShown ? GetDefaultPrintUnit() : GetDefaultPixelUnit()),
      m_resolutionUnit(GetDefaultResolutionUnit())
{
    wxWindow* labelParent = this;
    wxBoxSizer* inner;
    if (withGroupBox) {
        m_groupBox = new wxStaticBox(this, wxID_ANY, Translate("Original size"), wxDefaultPosition,
                                     wxDefaultSize, 0, "groupBox");
        m_groupBox->SetToolTip(Translate("Shows information about the original image"));
        inner = new wxStaticBoxSizer(m_groupBox, wxVERTICAL);
        // With a group box, the labels are created as children of the box that the static-box
        // sizer wraps.
        labelParent = m_groupBox;
    } else {
        inner = new wxBoxSizer(wxVERTICAL);
    }
    auto label = [&](const wxString& text) {
        return new wxStaticText(labelParent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };
    m_sizeLabel = label(Translate("Size:"));
    m_sizeLabel->SetToolTip(Translate("Uncompressed image size / file size"));
    m_formatLabel = label("");
    m_dimensionsLabel = label("");
    m_resolutionLabel = label("");

    // A stretch spacer before each line spreads the lines over the height; the spacer after the
    // resolution line exists only when print units are shown, otherwise that line is hidden.
    inner->AddStretchSpacer();
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(m_sizeLabel, 1);
    inner->Add(sizeRow, 0, wxEXPAND);
    for (wxStaticText* line : {m_formatLabel, m_dimensionsLabel, m_resolutionLabel}) {
        inner->AddStretchSpacer();
        inner->Add(line, 0, wxEXPAND);
    }
    if (m_printShown)
        inner->AddStretchSpacer();
    else
        m_resolutionLabel->Hide();

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(inner, 1, wxEXPAND | wxRIGHT, 2);
    SetSizer(outer);
}

void qvOriginalPanel::Update(const codec::BasicImageInfo* info, uint64_t fileSize, bool showSizes,
                             SizeUnit sizeUnit, SizeUnit resolutionUnit)
{
    wxString memoryText, fileText, formatText, widthText, heightText, resolutionText;
    if (info) {
        if (!IsEnabled())
            Enable();
        const int width = info->GetWidth(), height = info->GetHeight();
        if (showSizes) {
            // Negative dimensions are clamped to zero before the byte size is computed.
            memoryText = FormatFileSize(basalt::GetImageByteSize(unsigned(std::max(0, width)),
                                                                 unsigned(std::max(0, height)),
                                                                 info->GetPixelFormat()));
            // A file size of zero leaves fileText empty, so no " / file size" part is shown.
            if (fileSize != 0)
                fileText = FormatFileSize(int64_t(fileSize));
            formatText = wxString::FromUTF8(info->GetPixelFormat().GetName(true).c_str());
        }
        const PanelApp& app = GetPanelApp();
        SizeUnit unit = m_sizeUnit;
        // A new size unit is taken only if print units are shown or it is a pixel unit; in
        // pixel-only mode a print unit is refused and the last unit stays.
        if (PickAbsoluteUnit(sizeUnit, app.GetDefaultSizeUnit(), unit) &&
            (m_printShown || GetUnitCategory(unit) == UC_PIXEL))
            m_sizeUnit = unit;
        // Pixel units show the raw counts; print units convert each axis with its own resolution
        // and show two decimals.
        if (GetUnitCategory(m_sizeUnit) == UC_PIXEL) {
            widthText = wxString::Format("%d", width);
            heightText = wxString::Format("%d", height);
        } else {
            const double res = info->GetXResolution();
            widthText = FormatNumber(0, 0, 2, PixelsToPrintLength(m_sizeUnit, width, res));
            heightText = FormatNumber(0, 0, 2, PixelsToPrintLength(m_sizeUnit, height, info->GetYResolution()));
        }
        // The result is ignored: when neither unit is absolute, the last resolution unit is kept.
        PickAbsoluteUnit(resolutionUnit, app.GetDefaultDensityUnit(), m_resolutionUnit);
        // The X resolution, taken as DPI, is converted to the chosen unit with three decimals and
        // followed by the unit's name.
        resolutionText = FormatNumber(0, 0, 3, ConvertResolution(SU_DPI, m_resolutionUnit, info->GetXResolution())) +
                         " " + GetUnitName(m_resolutionUnit, false);
    } else {
        // Without information every field shows a dash except the format line, which is left
        // empty.
        memoryText = fileText = "-";
        if (IsEnabled())
            Disable();
        widthText = heightText = resolutionText = "-";
    }
    // memoryText stays empty only when showSizes is false, and then the size line is hidden.
    if (!memoryText.empty()) {
        wxString text = wxString::Format("%s %s", Translate("Size:"), memoryText);
        if (!fileText.empty())
            text += " / " + fileText;
        m_sizeLabel->SetLabel(text);
        m_sizeLabel->Show();
    } else {
        m_sizeLabel->Hide();
    }
    m_formatLabel->SetLabel(formatText);
    m_dimensionsLabel->SetLabel(
        wxString::Format("%s x %s %s", widthText, heightText, GetUnitName(m_sizeUnit, false)));
    m_resolutionLabel->SetLabel(resolutionText);
    Layout();
}

qvOriginalView::qvOriginalView(wxWindow* parent, bool withGroupBox)
    : m_panel(new qvOriginalPanel(parent, this, withGroupBox))
{
}

void txOriginalView::OnUpdate(wxView*, wxObject* hint)
{
    // A view hint without the HINT_IMAGE bit changes nothing; a missing or foreign hint refreshes.
    if (auto* h = dynamic_cast<txUpdateViewHint*>(hint); h && !(h->m_flags & HINT_IMAGE))
        return;
    auto* batch = dynamic_cast<BatchDoc*>(GetDocument());
    // No selected job, or more than one, shows the empty state.
    FilterDoc* job = batch ? batch->GetSingleSelectedDoc() : nullptr;
    if (!job) {
        Update(nullptr, 0, true, SU_NONE, SU_NONE);
        return;
    }
    codec::BasicImageInfo info = job->GetJobImageInfo();
    // The job's image information is shown with the source's pixel format instead of its own.
    info.SetPixelFormat(job->GetSourcePixelFormat());
    const int64_t fileSize = job->GetImage().GetFileSize();
    // A negative file size becomes 0, which Update shows as no file size.
    Update(&info, uint64_t(std::max<int64_t>(0, fileSize)), true, job->GetSizeUnit(), job->GetResolutionUnit());
}
