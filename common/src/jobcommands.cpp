// The job's undoable commands and the processor's menu texts.
#include <wx/menu.h>

#include "basalt/translate.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"

using basalt::ImageRect;
using basalt::RectF;

namespace {

// Maps a command kind to its undo/redo name by position in kNames. Kinds outside 1 to 8 get an
// empty name, which CommandLabelName shows as "Unnamed command".
const char* CommandName(int kind)
{
    static const char* const kNames[] = {"",           "Crop",        "Crop-Extend",  "Flip Horizontal", "Flip Vertical",
                                         "Rotate Left", "Rotate Right", "Reset Image", "Reload Image"};
    return kind >= 1 && kind <= 8 ? kNames[kind] : "";
}

}  // namespace

// Only kinds numbered below ResetImage are created as undoable commands.
txFilterCommand::txFilterCommand(int kind, FilterDoc* job, wxView* view)
    : wxCommand(kind < ResetImage, CommandName(kind)), m_kind(kind), m_job(job), m_view(view)
{
}

// Crop and CropExtend share this path, and only Crop rescales absolute target sizes with the crop.
// Undo reapplies the crop rectangle saved in m_previousSelection.
bool txFilterCommand::ApplyCrop(bool undoing)
{
    txImageTransform& t = m_job->GetImage().GetTransform();
    const bool scale = m_kind == Crop;
    if (undoing) {
        m_job->ApplyCrop(m_previousSelection, scale);
        m_job->UpdateCropAspect();
        return true;
    }
    // A selection without area would leave nothing to resize.
    if (!(m_newSelection.width > 0) || !(m_newSelection.height > 0))
        return false;
    // The selection is in view coordinates of the cropped image, so it is mapped back through the
    // inverse rotation, (4 - turns) & 3, and the flip; e.g. one quarter turn is undone with three.
    const ImageRect previous = t.GetCropRect();
    int w = 0, h = 0;
    m_job->GetImage().GetCroppedSize(w, h);
    ImageRect r;
    basalt::TransformImageRect(r, m_newSelection, unsigned(w), unsigned(h), (4 - t.GetQuarterTurns()) & 3, t.m_flip);
    // Absolute pixel results become fractions of the cropped size, with sides swapped for odd
    // quarter turns; e.g. a 400x300 crop turned once divides x and width by 300.
    if (r.absolute) {
        const bool odd = t.GetQuarterTurns() & 1;
        const float sw = float(odd ? h : w), sh = float(odd ? w : h);
        r.x /= sw;
        r.width /= sw;
        r.y /= sh;
        r.height /= sh;
    }
    // The fractional selection is composed into the previous crop; e.g. previous x 0.2, width 0.5
    // with selection x 0.4, width 0.5 gives x 0.4, width 0.25.
    const RectF composed(previous.x + r.x * previous.width, previous.y + r.y * previous.height,
                         r.width * previous.width, r.height * previous.height);
    if (!(composed.width > 0) || !(composed.height > 0))
        return false;
    // The old crop is saved only once the new one has passed the area checks, so a rejected crop
    // leaves the undo data untouched.
    m_previousSelection = previous;
    t.m_placement = basalt::RectD(0, 0, 1, 1);
    t.m_cropAspect = -1;
    m_job->ApplyCrop(composed, scale);
    m_job->UpdateCropAspect();
    return true;
}

