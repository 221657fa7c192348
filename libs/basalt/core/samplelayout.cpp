#include "samplelayout.h"

namespace basalt::detail {

SampleLayout::SampleLayout(uint32_t t)
{
    using namespace lcmstype;
    bytes = Bytes(t);
    colors = Channels(t);
    extras = Extra(t);
    bigEndian = Endian16(t);
    planar = Planar(t);
    minIsWhite = MinIsWhite(t);
    // As the colour engine's own unpackers: extras come first when exactly
    // one of swap and swap-first is set; swapped colours are stored last
    // channel first; swap-first without extras rotates the first channel to
    // the end.
    const bool extraFirst = DoSwap(t) != SwapFirst(t);
    const bool rotate = extras == 0 && SwapFirst(t) && colors > 0;
    for (unsigned i = 0; i < colors; ++i) {
        const unsigned read = DoSwap(t) ? colors - 1 - i : i;  // wIn index before the rotation
        const unsigned logical = rotate ? (read + colors - 1) % colors : read;
        colorSlot[logical] = static_cast<int>(extraFirst ? extras + i : i);
    }
    for (unsigned k = 0; k < extras; ++k)
        extraSlot[k] = static_cast<int>(extraFirst ? k : colors + k);
}

}  // namespace basalt::detail
