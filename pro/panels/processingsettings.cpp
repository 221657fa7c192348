/*
 * Moves the four processing values between the "/Processing/" settings group and the program-wide
 * values. Loading starts from the current values, overwrites each one the store yields, and sets
 * them back together. Storing writes thread counts as numbers and priorities as words. Each call
 * opens its own settings object and does nothing when none can be made.
 */
#include "panels/processingsettings.h"

#include <iterator>
#include <memory>

#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "basalt/thread.h"
#include "common/interfaceservices.h"

namespace {

const char kGroup[] = "/Processing/";

struct PriorityEntry {
    const char* word;
    int level;
};
// A level missing from this table is written as its first word, so level 2, for example, is stored
// as "Low".
const PriorityEntry kPriorityTable[] = {{"Low", 1}, {"Normal", 3}, {"High", 5}};

int ReadPriority(wxFileConfig& store, const char* key)
{
    wxString word;
    // A missing or empty entry gives level 1 without consulting PriorityFromWord.
    if (!store.Read(key, &word) || word.empty())
        return 1;
    return PriorityFromWord(word);
}

void ReadThreadCount(wxFileConfig& store, const char* key, int& count)
{
    long stored = 0;
    // A missing entry leaves count as it was, so the current program value survives. A stored
    // value is clamped first: on an 8-processor machine 64 becomes 8 and -3 becomes 0.
    if (store.Read(key, &stored))
        count = ClampThreadCount(int(stored));
}

} // namespace

int ClampThreadCount(int count)
{
    if (count < 0)
        return 0;
    // The thread choice has no item beyond the processors of this machine.
    const int processors = basalt::IxaThread::GetCPUCount();
    return count > processors ? processors : count;
}

wxString PriorityWord(int level)
{
    for (const PriorityEntry& entry : kPriorityTable)
        if (entry.level == level)
            return entry.word;
    return kPriorityTable[0].word;
}

void LoadProcessingPreferences()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    store->SetPath(kGroup);
    ProcessingPreferences values = GetProcessingPreferences();
    ReadThreadCount(*store, "PreviewThreads", values.previewThreads);
    ReadThreadCount(*store, "SaveThreads", values.saveThreads);
    values.previewPriority = ReadPriority(*store, "PreviewPriority");
    values.savePriority = ReadPriority(*store, "SavePriority");
    SetProcessingPreferences(values);
}

void StoreProcessingPreferences()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    store->SetPath(kGroup);
    const ProcessingPreferences values = GetProcessingPreferences();
    store->Write("PreviewThreads", long(values.previewThreads));
    store->Write("SaveThreads", long(values.saveThreads));
    store->Write("PreviewPriority", PriorityWord(values.previewPriority));
    store->Write("SavePriority", PriorityWord(values.savePriority));
}