// Applies the command, with undoing selecting the reverse action. It refuses while the navigator
// is stopping or without a job. It warns the first view before the change, applies the kind, then
// invalidates the cache, marks the job modified and refreshes views.
bool txFilterCommand::Apply(bool undoing)
{
    if (IsNavigatorStopping() || !m_job)
        return false;
    wxDocument* owner = m_job->GetOwner();
    // The first view is told of the change before the switch, even when the kind then returns
    // false.
    if (owner && owner->GetFirstView()) {
        txUpdateViewHint before(HINT_JOB_CHANGING, nullptr);
        owner->GetFirstView()->OnUpdate(nullptr, &before);
    }
    txUpdateViewHint after(HINT_JOB_CHANGED, nullptr);
    bool allViews = false;
    txImage& image = m_job->GetImage();
    txImageTransform& t = image.GetTransform();
    switch (m_kind) {
    case Crop:
    case CropExtend:
        if (!ApplyCrop(undoing))
            return false;
        break;
    case FlipHorizontal:
    case FlipVertical: {
        const bool horizontal = m_kind == FlipHorizontal;
        m_job->TransformSelection(horizontal ? 0 : 2, true);
        // A flip is done as a mirrored turn: horizontal uses 0 turns and vertical uses 2, swapped
        // when the image lies on its side. Flips are their own inverse, so undoing runs the same
        // steps.
        int turns = horizontal ? 0 : 2;
        if (t.GetQuarterTurns() & 1)
            turns = horizontal ? 2 : 0;
        t.Turn(turns, true);
        break;
    }
    case RotateLeft:
    case RotateRight: {
        // RotateLeft is 3 quarter turns and RotateRight is 1; undoing swaps them.
        const int turns = (m_kind == RotateLeft) != undoing ? 3 : 1;
        // The selection and the size sides are turned along with the image so they keep matching
        // it.
        m_job->TransformSelection(turns, false);
        m_job->SwapSides();
        t.Turn(turns, false);
        m_job->UpdateCropAspect();
        allViews = true;
        break;
    }
    case ResetImage:
        // Reset cannot be undone; FilterDoc::ResetImage clears the history before submitting it.
        if (undoing)
            return false;
        // The selection is mapped back to the unrotated, unflipped frame before the transform is
        // reset.
        m_job->TransformSelection(4 - t.GetQuarterTurns(), t.m_flip);
        t.Reset();
        t.ResetFromImageSize(image.GetInfo());
        m_job->Clear();
        allViews = true;
        break;
    case ReloadImage: {
        if (undoing)
            return false;
        ImageRect selection = m_job->GetSelection();
        // The selection is kept but marked unset before the source is reloaded.
        selection.set = false;
        m_job->SetSelection(selection);
        t.Reset();
        m_job->Clear();
        m_job->ReloadHeader();
        m_job->GetImage().ReloadPixels();
        // The reload is flagged and the job is passed as the second object, so views receiving the
        // hint can tell the source changed.
        after.m_flags |= HINT_SOURCE_RELOADED;
        after.m_secondObject = m_job;
        allViews = true;
        break;
    }
    default:
        return false;
    }
    m_job->GetImage().InvalidateCache();
    m_job->Modify(true);
    // Rotations, reset, reload and commands without a view refresh all views through the owner;
    // otherwise only m_view is refreshed.
    if (allViews || !m_view) {
        after.m_flags |= HINT_REFRESH_ALL;
        if (owner)
            owner->UpdateAllViews(nullptr, &after);
    } else {
        after.m_flags |= HINT_REFRESH_VIEW;
        m_view->OnUpdate(m_view, &after);
    }
    return true;
}

// ---------------------------------------------------------------- job operations

void FilterDoc::ApplyCrop(const RectF& rect, bool scaleSizes)
{
    int w0 = 0, h0 = 0;
    GetImage().GetCroppedSize(w0, h0);
    // If SetCrop refuses the rectangle nothing changes; otherwise the selection is cleared.
    if (!GetImage().GetTransform().SetCrop(rect))
        return;
    m_selection = ImageRect();
    // Scaling is skipped when it is not wanted or when the old cropped size is zero, which would
    // divide by zero.
    if (!scaleSizes || w0 == 0 || h0 == 0)
        return;
    int w1 = 0, h1 = 0;
    GetImage().GetCroppedSize(w1, h1);
    // E.g. a crop from 1000x800 to 500x800 gives fx 0.5, so a 600 px target width becomes 300.
    // Even field indices use fx and odd ones use fy.
    const float fx = float(w1) / float(w0), fy = float(h1) / float(h0);
    for (int i = 0; i < SF_COUNT; ++i) {
        if (IsGivenAt(i) && IsAbsoluteUnit(GetUnitAt(i)))
            SetValueAt(i, SU_NONE, GetValueAt(i) * (i % 2 == 0 ? fx : fy));
    }
}

// Maps the selection through quarterTurns and an optional flip, in the frame of the current
// cropped size.
void FilterDoc::TransformSelection(int quarterTurns, bool flip)
{
    int w = 0, h = 0;
    GetImage().GetCroppedSize(w, h);
    ImageRect result;
    basalt::TransformImageRect(result, m_selection, unsigned(w), unsigned(h), quarterTurns, flip);
    m_selection = result;
}

