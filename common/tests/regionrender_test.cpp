// A region of the output rendered the way the live preview renders it holds
// the pixels the saved file has at that place: for every method, with
// Lattix Max's film grain on and off, at corners, in the middle and at odd
// offsets, and at an enlargement with fractional phases. The saved output
// does not depend on the number of threads. The sources are PNG files
// written by another program, so they reach the engine in their decoder's
// sample order (blue first), while the preview renders into the
// navigator's display format (red first): a method that reads the order of
// red and blue from the wrong place differs between the two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/image.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "common/regionresizer.h"
#include "common/resizesavebase.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/imageloader.h"
#include "imagecodec/memcodec.h"
#include "support/convertedphoto.h"
#include "support/enginerun.h"
#include "support/testphoto.h"

using commontest::MethodIndex;

namespace {

struct MethodCase {
    const char* key;
    // Film grain of Lattix Max; -1 keeps the default preset's.
    float grain;
    // Source size: the engine's own methods get one wider than a region's
    // reach, so that regions see only part of the source's columns and rows.
    int sourceWidth, sourceHeight;
};

const MethodCase kMethods[] = {
    {"lattixmax", -1, 72, 54},   {"lattixmax", 0, 72, 54},   {"lattixxl", -1, 72, 54},
    {"lattix", -1, 200, 150},    {"lanczos", -1, 200, 150},  {"bicubic", -1, 200, 150},
    {"bspline", -1, 200, 150},   {"catmullrom", -1, 200, 150}, {"mitchell", -1, 200, 150},
    {"bell", -1, 200, 150},      {"hermite", -1, 200, 150},  {"bilinear", -1, 200, 150},
    {"nn", -1, 200, 150},
};

std::string CaseName(const testing::TestParamInfo<MethodCase>& info)
{
    return std::string(info.param.key) + (info.param.grain == 0 ? "_NoGrain" : "");
}

struct Difference {
    double sum = 0;
    double samples = 0;
    int largest = 0;
    double Mean() const { return samples > 0 ? sum / samples : 0; }
    void Add(const Difference& d)
    {
        sum += d.sum;
        samples += d.samples;
        largest = std::max(largest, d.largest);
    }
};

// The region at origin against the same pixels of the whole output.
void Compare(const basalt::IxaImage& region, basalt::Point origin, const basalt::IxaImage& whole,
             Difference& d)
{
    for (int y = 0; y < region.GetHeight(); ++y) {
        const uint8_t* got = region.GetRow(y);
        const uint8_t* want = whole.GetRow(origin.y + y) + size_t(origin.x) * 3;
        for (int i = 0; i < region.GetWidth() * 3; ++i) {
            const int e = std::abs(int(got[i]) - int(want[i]));
            d.sum += e;
            d.samples += 1;
            d.largest = std::max(d.largest, e);
        }
    }
}

// A part of the test photo, from (x, y) of its crop (see LoadTestPhoto).
struct PhotoPart {
    int width, height, x, y;
};

class RegionRenderTest : public commontest::ResizeRunTest {
protected:
    // A job of the method (film grain as in MethodCase) on the photo part,
    // stored as a PNG file, enlarged by scale.
    FilterDoc* Job(const char* key, float grain, const PhotoPart& part, double scale, const std::string& output)
    {
        // The application registers the in-memory format the preview renders into.
        if (!codec::FindCodecByExtension("ixaimage"))
            codec::RegisterCodec(codec::CreateIxaImageCodec);
        const std::string source = f.dir.Path("photo.png");
        if (!std::filesystem::exists(source)) {
            std::string messages;
            EXPECT_TRUE(commontest::WriteConverted(commontest::PhotoLevels(part.width, part.height, part.x, part.y),
                                                   part.width, part.height, {"PNG24", false, {}}, source, messages))
                << messages;
        }
        FilterDoc* job = f.NewJob();
        EXPECT_TRUE(job->LoadImage(source, ""));
        job->SetMethodByIndex(MethodIndex(key));
        if (grain >= 0) {
            Filter* method = job->GetMethod();
            int row = -1;
            for (int i = 0; i < method->GetSettingCount(); ++i)
                if (std::wcscmp(method->GetSettingInfo(i)->shortKey, L"fg") == 0)
                    row = i;
            EXPECT_GE(row, 0);
            if (row >= 0)
                method->SetValue(row, grain);
        }
        job->SetWidth(SU_PIXELS, std::round(part.width * scale));
        job->SetHeight(SU_PIXELS, std::round(part.height * scale));
        job->SetOutputFormat("png");
        job->SetOutputFileName(wxFileName(f.dir.Root().string(), wxString::FromUTF8(output)));
        job->SetFileExistsAction(2);  // overwrite
        return job;
    }

