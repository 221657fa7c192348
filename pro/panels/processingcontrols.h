#pragma once
// The priority and thread-count choices for saving, embedded in a dialog.
class wxSizer;
class wxWindow;

class PriorityAndThreadsControls {
public:
    virtual ~PriorityAndThreadsControls() = default;
    // Writes the chosen values when they changed.
    virtual void SaveSettings() {}
};

// A new group for saving, its choices built on the parent and added to the sizer.
PriorityAndThreadsControls* NewPriorityAndThreadsControls(wxWindow* parent, wxSizer* sizer);
