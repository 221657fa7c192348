// The pass-through filter.

#include "gfxlib/passthrough.h"

#include <cstring>

#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

const char* const DummyFilter::kDescriptor = "\x01id\x02"
                                             "0xA004";

DummyFilter::DummyFilter(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex) {}

DummyFilter::~DummyFilter() = default;

// Without an input the row is written blank. The byte count uses the input's bytes per pixel,
// which matches the output after UseFormat. A missing source line gives zero bytes, and a failed
// BeginWrite returns without EndWrite.
void DummyFilter::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    ImageAccessor* input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (!input) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    // The bytes are copied as they are: the output takes the input's format.
    UseFormat(output, input->GetPixelFormat());
    const uint8_t* src = input->GetLine(x, y, count, this);
    uint8_t* out = output.BeginWrite(x, y, count, this);
    if (!out)
        return;
    const size_t bytes = static_cast<size_t>(count) * input->GetPixelFormat().GetBytesPerPixel();
    if (src)
        std::memcpy(out, src, bytes);
    else
        std::memset(out, 0, bytes);
    output.EndWrite(this);
}

}  // namespace gfx
