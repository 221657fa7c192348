/*
 * Builds GIF89a streams from frame descriptions. Build writes the logical screen and optional
 * global table. For each frame it adds an optional graphic control extension, the image
 * descriptor, an optional local table and LZW data cut into sub-blocks, then the optional trailer.
 * LzwEncode packs variable-width codes least significant bit first. TestColours, Indices and
 * ExpectedRows give tests their inputs and the rows a decoder should produce.
 */
#include "gif_builder.h"

#include <algorithm>
#include <map>
#include <utility>

namespace giffile {

namespace {

// Little-endian, as every GIF 16-bit field is.
void Put16(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// Length-prefixed sub-blocks of at most 255 bytes, ended by a zero-length block. 600 bytes become
// 255, 255, 90, then 0; empty data gives only the terminator.
void PutSubBlocks(Bytes& out, const Bytes& data) {
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
}

// Colour tables hold 2 << n entries of three bytes.
uint8_t TableBits(const Bytes& colours) {
    // Smallest n with (2 << n) * 3 at least the byte count. 768 bytes give 7 (256 entries); 9
    // bytes give 1 (4 entries).
    uint8_t n = 0;
    while ((2u << n) * 3 < colours.size()) ++n;
    return n;
}

}  // namespace

Bytes LzwEncode(const Bytes& indices, uint32_t minimumSize) {
    // For minimumSize 8, the clear code is 256, the end code 257, and new strings start at 258.
    const uint32_t clear = 1u << minimumSize;
    uint32_t size = minimumSize + 1, next = clear + 2;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    Bytes out;
    uint32_t bits = 0, bitCount = 0;
    // Appends the code above the pending bits at the current width and flushes every whole byte.
    auto emit = [&](uint32_t code) {
        bits |= code << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            out.push_back(uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // The stream opens with a clear code, as decoders expect.
    emit(clear);
    int64_t prefix = -1;
    for (uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        // The dictionary maps a prefix code plus the next index to the code of the longer string.
        const auto key = std::make_pair(uint32_t(prefix), index);
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(uint32_t(prefix));
        table[key] = next++;
        // At width 9 the width becomes 10 once code 512 has been assigned (next is 513). It stops
        // growing at 12.
        if (next > (1u << size) && size < 12) ++size;
        // When 4096 codes are used, a clear code is emitted at the current width and the table and
        // width restart.
        if (next == 4096) {
            emit(clear);
            table.clear();
            size = minimumSize + 1;
            next = clear + 2;
        }
        prefix = index;
    }
    // Empty input gives only the clear and end codes.
    if (prefix >= 0) emit(uint32_t(prefix));
    emit(clear + 1);
    // Flushes the last partial byte, with its high bits zero.
    if (bitCount > 0) out.push_back(uint8_t(bits));
    return out;
}

Bytes TestColours(uint32_t count) {
    Bytes colours;
    // Entry 1 is 1, 254, 0x54. Counts above 256 wrap the byte values.
    for (uint32_t i = 0; i < count; ++i) colours.insert(colours.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55)});
    return colours;
}

Bytes Indices(size_t count, uint32_t seed, uint32_t modulo) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // Linear congruential step. When the top four bits are below 6, the previous index repeats
        // to form runs; otherwise bits 16 and up are taken modulo `modulo`, which must be nonzero.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (seed >> 28) < 6 && i > 0 ? bytes[i - 1] : uint8_t((seed >> 16) % modulo);
    }
    return bytes;
}

// Every `width` indices make one row, each index expanded to blue, green, red from its three-byte
// table entry.
std::vector<Bytes> ExpectedRows(const Bytes& indices, uint32_t width, const Bytes& colours) {
    std::vector<Bytes> rows;
    for (size_t at = 0; at < indices.size(); at += width) {
        Bytes row;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* rgb = &colours[indices[at + x] * 3];
            row.insert(row.end(), {rgb[2], rgb[1], rgb[0]});
        }
        rows.push_back(row);
    }
    return rows;
}

Bytes GifBuilder::Build() const {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    // A zero screen size takes the first frame's; `at` throws when there is no frame.
    Put16(out, screenWidth ? screenWidth : frames.at(0).width);
    Put16(out, screenHeight ? screenHeight : frames.at(0).height);
    // Bit 7 marks a global table and the low bits give its size. Colour resolution, sort flag,
    // background index and aspect ratio are all zero.
    out.push_back(globalColours.empty() ? 0 : uint8_t(0x80 | TableBits(globalColours)));
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), globalColours.begin(), globalColours.end());
    for (const Frame& f : frames) {
        // Graphic control extension: block size 4, flags 1 (transparency on), delay 0, the
        // transparent index, then the block terminator.
        if (f.transparent >= 0) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(f.transparent), 0});
        out.push_back(0x2C);
        Put16(out, f.left);
        Put16(out, f.top);
        Put16(out, f.width);
        Put16(out, f.height);
        // 0x40 marks interlacing; 0x80 with size bits marks a local table.
        uint8_t flags = f.interlaced ? 0x40 : 0;
        if (!f.localColours.empty()) flags |= uint8_t(0x80 | TableBits(f.localColours));
        out.push_back(flags);
        out.insert(out.end(), f.localColours.begin(), f.localColours.end());
        // The minimum code size byte precedes the data, and the same value drives the encoder.
        out.push_back(uint8_t(f.minimumSize));
        PutSubBlocks(out, LzwEncode(f.indices, f.minimumSize));
    }
    // Leaving out the trailer gives an unterminated file.
    if (trailer) out.push_back(0x3B);
    return out;
}

}  // namespace giffile
