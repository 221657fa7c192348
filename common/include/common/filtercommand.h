#pragma once
// The job's undoable commands (crop, flips, rotations, reset, reload), the
// command processor that writes the Undo and Redo menu texts, and the hint
// object that tells the views of the job's batch what changed.
#include <wx/cmdproc.h>
#include <wx/object.h>
#include "basalt/imagerect.h"

class FilterDoc;
class wxView;

// Flags of the hints the engine sends.
enum : int {
    HINT_REFRESH_VIEW = 0x2,        // the view that asked for the command
    HINT_REFRESH_ALL = 0x6,         // every view of the batch
    HINT_JOB_CHANGED = 0x20000,
    HINT_JOB_CHANGING = 0x40000,
    HINT_SOURCE_RELOADED = 0x80000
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
