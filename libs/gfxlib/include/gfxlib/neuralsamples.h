#pragma once
// Where the neural enlargement finds its samples in a 16-bit pixel: the
// three colour channels it turns into luminance and chroma, or the one gray
// channel, and the other samples it carries along as further colour lines.
// Reading and writing take the positions from here, so that a pixel's
// channel order never changes what the network sees.

#include <cstdint>

#include "basalt/pixelformat.h"

namespace gfx {

struct NeuralSamples {
    // Three colour channels (RGB, or CMYK read inverted as RGB).
    bool rgbLike = false;
    uint32_t invert = 0;
    int32_t red = 0, green = 1, blue = 2;
    int32_t gray = 0;
    // Samples after the chroma in a colour line, in pixel order.
    int32_t carried[16] = {};
    int32_t carriedCount = 0;

    static NeuralSamples For(const basalt::PixelFormat& format)
    {
        NeuralSamples s;
        const int model = format.GetColorModel();
        const bool cmyk = model == basalt::ColorModelCmyk;
        const int32_t channels = format.GetChannelCount();
        const int32_t samples = static_cast<int32_t>(format.GetBytesPerPixel() / 2);
        s.rgbLike = (model == basalt::ColorModelRgb || model == basalt::ColorModelArgb ||
                     model == basalt::ColorModelBgr || cmyk) &&
                    samples >= 3;
        s.invert = cmyk ? 0xFFFF : 0;
        // Cyan, magenta and yellow stand in for red, green and blue.
        s.red = SlotOr(format, 0, 0);
        s.green = SlotOr(format, 1, 1);
        s.blue = SlotOr(format, 2, 2);
        s.gray = s.red;
        for (int32_t slot = 0; slot < channels && slot < samples && s.carriedCount < 16; ++slot) {
            const bool used = s.rgbLike ? slot == s.red || slot == s.green || slot == s.blue : slot == s.gray;
            if (!used)
                s.carried[s.carriedCount++] = slot;
        }
        return s;
    }

private:
    static int32_t SlotOr(const basalt::PixelFormat& format, int channel, int32_t fallback)
    {
        const int slot = format.GetColorSlot(channel);
        return slot >= 0 ? slot : fallback;
    }
};

}  // namespace gfx
