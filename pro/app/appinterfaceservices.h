#pragma once
// The engine's view of the interface, answered by the main frame's views.
#include "common/interfaceservices.h"

class AppInterfaceServices : public InterfaceServices {
public:
    void AddJobToBatchView(wxView* batchView, wxDocument* job, bool selected) override;
    txMethodSettings* GetMethodViewSettings() override;
    void AskRunGpuOptimization() override;
};
