/*
 * Estimates the time left from successive (time, progress) samples. Each call stores a sample in a
 * ring of kSampleCount, turns the change since the previous sample into a rate of time per unit of
 * progress, keeps recent rates in a ring of kRateCount, and re-averages them on every second rate
 * stored. The first call after Reset only starts sampling and returns 0.
 */
#include "common/timeleftestimator.h"

void TimeLeftEstimator::Reset()
{
    for (int i = 0; i < kSampleCount; ++i) {
        m_sampleTime[i] = 0;
        m_sampleProgress[i] = 0.0;
    }
    for (int64_t& rate : m_rates)
        rate = 0;
    m_averageRate = 0;
    m_sampleIndex = -1;
    m_rateIndex = 0;
}

int64_t TimeLeftEstimator::Estimate(int64_t now, double progress)
{
    if (m_sampleIndex < 0) {
        Reset();
        m_sampleIndex = 0;
        return 0;
    }
    const int64_t previousTime = m_sampleTime[m_sampleIndex];
    const double previousProgress = m_sampleProgress[m_sampleIndex];
    m_sampleIndex = (m_sampleIndex + 1) % kSampleCount;
    m_sampleTime[m_sampleIndex] = now;
    m_sampleProgress[m_sampleIndex] = progress;

    const int64_t dt = now - previousTime;
    const double df = progress - previousProgress;
    // No estimate is made when time did not advance or progress moved by 1e-5 or less; this also
    // keeps the division below away from zero.
    if (!(dt > 0 && df > 1e-5))
        return 0;
    // This is the time for a whole unit of progress: dt 500 with df 0.25 gives a rate of 2000.
    const int64_t rate = static_cast<int64_t>(static_cast<double>(dt) / df);
    if (rate <= 0)
        return 0;

    m_rateIndex = (m_rateIndex + 1) % kRateCount;
    m_rates[m_rateIndex] = rate;
    // Averaging every second rate is enough to follow the trend.
    if (m_rateIndex % 2 == 0) {
        int64_t sum = 0;
        int64_t count = 0;
        // Slots still at zero have never been filled, so they are left out of the average.
        for (int64_t r : m_rates)
            if (r != 0) {
                sum += r;
                ++count;
            }
        m_averageRate = count ? sum / count : 0;
    }
    // Average rate times the fraction left: a rate of 2000 at progress 0.75 gives 500, which is
    // returned as 1500 after adding 1000; 0 means no estimate.
    const int64_t remaining = static_cast<int64_t>(static_cast<double>(m_averageRate) * (1.0 - progress));
    return remaining > 0 ? remaining + 1000 : 0;
}
