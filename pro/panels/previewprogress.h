#pragma once
// Where the preview shows its progress: the main frame's status-bar gauge.

class PreviewProgress {
public:
    virtual ~PreviewProgress() = default;
    virtual void ShowProgress() = 0;
    virtual void SetProgress(float fraction) = 0;
    virtual void HideProgress() = 0;
};
