/*
 * Serves the pixel commands against the host's buffers. ReadImageCommand either copies the
 * filter's input rows (convert zero) or reads the document's channels through the channel ports
 * suite, converting CMYK to the RGB transfer format when that differs from the host format. The
 * result goes into memory from the client's allocator, and its pointer and row size are stored in
 * the persistent read record for the reply. WriteImageCommand copies the client's rows into the
 * host's output buffer. Each request rectangle is checked against the layer or document size
 * before it is used to size anything, and both directions set planes and rectangles on the filter
 * record before calling advanceState.
 */
#include "pixelaccess.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "colorconvert.h"
#include "descriptorrecords.h"
#include "hostpixelformat.h"

namespace tarvexplugin {

using basalt::PixelFormat;

namespace {

// The client allocator takes a uint32, so no single block may exceed this.
constexpr uint64_t kMaxAllocatorBytes = std::numeric_limits<uint32_t>::max();

// A request rectangle must be ordered and lie inside the area it addresses;
// the client's numbers size every buffer and copy that follows.
bool RectInside(const PluginRect& rect, const DocumentSize& size)
{
    return rect.top >= 0 && rect.left >= 0 && rect.bottom >= rect.top && rect.right >= rect.left &&
           rect.bottom <= size.height && rect.right <= size.width;
}

PluginRect RequestRect(const ReadImageRequest& r)
{
    return PluginRect{r.top, r.left, r.bottom, r.right};
}

// At host depth 32, the table's formats describe 16-bit channels, so the real size is recomputed
// at 32 bits per channel. For example, 3 channels give 96 bits.
int BitsPerPixelForDepth(const PixelFormat& format, int depth)
{
    return depth == 32 ? format.GetChannelCount() * 32 : static_cast<int>(format.GetBitsPerPixel());
}

// Likewise, depth 32 means 4 bytes per channel whatever the table format says.
int BytesPerChannelForDepth(const PixelFormat& format, int depth)
{
    return depth == 32 ? 4 : static_cast<int>((format.GetBitsPerChannel() + 7) / 8);
}

// Reads one list of channels from buffer index *index on.
void ReadChannelList(const ChannelPortsSuite* ports, const ReadChannelDesc* channel, bool firstOnly,
                     uint8_t* buffer, const PluginRect& rect, int* index, int channelLimit, int bytesPerChannel,
                     int stride)
{
    for (; channel; channel = channel->next) {
        // The buffer has room for the format's channels only; a longer list
        // from the host would write past each pixel.
        if (*index >= channelLimit)
            return;
        ReadDocumentChannel(ports, channel, buffer + static_cast<size_t>(*index) * bytesPerChannel, rect, stride);
        ++*index;
        // Only the first channel of a list read with firstOnly is used.
        if (firstOnly)
            return;
    }
}

// Copies the host's input rows one by one into a contiguous block with the host's row size. If the
// host read or the allocation fails, Done is returned with pixels and rowBytes left as the client
// sent them.
PixelCommandStatus ReadFilterInput(ReadImageRequest& request)
{
    const PluginRect rect = RequestRect(request);
    if (!RectInside(rect, GetLayerSize()))
        return PixelCommandStatus::Bad;
    HostPixels input;
    if (!ReadInputPixels(rect, &input))
        return PixelCommandStatus::Done;
    const uint64_t height = static_cast<uint64_t>(rect.bottom - rect.top);
    // The size is checked in 64 bits before it is narrowed to the allocator's uint32.
    if (input.rowBytes < 0 || static_cast<uint64_t>(input.rowBytes) * height > kMaxAllocatorBytes)
        return PixelCommandStatus::Bad;
    if (!request.allocator)
        return PixelCommandStatus::Bad;
    auto* block = static_cast<uint8_t*>(request.allocator(static_cast<uint32_t>(input.rowBytes * height)));
    if (!block)
        return PixelCommandStatus::Done;
    request.pixels = block;
    request.rowBytes = input.rowBytes;
    const auto* from = static_cast<const uint8_t*>(input.data);
    for (uint64_t y = 0; y < height; ++y)
        std::memcpy(block + y * input.rowBytes, from + static_cast<int64_t>(y) * input.rowBytes, input.rowBytes);
    return PixelCommandStatus::Done;
}

PixelCommandStatus ReadDocument(ReadImageRequest& request, int32_t* hostError)
{
    const PluginRect rect = RequestRect(request);
    if (!RectInside(rect, GetDocumentSize()))
        return PixelCommandStatus::Bad;
    int depth = 0;
    const PixelFormat host = GetHostPixelFormat(true, &depth);
    // A document without a known layout has nothing the client could read.
    if (host.formatId == basalt::PixelFormatNone)
        return PixelCommandStatus::Bad;
    const PixelFormat transfer = GetTransferPixelFormat(host);
    // Conversion happens only when the transfer format differs from the host format, which is the
    // case for CMYK.
    const bool converting = transfer != host;

    const uint64_t width = static_cast<uint64_t>(rect.right - rect.left);
    const uint64_t height = static_cast<uint64_t>(rect.bottom - rect.top);
    // For example, 100 CMYK pixels at depth 32 are 4*32 = 128 bits each, giving 1600 bytes per
    // row.
    const uint64_t rowBytes = RowBytes(BitsPerPixelForDepth(host, depth), width);
    const uint64_t outRowBytes = converting ? RowBytes(transfer.GetBitsPerPixel(), width) : rowBytes;
    // outRowBytes must also fit the int32 rowBytes field that is returned to the client.
    if (rowBytes * height > kMaxAllocatorBytes || outRowBytes * height > kMaxAllocatorBytes ||
        outRowBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return PixelCommandStatus::Bad;
    if (!request.allocator)
        return PixelCommandStatus::Bad;

    const auto bufferBytes = static_cast<uint32_t>(rowBytes * height);
    // When converting, the host-format rows go into plugin scratch that is freed on return;
    // otherwise the client's block receives them directly.
    std::unique_ptr<uint8_t, decltype(&std::free)> own(nullptr, &std::free);
    uint8_t* buffer = nullptr;
    if (converting) {
        // calloc zeroes the buffer, so samples the host does not read stay 0; the buffer is at
        // least 1 byte.
        own.reset(static_cast<uint8_t*>(std::calloc(bufferBytes ? bufferBytes : 1, 1)));
        buffer = own.get();
    } else {
        buffer = static_cast<uint8_t*>(request.allocator(bufferBytes));
    }
    if (!buffer)
        return PixelCommandStatus::Done;
    // Fails only when the channel ports suite cannot be acquired; the suite's error is left in
    // *hostError.
    if (!ReadDocumentPixels(rect, buffer, hostError))
        return PixelCommandStatus::HostFailed;

    if (converting) {
        auto* output = static_cast<uint8_t*>(request.allocator(static_cast<uint32_t>(outRowBytes * height)));
        if (!output)
            return PixelCommandStatus::Done;
        const FilterRecord* record = CurrentFilterRecord();
        qvPluginFrame::CmykProfileInterpolation grid(record->colorServices, depth, 8);
        const int sourceExtras = host.HasAlpha() ? kExtraColor | kExtraAlpha : 0;
        const int destinationExtras = transfer.HasAlpha() ? kExtraColor | kExtraAlpha : 0;
        // Without alpha, the destination is the swapped-RGB mode.
        const int destinationMode = transfer.HasAlpha() ? plugInModeRGBColor : kModeSwappedRgb;
        // Each row is converted separately at the host row stride and written at outRowBytes.
        for (uint64_t y = 0; y < height; ++y)
            ConvertPixelsWithColorServices(buffer + y * rowBytes, plugInModeCMYKColor, sourceExtras,
                                           static_cast<int>(host.GetBitsPerChannel()),
                                           static_cast<int>(host.GetBytesPerPixel()), output + y * outRowBytes,
                                           destinationMode, destinationExtras, 8,
                                           static_cast<int>(transfer.GetBytesPerPixel()),
                                           static_cast<uint32_t>(width), &grid);
        request.pixels = output;
        request.rowBytes = static_cast<int32_t>(outRowBytes);
        return PixelCommandStatus::Done;
    }
    request.pixels = buffer;
    request.rowBytes = static_cast<int32_t>(rowBytes);
    return PixelCommandStatus::Done;
}

}  // namespace

// Requests every plane. out is cleared first, so a failure returns zeroed pixels; advanceState is
// what fills inData.
bool ReadInputPixels(const PluginRect& rect, HostPixels* out)
{
    *out = HostPixels{};
    FilterRecord* record = CurrentFilterRecord();
    record->inLoPlane = 0;
    record->inHiPlane = static_cast<int16_t>(record->planes - 1);
    SetInRect(rect);
    if (!record->advanceState || record->advanceState() != 0 || !record->inData)
        return false;
    out->data = record->inData;
    out->rowBytes = record->inRowBytes;
    out->columnBytes = record->inColumnBytes;
    return true;
}

// -1 for either plane means the full range, and more planes than the record has is refused.
// Failure sets the error string.
bool GetOutputPixels(const PluginRect& rect, HostPixels* out, int firstPlane, int lastPlane)
{
    *out = HostPixels{};
    FilterRecord* record = CurrentFilterRecord();
    SetOutRect(rect);
    if (firstPlane == -1)
        firstPlane = 0;
    if (lastPlane == -1)
        lastPlane = record->planes - 1;
    bool ok = lastPlane - firstPlane + 1 <= record->planes;
    if (ok) {
        record->outLoPlane = static_cast<int16_t>(firstPlane);
        record->outHiPlane = static_cast<int16_t>(lastPlane);
        ok = record->advanceState && record->advanceState() == 0 && record->outData;
    }
    if (!ok) {
        SetErrorString("output pixels could not be retrieved");
        return false;
    }
    out->data = record->outData;
    out->rowBytes = record->outRowBytes;
    out->columnBytes = record->outColumnBytes;
    return true;
}

// A channel without a port, one the host cannot read, or one whose bounds do not cover the
// rectangle is skipped, and its samples stay as they were.
void ReadDocumentChannel(const ChannelPortsSuite* ports, const ReadChannelDesc* channel, uint8_t* destination,
                         const PluginRect& rect, int stride)
{
    if (!channel->port)
        return;
    unsigned char canRead = 0;
    if (ports->CanRead(channel->port, &canRead) != 0 || !canRead)
        return;
    const VRect& b = channel->bounds;
    if (rect.left < b.left || rect.top < b.top || rect.right > b.right || rect.bottom > b.bottom)
        return;
    const VRect area{rect.top, rect.left, rect.bottom, rect.right};
    // stride is the pixel size in bits, so the second field is the row length in bits; the
    // channels are interleaved in one buffer.
    PixelMemoryDesc memory{destination, (rect.right - rect.left) * stride, stride, 0, channel->depth};
    // The host reports what it could not read through the samples it leaves.
    ports->ReadPixelsFromLevel(channel->port, 0, &area, &memory);
}

// Returns true even when channels were skipped; only a missing ports suite fails.
bool ReadDocumentPixels(const PluginRect& rect, uint8_t* buffer, int32_t* error)
{
    const ChannelPortsSuite* ports = AcquireChannelPortsSuite(error);
    if (!ports)
        return false;
    int depth = 0;
    const PixelFormat format = GetHostPixelFormat(true, &depth);
    const int bytesPerChannel = BytesPerChannelForDepth(format, depth);
    const int stride = BitsPerPixelForDepth(format, depth);
    const int channels = format.GetChannelCount();
    const ReadImageDocumentDesc* doc = CurrentFilterRecord()->documentInfo;
    const ReadChannelDesc* colour = doc->mergedCompositeChannels ? doc->mergedCompositeChannels : doc->alphaChannels;
    int index = 0;
    ReadChannelList(ports, colour, false, buffer, rect, &index, channels, bytesPerChannel, stride);
    ReadChannelList(ports, doc->mergedTransparency, true, buffer, rect, &index, channels, bytesPerChannel, stride);
    return true;
}

// Overwrites the plane fields so the reply reports all planes, then picks the read path by
// convert.
PixelCommandStatus ReadImageCommand(int32_t* hostError)
{
    ReadImageRequest& request = ReadRequestCopy();
    const FilterRecord* record = CurrentFilterRecord();
    request.firstPlane = 0;
    request.lastPlane = static_cast<int16_t>(record->planes - 1);
    return request.convert ? ReadDocument(request, hostError) : ReadFilterInput(request);
}

// Copies bottom-top rows from the client into the host's output buffer, advancing by each side's
// own row size.
bool WriteImageCommand()
{
    const WriteImageRequest& request = WriteRequestCopy();
    const PluginRect rect{request.top, request.left, request.bottom, request.right};
    // rows may be null only when there is nothing to copy.
    if (!RectInside(rect, GetLayerSize()) || request.rowBytes < 0 ||
        (rect.bottom > rect.top && request.rowBytes > 0 && !request.rows))
        return false;
    HostPixels output;
    if (!GetOutputPixels(rect, &output))
        return false;
    // Client rows longer than the host's are refused. Shorter rows copy rowBytes per row and leave
    // the rest of each host row untouched.
    if (request.rowBytes > output.rowBytes)
        return false;
    const uint8_t* from = request.rows;
    auto* to = static_cast<uint8_t*>(output.data);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        std::memcpy(to, from, static_cast<size_t>(request.rowBytes));
        from += request.rowBytes;
        to += output.rowBytes;
    }
    // The rectangles are cleared only after a completed copy.
    ClearFilterRects();
    return true;
}

}  // namespace tarvexplugin
