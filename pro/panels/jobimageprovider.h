#pragma once
// The crop dialog's picture of a job: the whole source, turned and
// mirrored as the job shows it.

#include "guicontrols/cropimageprovider.h"

class txImage;

class MyImageProvider : public CropImageProvider {
public:
    explicit MyImageProvider(txImage& image);

    void GetImageSize(int& width, int& height) override;
    bool DrawImage(basalt::IxaImage& target, int x, int y, int width, int height) override;

private:
    txImage& m_image;
    int m_width = 0;
    int m_height = 0;
};
