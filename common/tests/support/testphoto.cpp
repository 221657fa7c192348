/*
 * Provides test images. LoadTestPhoto decodes a JPEG from a fixed path once per process and copies
 * a crop of it into a MemoryAccessor, falling back to a synthetic pattern when the photo is
 * missing or too small. DecodeFile and DecodeFileRgb8 decode any file on disk through the codec
 * registry in the requested pixel format.
 */
#include "testphoto.h"

#include "support/testenv.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/image.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/imageloader.h"
#include "imagecodec/jpegcodec.h"

namespace {

const char* const kPhoto = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

std::unique_ptr<basalt::IxaImage> g_photo;
std::once_flag g_once;

void Load()
{
    std::ifstream in(kPhoto, std::ios::binary);
    if (!in)
        return;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // When no JPEG codec was registered, one is added only for this load, and all codecs are
    // unregistered right after it.
    const bool registered = codec::FindCodecByExtension("jpg") != nullptr;
    commontest::ReleaseEngineAtExit();
    if (!registered)
        codec::RegisterCodec(codec::CreateJpgCodec);
    g_photo.reset(codec::LoadImageFromMemory(bytes.data(), bytes.size(),
                                             basalt::PixelFormat(basalt::PixelFormatRgb48)));
    if (!registered)
        codec::UnregisterAllCodecs();
}

} // namespace

std::unique_ptr<MemoryAccessor> LoadTestPhoto(int width, int height, bool* real)
{
    // call_once runs the load only once, even with parallel callers; a failed load leaves g_photo
    // empty, so the fallback is used.
    std::call_once(g_once, Load);
    auto image = std::make_unique<MemoryAccessor>(width, height);
    // The crop starts at column 1200 and row 700, so the photo must reach that far beyond the
    // requested size.
    const bool have = g_photo && g_photo->HasPixels() && g_photo->GetWidth() >= width + 1200 &&
                      g_photo->GetHeight() >= height + 700;
    if (real)
        *real = have;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int v;
                if (have) {
                    // A detailed part of the picture: the insect and leaf edges.
                    const auto* row = reinterpret_cast<const uint16_t*>(g_photo->GetRow(y + 700));
                    // The photo was decoded as Rgb48, three 16-bit samples per pixel, which
                    // matches MemoryAccessor's default format.
                    v = row[(x + 1200) * 3 + c];
                } else {
                    // The fallback mixes a smooth wave with a checkerboard of 7 by 5 blocks; t is
                    // clamped to 0..1 and scaled, so 0.5 becomes 32767.
                    const double t = 0.5 + 0.3 * std::sin(x * 0.37 + c) * std::cos(y * 0.23) +
                                     ((x / 7 + y / 5) % 2 ? 0.15 : -0.15);
                    v = static_cast<int>(std::clamp(t, 0.0, 1.0) * 65535);
                }
                image->Set(x, y, c, v);
            }
    return image;
}

std::unique_ptr<basalt::IxaImage> DecodeFile(const std::string& path, const basalt::PixelFormat& format)
{
    std::unique_ptr<basalt::FileSys> disk(basalt::wxIxaFileSys::New());
    basalt::IxaFile* file = disk->OpenRead(path.c_str());
    if (!file)
        return nullptr;
    std::unique_ptr<basalt::IxaImage> image(codec::LoadImage(file, format));
    // The file is closed after decoding; a null image means decoding failed.
    file->Close();
    return image;
}

std::unique_ptr<basalt::IxaImage> DecodeFileRgb8(const std::string& path)
{
    return DecodeFile(path, basalt::PixelFormat(basalt::PixelFormatBgr24));
}
