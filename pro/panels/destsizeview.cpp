/*
 * Edits the output size of the batch's selected jobs. The controls sit in a collapsible pane:
 * width, height, an optional resolution row, unit choices, an aspect choice, a standard-size menu
 * and a crop dialog. Each change goes through ApplyChange, ApplyStandardSize or AdjustCrop; these
 * turn delayed preview rendering off before the work and on again after it. ApplyChange and
 * ApplyStandardSize apply the change through a SizeEdit to all selected jobs, then send a size
 * hint that names the sender. The view passes that hint to UpdateFromSelection, which reads the
 * jobs' common values and rewrites every control except the sender. Typing in one field reuses one
 * SizeEdit until the field loses focus or something else changes the jobs.
 */
#include "panels/destsizeview.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "basalt/translate.h"
#include "batch.h"
#include "common/filesizetext.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/sizeedits.h"
#include "common/sizefields.h"
#include "common/standardsizes.h"
#include "guicontrols/cropwindow.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/unitctrl.h"
#include "panels/collapsiblepane.h"
#include "panels/jobimageprovider.h"
#include "panels/panelapp.h"

using basalt::Translate;

namespace {

// The aspect choice's items and the size modes they stand for.
const int kAspectModes[] = {1, SM_AS_GIVEN, SM_CROP_TO_ASPECT};

// The reverse of kAspectModes, whose order must match the three choice items the constructor
// appends. Any constrained mode maps to item 0, and an unknown mode gives wxNOT_FOUND, which
// leaves the choice with no selection.
int AspectItemOfMode(int mode)
{
    if (IsConstrainedSizeMode(mode))
        return 0;
    if (mode == SM_AS_GIVEN)
        return 1;
    if (mode == SM_CROP_TO_ASPECT)
        return 2;
    return wxNOT_FOUND;
}

wxStaticText* Label(wxWindow* parent, const char* text)
{
    return new wxStaticText(parent, wxID_ANY, Translate(text), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
                            "staticText");
}

// Collects the selected jobs in selection order; both SizeEdit and ReadSizeFields take this list.
std::vector<FilterDoc*> SelectedJobs(BatchDoc* batch)
{
    std::vector<FilterDoc*> jobs;
    for (size_t n = 0; n < batch->GetSelectedCount(); ++n)
        jobs.push_back(batch->GetSelectedDoc(n));
    return jobs;
}

} // namespace

// Every entry takes wxID_ANY, so each handler checks the event object against its own controls and
// skips the event otherwise, letting it travel on.
wxBEGIN_EVENT_TABLE(txDestSizePanel, wxPanel)
    EVT_COMMAND(wxID_ANY, qvEVT_EDITRANGE_CHANGED, txDestSizePanel::OnEditChanged)
    EVT_BUTTON(wxID_ANY, txDestSizePanel::OnButton)
    EVT_CHOICE(wxID_ANY, txDestSizePanel::OnChoice)
    EVT_CHECKBOX(wxID_ANY, txDestSizePanel::OnCheckBox)
    EVT_MENU(wxID_ANY, txDestSizePanel::OnStandardSize)
wxEND_EVENT_TABLE()

