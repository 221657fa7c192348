/*
 * Holds process-wide settings behind free functions. A navigator-stopping flag and a render
 * priority are atomics. Processing preferences are copied in and out under one mutex. A single
 * services pointer is set and read without any locking.
 */
#include "common/interfaceservices.h"

#include <mutex>

namespace {
std::atomic<bool> g_navigatorStopping{false};
std::atomic<int> g_renderPriority{1};
std::mutex g_preferencesMutex;
ProcessingPreferences g_preferences;
InterfaceServices* g_services = nullptr;
}  // namespace

bool IsNavigatorStopping() { return g_navigatorStopping; }
void SetNavigatorStopping(bool stopping) { g_navigatorStopping = stopping; }

ProcessingPreferences GetProcessingPreferences()
{
    std::lock_guard<std::mutex> lock(g_preferencesMutex);
    return g_preferences;
}

void SetProcessingPreferences(const ProcessingPreferences& preferences)
{
    std::lock_guard<std::mutex> lock(g_preferencesMutex);
    g_preferences = preferences;
    // Negative thread counts are clamped to zero while the lock is still held, so readers never
    // see a negative count.
    if (g_preferences.previewThreads < 0)
        g_preferences.previewThreads = 0;
    if (g_preferences.saveThreads < 0)
        g_preferences.saveThreads = 0;
}

// Matching is exact and case-sensitive: "Normal" gives 3, "High" gives 5, and any other word,
// including "normal" or an empty string, falls back to 1.
int PriorityFromWord(const wxString& word)
{
    if (word == "Normal")
        return 3;
    if (word == "High")
        return 5;
    return 1;
}

int GetRenderThreadPriority() { return g_renderPriority; }
void SetRenderThreadPriority(int priority) { g_renderPriority = priority; }

void SetInterfaceServices(InterfaceServices* services) { g_services = services; }
InterfaceServices* GetInterfaceServices() { return g_services; }
