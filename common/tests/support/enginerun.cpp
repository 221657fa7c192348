#include "support/enginerun.h"

#include <memory>

#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/tgacodec.h"
#include "imagecodec/tiffcodec.h"

namespace commontest {

void RegisterCodecsOnce()
{
    static const bool done = [] {
        codec::RegisterCodec(codec::CreateTifCodec);
        codec::RegisterCodec(codec::CreatePngCodec);
        codec::RegisterCodec(codec::CreateJpgCodec);
        codec::RegisterCodec(codec::CreateBmpCodec);
        codec::RegisterCodec(codec::CreateTgaCodec);
        return true;
    }();
    (void)done;
}

void EnsureResizeMethods()
{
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