namespace {

// Hands the command to the job's command processor, which then owns it. With no processor, the
// command is deleted and false is returned.
bool SubmitCommand(FilterDoc* job, txFilterCommand* command)
{
    wxCommandProcessor* processor = job->GetCommandProcessor();
    if (!processor) {
        delete command;
        return false;
    }
    return processor->Submit(command, true);
}

// Drops all undo history and refreshes the Edit menu labels to match.
void StartNewHistory(FilterDoc* job)
{
    if (wxCommandProcessor* processor = job->GetCommandProcessor()) {
        processor->ClearCommands();
        processor->SetMenuStrings();
    }
}

}  // namespace

bool FilterDoc::Crop(const ImageRect& selection, bool crop)
{
    auto* command = new txFilterCommand(crop ? txFilterCommand::Crop : txFilterCommand::CropExtend, this);
    command->m_newSelection = selection;
    return SubmitCommand(this, command);
}

bool FilterDoc::FlipHorizontal(wxView* view)
{
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::FlipHorizontal, this, view));
}

bool FilterDoc::FlipVertical(wxView* view)
{
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::FlipVertical, this, view));
}

bool FilterDoc::RotateLeft(wxView* view)
{
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::RotateLeft, this, view));
}

bool FilterDoc::RotateRight(wxView* view)
{
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::RotateRight, this, view));
}

bool FilterDoc::ResetImage()
{
    // History is cleared first, so no earlier command stays undoable across a reset that cannot
    // itself be undone.
    StartNewHistory(this);
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::ResetImage, this));
}

bool FilterDoc::ReloadImage()
{
    StartNewHistory(this);
    return SubmitCommand(this, new txFilterCommand(txFilterCommand::ReloadImage, this));
}

// ---------------------------------------------------------------- processor

namespace {

// Gives the translated command name, or the translated "Unnamed command" when the result is empty.
wxString CommandLabelName(const wxCommand* command)
{
    const wxString name = basalt::Translate(command->GetName());
    return name.empty() ? basalt::Translate("Unnamed command") : name;
}

}  // namespace

// Relabels and enables the Undo and Redo items from the current history; does nothing when there
// is no edit menu.
void qvCommandProcessor::SetMenuStrings()
{
    wxMenu* menu = GetEditMenu();
    if (!menu)
        return;
    if (wxMenuItem* undo = menu->FindItem(wxID_UNDO)) {
        undo->SetItemLabel(GetUndoLabel());
        undo->Enable(CanUndo());
    }
    if (wxMenuItem* redo = menu->FindItem(wxID_REDO)) {
        redo->SetItemLabel(GetRedoLabel());
        redo->Enable(CanRedo());
    }
}

// Labels the command Undo would act on, as "Can't Undo ..." when it is not undoable. The
// accelerator text is appended to every label.
wxString qvCommandProcessor::GetUndoLabel() const
{
    const wxCommand* current = GetCurrentCommand();
    if (!current)
        return basalt::Translate("Undo") + m_undoAccelerator;
    const wxString format = current->CanUndo() ? basalt::Translate("Undo %s") : basalt::Translate("Can't Undo %s");
    return wxString::Format(format, CommandLabelName(current)) + m_undoAccelerator;
}

// Redo targets the command after the current one. With no current command, the first command in
// the list is next, and an empty list gives the plain label.
wxString qvCommandProcessor::GetRedoLabel() const
{
    if (m_currentCommand) {
        const auto next = m_currentCommand->GetNext();
        if (next)
            return wxString::Format(basalt::Translate("Redo %s"),
                                    CommandLabelName(static_cast<wxCommand*>(next->GetData()))) +
                   m_redoAccelerator;
        return basalt::Translate("Redo") + m_redoAccelerator;
    }
    if (!m_commands.empty())
        return wxString::Format(basalt::Translate("Redo %s"),
                                CommandLabelName(static_cast<wxCommand*>(m_commands.GetFirst()->GetData()))) +
               m_redoAccelerator;
    return basalt::Translate("Redo") + m_redoAccelerator;
}
