#include "common/enginestartup.h"

#include <memory>

#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/memcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/tgacodec.h"
#include "imagecodec/tiffcodec.h"

namespace {

bool IsRegistered(uint32_t typeCode)
{
    for (size_t i = 0; i < codec::GetCodecCount(); ++i) {
        if (codec::GetCodec(i)->GetTypeCode() == typeCode) {
            return true;
        }
    }
    return false;
}

// A codec something registered before (a test, say) is not added twice.
void RegisterCodecOnce(codec::CodecFactory factory)
{
    const std::unique_ptr<codec::FormatCodec> probe(factory());
    if (!IsRegistered(probe->GetTypeCode())) {
        codec::RegisterCodec(factory);
    }
}

void RegisterCodecs()
{
    RegisterCodecOnce(codec::CreateTifCodec);
    RegisterCodecOnce(codec::CreatePngCodec);
    RegisterCodecOnce(codec::CreateJpgCodec);
    RegisterCodecOnce(codec::CreateBmpCodec);
    RegisterCodecOnce(codec::CreateTgaCodec);
    RegisterCodecOnce(codec::CreateGifCodec);
    codec::EnableExtendedPixelFormats();
    RegisterCodecOnce(codec::CreateIxaImageCodec);
    codec::InitializeMetadataSupport();
}

}  // namespace

void InitializeEngine()
{
    // Every step is idempotent on its own, so a second call adds nothing.
    RegisterCodecs();
    gfx::RegisterLattixMaxPartitioner();
    gfx::SetDeviceNetworkFactory(gfx::CreateOpenCLNetwork);
}
