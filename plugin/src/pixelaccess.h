// Reading rectangles from the filter's input or the document's merged
// channels, and writing the client's rows into the filter's output.
#pragma once

#include <cstdint>

#include "pluginhost.h"

namespace tarvexplugin {

struct HostPixels {
    void* data = nullptr;
    int32_t rowBytes = 0;
    int32_t columnBytes = 0;
};

// How a pixel command ended.
enum class PixelCommandStatus {
    Done,        // finished, or stopped where the protocol keeps "OK  " (allocator gave nothing)
    Bad,         // malformed request or pixels refused: "Bad "
    HostFailed   // a host suite could not be acquired: the command ends without a reply
};

bool ReadInputPixels(const PluginRect& rect, HostPixels* out);
bool GetOutputPixels(const PluginRect& rect, HostPixels* out, int firstPlane = -1, int lastPlane = -1);

// Reads the document's merged channels; false with *error set when the
// channel-ports suite is unavailable.
bool ReadDocumentPixels(const PluginRect& rect, uint8_t* buffer, int32_t* error);
void ReadDocumentChannel(const ChannelPortsSuite* ports, const ReadChannelDesc* channel, uint8_t* destination,
                         const PluginRect& rect, int stride);

PixelCommandStatus ReadImageCommand(int32_t* hostError);
bool WriteImageCommand();

}  // namespace tarvexplugin
