// Reading the first image of a GIF file. Every size and code comes from the
// file, so each is checked before it is used: the decoder never writes
// outside the image, never allocates beyond the image's indices and stops
// at the first code that cannot be valid.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "basalt/file.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/imageinfo.h"

namespace codec {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint32_t kMaxCodes = 4096;

bool ReadBytes(basalt::IxaFile* file, void* destination, uint32_t count) {
    return file->Read(destination, count) == count;
}

// Skips a run of data sub-blocks up to and including its terminator; false
// when the file ends first.
bool SkipSubBlocks(basalt::IxaFile* file) {
    for (;;) {
        uint8_t length;
        if (!ReadBytes(file, &length, 1)) return false;
        if (length == 0) return true;
        if (!file->SeekExact(length, 1)) return false;
    }
}

// The bits of the image data, taken from its sub-blocks least significant first.
class CodeReader {
public:
    explicit CodeReader(basalt::IxaFile* file) : m_file(file) {}

    // False when the data has no further code.
    bool Next(uint32_t size, uint32_t& code) {
        while (m_bitCount < size) {
            if (m_position == m_length && !NextBlock()) return false;
            m_bits |= uint32_t(m_block[m_position++]) << m_bitCount;
            m_bitCount += 8;
        }
        code = m_bits & ((1u << size) - 1);
        m_bits >>= size;
        m_bitCount -= size;
        return true;
    }

    // True when the data stopped at the end of the file rather than at its terminator.
    bool HitEndOfFile() const { return m_endOfFile; }

private:
    bool NextBlock() {
        if (m_ended) return false;
        uint8_t length = 0;
        if (!ReadBytes(m_file, &length, 1)) return End(true);
        if (length == 0) return End(false);
        uint32_t got = m_file->Read(m_block, length);
        if (got > length) got = 0;
        if (got < length) m_ended = m_endOfFile = true;  // use what the cut-off block still holds
        m_length = got;
        m_position = 0;
        return got > 0;
    }

    bool End(bool endOfFile) {
        m_ended = true;
        m_endOfFile = endOfFile;
        return false;
    }

    basalt::IxaFile* m_file;
    uint8_t m_block[255] = {};
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    uint32_t m_bits = 0;
    uint32_t m_bitCount = 0;
    bool m_ended = false;
    bool m_endOfFile = false;
};

// Places decoded indices in raster or interlaced row order, keeping only
// the part of the frame inside the clip rectangle (frame coordinates).
class PixelWriter {
public:
    PixelWriter(uint8_t* indices, std::vector<uint8_t>& rowComplete, const GifClip& clip, uint32_t frameWidth,
                uint32_t frameHeight, bool interlaced)
        : m_indices(indices), m_rowComplete(rowComplete), m_clip(clip), m_width(frameWidth), m_height(frameHeight),
          m_interlaced(interlaced) {}

    // True once every kept row is complete: the rest of the data cannot
    // change the image, so decoding stops there.
    bool Done() const { return m_done || m_rowsKept == m_clip.height; }

    void Put(const uint8_t* run, uint32_t count) {
        while (count > 0 && !Done()) {
            uint32_t n = m_width - m_x;
            if (n > count) n = count;
            if (m_y >= m_clip.y && m_y - m_clip.y < m_clip.height) Keep(run, n);
            run += n;
            count -= n;
            m_x += n;
            if (m_x == m_width) NextRow();
        }
    }

private:
    // The part of the span [m_x, m_x + n) that lies inside the clip.
    void Keep(const uint8_t* run, uint32_t n) {
        const uint32_t from = m_x > m_clip.x ? m_x : m_clip.x;
        const uint32_t clipEnd = m_clip.x + m_clip.width;
        const uint32_t to = m_x + n < clipEnd ? m_x + n : clipEnd;
        if (from >= to) return;
        std::memcpy(m_indices + size_t(m_y - m_clip.y) * m_clip.width + (from - m_clip.x), run + (from - m_x),
                    to - from);
    }

    void NextRow() {
        if (m_y >= m_clip.y && m_y - m_clip.y < m_clip.height) {
            m_rowComplete[m_y - m_clip.y] = 1;
            ++m_rowsKept;
        }
        m_x = 0;
        if (!m_interlaced) {
            if (++m_y >= m_height) m_done = true;
            return;
        }
        static const uint32_t kStart[4] = {0, 4, 2, 1};
        static const uint32_t kStep[4] = {8, 8, 4, 2};
        m_y += kStep[m_pass];
        while (m_y >= m_height) {
            if (++m_pass >= 4) {
                m_done = true;
                return;
            }
            m_y = kStart[m_pass];
        }
    }