txDestSizePanel::txDestSizePanel(wxWindow* parent, txDestSizeView* view)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view),
      m_mode(GetSizeUnitMode())
{
    m_pane = new txCollapsiblePane(this, wxID_ANY, Translate("New size"), "NewSize");
    m_pane->SetToolTip(Translate("Changes image size"));
    m_sizesButton = new wxButton(m_pane, wxID_ANY, "...", wxDefaultPosition, wxSize(30, -1), wxBU_EXACTFIT);
    m_sizesButton->SetToolTip(Translate("Selects size settings from a list of common sizes"));
    m_pane->AddToTitleRow(m_sizesButton);

    wxWindow* content = m_pane->GetPane();
    auto* grid = new wxGridBagSizer(8, 0);
    const uint32_t maxPixels = uint32_t(GetMaxPixelDimension());
    m_widthEdit = new qvEditDimension(content, m_mode, maxPixels, true);
    m_heightEdit = new qvEditDimension(content, m_mode, maxPixels, false);
    m_sizeUnitCtrl = new qvUnitCtrl(content, m_mode, true);
    // The height shares the width's unit control, so m_unitCtrls holds that pointer twice; the
    // std::find in OnChoice still works.
    m_heightUnitCtrl = m_sizeUnitCtrl;
    m_widthEdit->SetToolTip(Translate("Specifies the new width of the image in print units"));
    m_heightEdit->SetToolTip(Translate("Specifies the new height of the image in print units"));
    m_sizeUnitCtrl->SetToolTip(Translate("Selects the print size units"));
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
    const int editFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT;
    grid->Add(Label(content, "Width:"), wxGBPosition(0, 0), wxDefaultSpan, labelFlags);
    grid->Add(m_widthEdit, wxGBPosition(0, 1), wxDefaultSpan, editFlags, 10);
    grid->Add(Label(content, "Height:"), wxGBPosition(1, 0), wxDefaultSpan, labelFlags);
    grid->Add(m_heightEdit, wxGBPosition(1, 1), wxDefaultSpan, editFlags, 10);
    auto* unitBox = new wxBoxSizer(wxHORIZONTAL);
    unitBox->Add(m_sizeUnitCtrl, 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(unitBox, wxGBPosition(0, 2), wxGBSpan(2, 1), wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
    m_edits = {m_widthEdit, m_heightEdit};
    m_unitCtrls = {m_sizeUnitCtrl, m_heightUnitCtrl};

    int row = 2;
    // The resolution row exists only outside pure pixel mode; when it is there, the aspect row
    // moves from grid row 2 to row 3.
    if (m_mode != UC_PIXEL) {
        m_resolutionEdit = new qvEditDimension(content, UC_RESOLUTION, kMaxResolution, true);
        m_resolutionEdit->SetToolTip(Translate("Specifies the resolution of the new image in print units"));
        m_resolutionUnitCtrl = new qvUnitCtrl(content, UC_RESOLUTION, true);
        m_resolutionUnitCtrl->SetToolTip(Translate("Select the print resolution units"));
        m_verticalResolutionUnitCtrl = m_resolutionUnitCtrl;
        grid->Add(Label(content, "Resolution:"), wxGBPosition(2, 0), wxDefaultSpan, labelFlags);
        grid->Add(m_resolutionEdit, wxGBPosition(2, 1), wxDefaultSpan, editFlags, 10);
        auto* resBox = new wxBoxSizer(wxHORIZONTAL);
        resBox->Add(m_resolutionUnitCtrl, 1, wxALIGN_CENTER_VERTICAL);
        grid->Add(resBox, wxGBPosition(2, 2), wxDefaultSpan, wxEXPAND | wxLEFT, 1);
        m_edits.push_back(m_resolutionEdit);
        m_unitCtrls.push_back(m_resolutionUnitCtrl);
        row = 3;
    }

    wxStaticText* aspectLabel = Label(content, "Aspect ratio:");
    const wxString aspectTip = Translate("Selects if and how the width and height proportions of the original image are maintained");
    aspectLabel->SetToolTip(aspectTip);
    grid->Add(aspectLabel, wxGBPosition(row, 0), wxDefaultSpan, labelFlags);
    auto* aspectBox = new wxBoxSizer(wxHORIZONTAL);
    m_aspectChoice = new wxChoice(content, wxID_ANY);
    for (const char* item : {"Constrain proportions", "Stretch", "Crop"})
        m_aspectChoice->Append(Translate(item));
    m_aspectChoice->SetSelection(0);
    m_aspectChoice->SetToolTip(aspectTip);
    aspectBox->Add(m_aspectChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_adjustButton = new wxButton(content, wxID_ANY, Translate("Adjust..."));
    m_adjustButton->SetToolTip(Translate("Adjusts the part of the image that is being cropped to retain the image proportions"));
    // wxRESERVE_SPACE_EVEN_IF_HIDDEN keeps the hidden button's space in the row, so showing it
    // later in UpdateAdjustButton does not shift the choice.
    aspectBox->Add(m_adjustButton, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 2);
    aspectBox->AddSpacer(6);
    grid->Add(aspectBox, wxGBPosition(row, 1), wxGBSpan(1, 3), wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    m_adjustButton->Hide();
    content->SetSizer(grid);
    // Leaving a field ends the typing edit through OnFieldLeft; Skip lets the control's own focus
    // handling still run.
    for (qvEditDimension* edit : m_edits)
        edit->GetEdit()->Bind(wxEVT_KILL_FOCUS, [this, edit](wxFocusEvent& event) {
            OnFieldLeft(edit);
            event.Skip();
        });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pane, 0, wxEXPAND);
    SetSizer(sizer);
}

txDestSizePanel::~txDestSizePanel() = default;

BatchDoc* txDestSizePanel::GetBatch() const
{
    return dynamic_cast<BatchDoc*>(m_view->GetDocument());
}

wxWindow* txDestSizePanel::FindControl(int field, bool wantEdit) const
{
    // Resolution fields map straight to their controls. Any other field has a control only while
    // the size unit control's category equals the field's category, or while that control is
    // UC_PIXEL_AND_PRINT and its current unit belongs to the category. Otherwise the field is not
    // on show and null comes back.
    if (field == SF_RES_X)
        return wantEdit ? static_cast<wxWindow*>(m_resolutionEdit) : m_resolutionUnitCtrl;
    if (field == SF_RES_Y)
        return wantEdit ? static_cast<wxWindow*>(m_verticalResolutionEdit) : m_verticalResolutionUnitCtrl;
    const int category = GetFieldCategory(field);
    const int ctrlMode = m_sizeUnitCtrl->GetCategory();
    if (ctrlMode != category && ctrlMode != UC_PIXEL_AND_PRINT)
        return nullptr;
    if (ctrlMode == UC_PIXEL_AND_PRINT && !IsUnitInMode(m_sizeUnitCtrl->GetUnit(), category))
        return nullptr;
    if (!wantEdit)
        return m_sizeUnitCtrl;
    return IsWidthField(field) ? m_widthEdit : m_heightEdit;
}

void txDestSizePanel::UpdateFromSelection(wxObject* changed)
{
    // Whatever changed the jobs but the field being typed in ends its edit.
    if (!changed || changed != m_editSource)
        EndEdit();
    BatchDoc* batch = GetBatch();
    if (!batch)
        return;
    const size_t count = batch->GetSelectedCount();
    if (count == 0) {
        // With nothing selected, the panel disables itself and blanks its fields once; the
        // IsEnabled check keeps later empty updates from doing this again.
        if (IsEnabled()) {
            Disable();
            for (qvEditDimension* edit : m_edits)
                edit->SetText("");
            m_pane->SetLabel(Translate("New size"));
        }
        return;
    }
    Enable();
    const bool printAllowed = IsUnitInMode(SU_INCH, m_mode);
    SizeUnit defaults[SF_COUNT];
    // Fields before SF_RES_X default to the size control's unit. Resolution fields default to the
    // resolution control's unit when print units are allowed and that control exists, and to
    // SU_NONE otherwise.
    for (int i = 0; i < SF_COUNT; ++i)
        defaults[i] = i < SF_RES_X ? SizeUnit(m_sizeUnitCtrl->GetUnit())
                                   : (printAllowed && m_resolutionUnitCtrl ? SizeUnit(m_resolutionUnitCtrl->GetUnit())
                                                                           : SU_NONE);
    const SizeFields shown = ReadSizeFields(SelectedJobs(batch), defaults, m_mode);

    // Walks the fields up to and including SF_RES_X. A pixel or print field is bound to the width
    // or height edit only when its category matches whether the jobs show pixels, so one category
    // of each pair is skipped; SF_RES_X goes to the resolution edit.
    for (int f = 0; f <= SF_RES_X; ++f) {
        qvEditDimension* edit = nullptr;
        qvUnitCtrl* unitCtrl = nullptr;
        const int category = GetFieldCategory(f);
        if ((category == UC_PIXEL && shown.usePixels) || (category == UC_PRINT && !shown.usePixels)) {
            edit = IsWidthField(f) ? m_widthEdit : m_heightEdit;
            unitCtrl = m_sizeUnitCtrl;
        } else if (f == SF_RES_X && printAllowed && m_resolutionEdit) {
            edit = m_resolutionEdit;
            unitCtrl = m_resolutionUnitCtrl;
        }
        if (!edit)
            continue;
        // Units and maxima change only on a full refresh or when this field's unit control sent
        // the change. They are set only on width fields, and each width field also sets its height
        // partner.
        if ((changed == unitCtrl || !changed) && IsWidthField(f)) {
            edit->SetUnit(shown.units[f], f == SF_RES_X ? shown.maxResolutionX : shown.maxWidth, shown.maxResolutionX);
            if (f != SF_RES_X)
                m_heightEdit->SetUnit(shown.units[f + 1], shown.maxHeight, shown.maxResolutionY);
        }
        // The control that sent the change keeps what was typed; a negative shown value blanks the
        // field instead of showing a number.
        if (edit != changed) {
            if (shown.values[f] < 0)
                edit->SetText("");
            else
                edit->SetValue(shown.values[f], false);
        }
        // One unit control serves a pair of fields, so it is set from the first field of each pair
        // only.
        if (unitCtrl != changed && (f == SF_WIDTH || f == SF_PRINT_WIDTH || f == SF_RES_X))
            unitCtrl->SetUnit(shown.units[f]);
    }

    const int item = shown.sameMode ? AspectItemOfMode(shown.mode) : wxNOT_FOUND;
    m_aspectChoice->SetSelection(item);

    wxString label = Translate("New size");
    // With exactly one job selected, the title also shows that job's output file size; the label
    // is set only when it differs.
    if (FilterDoc* job = batch->GetSingleSelectedDoc())
        label += " (" + FormatFileSize(GetOutputByteSize(job)) + ")";
    if (m_pane->GetLabel() != label)
        m_pane->SetLabel(label);
    UpdateAdjustButton(batch);
    if (FilterDoc* job = batch->GetSingleSelectedDoc())
        job->GetImage().InvalidateCache();
}

void txDestSizePanel::UpdateAdjustButton(BatchDoc* batch)
{
    FilterDoc* job = batch ? batch->GetSingleSelectedDoc() : nullptr;
    // Shown only for a single selected job in crop-to-aspect mode; the pane is laid out again only
    // when the visibility actually changes.
    const bool show = job && job->GetSizeMode() == SM_CROP_TO_ASPECT;
    if (show != m_adjustButton->IsShown()) {
        m_adjustButton->Show(show);
        m_pane->GetPane()->Layout();
    }
}

void txDestSizePanel::BeginChange()
{
    // Matched by EndChange or by the end of AdjustCrop, which turn delayed preview rendering back
    // on. Callers return early only before this call, so the two stay paired.
    GetPanelApp().EnableDelayedPreviewRendering(false);
    GetPanelApp().StopPreviewRendering();
}

void txDestSizePanel::EndChange(BatchDoc* batch, bool cropInvolved, wxObject* sender)
{
    UpdateAdjustButton(batch);
    if (cropInvolved) {
        if (FilterDoc* job = batch->GetSingleSelectedDoc())
            job->GetImage().InvalidateCache();
    }
    batch->Modify(true);
    // Naming the sender in the hint lets OnUpdate pass it to UpdateFromSelection, which then
    // leaves that control's text and the running edit alone.
    txUpdateViewHint hint(HINT_IMAGE | HINT_SIZE, sender);
    batch->UpdateAllViews(nullptr, &hint);
    GetPanelApp().EnableDelayedPreviewRendering(true);
}

SizeEdit& txDestSizePanel::EditFor(wxObject* sender, const std::vector<FilterDoc*>& jobs)
{
    // A new edit starts when there is none, when the sender differs from the last one, or when the
    // selection no longer matches the edit's jobs. Callers other than field typing pass null and
    // end the edit straight after, so an edit with a null source is never reused.
    if (!m_edit || sender != m_editSource || !m_edit->IsOn(jobs))
        m_edit = std::make_unique<SizeEdit>(jobs);
    m_editSource = sender;
    return *m_edit;
}

void txDestSizePanel::EndEdit()
{
    m_edit.reset();
    m_editSource = nullptr;
}

void txDestSizePanel::OnFieldLeft(qvEditDimension* edit)
{
    // After the changes the field has queued: the last keystrokes still
    // belong to the edit.
    CallAfter([this, edit] {
        if (m_editSource == edit)
            EndEdit();
    });
}

txSizeSettings txDestSizePanel::ShownSizes() const
{
    txSizeSettings shown;
    // Reads only width and height fields, through FindControl, so only the category on show
    // counts; blank fields are left out of the result.
    for (int field = 0; field < SF_RES_X; ++field) {
        auto* edit = dynamic_cast<qvEditDimension*>(FindControl(field, true));
        if (edit && !edit->GetText().empty())
            shown.SetValueAt(field, edit->GetUnit(), edit->GetValue());
    }
    return shown;
}

void txDestSizePanel::ApplyChange(wxObject* sender)
{
    BatchDoc* batch = GetBatch();
    if (!batch || batch->GetSelectedCount() == 0)
        return;
    const int aspectItem = m_aspectChoice->GetSelection();
    // A choice with no selection gives -1 and is ignored here, before BeginChange, so preview
    // rendering is not left disabled.
    if (sender == m_aspectChoice && (aspectItem < 0 || aspectItem >= int(std::size(kAspectModes))))
        return;
    BeginChange();
    auto* field = dynamic_cast<qvEditDimension*>(sender);
    // Only a dimension field keeps its edit across events; unit controls and the aspect choice
    // start fresh ones.
    SizeEdit& edit = EditFor(field ? sender : nullptr, SelectedJobs(batch));
    SizeEditResult result;
    if (sender == m_aspectChoice) {
        result = edit.ChooseAspect(kAspectModes[aspectItem], ShownSizes());
    } else {
        txSizeSettings change;
        if (field) {
            change.SetValueAt(field->GetFieldIndex(), SizeUnit(field->GetUnit()), field->GetValue());
        } else if (auto* unitCtrl = dynamic_cast<qvUnitCtrl*>(sender)) {
            // A unit control gives both sides it covers its one unit.
            change.SetUnitAt(unitCtrl->GetWidthFieldIndex(), SizeUnit(unitCtrl->GetUnit()));
            change.SetUnitAt(unitCtrl->GetHeightFieldIndex(), SizeUnit(unitCtrl->GetUnit()));
        }
        result = edit.ChangeFields(change);
    }
    // Read before EndEdit, because edit refers to the SizeEdit that EndEdit destroys.
    const bool cropInvolved = edit.IsCropInvolved();
    // A field's edit goes on after a success; every other change, and any refused one, ends the
    // edit here.
    if (!field || result == SizeEditResult::Refused)
        EndEdit();
    EndChange(batch, cropInvolved, sender);
    // Reported after EndChange, so the jobs' views are updated before the message box appears.
    if (result == SizeEditResult::Refused)
        ReportRefusedSize();
}

void txDestSizePanel::ReportRefusedSize()
{
    // A full refresh overwrites the refused value still shown in the field and ends the edit.
    UpdateFromSelection(nullptr);
    wxMessageBox(LargestOutputSizeMessage(), wxTheApp->GetAppDisplayName() + " - " + Translate("Warning"),
                 wxOK | wxICON_WARNING, this);
}

wxMenu* txDestSizePanel::BuildStandardSizeMenu(int mode)
{
    // Old ids are cleared because each popup builds a fresh menu with fresh control ids.
    m_menuIdToSize.clear();
    auto* top = new wxMenu;
    wxMenu* current = top;
    bool separatorDue = false;
    for (int index = 0; index < GetStandardSizeCount(); ++index) {
        const Dimension* size = GetStandardSize(index);
        const wxString& name = size->GetName();
        // A separator entry only marks one as due. It is added before the next shown item, and
        // only if the current menu already has items, so no menu starts with a separator.
        if (size->IsSeparator()) {
            separatorDue = true;
        } else if (name.StartsWith("+")) {
            if (IsUnitInMode(size->GetUnit(), mode)) {
                auto* sub = new wxMenu;
                current->AppendSubMenu(sub, name.Mid(1));
                current = sub;
                separatorDue = false;
            }
        } else if (name == "-") {
            if (current->GetParent())
                current = current->GetParent();
        } else if (IsUnitInMode(size->GetUnit(), mode) || size->IsUniformPercent()) {
            if (separatorDue && current->GetMenuItemCount() > 0)
                current->AppendSeparator();
            separatorDue = false;
            const int id = wxWindow::NewControlId();
            current->Append(id, size->GetLabel());
            m_menuIdToSize[id] = index;
        }
    }
    return top;
}

void txDestSizePanel::OnStandardSize(wxCommandEvent& event)
{
    const auto found = m_menuIdToSize.find(event.GetId());
    // Ids that did not come from the standard-size menu are skipped for other handlers.
    if (found == m_menuIdToSize.end()) {
        event.Skip();
        return;
    }
    ApplyStandardSize(found->second);
}

void txDestSizePanel::ApplyStandardSize(int index)
{
    BatchDoc* batch = GetBatch();
    const Dimension* size = GetStandardSize(index);
    if (!batch || !size || batch->GetSelectedCount() == 0)
        return;
    BeginChange();
    // A standard size is always an edit of its own; the edit ends before the views are told.
    SizeEdit& edit = EditFor(nullptr, SelectedJobs(batch));
    const SizeEditResult result = edit.ChooseStandardSize(*size, m_mode);
    const bool cropInvolved = edit.IsCropInvolved();
    EndEdit();
    EndChange(batch, cropInvolved, nullptr);
    if (result == SizeEditResult::Refused)
        ReportRefusedSize();
}

void txDestSizePanel::OnEditChanged(wxCommandEvent& event)
{
    auto* edit = dynamic_cast<qvEditDimension*>(event.GetEventObject());
    if (!edit || std::find(m_edits.begin(), m_edits.end(), edit) == m_edits.end()) {
        event.Skip();
        return;
    }
    ApplyChange(edit);
}

void txDestSizePanel::OnButton(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_sizesButton) {
        // Lists pixel and print sizes whatever m_mode is; the panel deletes the menu after
        // PopupMenu returns.
        wxMenu* menu = BuildStandardSizeMenu(UC_PIXEL_AND_PRINT);
        PopupMenu(menu);
        delete menu;
    } else if (event.GetEventObject() == m_adjustButton) {
        AdjustCrop();
    } else {
        event.Skip();
    }
}

void txDestSizePanel::OnChoice(wxCommandEvent& event)
{
    wxObject* sender = event.GetEventObject();
    if (sender == m_aspectChoice) {
        ApplyChange(m_aspectChoice);
        return;
    }
    auto* unitCtrl = dynamic_cast<qvUnitCtrl*>(sender);
    if (!unitCtrl || std::find(m_unitCtrls.begin(), m_unitCtrls.end(), unitCtrl) == m_unitCtrls.end()) {
        event.Skip();
        return;
    }
    // A resolution control sets the default density unit and any other control sets the default
    // size unit; then the change is applied.
    if (unitCtrl->GetCategory() == UC_RESOLUTION)
        GetPanelApp().SetDefaultDensityUnit(unitCtrl->GetUnit());
    else
        GetPanelApp().SetDefaultSizeUnit(unitCtrl->GetUnit());
    ApplyChange(unitCtrl);
}

void txDestSizePanel::AdjustCrop()
{
    BatchDoc* batch = GetBatch();
    FilterDoc* job = batch ? batch->GetSingleSelectedDoc() : nullptr;
    if (!job)
        return;
    BeginChange();
    txImage& image = job->GetImage();
    txImageTransform& transform = image.GetTransform();
    image.InvalidateCache();
    const basalt::Rect pixels = transform.GetCropPixelRect(true);
    // The pixel crop becomes fractions of the image, and the max with 1 avoids dividing by zero. A
    // crop at x 200, 800 wide, on a 1600-wide image gives x 0.125 and width 0.5.
    const double iw = std::max(1u, transform.m_imageWidth), ih = std::max(1u, transform.m_imageHeight);
    basalt::RectF fractions(float(pixels.x / iw), float(pixels.y / ih), float(pixels.width / iw),
                            float(pixels.height / ih));
    transform.MapNormalizedRect(fractions, false);

    // The dialog shows the whole turned source: the crop and its
    // proportions are lifted while it runs and put back afterwards.
    const double savedAspect = transform.m_cropAspect;
    const basalt::ImageRect savedCrop = transform.m_crop;
    transform.m_cropAspect = -1;
    transform.SetCrop(basalt::RectF(0, 0, 1, 1));
    image.InvalidateCache();

    basalt::RectD selection(fractions.x, fractions.y, fractions.width, fractions.height);
    int result = wxID_CANCEL;
    {
        MyImageProvider provider(image);
        wxWindow* main = GetPanelApp().GetMainWindow();
        if (!main)
            main = wxGetTopLevelParent(this);
        CropWindow dialog(main, Translate("Adjust Crop"), &provider, &selection, false);
        if (main) {
            const wxSize size = main->GetSize();
            // The dialog takes three quarters of the main window, so a 1200 by 800 window gives
            // 900 by 600.
            dialog.SetSize(int(std::lround(size.x * 0.75)), int(std::lround(size.y * 0.75)));
        }
        dialog.CentreOnParent();
        result = dialog.ShowModal();
    }
    // The lifted aspect and crop return whatever the dialog gave back; only an OK then applies the
    // selection on top of them.
    transform.m_cropAspect = savedAspect;
    transform.m_crop = savedCrop;
    transform.UpdatePixelCrop();
    // A crop cancelled, or closed by the program's end, changed nothing.
    if (result == wxID_OK) {
        basalt::RectF chosen(float(selection.x), float(selection.y), float(selection.width), float(selection.height));
        transform.MapNormalizedRect(chosen, true);
        transform.SetCrop(chosen);
        batch->Modify(true);
    }
    // The refresh runs on cancel too, since the cache was invalidated while the crop was lifted.
    // The null sender makes the panel refresh every control.
    image.InvalidateCache();
    txUpdateViewHint hint(HINT_IMAGE | HINT_SIZE, nullptr);
    batch->UpdateAllViews(nullptr, &hint);
    // Closes the BeginChange above; AdjustCrop does not go through EndChange.
    GetPanelApp().EnableDelayedPreviewRendering(true);
}

// The panel gets this view, so GetBatch can reach the view's document.
txDestSizeView::txDestSizeView(wxWindow* parent) : m_panel(new txDestSizePanel(parent, this)) {}

void txDestSizeView::SetSizeUnit(int unit)
{
    if (m_panel && m_panel->GetSizeUnitCtrl())
        m_panel->GetSizeUnitCtrl()->SetUnit(unit);
}

void txDestSizeView::SetResolutionUnit(int unit)
{
    if (m_panel && m_panel->GetResolutionUnitCtrl())
        m_panel->GetResolutionUnitCtrl()->SetUnit(unit);
}

void txDestSizeView::OnUpdate(wxView*, wxObject* hint)
{
    auto* h = dynamic_cast<txUpdateViewHint*>(hint);
    // Only hints carrying HINT_SIZE pass their object on; any other update refreshes everything
    // and ends a running edit.
    m_panel->UpdateFromSelection(h && (h->m_flags & HINT_SIZE) ? h->m_object : nullptr);
}
