// The line cache of the neural enlargement.

#include "gfxlib/neuralenlarge.h"

namespace gfx {

CustomScanLineCache::CustomScanLineCache(int32_t bytesPerPixel, int32_t lineCount) : m_bytesPerPixel(bytesPerPixel)
{
    SetLineCount(lineCount);
}

CustomScanLineCache::~CustomScanLineCache() = default;

// Only records the job. The caller fills the buffer later from the job list.
void CustomScanLineCache::FillLine(uint8_t* buffer, int32_t x, int32_t y, int32_t width)
{
    m_jobs.push_back({buffer, x, y, width});
}

void CustomScanLineCache::SetLineCount(int32_t count)
{
    if (count < 0)
        count = 0;
    // Growing adds empty lines. Shrinking drops lines from the back, which are the least recently
    // filled.
    while (static_cast<int32_t>(m_lines.size()) < count)
        m_lines.push_back(std::make_unique<SingleScanLine>());
    if (static_cast<int32_t>(m_lines.size()) > count)
        m_lines.resize(static_cast<size_t>(count));
}

void CustomScanLineCache::SetPixelSize(int32_t bytesPerPixel)
{
    if (bytesPerPixel == m_bytesPerPixel)
        return;
    m_bytesPerPixel = bytesPerPixel;
    // Buffers sized for the old pixel size are dropped along with their rows.
    Clear();
}

void CustomScanLineCache::Clear()
{
    m_jobs.clear();
    // This empties the line list, so the line count becomes zero until SetLineCount runs again.
    m_lines.clear();
    m_pointers.clear();
}

uint8_t* CustomScanLineCache::GetLine(int32_t x, int32_t y, int32_t width)
{
    if (m_lines.empty())
        m_lines.push_back(std::make_unique<SingleScanLine>());
    size_t chosen = m_lines.size();
    size_t firstEmpty = m_lines.size();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        SingleScanLine& line = *m_lines[i];
        if (line.width == 0) {
            if (firstEmpty == m_lines.size())
                firstEmpty = i;
            continue;
        }
        if (line.y != y)
            continue;
        // A hit returns a pointer into the cached line. For example, a line at x 10 with width 20,
        // asked for x 15 with width 5, returns the buffer plus 5 pixels.
        if (x >= line.x && int64_t(x) + width <= int64_t(line.x) + line.width)
            return line.buffer.data() + static_cast<size_t>(x - line.x) * static_cast<size_t>(m_bytesPerPixel);
        // A line on the same row that does not cover the span is refilled in place, so no row is
        // cached twice.
        chosen = i;
        break;
    }
    if (chosen == m_lines.size())
        chosen = firstEmpty != m_lines.size() ? firstEmpty : m_lines.size() - 1;
    // The least recently filled line goes, but never one that this round of
    // GetLines has already handed out.
    if (chosen == m_lines.size() - 1 && m_lines[chosen]->width != 0 && m_handedOut > 0) {
        for (size_t i = m_lines.size(); i-- > 0;) {
            if (!m_lines[i]->handedOut) {
                chosen = i;
                break;
            }
        }
    }
    std::unique_ptr<SingleScanLine> line = std::move(m_lines[chosen]);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(chosen));
    line->x = x;
    line->y = y;
    line->width = width;
    line->buffer.resize(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(m_bytesPerPixel));
    // Moved to the front: the list is kept in order of filling, newest first, so the back holds
    // the oldest line.
    m_lines.insert(m_lines.begin(), std::move(line));
    SingleScanLine& front = *m_lines.front();
    // A new or refilled line queues a fill job. Its contents are not valid until that job runs.
    FillLine(front.buffer.data(), x, y, width);
    return front.buffer.data();
}

uint8_t** CustomScanLineCache::GetLines(int32_t x, int32_t y, int32_t count, int32_t width)
{
    // Grows the cache so all requested rows can be held at once.
    if (count > GetLineCount())
        SetLineCount(count);
    m_pointers.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    m_handedOut = 0;
    for (auto& line : m_lines)
        line->handedOut = false;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* p = GetLine(x, y + i, width);
        m_pointers[static_cast<size_t>(i)] = p;
        // Mark the line that now holds this row.
        for (auto& line : m_lines) {
            if (line->width != 0 && line->y == y + i && x >= line->x &&
                int64_t(x) + width <= int64_t(line->x) + line->width) {
                line->handedOut = true;
                break;
            }
        }
        // Counts rows handed out in this round, which lets GetLine protect them from eviction. The
        // count is reset after the loop.
        ++m_handedOut;
    }
    m_handedOut = 0;
    return m_pointers.data();
}

}  // namespace gfx