    uint8_t* m_indices;
    std::vector<uint8_t>& m_rowComplete;
    GifClip m_clip;
    uint32_t m_width;
    uint32_t m_height;
    bool m_interlaced;
    uint32_t m_x = 0;
    uint32_t m_y = 0;
    uint32_t m_pass = 0;
    uint32_t m_rowsKept = 0;
    bool m_done = false;
};

// The part of a frame inside the logical screen, as viewers show it; a
// frame that lies wholly outside the screen (or a screen of no size) keeps
// its top-left corner, at most as large as the screen when there is one.
GifClip ClipToScreen(uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t screenWidth,
                     uint32_t screenHeight) {
    auto clip = [](uint32_t start, uint32_t size, uint32_t screen, uint32_t& from, uint32_t& kept) {
        from = 0;
        kept = size;
        if (screen == 0) return;
        if (start < screen) {
            kept = screen - start < size ? screen - start : size;
        } else {
            kept = screen < size ? screen : size;
        }
    };
    GifClip result;
    clip(left, width, screenWidth, result.x, result.width);
    clip(top, height, screenHeight, result.y, result.height);
    return result;
}

// The string table of the LZW decoder: each entry is a prefix entry plus one index.
struct StringTable {
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t first[kMaxCodes];
    uint16_t length[kMaxCodes];

    // Writes the string of a code into out (at least length[code] bytes).
    void Expand(uint32_t code, uint8_t* out) const {
        for (uint32_t i = length[code]; i > 0; --i) {
            out[i - 1] = suffix[code];
            code = prefix[code];
        }
    }
};

}  // namespace

GifImage::GifImage()
    : m_width(0), m_height(0), m_frameWidth(0), m_frameHeight(0), m_transparentIndex(-1), m_interlaced(false),
      m_palette(), m_indices(nullptr) {}

GifImage::~GifImage() { Clear(); }

void GifImage::Clear() {
    std::free(m_indices);
    m_indices = nullptr;
    m_rowComplete.clear();
    m_width = m_height = 0;
    m_frameWidth = m_frameHeight = 0;
    m_clip = GifClip();
    m_transparentIndex = -1;
    m_interlaced = false;
    std::memset(m_palette, 0, sizeof m_palette);
}

bool GifImage::HasSignature(basalt::IxaFile* file) {
    uint8_t signature[3];
    return file && ReadBytes(file, signature, 3) && std::memcmp(signature, "GIF", 3) == 0;
}

const uint8_t* GifImage::GetRow(uint32_t row) const {
    if (!m_indices || row >= m_height) return nullptr;
    return m_indices + size_t(row) * m_width;
}

bool GifImage::IsRowComplete(uint32_t row) const { return row < m_rowComplete.size() && m_rowComplete[row]; }

GifStatus GifImage::Load(basalt::IxaFile* file, bool decodePixels) {
    Clear();
    if (!file) return GifStatus::InvalidFormat;
    const GifStatus found = FindFirstImage(file);
    if (found != GifStatus::Ok || !decodePixels) return found;
    return DecodePixels(file);
}

GifStatus GifImage::FindFirstImage(basalt::IxaFile* file) {
    uint8_t header[13];
    if (!ReadBytes(file, header, sizeof header) || std::memcmp(header, "GIF", 3) != 0)
        return GifStatus::InvalidFormat;
    uint8_t globalColors[256 * 3] = {};
    if (header[10] & 0x80) {
        const uint32_t bytes = 3u * (2u << (header[10] & 7));
        if (!ReadBytes(file, globalColors, bytes)) return GifStatus::InvalidFormat;
    }
    int32_t transparent = -1;
    for (;;) {
        uint8_t type;
        if (!ReadBytes(file, &type, 1) || type == kTrailer) return GifStatus::InvalidFormat;
        if (type == kExtensionIntroducer) {
            uint8_t label;
            if (!ReadBytes(file, &label, 1)) return GifStatus::InvalidFormat;
            if (label == kGraphicControlLabel) {
                // The first sub-block holds flags, delay and the transparent index.
                uint8_t length;
                uint8_t block[255];
                if (!ReadBytes(file, &length, 1)) return GifStatus::InvalidFormat;
                if (length > 0) {
                    if (!ReadBytes(file, block, length)) return GifStatus::InvalidFormat;
                    if (length >= 4) transparent = (block[0] & 1) ? block[3] : -1;
                    if (!SkipSubBlocks(file)) return GifStatus::InvalidFormat;
                }
            } else if (!SkipSubBlocks(file)) {
                return GifStatus::InvalidFormat;
            }
        } else if (type == kImageSeparator) {
            uint8_t descriptor[9];
            if (!ReadBytes(file, descriptor, sizeof descriptor)) return GifStatus::InvalidFormat;
            m_frameWidth = uint32_t(descriptor[4] | (descriptor[5] << 8));
            m_frameHeight = uint32_t(descriptor[6] | (descriptor[7] << 8));
            if (m_frameWidth == 0 || m_frameHeight == 0) return GifStatus::InvalidFormat;
            const uint32_t left = uint32_t(descriptor[0] | (descriptor[1] << 8));
            const uint32_t top = uint32_t(descriptor[2] | (descriptor[3] << 8));
            const uint32_t screenWidth = uint32_t(header[6] | (header[7] << 8));
            const uint32_t screenHeight = uint32_t(header[8] | (header[9] << 8));
            m_clip = ClipToScreen(left, top, m_frameWidth, m_frameHeight, screenWidth, screenHeight);
            m_width = m_clip.width;
            m_height = m_clip.height;
            m_interlaced = (descriptor[8] & 0x40) != 0;
            m_transparentIndex = transparent;
            if (descriptor[8] & 0x80) {
                const uint32_t bytes = 3u * (2u << (descriptor[8] & 7));
                if (!ReadBytes(file, m_palette, bytes)) return GifStatus::InvalidFormat;
            } else {
                std::memcpy(m_palette, globalColors, sizeof m_palette);
            }
            return GifStatus::Ok;
        }
        // Any other byte between blocks is passed over, as other readers do.
    }
}

