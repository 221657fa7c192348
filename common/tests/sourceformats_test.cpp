// One photo stored by another program as PNG, TIFF, BMP and TGA, with
// 16-bit samples and with an opaque alpha channel, and enlarged through the
// job command line as a batch item is run: every source gives the same
// output pixels, for every method. The decoders hand the engine the samples
// in different orders (PNG, BMP and TGA blue first, TIFF red first), so a
// method that takes the place of red and blue from the wrong part of the
// pixel format shows here as an output that depends on the source's format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "basalt/image.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "support/convertedphoto.h"
#include "support/enginerun.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "support/testphoto.h"

namespace {

// The ladybird's head: fine detail in strong colours, where red and blue
// weigh differently. Big enough for Lattix Max's detail to show, small
// enough for the whole table to stay quick under the sanitizers.
constexpr int kWidth = 160, kHeight = 120, kLeft = 520, kTop = 60;

const char* const kMethods[] = {"lattixmax",  "lattixxl", "lattix", "lanczos", "bicubic",  "bspline",
                                "catmullrom", "mitchell", "bell",   "hermite", "bilinear", "nn"};

struct Source {
    const char* name;
    bool alpha;
    commontest::ConvertedFile as;
};

// The first is the one the others are held against. The 16-bit files hold
// each level x 257, which is how the engine widens 8-bit samples, so they
// give the 8-bit files' output samples at 16 bits.
const Source kSources[] = {
    {"photo.png", false, {"PNG24", false, {}}},
    {"photo.tif", false, {"TIFF", false, {"-compress", "none"}}},
    {"photo.bmp", false, {"BMP3", false, {}}},
    // Said to run from the top: the converter writes its rows top first
    // even where its header says the file starts at the bottom.
    {"photo.tga", false, {"TGA", false, {"-orient", "TopLeft", "-compress", "none"}}},
    {"photo16.png", false, {"PNG48", true, {}}},
    {"photo16.tif", false, {"TIFF", true, {"-compress", "none"}}},
    {"photoalpha.png", true, {"PNG32", false, {}}},
    {"photoalpha.tif", true, {"TIFF", false, {"-alpha", "opaque", "-compress", "none"}}},
};

// The sources, written once for the whole program.
struct SourceFolder {
    testhome::TempDir dir{"tarvex-sources"};
    std::vector<uint8_t> levels = commontest::PhotoLevels(kWidth, kHeight, kLeft, kTop);
    std::string error;

