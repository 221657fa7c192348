#pragma once
// A stand-in for the interface's services: records what the engine asks of
// it. Installed for its lifetime.
#include <vector>

#include "common/interfaceservices.h"

namespace commontest {

class FakeInterfaceServices : public InterfaceServices {
public:
    FakeInterfaceServices() { SetInterfaceServices(this); }
    ~FakeInterfaceServices() override { SetInterfaceServices(nullptr); }
    void AddJobToBatchView(wxView* view, wxDocument* job, bool selected) override
    {
        addedJobs.push_back({view, job, selected});
    }
    txMethodSettings* GetMethodViewSettings() override { return nullptr; }
    void AskRunGpuOptimization() override { ++gpuOptimizationAsked; }

    struct AddedJob {
        wxView* view;
        wxDocument* job;
        bool selected;
    };
    std::vector<AddedJob> addedJobs;
    int gpuOptimizationAsked = 0;
};

}  // namespace commontest
