#pragma once
// A crop of a real photograph as 16-bit RGB, from a Debian package's
// wallpapers; a smooth synthetic picture with edges and texture when the
// package is not installed.

#include <memory>
#include <string>

#include "basalt/image.h"
#include "memoryaccessor.h"

// Sets *real to whether the photo was found.
std::unique_ptr<MemoryAccessor> LoadTestPhoto(int width, int height, bool* real = nullptr);

// A written file decoded in that format (unset: the file's own); null when
// it cannot be read.
std::unique_ptr<basalt::IxaImage> DecodeFile(const std::string& path,
                                             const basalt::PixelFormat& format = basalt::PixelFormat());
// A written file decoded as 8-bit RGB; null when it cannot be read.
std::unique_ptr<basalt::IxaImage> DecodeFileRgb8(const std::string& path);
