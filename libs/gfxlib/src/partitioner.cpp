// The strip and block partitioners.

#include "gfxlib/partitioner.h"

#include <algorithm>

namespace gfx {

using basalt::Rect;

namespace {

// Start of piece i of n over length w; the pieces tile w exactly.
int32_t PieceStart(int32_t i, int32_t w, int32_t n)
{
    // Multiplies in 64 bits so i * w cannot overflow; with w = 10 and n = 3 the starts are 0, 3, 6
    // and 10, giving widths 3, 3 and 4 with no gap or overlap.
    return static_cast<int32_t>(static_cast<int64_t>(i) * w / n);
}

}  // namespace

Partitioner::~Partitioner() = default;

bool Partitioner::IsValid()
{
    return true;
}

void Partitioner::ReportThreadStats(int32_t, uint32_t, int32_t) {}

// ---- strips ----

PartitionerHorizontalSplit::PartitionerHorizontalSplit(int32_t maxParts, int32_t minWidth, int32_t minArea)
    : m_maxParts(maxParts), m_minWidth(minWidth), m_minArea(minArea)
{
}

// Tries part counts from m_maxParts down to 2 and keeps the first whose strip width and strip area
// meet both minimums; with width 100, height 10, m_maxParts 8 and m_minWidth 20, counts 8 to 6
// give strips under 20, so 5 is taken. When nothing fits the loop ends at 1, and m_maxParts below
// 1 also gives 1.
int32_t PartitionerHorizontalSplit::Begin()
{
    const int64_t w = m_total.width;
    const int64_t h = m_total.height;
    int32_t n = m_maxParts;
    for (; n >= 2; --n) {
        const int64_t strip = w / n;
        if (strip >= m_minWidth && strip * h >= m_minArea)
            break;
    }
    m_partCount = n < 1 ? 1 : n;
    m_current = -1;
    m_started = true;
    return m_partCount;
}

// m_current starts at -1, so the first call moves to part 0 and the call after the last part
// returns false; the argument is unused.
bool PartitionerHorizontalSplit::Next(int32_t)
{
    if (m_current + 1 >= m_partCount)
        return false;
    ++m_current;
    return true;
}

Rect PartitionerHorizontalSplit::GetCurrentRect()
{
    return GetPartRect(m_current);
}

int32_t PartitionerHorizontalSplit::GetCurrentIndex()
{
    return m_current;
}

Rect PartitionerHorizontalSplit::GetPartRect(int32_t i)
{
    // An index outside the parts, such as -1 before the first Next, gives an empty rectangle at
    // the area's corner.
    if (i < 0 || i >= m_partCount)
        return Rect(m_total.x, m_total.y, 0, 0);
    const int32_t left = PieceStart(i, m_total.width, m_partCount);
    const int32_t right = PieceStart(i + 1, m_total.width, m_partCount);
    return Rect(m_total.x + left, m_total.y, right - left, m_total.height);
}

// ---- blocks ----

PartitionerBlocks::PartitionerBlocks(int32_t bandHeight, int32_t columns)
    : m_bandHeight(bandHeight < 1 ? 1 : bandHeight), m_columnsPerBand(columns < 1 ? 1 : columns)
{
}

int32_t PartitionerBlocks::Begin()
{
    const int32_t h = m_total.height < 0 ? 0 : m_total.height;
    m_columns = m_columnsPerBand;
    // Ceiling division: height 100 with band height 32 gives 4 bands, and GetPartRect clips the
    // last one to 4 rows. A negative height counts as 0 and yields no parts.
    m_bands = static_cast<int32_t>((static_cast<int64_t>(h) + m_bandHeight - 1) / m_bandHeight);
    m_current = -1;
    m_started = true;
    return m_bands * m_columns;
}

bool PartitionerBlocks::Next(int32_t)
{
    if (m_current + 1 >= m_bands * m_columns)
        return false;
    ++m_current;
    return true;
}

Rect PartitionerBlocks::GetCurrentRect()
{
    return GetPartRect(m_current);
}

int32_t PartitionerBlocks::GetCurrentIndex()
{
    return m_current;
}

Rect PartitionerBlocks::GetPartRect(int32_t i)
{
    if (i < 0 || i >= m_bands * m_columns)
        return Rect(m_total.x, m_total.y, 0, 0);
    // Consecutive indices run left to right across one band before moving down to the next.
    const int32_t c = i % m_columns;
    const int32_t b = i / m_columns;
    const int32_t left = PieceStart(c, m_total.width, m_columns);
    const int32_t right = PieceStart(c + 1, m_total.width, m_columns);
    const int64_t top = static_cast<int64_t>(b) * m_bandHeight;
    const int64_t bottom = std::min<int64_t>(m_total.height, top + m_bandHeight);
    return Rect(m_total.x + left, m_total.y + static_cast<int32_t>(top), right - left,
                static_cast<int32_t>(bottom - top));
}

// ---- blocks balanced over the threads ----

PartitionerBalancedBlocks::PartitionerBalancedBlocks(int32_t bandHeight, int32_t threads, int32_t partsPerThread)
    : PartitionerBlocks(bandHeight, 1),
      m_threads(std::max(threads, 1)),
      m_partsPerThread(std::max(partsPerThread, 1))
{
}

int32_t PartitionerBalancedBlocks::Begin()
{
    const int64_t h = std::max(m_total.height, 0);
    // At least one band, so the division below never divides by zero.
    const int64_t bands = std::max<int64_t>((h + BandHeight() - 1) / BandHeight(), 1);
    const int64_t wanted = int64_t{m_partsPerThread} * m_threads;
    // Never more columns than pixels across.
    const int64_t most = std::clamp<int64_t>(m_total.width, 1, m_threads);
    // The parts wanted are divided over the bands, rounded up, then held to at most the thread
    // count and the width; with 4 threads, 3 parts each and 2 bands, 12 / 2 = 6 is cut to 4,
    // giving 8 parts.
    SetColumnsPerBand(static_cast<int32_t>(std::clamp<int64_t>((wanted + bands - 1) / bands, 1, most)));
    // Must come after SetColumnsPerBand, because the base Begin copies the per-band column count
    // into m_columns.
    return PartitionerBlocks::Begin();
}

}  // namespace gfx
