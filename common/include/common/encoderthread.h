#pragma once
// Encodes a run's output rows on a thread of its own, so that writing one
// part of a large output overlaps computing the next; the encoder is slower
// than all cores computing, so its time alone then decides the run's. Rows
// reach the encoder in the order they were committed, through a bounded ring
// of rows: memory stays flat, and a run that computes faster than the file
// is written waits for a free row. The encoder belongs to the thread from
// construction until Finish or Cancel returns.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "basalt/pixelformat.h"

namespace codec {
class FormatEncoder;
class ScanLine;
}

class EncoderThread {
public:
    // Rows of width pixels in format; the ring holds at most `rows` of them
    // (at least 2), fewer when they are wide.
    EncoderThread(codec::FormatEncoder* encoder, int32_t width, basalt::PixelFormat format, int rows = 128);
    ~EncoderThread();
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // The line to fill with the next row, waiting while the ring is full;
    // null once writing failed or the thread was cancelled.
    codec::ScanLine* NextLine();
    // Hands the line of the last NextLine to the encoder.
    void Commit();
    // Waits until every committed row is written; true when all were.
    bool Finish();
    // Drops the rows not written yet and ends the thread.
    void Cancel();
    bool HasFailed() const;
    int GetRingRows() const { return static_cast<int>(m_lines.size()); }

    // Bytes the ring may hold at most, whatever its row count.
    static constexpr int64_t kRingBytes = 16 << 20;

private:
    void Loop();
    void Stop(bool drain);

    codec::FormatEncoder* m_encoder;
    std::vector<std::unique_ptr<codec::ScanLine>> m_lines;
    mutable std::mutex m_mutex;
    std::condition_variable m_filled;  // a row was committed, or the end came
    std::condition_variable m_freed;   // a row was written, or writing ended
    uint64_t m_committed = 0;          // rows handed over
    uint64_t m_written = 0;            // rows the encoder has taken
    bool m_failed = false;
    bool m_ending = false;             // no more rows will come
    bool m_cancelled = false;
    std::thread m_thread;
};
