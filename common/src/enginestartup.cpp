#include "common/enginestartup.h"

#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/filecodecs.h"
#include "imagecodec/memcodec.h"
#include "imagecodec/metadata.h"

namespace {

void RegisterCodecs()
{
    codec::RegisterFileCodecs();
    codec::EnableExtendedPixelFormats();
    codec::RegisterCodecOnce(codec::CreateIxaImageCodec);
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
