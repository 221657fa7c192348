#include "filterrun.h"

#include <algorithm>
#include <memory>

#include "basalt/image.h"
#include "basalt/thread.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/neuralenlarge.h"
#include "memoryrun.h"
#if __has_include("gfxlib/mphview2.h")
#include "gfxlib/mphview2.h"
#define NETTRAIN_HAS_MPHVIEW2 1
#endif

namespace nettrain {

using namespace gfx;

bool HasMphView2()
{
#ifdef NETTRAIN_HAS_MPHVIEW2
    return true;
#else
    return false;
#endif
}

RgbImage EnlargeWithFilter(const RgbImage& image, FilterKind kind)
{
    const char* descriptor = NeuralEnlarge::kDescriptor;
    GfxFilterFactory factory = CreateGfxFilter<NeuralEnlarge>;
#ifdef NETTRAIN_HAS_MPHVIEW2
    if (kind == FilterKind::MphView2) {
        descriptor = MphView2::kDescriptor;
        factory = CreateGfxFilter<MphView2>;
    }
#else
    if (kind == FilterKind::MphView2)
        return {};
#endif
    // 48-bit RGB stores blue, green, red.
    const basalt::PixelFormat format(basalt::PixelFormatRgb48);
    std::unique_ptr<basalt::IxaImage> source(basalt::IxaImage::New(image.width, image.height, format));
    for (int32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = image.samples[(static_cast<size_t>(y) * image.width + x) * 3 + 2 - c];
    }
    RgbImage out;
    out.width = image.width * 2;
    out.height = image.height * 2;
    bench::MemoryRunImages images(*source, out.width, out.height);
    bench::MemoryRunManager manager(descriptor, factory, &images.input);
    SetScalerGeometry(manager.Params(), 0, 0, out.width, out.height, 0, 0, image.width, image.height);
    // The machine is shared: at most four workers.
    manager.SetThreadCount(std::min(4, basalt::IxaThread::GetCPUCount()));
    manager.Run(0, images.output, images.DestRect());
    out.samples.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int32_t y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(images.dest->GetRow(y));
        for (int32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.samples[(static_cast<size_t>(y) * out.width + x) * 3 + 2 - c] = row[3 * x + c];
    }
    return out;
}

}  // namespace nettrain
