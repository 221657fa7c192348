#pragma once
// The job's source photo as the navigator sees it: sizes after the job's
// crop and rotation, regions drawn through the job image's own drawers.

#include "guicontrols/navsourceimage.h"

class txImage;

class txNavSourceImage : public qvNavSourceImage {
public:
    explicit txNavSourceImage(txImage* image) : m_jobImage(image) {}

    qvNavSourceImage* Clone() const override;
    bool HasImage() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    basalt::PixelFormat GetFormat(const basalt::PixelFormat& requested) const override;
    void DrawRegion(const basalt::Rect& source, basalt::IxaImage& target, int x, int y,
                    uint32_t flags) const override;
    void DrawScaledRegion(const basalt::RectF& source, basalt::IxaImage& target, int x, int y, int width,
                          int height, uint32_t flags) const override;
    void DrawRegionInto(basalt::IxaImage& target, int x, int y, int width, int height,
                        uint32_t flags) const override;
    bool PrepareForDisplay() override;

    txImage* GetJobImage() const { return m_jobImage; }

    // The largest intermediate a reduced overview is drawn through.
    static constexpr int kOverviewWidth = 1200, kOverviewHeight = 800;

private:
    txImage* m_jobImage;
};
