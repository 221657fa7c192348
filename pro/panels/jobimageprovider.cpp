/*
 * Serves a job's image to the crop dialog. Its rotated size is read once, on construction, and
 * each draw scales the whole image into the target rectangle.
 */
#include "panels/jobimageprovider.h"

#include "common/tximage.h"

MyImageProvider::MyImageProvider(txImage& image) : m_image(image)
{
    m_image.GetRotatedSize(m_width, m_height);
}

void MyImageProvider::GetImageSize(int& width, int& height)
{
    width = m_width;
    height = m_height;
}

bool MyImageProvider::DrawImage(basalt::IxaImage& target, int x, int y, int width, int height)
{
    m_image.DrawScaledRegion(basalt::RectF(0, 0, float(m_width), float(m_height)), target, x, y, width, height, 0);
    return true;
}
