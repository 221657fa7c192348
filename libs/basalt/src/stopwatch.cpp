/*
 * ElapsedTimer owns one heap-allocated wxStopWatch for its whole life and forwards Start, TimeMs
 * and Pause straight to it.
 */
#include "basalt/stopwatch.h"

#include <wx/stopwatch.h>

namespace basalt {

ElapsedTimer::ElapsedTimer() : m_watch(new wxStopWatch) {}

ElapsedTimer::~ElapsedTimer() { delete m_watch; }

void ElapsedTimer::Start(long milliseconds) { m_watch->Start(milliseconds); }

long ElapsedTimer::TimeMs() const { return m_watch->Time(); }

void ElapsedTimer::Pause() { m_watch->Pause(); }

} // namespace basalt
