// The descriptor command protocol: one command per Start call, read from the
// filter record's descriptor parameters and answered in their place.
#pragma once

#include <cstdint>

#include "descriptorrecords.h"

namespace tarvexplugin {

// The state of one command.
struct HiddenData {
    int32_t command = 0;
    int32_t result = kResultOk;
    int16_t hostError = 0;
    // Set when a host call failed and the command ended without a reply; the
    // failing code (which may not fit the host error) is kept here.
    bool ended = false;
    int32_t failure = 0;
};

// Runs the command; returns the state so that the entry point can report a
// command that ended in a failed host call.
HiddenData PluginStart();
void RunDescriptorCommand(HiddenData& state);
void DispatchDescriptorCommand(HiddenData& state);
void WriteResultDescriptor(HiddenData& state);
bool ReadDescriptorRecord(const ActionDescriptorSuite* suite, PIActionDescriptor descriptor, int32_t key,
                          void* destination, int32_t expectedLength);
bool WriteImageInfo(const FilterRecord* record, PluginImageInfo* info, int32_t* wholeSize, bool document);

}  // namespace tarvexplugin
