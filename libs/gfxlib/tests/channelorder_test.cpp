// The filters that weigh the colours unequally (the network's luminance and
// chroma, the scaler's skin tones) find red and blue where the pixel format
// puts them: the same picture held red first or blue first enlarges to the
// same picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "basalt/pixelformat.h"
#include "basalt/prng.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/mphview2.h"
#include "gfxlib/neuralenlarge.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

using basalt::PixelFormat;

// One layout of the picture: its format and where red, green, blue and
// alpha lie (written out here, not asked of the format).
struct Layout {
    const char* name;
    PixelFormat format;
    int slot[4];
};

struct OrderCase {
    Layout redFirst, blueFirst;
};

const OrderCase kOrders[] = {
    // The engine widens 8-bit rows to these type words.
    {{"words R G B (type word)", PixelFormat::FromLcmsType(basalt::lcmstype::Rgb16), {0, 1, 2, -1}},
     {"words B G R (type word)", PixelFormat::FromLcmsType(basalt::lcmstype::Bgr16), {2, 1, 0, -1}}},
    {{"words R G B (table)", PixelFormat(basalt::PixelFormatBgr48), {0, 1, 2, -1}},
     {"words B G R (table)", PixelFormat(basalt::PixelFormatRgb48), {2, 1, 0, -1}}},
    {{"words R G B A (type word)", PixelFormat::FromLcmsType(0x4009A), {0, 1, 2, 3}},
     {"words B G R A (table)", PixelFormat(basalt::PixelFormatArgb64), {2, 1, 0, 3}}},
};

// Skin, sky and foliage in blocks, with grain: every block has edges and
// texture, and the skin blocks lie inside the scaler's skin-tone ellipse.
ImagePtr Picture(const Layout& layout, int width, int height)
{
    static const int kTones[3][3] = {{42000, 32000, 26000}, {20000, 36000, 52000}, {15000, 30000, 9000}};
    ImagePtr image = NewImageOf(width, height, layout.format);
    const int samples = static_cast<int>(layout.format.GetBytesPerPixel() / 2);
    basalt::Prng prng(41);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < width; ++x) {
            const int* tone = kTones[(x / 6 + y / 4) % 3];
            const int d = static_cast<int>(prng.NextBelow(3000)) - 1500;
            for (int c = 0; c < 3; ++c)
                row[x * samples + layout.slot[c]] =
                    static_cast<uint16_t>(tone[c] + d + static_cast<int>(prng.NextBelow(600)) - 300);
            if (layout.slot[3] >= 0)
                row[x * samples + layout.slot[3]] = static_cast<uint16_t>(40000 + prng.NextBelow(20000));
        }
    }
    return image;
}

struct Method {
    const char* name;
    const char* descriptor;
    GfxFilterFactory factory;
    std::function<void(FilterParams&)> settings;
};

const Method kMethods[] = {
    {"network", NeuralEnlarge::kDescriptor, CreateGfxFilter<NeuralEnlarge>, nullptr},
    {"scaler with skin tones", MphView2::kDescriptor, CreateGfxFilter<MphView2>,
     [](FilterParams& p) {
         p.SetDoubleByName("sharpness", 1.0);
         p.SetDoubleByName("edgeBoost", 1.0);
         p.SetDoubleByName("detailBoost", 1.0);
         p.SetBoolByName("skinFilter", true);
     }},
    {"Lattix Max", LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr},
};

TEST(ChannelOrder, RedFirstAndBlueFirstEnlargeAlike)
{
    const int sw = 60, sh = 44;
    for (const OrderCase& order : kOrders) {
        ImagePtr redFirst = Picture(order.redFirst, sw, sh);
        ImagePtr blueFirst = Picture(order.blueFirst, sw, sh);
        for (const Method& method : kMethods) {
            for (const auto& size : {std::pair{2 * sw, 2 * sh}, std::pair{150, 110}}) {
                const auto [dw, dh] = size;
                FilterRun run{method.descriptor, method.factory, [&](FilterParams& p) {
                                  SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, sw, sh);
                                  if (method.settings)
                                      method.settings(p);
                              }};
                ImagePtr a = run.Run(*redFirst, dw, dh, 1);
                ImagePtr b = run.Run(*blueFirst, dw, dh, 1);
                const int na = static_cast<int>(order.redFirst.format.GetBytesPerPixel() / 2);
                const int nb = static_cast<int>(order.blueFirst.format.GetBytesPerPixel() / 2);
                long differing = 0;
                for (int y = 0; y < dh; ++y) {
                    const auto* ra = reinterpret_cast<const uint16_t*>(a->GetRow(y));
                    const auto* rb = reinterpret_cast<const uint16_t*>(b->GetRow(y));
                    for (int x = 0; x < dw; ++x)
                        for (int c = 0; c < 4; ++c) {
                            if (order.redFirst.slot[c] < 0)
                                continue;
                            differing += ra[x * na + order.redFirst.slot[c]] != rb[x * nb + order.blueFirst.slot[c]];
                        }
                }
                EXPECT_EQ(differing, 0) << method.name << ", " << order.redFirst.name << " against "
                                        << order.blueFirst.name << ", " << dw << "x" << dh;
            }
        }
    }
}

}  // namespace
}  // namespace gfx::test