GifStatus GifImage::DecodePixels(basalt::IxaFile* file) {
    if (!IsSaneWholeImageSize(m_width, m_height, 8)) return GifStatus::OutOfMemory;
    // Zeroed (and left to the system's zero pages until written), so that
    // pixels the data never reaches are defined.
    m_indices = static_cast<uint8_t*>(std::calloc(size_t(m_width) * m_height, 1));
    if (!m_indices) return GifStatus::OutOfMemory;
    m_rowComplete.assign(m_height, 0);

    uint8_t minimumSize;
    if (!ReadBytes(file, &minimumSize, 1)) return GifStatus::Truncated;
    if (minimumSize < 1 || minimumSize > 8) return GifStatus::Corrupt;

    auto table = std::make_unique<StringTable>();
    const uint32_t clearCode = 1u << minimumSize;
    const uint32_t endCode = clearCode + 1;
    for (uint32_t i = 0; i < clearCode; ++i) {
        table->prefix[i] = 0;
        table->suffix[i] = table->first[i] = uint8_t(i);
        table->length[i] = 1;
    }
    uint32_t codeSize = minimumSize + 1;
    uint32_t nextCode = clearCode + 2;
    int32_t previous = -1;
    uint8_t run[kMaxCodes + 1];
    CodeReader reader(file);
    PixelWriter writer(m_indices, m_rowComplete, m_clip, m_frameWidth, m_frameHeight, m_interlaced);

    GifStatus status = GifStatus::Ok;
    while (!writer.Done()) {
        uint32_t code;
        if (!reader.Next(codeSize, code)) {
            status = GifStatus::Truncated;
            break;
        }
        if (code == clearCode) {
            codeSize = minimumSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) {
            status = GifStatus::Truncated;  // the image ended before its last pixel
            break;
        }
        uint32_t length;
        if (previous < 0) {
            if (code > clearCode) {
                status = GifStatus::Corrupt;
                break;
            }
            run[0] = uint8_t(code);
            length = 1;
        } else if (code < nextCode) {
            length = table->length[code];
            table->Expand(code, run);
        } else if (code == nextCode && nextCode < kMaxCodes) {
            // The code being defined: the previous string and its own first index.
            length = table->length[previous] + 1u;
            table->Expand(uint32_t(previous), run);
            run[length - 1] = table->first[previous];
        } else {
            status = GifStatus::Corrupt;
            break;
        }
        if (previous >= 0 && nextCode < kMaxCodes) {
            table->prefix[nextCode] = uint16_t(previous);
            table->suffix[nextCode] = run[0];
            table->first[nextCode] = table->first[previous];
            table->length[nextCode] = uint16_t(table->length[previous] + 1);
            ++nextCode;
        }
        // The encoder counts the entry it makes with this code one code
        // earlier than the decoder can: the sizes change together once the
        // next free code reaches the size's limit (at once for 1-bit data).
        if (nextCode >= (1u << codeSize) && codeSize < 12) ++codeSize;
        writer.Put(run, length);
        previous = int32_t(code);
    }
    return writer.Done() ? GifStatus::Ok : status;
}

}  // namespace codec
