#pragma once
// The job's undoable commands (crop, flips, rotations, reset, reload), the
// command processor that writes the Undo and Redo menu texts, and the hint
// object that tells the views of the job's batch what changed.
#include <wx/cmdproc.h>
#include <wx/object.h>
#include "basalt/imagerect.h"

class FilterDoc;
class wxView;

// What changed, as the flags of the hints every view of a batch receives.
enum : int {
    HINT_IMAGE = 0x2,               // the job's image: source, crop, flip or turn
    HINT_SIZE = 0x4,                // the output size
    HINT_METHOD = 0x8,              // the method or one of its settings
    HINT_EVERYTHING = 0xffff,       // every view reads its documents anew
    HINT_JOB_CHANGED = 0x20000,
    HINT_JOB_CHANGING = 0x40000,
    HINT_SOURCE_RELOADED = 0x80000, // one job (m_secondObject) read its source again

    HINT_REFRESH_VIEW = HINT_IMAGE,             // the view that asked for the command
    HINT_REFRESH_ALL = HINT_IMAGE | HINT_SIZE,  // every view of the batch
    HINT_METHOD_CHOSEN = HINT_JOB_CHANGED | HINT_METHOD,  // restarts the preview
    HINT_PROFILE_APPLIED = HINT_JOB_CHANGED | HINT_SIZE | HINT_METHOD,  // size and method
};

class txUpdateViewHint : public wxObject {
public:
    txUpdateViewHint(int flags, wxObject* object) : m_flags(flags), m_object(object) {}
    int m_flags;
    wxObject* m_object;
    wxObject* m_secondObject = nullptr;
};

class txFilterCommand : public wxCommand {
public:
    enum Kind { Crop = 1, CropExtend, FlipHorizontal, FlipVertical, RotateLeft, RotateRight, ResetImage, ReloadImage };
    txFilterCommand(int kind, FilterDoc* job, wxView* view = nullptr);
    bool Do() override { return Apply(false); }
    bool Undo() override { return Apply(true); }
    bool Apply(bool undoing);

    int m_kind;
    FilterDoc* m_job;
    basalt::ImageRect m_newSelection;
    basalt::ImageRect m_previousSelection;
    wxView* m_view;

private:
    bool ApplyCrop(bool undoing);
};

class qvCommandProcessor : public wxCommandProcessor {
public:
    qvCommandProcessor() : wxCommandProcessor(-1) {}
    void SetMenuStrings() override;
    wxString GetUndoLabel() const;
    wxString GetRedoLabel() const;
};
