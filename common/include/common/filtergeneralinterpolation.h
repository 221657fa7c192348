#pragma once
// The nine classic separable interpolation kernels. They share one
// resampler and differ only in their kernel function, tap count, identity
// and presets.

#include <cstdint>

#include "basalt/threadlock.h"
#include "common/filter.h"

class FilterGeneralInterpolation : public Filter {
public:
    void InitSettingsAndPresets() override;
    // Pixels done / pixels total of the last or running resample.
    float GetProgress() const override;
    void Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                  gfx::ImageAccessor* destination, const basalt::Rect& destRect, ResizeBase* run,
                  bool useCache, int32_t cacheKey) override;

    // Weight of a source pixel at distance x (in source pixels).
    virtual double Kernel(double x) const = 0;
    virtual int GetTapCount() const = 0;
    // Whether reductions widen the kernel (all but point sampling).
    virtual bool StretchesForReductions() const = 0;

private:
    void SetProgress(uint64_t done, uint64_t total);
    void AddProgress(uint64_t pixels);

    uint64_t m_pixelsDone = 0;
    uint64_t m_pixelsTotal = 1;
    mutable basalt::IxaThreadLock m_progressLock{"fgi::p"};
};

#define TX_KERNEL_METHOD(Class)                                            \
    class Class : public FilterGeneralInterpolation {                      \
    public:                                                                \
        uint32_t GetCode() const override;                                 \
        Filter* NewInstance() const override { return new Class; }         \
        wxString GetDisplayName() const override;                          \
        wxString GetKey() const override;                                  \
        double Kernel(double x) const override;                            \
        int GetTapCount() const override;                                  \
        bool StretchesForReductions() const override;                      \
    }

TX_KERNEL_METHOD(FilterLanczos);
TX_KERNEL_METHOD(FilterBicubic);
TX_KERNEL_METHOD(FilterBSpline);
TX_KERNEL_METHOD(FilterCatmullRom);
TX_KERNEL_METHOD(FilterMitchell);
TX_KERNEL_METHOD(FilterBell);
TX_KERNEL_METHOD(FilterHermite);
TX_KERNEL_METHOD(FilterBilinear);
TX_KERNEL_METHOD(FilterNearest);

#undef TX_KERNEL_METHOD
