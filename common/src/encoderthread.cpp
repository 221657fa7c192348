/*
 * Feeds an encoder from a background thread through a ring of preallocated scan lines. The
 * producer calls NextLine to get a free slot, fills it and calls Commit; Loop writes committed
 * lines in order via WriteNextLine. m_committed and m_written are running counters, and their
 * difference, the number of lines filled but not yet written, never exceeds the ring size. Finish
 * drains and joins the thread; Cancel, which the destructor also calls, stops without draining. A
 * failed write sets m_failed and wakes the producer, whose next NextLine then returns null.
 */
#include "common/encoderthread.h"

#include <algorithm>

#include "imagecodec/formatcodec.h"
#include "imagecodec/scanline.h"

EncoderThread::EncoderThread(codec::FormatEncoder* encoder, int32_t width, basalt::PixelFormat format, int rows)
    : m_encoder(encoder)
{
    // Row size is rounded up to whole bytes, with width treated as at least 1; for example, 1000
    // pixels at 24 bits is 3000 bytes.
    const int64_t rowBytes = std::max<int64_t>(1, (int64_t(std::max(width, 1)) * format.GetBitsPerPixel() + 7) / 8);
    // Ring length is kRingBytes / rowBytes, kept between 2 and the row count (or 2 when rows is
    // smaller), so a short image never gets more slots than rows.
    const int64_t count = std::clamp<int64_t>(kRingBytes / rowBytes, 2, std::max(2, rows));
    m_lines.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        m_lines.push_back(std::make_unique<codec::ScanLine>(width, format));
    // The thread starts last, so Loop only ever sees a fully built ring.
    m_thread = std::thread([this] { Loop(); });
}

EncoderThread::~EncoderThread()
{
    Cancel();
}

codec::ScanLine* EncoderThread::NextLine()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Blocks while every slot is pending. Calling it again without Commit returns the same slot,
    // m_committed modulo the ring size.
    m_freed.wait(lock, [this] { return m_failed || m_cancelled || m_committed - m_written < m_lines.size(); });
    if (m_failed || m_cancelled || m_ending)
        return nullptr;
    return m_lines[static_cast<size_t>(m_committed % m_lines.size())].get();
}

void EncoderThread::Commit()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A commit with no slot handed out, or after stopping, is ignored, so a pending line is
        // never overwritten.
        if (m_failed || m_cancelled || m_ending || m_committed - m_written >= m_lines.size())
            return;
        ++m_committed;
    }
    m_filled.notify_one();
}

void EncoderThread::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_filled.wait(lock, [this] { return m_cancelled || m_written < m_committed || m_ending; });
        if (m_cancelled || m_written == m_committed)
            break;  // cancelled, or everything committed is written
        codec::ScanLine* line = m_lines[static_cast<size_t>(m_written % m_lines.size())].get();
        // The encoder works outside the lock: the run fills other rows meanwhile.
        lock.unlock();
        const bool ok = m_encoder->WriteNextLine(*line);
        lock.lock();
        ++m_written;
        if (!ok) {
            m_failed = true;
            break;
        }
        m_freed.notify_one();
    }
    // Wakes a producer blocked in NextLine, so after a failure it returns null instead of waiting
    // forever.
    m_freed.notify_all();
}

void EncoderThread::Stop(bool drain)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_ending refuses further slots and commits; without drain, m_cancelled also makes Loop
        // exit with pending lines unwritten.
        m_ending = true;
        if (!drain)
            m_cancelled = true;
    }
    m_filled.notify_all();
    m_freed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool EncoderThread::Finish()
{
    Stop(true);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Succeeds only if every committed line was written with no failure or cancel.
    return !m_failed && !m_cancelled && m_written == m_committed;
}

void EncoderThread::Cancel()
{
    Stop(false);
}

bool EncoderThread::HasFailed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}
