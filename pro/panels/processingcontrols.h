#pragma once
// The "Parallel jobs:" and "Priority:" choices of previewing or of saving,
// embedded in the Processing page and in the batch settings dialog.
class wxChoice;
class wxSizer;
class wxWindow;

// A group of controls that writes what it shows when its dialog is accepted.
class txPrefsControls {
public:
    virtual ~txPrefsControls() = default;
    virtual void SaveSettings() = 0;
};

class PriorityAndThreadsControls : public txPrefsControls {
public:
    // Builds the two labelled choices on the parent, showing the current
    // values of its kind, and adds them to the sizer.
    PriorityAndThreadsControls(bool forSaving, wxWindow* parent, wxSizer* sizer);

    // Takes the choices into the program-wide values of its kind and writes
    // all four processing values to the settings.
    void SaveSettings() override;

    wxChoice* GetThreadChoice() const { return m_threadChoice; }
    wxChoice* GetPriorityChoice() const { return m_priorityChoice; }

private:
    wxChoice* m_threadChoice;
    wxChoice* m_priorityChoice;
    int m_forSaving;
};

// A new group for saving, its choices built on the parent and added to the sizer.
PriorityAndThreadsControls* NewPriorityAndThreadsControls(wxWindow* parent, wxSizer* sizer);
