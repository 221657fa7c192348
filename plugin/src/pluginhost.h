// The thin layer over the host's filter record that the commands use:
// the current record, rectangles in 16- or 32-bit coordinates, the document
// size, the host's error string and the host suites.
#pragma once

#include <cstdint>
#include <string_view>

#include "filterhost.h"

namespace tarvexplugin {

// Four int32 in the host's 32-bit order; all zero is the empty rectangle.
struct PluginRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

struct DocumentSize {
    int32_t width;
    int32_t height;
};

// The record the host keeps for the plug-in between calls (in a host handle).
struct PluginGlobals {
    int16_t* result;
    FilterRecord* filterRecord;
    uint8_t flag;
    intptr_t word;
};
static_assert(sizeof(PluginGlobals) == 32, "the globals record is 32 bytes");

// Error code of a missing basic suite.
constexpr int32_t kErrorNoBasicSuite = FourCharCode("Parm");

FilterRecord* CurrentFilterRecord();
void SetCurrentFilterRecord(FilterRecord* record);
void SetBasicSuite(SPBasicSuite* basic);
void SetCurrentGlobals(PluginGlobals* globals);

void SetFilterRecord(FilterRecord* record);
bool UsesBigDocument();
void SetInRect(const PluginRect& rect);
void SetOutRect(const PluginRect& rect);
void SetMaskRect(const PluginRect& rect);
void ClearFilterRects();
DocumentSize GetDocumentSize();
DocumentSize GetLayerSize();
void SetErrorString(std::string_view text);

// Null when the suite cannot be acquired; the error is then in *error.
const ActionDescriptorSuite* AcquireDescriptorSuite(int32_t* error);
const ChannelPortsSuite* AcquireChannelPortsSuite(int32_t* error);
void ReleasePluginSuites();

}  // namespace tarvexplugin
