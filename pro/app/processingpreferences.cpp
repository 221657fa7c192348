#include "app/processingpreferences.h"

#include "basalt/settings.h"
#include "common/interfaceservices.h"

namespace {

int ReadPriority(const char* key, int fallback)
{
    basalt::string word;
    if (!basalt::ReadProductString(key, word, ""))
        return fallback;
    return PriorityFromWord(wxString::FromUTF8(word.c_str()));
}

} // namespace

void LoadProcessingPreferences()
{
    ProcessingPreferences preferences = GetProcessingPreferences();
    int count = 0;
    if (basalt::ReadProductInt("/Processing/PreviewThreads", count) && count >= 0)
        preferences.previewThreads = count;
    if (basalt::ReadProductInt("/Processing/SaveThreads", count) && count >= 0)
        preferences.saveThreads = count;
    preferences.previewPriority = ReadPriority("/Processing/PreviewPriority", preferences.previewPriority);
    preferences.savePriority = ReadPriority("/Processing/SavePriority", preferences.savePriority);
    SetProcessingPreferences(preferences);
}