    SourceFolder()
    {
        for (const Source& s : kSources) {
            std::string messages;
            if (!commontest::WriteConverted(levels, kWidth, kHeight, s.as, dir.Path(s.name), messages))
                error += messages + "\n";
        }
    }
    std::string Path(const Source& s) const { return dir.Path(s.name); }
};

const SourceFolder& Sources()
{
    static const SourceFolder folder;
    return folder;
}

// A written file's pixels as 8-bit levels, bytes R, G, B; 16-bit samples
// narrowed as the engine narrows its output, so that a 16-bit output and an
// 8-bit one of the same samples read the same.
std::vector<uint8_t> Levels(const std::string& path, int& width, int& height)
{
    const std::unique_ptr<basalt::IxaImage> image = DecodeFileRgb8(path);
    if (!image || !image->HasPixels())
        return {};
    width = image->GetWidth();
    height = image->GetHeight();
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> levels(rowBytes * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(levels.data() + rowBytes * y, image->GetRow(y), rowBytes);
    return levels;
}

struct Difference {
    int pixels = 0;
    int largest = 0;
};

Difference Compare(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
    Difference d;
    if (got == want)
        return d;
    for (size_t p = 0; p + 2 < std::min(got.size(), want.size()); p += 3) {
        int e = 0;
        for (size_t c = 0; c < 3; ++c)
            e = std::max(e, std::abs(int(got[p + c]) - int(want[p + c])));
        d.pixels += e > 0;
        d.largest = std::max(d.largest, e);
    }
    return d;
}

class SourceFormats : public commontest::ResizeRunTest, public testing::WithParamInterface<const char*> {
protected:
    // The source enlarged by percent through a job command line, run as a
    // batch item is: read into a fresh job, then saved on a worker thread.
    // Returns the output's levels.
    std::vector<uint8_t> Enlarge(const Source& source, const std::string& percent, int& width, int& height)
    {
        const std::string output = std::string(GetParam()) + "-" + percent + "-" + source.name + ".png";
        const wxString line = wxString::Format("-i \"%s\" -w %s%% -m %s -f png -o \"%s\" -d \"%s\" -ow",
                                               wxString::FromUTF8(Sources().Path(source)), percent, GetParam(),
                                               wxString::FromUTF8(output), wxString::FromUTF8(f.dir.Path()));
        FilterDoc* job = f.NewJob();
        int parsed;
        {
            wxLogNull quiet;
            parsed = job->ParseCommandLine(line, wxPATH_UNIX);
        }
        EXPECT_EQ(parsed, 0) << line;
        EXPECT_TRUE(job->GetImage().IsOk()) << line;
        job->SettingsChanged();
        ResizeSaveBase run(true);
        run.Start(job, true);
        run.Wait();
        EXPECT_TRUE(run.GetResult()) << line;
        return Levels(f.dir.Path(output), width, height);
    }
};

TEST_P(SourceFormats, EverySourceOfTheSamePixelsGivesTheSameEnlargement)
{
    ASSERT_TRUE(Sources().error.empty()) << Sources().error;
    for (const char* percent : {"200", "235"}) {
        int width = 0, height = 0;
        const std::vector<uint8_t> reference = Enlarge(kSources[0], percent, width, height);
        ASSERT_FALSE(reference.empty()) << kSources[0].name << " at " << percent << " %";
        EXPECT_EQ(width, kWidth * std::atoi(percent) / 100);
        for (const Source& source : kSources) {
            if (&source == &kSources[0])
                continue;
            int w = 0, h = 0;
            const std::vector<uint8_t> got = Enlarge(source, percent, w, h);
            ASSERT_EQ(w, width) << source.name;
            ASSERT_EQ(h, height) << source.name;
            const Difference d = Compare(got, reference);
            EXPECT_EQ(d.pixels, 0) << GetParam() << " at " << percent << " %, " << source.name << " against "
                                   << kSources[0].name << ": pixels that differ (of " << width * height
                                   << "), by up to " << d.largest << " levels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, SourceFormats, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The table's premise: each source holds the photo's levels, in the sample
// depth and with the alpha channel it was written with, and the decoders
// hand over some of them red first and some blue first; with one order only
// the table would compare like with like.
TEST(SourceFiles, HoldThePhotoLevelsInBothChannelOrders)
{
    commontest::EnsureToolkit();
    commontest::RegisterCodecsOnce();
    ASSERT_TRUE(Sources().error.empty()) << Sources().error;
    std::vector<std::string> redFirst, blueFirst;
    for (const Source& source : kSources) {
        const std::string path = Sources().Path(source);
        const std::unique_ptr<basalt::IxaImage> native = DecodeFile(path);
        ASSERT_NE(native, nullptr) << source.name;
        EXPECT_EQ(native->GetFormat().GetBitsPerChannel(), source.as.deep ? 16u : 8u) << source.name;
        EXPECT_EQ(native->GetFormat().HasAlpha(), source.alpha) << source.name;
        int width = 0, height = 0;
        const std::vector<uint8_t> levels = Levels(path, width, height);
        EXPECT_EQ(width, kWidth) << source.name;
        EXPECT_EQ(height, kHeight) << source.name;
        EXPECT_EQ(Compare(levels, Sources().levels).pixels, 0) << source.name;
        EXPECT_EQ(levels.size(), Sources().levels.size()) << source.name;
        std::printf("[ source ] %s decodes as format %u\n", source.name, native->GetFormat().GetKey());
        const int red = native->GetFormat().GetColorSlot(0), blue = native->GetFormat().GetColorSlot(2);
        ASSERT_TRUE(red >= 0 && blue >= 0) << source.name << " decodes to a format without red and blue samples";
        (red < blue ? redFirst : blueFirst).push_back(source.name);
    }
    EXPECT_FALSE(redFirst.empty()) << "no source decodes red first";
    EXPECT_FALSE(blueFirst.empty()) << "no source decodes blue first";
}

}  // namespace
