#pragma once
// Sharpens the rows a resize method produces, in order, on their way to the
// destination, and can add a fixed pattern of fine noise to every written
// row. On one thread output lags input by the kernel's half-size r: each row
// is written once the r rows below it have arrived. On several threads rows
// are sharpened in bands, a few rows per thread at once, and written in
// order when their band is done; the bytes are the same. The result of the
// Gaussian mask is held inside a band around the local minimum and maximum,
// which limits halos. One object serves one destination rectangle.

#include <cstdint>
#include <memory>
#include <vector>

#include "basalt/geometry.h"
#include "basalt/memory.h"
#include "basalt/pixelformat.h"

namespace gfx {
class ImageAccessor;
}
class RowWorkers;

class UnsharpMaskPostProcess {
public:
    static constexpr int kShift = 12;  // weights: 4096 = 1.0
    static constexpr int kNoiseTableSize = 32768;

    explicit UnsharpMaskPostProcess(gfx::ImageAccessor* destination);
    virtual ~UnsharpMaskPostProcess();
    UnsharpMaskPostProcess(const UnsharpMaskPostProcess&) = delete;
    UnsharpMaskPostProcess& operator=(const UnsharpMaskPostProcess&) = delete;

    void SetRadius(double radius) { m_radius = radius; }
    void SetIntensity(double intensity) { m_intensity = intensity; }
    void SetNoise(double noise) { m_noise = noise; }
    // Threads that sharpen (the calling one included); set before Prepare.
    void SetThreadCount(int threads) { m_threads = threads < 1 ? 1 : threads; }

    // Builds the kernel and the ring for the rectangle, or leaves the object
    // inactive (rows then pass straight through, with noise).
    void Prepare(const basalt::Rect& rect, const basalt::PixelFormat& format);
    // The next row of the rectangle (absolute row y); rows come in order,
    // each once, starting with the rectangle's first.
    void ProcessLine(int y, int width, const void* data);
    // Frees the ring; rows still held are dropped.
    void Finish();

    bool IsActive() const { return m_active; }
    int GetHalfSize() const { return m_halfSize; }
    int GetSize() const { return m_size; }
    double GetRadius() const { return m_radius; }
    double GetIntensity() const { return m_intensity; }
    int GetNoiseAmplitude() const { return m_noiseAmplitude; }
    // k x k weights, row by row; empty when inactive.
    const std::vector<int32_t>& GetWeights() const { return m_weights; }
    // The process-wide noise pattern.
    static const int32_t* GetNoiseTable();

private:
    // One thread's sums of a row being sharpened.
    struct Scratch {
        std::vector<int32_t> acc32;
        std::vector<int64_t> acc64;
        std::vector<const uint8_t*> window;  // the k input rows
        std::vector<int32_t> pairs;          // two input rows added
    };

    uint8_t* InputRow(int relativeRow) const;
    // The least, then the greatest samples of the row's neighbourhoods.
    uint8_t* RowLows(int relativeRow) const;
    template <typename Sample>
    void FindRowExtremes(int relativeRow) const;
    void FindRowExtremes(int relativeRow) const;
    template <typename Sample>
    void StoreRow(int relativeRow, const Sample* row, int width);
    // Sharpens rows first ... end - 1 (relative) and writes them in order.
    void SharpenRows(int first, int end);
    template <typename Sample, typename Acc>
    void SharpenRow(int relativeRow, Scratch& scratch, uint8_t* out) const;
    void SharpenRow(int relativeRow, Scratch& scratch, uint8_t* out) const;
    template <typename Sample, typename Acc>
    void MirroredSums(const uint8_t* const* window, int32_t* pairs, Acc* acc) const;
    void WriteRow(int relativeRow, int width, const uint8_t* row);

    double m_radius = 0;
    double m_intensity = 0;
    double m_noise = 0;
    int m_noiseAmplitude = 0;
    basalt::ByteBuffer m_noiseBuffer;
    gfx::ImageAccessor* m_destination;
    int m_originX = 0;
    int m_originY = 0;
    int m_width = 0;
    int m_halfSize = 0;
    int m_size = 0;
    bool m_active = false;
    int m_bytesPerPixel = 0;
    int m_samplesPerPixel = 0;  // channels, counting unused words
    int m_bitsPerSample = 8;
    int m_rowBytes = 0;
    int m_height = 0;
    bool m_wideAccumulator = false;
    bool m_mirrored = false;  // the kernel is symmetric both ways
    std::vector<int32_t> m_weights;
    int m_threads = 1;
    int m_band = 1;           // rows sharpened at once
    int m_firstRow = kNoRow;  // the first row that arrived (relative)
    int m_lastRow = kNoRow;   // the newest
    int m_written = 0;        // rows before this one are written
    // Input rows with r pixels repeated on each side, by row modulo their
    // count; then m_band output rows.
    int m_inputSlots = 0;
    std::unique_ptr<uint8_t[]> m_rowStorage;
    // Per input row, the extremes of each sample's neighbourhood along the
    // row; rows before m_extremesDone have theirs.
    std::unique_ptr<uint8_t[]> m_extremeStorage;
    size_t m_extremeBytes = 0;
    int m_extremesDone = 0;
    std::vector<Scratch> m_scratch;
    std::unique_ptr<RowWorkers> m_workers;

    static constexpr int kNoRow = -123456;
};