    // The job saved as Save As saves it, with that many threads.
    std::unique_ptr<basalt::IxaImage> Save(FilterDoc* job, int threads, const std::string& output)
    {
        SetProcessingPreferences({threads, threads, 1, 1});
        job->SetOutputFileName(wxFileName(f.dir.Root().string(), wxString::FromUTF8(output)));
        ResizeSaveBase run(false);
        run.Start(job, true);
        run.Wait();
        EXPECT_TRUE(run.GetResult()) << output;
        return DecodeFileRgb8(f.dir.Path(output));
    }

    // The view r of the job's output as the preview renders it, against the
    // saved output; fails when a sample is off by more than 1.
    Difference RenderView(FilterDoc* job, const basalt::Rect& r, const basalt::IxaImage& whole)
    {
        basalt::IxaImage view(r.width, r.height, basalt::PixelFormat(basalt::PixelFormatBgr24));
        auto* run = new RegionResizer;
        EXPECT_TRUE(run->RenderRegion(job, view, {r.x, r.y}));
        run->Destroy();
        Difference d;
        Compare(view, {r.x, r.y}, whole, d);
        EXPECT_LE(d.largest, 1) << "view " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                << ": mean " << d.Mean();
        return d;
    }

    void TearDown() override
    {
        SetProcessingPreferences({});
        commontest::ResizeRunTest::TearDown();
    }
};

class RegionRender : public RegionRenderTest, public testing::WithParamInterface<MethodCase> {
protected:
    FilterDoc* Job(double scale, const std::string& output)
    {
        const MethodCase& c = GetParam();
        return RegionRenderTest::Job(c.key, c.grain, {c.sourceWidth, c.sourceHeight, 0, 0}, scale, output);
    }
};

TEST_P(RegionRender, EveryRegionEqualsTheSavedOutputAndThreadsChangeNothing)
{
    struct Scale {
        double factor;
        // Regions (output pixels): corners, the middle and odd offsets.
        std::vector<basalt::Rect> regions;
    };
    const Scale scales[] = {
        {4.0, {{0, 0, 64, 48}, {117, 83, 61, 45}, {96, 72, 96, 72}, {216, 168, 72, 48}, {3, 155, 41, 61}}},
        {2.35, {{0, 0, 40, 40}, {57, 31, 47, 53}, {129, 87, 40, 40}, {1, 2, 168, 125}}},
        // A reduction: the down-sampler's phases.
        {0.55, {{5, 7, 31, 23}, {0, 0, 17, 13}}},
    };
    for (const Scale& scale : scales) {
        SCOPED_TRACE(scale.factor);
        FilterDoc* job = Job(scale.factor, "whole.png");
        std::unique_ptr<basalt::IxaImage> whole = Save(job, 1, "whole1.png");
        ASSERT_NE(whole, nullptr);
        for (int threads : {2, 8}) {
            std::unique_ptr<basalt::IxaImage> other = Save(job, threads, "whole" + std::to_string(threads) + ".png");
            ASSERT_NE(other, nullptr);
            ASSERT_EQ(other->GetHeight(), whole->GetHeight());
            for (int y = 0; y < whole->GetHeight(); ++y)
                ASSERT_EQ(0, std::memcmp(other->GetRow(y), whole->GetRow(y), size_t(whole->GetWidth()) * 3))
                    << threads << " threads, row " << y;
        }

        SetProcessingPreferences({3, 3, 1, 1});
        // And along the right and bottom edges.
        const int w = whole->GetWidth(), h = whole->GetHeight();
        std::vector<basalt::Rect> regions = scale.regions;
        if (w > 140 && h > 100) {
            regions.push_back({w - 70, h / 2 + 3, 70, 37});
            regions.push_back({w / 2 + 13, h - 41, 55, 41});
        }
        Difference all;
        for (const basalt::Rect& r : regions) {
            ASSERT_LE(r.x + r.width, whole->GetWidth());
            ASSERT_LE(r.y + r.height, whole->GetHeight());
            all.Add(RenderView(job, r, *whole));
        }
        std::printf("[ region ] %s grain %g scale %g: mean %.3f max %d\n", GetParam().key, GetParam().grain,
                    scale.factor, all.Mean(), all.largest);
    }
}

// On a small output two views can share the region the method computes
// (each view grown by the margin covers the whole output), while each
// keeps only its own rows: rows one view never held must not reach the
// other through the preview cache.
TEST_P(RegionRender, ViewsSharingARenderedRegionEachShowTheirOwnPixels)
{
    const double scale = 40.0 / GetParam().sourceWidth;
    FilterDoc* job = Job(scale, "whole.png");
    std::unique_ptr<basalt::IxaImage> whole = Save(job, 1, "whole1.png");
    ASSERT_NE(whole, nullptr);
    ASSERT_LE(whole->GetWidth(), 2 * RegionResizer::kMargin);
    SetProcessingPreferences({3, 3, 1, 1});
    for (const basalt::Rect& r : {basalt::Rect{5, 7, 31, 15}, basalt::Rect{0, 0, 17, 13}, basalt::Rect{5, 7, 31, 15}})
        RenderView(job, r, *whole);
}

INSTANTIATE_TEST_SUITE_P(Methods, RegionRender, testing::ValuesIn(kMethods), CaseName);

// The preview as the program shows it: a photo of 600 x 400 pixels decoded
// from a PNG file, enlarged four and two times and rendered view by view
// into the navigator's display format, shows the saved file's pixels at the
// corners, in the middle, at odd offsets and along the edges.
class PhotoPreview : public RegionRenderTest, public testing::WithParamInterface<const char*> {};

TEST_P(PhotoPreview, ViewsEqualTheSavedOutput)
{
    // The ladybird on its stem, with leaves and flowers around it.
    const PhotoPart photo{600, 400, 300, 0};
    for (double factor : {4.0, 2.0}) {
        SCOPED_TRACE(factor);
        FilterDoc* job = Job(GetParam(), -1, photo, factor, "whole.png");
        const std::unique_ptr<basalt::IxaImage> whole = Save(job, 2, "whole.png");
        ASSERT_NE(whole, nullptr);
        const int w = whole->GetWidth(), h = whole->GetHeight();
        // Views at the four corners, in the middle, at odd offsets, and along
        // the right and bottom edges.
        const int vw = 200, vh = 150;
        const basalt::Rect views[] = {
            {0, 0, vw, vh},
            {w - vw, 0, vw, vh},
            {0, h - vh, vw, vh},
            {w - vw, h - vh, vw, vh},
            {(w - vw) / 2, (h - vh) / 2, vw, vh},
            {w / 3 + 7, h / 3 + 5, vw - 3, vh - 1},
            {w - 97, h / 2 - 11, 97, vh},
            {w / 2 + 13, h - 61, vw + 1, 61},
        };
        SetProcessingPreferences({2, 2, 1, 1});
        Difference all;
        for (const basalt::Rect& r : views)
            all.Add(RenderView(job, r, *whole));
        std::printf("[ preview ] %s scale %g: mean %.3f max %d\n", GetParam(), factor, all.Mean(), all.largest);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, PhotoPreview,
                         testing::Values("lattixmax", "lattixxl", "lattix", "lanczos", "bicubic", "bspline",
                                         "catmullrom", "mitchell", "bell", "hermite", "bilinear", "nn"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
