#include "filterrun.h"

#include <algorithm>
#include <memory>

#include "basalt/image.h"
#include "basalt/pixelformat.h"
#include "basalt/thread.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "memoryrun.h"

namespace nettrain {

using namespace gfx;

RgbImage EnlargeWithFilter(const RgbImage& image, FilterKind kind, ChannelOrder order)
{
    const bool lattix = kind == FilterKind::LattixMax;
    if (lattix)
        RegisterLattixMaxPartitioner();
    const char* descriptor = lattix ? LattixMax::kDescriptor : NeuralEnlarge::kDescriptor;
    const GfxFilterFactory factory = lattix ? CreateGfxFilter<LattixMax> : CreateGfxFilter<NeuralEnlarge>;
    // 48-bit RGB stores blue, green, red; the colour engine's 16-bit RGB
    // type word red, green, blue. slot[c] is the image channel of word c.
    const bool redFirst = order == ChannelOrder::RedFirst;
    const basalt::PixelFormat format = redFirst ? basalt::PixelFormat::FromLcmsType(basalt::lcmstype::Rgb16)
                                                : basalt::PixelFormat(basalt::PixelFormatRgb48);
    const int slot[3] = {redFirst ? 0 : 2, 1, redFirst ? 2 : 0};
    std::unique_ptr<basalt::IxaImage> source(basalt::IxaImage::New(image.width, image.height, format));
    for (int32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = image.samples[(static_cast<size_t>(y) * image.width + x) * 3 + slot[c]];
    }
    RgbImage out;
    out.width = image.width * 2;
    out.height = image.height * 2;
    bench::MemoryRunImages images(*source, out.width, out.height);
    bench::MemoryRunManager manager(descriptor, factory, &images.input);
    SetScalerGeometry(manager.Params(), 0, 0, out.width, out.height, 0, 0, image.width, image.height);
    // The application's "Generic" preset of Lattix Max (sharpness 90, no
    // artifact reduction, no unsharp masking) with its film grain set to 0.
    if (lattix) {
        manager.Params().SetDoubleByName("Sharpness", 90.0);
        manager.Params().SetDoubleByName("Reduce Artifacts", 0.0);
        manager.Params().SetDoubleByName("Film Grain", 0.0);
    }
    // The machine is shared: at most three workers.
    manager.SetThreadCount(std::min(3, basalt::IxaThread::GetCPUCount()));
    manager.Run(0, images.output, images.DestRect());
    out.samples.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int32_t y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(images.dest->GetRow(y));
        for (int32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.samples[(static_cast<size_t>(y) * out.width + x) * 3 + slot[c]] = row[3 * x + c];
    }
    return out;
}

}  // namespace nettrain
