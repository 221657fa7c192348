#pragma once
// Where the crop control gets its picture from: the image's size and a
// drawing of the whole image scaled into a rectangle of a target image.

namespace basalt {
class IxaImage;
}

class CropImageProvider {
public:
    virtual ~CropImageProvider() = default;
    virtual void GetImageSize(int& width, int& height) = 0;
    // The result is not used.
    virtual bool DrawImage(basalt::IxaImage& target, int x, int y, int width, int height) = 0;
};
