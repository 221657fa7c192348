/*
 * Registers file codecs once per program, registers resize methods on demand, and finds a method's
 * index by key.
 */
#include "support/enginerun.h"

#include <memory>

#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "imagecodec/codecregistry.h"
#include "support/testenv.h"
#include "imagecodec/filecodecs.h"

namespace commontest {

void RegisterCodecsOnce()
{
    commontest::ReleaseEngineAtExit();
    // The static's initializer runs the codec registration on the first call only.
    static const bool done = [] {
        codec::RegisterFileCodecs();
        return true;
    }();
    (void)done;
}

void EnsureResizeMethods()
{
    // A nonzero count skips loading the settings.
    if (Filter::GetMethodCount() > 0)
        return;
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    CreateResizeMethods(store.get());
}

int MethodIndex(const std::string& key)
{
    for (int i = 0; i < Filter::GetMethodCount(); ++i)
        if (Filter::GetMethod(i)->GetKey() == key)
            return i;
    return -1;
}

}  // namespace commontest
