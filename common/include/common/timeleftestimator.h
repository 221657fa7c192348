#pragma once
// The remaining-time estimate of a resize run. It keeps the last progress
// samples and a ring of recent rates (milliseconds per whole run) and
// smooths the rate by averaging the ring, so one slow or fast step does not
// make the shown estimate jump. The work per call is constant.

#include <cstdint>

class TimeLeftEstimator {
public:
    static constexpr int kSampleCount = 10;
    static constexpr int kRateCount = 19;

    // Forgets every sample; the next Estimate only starts the measurement.
    void Reset();
    // now: milliseconds of the run; progress: 0..1. Returns the estimated
    // milliseconds left, 0 while there is no estimate.
    int64_t Estimate(int64_t now, double progress);

private:
    int64_t m_sampleTime[kSampleCount] = {};
    double m_sampleProgress[kSampleCount] = {};
    int64_t m_rates[kRateCount] = {};  // 0 = empty cell
    int64_t m_averageRate = 0;
    int m_sampleIndex = -1;  // -1: not started
    int m_rateIndex = 0;
};
