/*
 * Registers the built-in file codecs with the codec registry and skips any whose type code is
 * already there, so calling RegisterFileCodecs again adds no format twice.
 */
#include "imagecodec/filecodecs.h"

#include <iterator>
#include <memory>

#include "imagecodec/bmpcodec.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/tgacodec.h"
#include "imagecodec/tiffcodec.h"

namespace codec {

// Codecs are registered in the order of this array.
const CodecFactory kFileCodecs[] = {CreateTifCodec, CreatePngCodec, CreateJpgCodec,
                                    CreateBmpCodec, CreateTgaCodec, CreateGifCodec};
const size_t kFileCodecCount = std::size(kFileCodecs);

namespace {

bool IsRegistered(uint32_t typeCode)
{
    for (size_t i = 0; i < GetCodecCount(); ++i) {
        if (GetCodec(i)->GetTypeCode() == typeCode)
            return true;
    }
    return false;
}

}  // namespace

void RegisterCodecOnce(CodecFactory factory)
{
    // An instance is made only to read its type code and is deleted when this function returns; a
    // factory whose type code is already registered adds nothing.
    const std::unique_ptr<FormatCodec> probe(factory());
    if (!IsRegistered(probe->GetTypeCode()))
        RegisterCodec(factory);
}

void RegisterFileCodecs()
{
    for (CodecFactory factory : kFileCodecs)
        RegisterCodecOnce(factory);
}

}  // namespace codec
