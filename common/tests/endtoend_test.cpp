// Real photographs through whole resize runs: every method into every
// writable format, with the metadata and colour profile read back by the
// exiv2 tool; and runs on real photos that fail half-way (a user's stop, a
// full disk, an encoder that refuses the output), which must leave an
// existing target as it was and no ".part" file behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <sys/mount.h>
#include <sys/resource.h>
#include <vector>

#include <wx/filename.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/image.h"
#include "basalt/imagerect.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "common/tximage.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageloader.h"
#include "imagecodec/scanline.h"
#include "support/enginerun.h"
#include "support/exivtool.h"
#include "support/logcapture.h"
#include "support/runprogram.h"
#include "support/testphoto.h"

namespace fs = std::filesystem;
using commontest::MethodIndex;
using commontest::ToolMetadata;

namespace {

// ---------------------------------------------------------------- photos

struct Photo {
    const char* name;
    const char* path;
    // Part of the source that is resized (pixels); width 0: the whole photo.
    basalt::Rect crop;
    // A smaller part for the processing-library methods, which cost more.
    basalt::Rect smallCrop;
    // How far an output row's mean colour may lie from its source row's
    // (levels of 255); sharpening rings at hard edges.
    double rowTolerance;
};

// Camera JPEGs from Debian packages: a phone photo with GPS, an
// interoperability directory and a thumbnail; a camera photo with a maker
// note, an Orientation stored as a signed long (which a TIFF output does
// not take over) and a JPEG comment; a press photo with IPTC, XMP, an
// Adobe RGB profile, a thumbnail and a test chart with hard colour edges.
const Photo kPhotos[] = {
    {"PhoneCamera", "/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg", {1400, 1900, 300, 300},
     {1500, 2000, 96, 96}, 16},
    {"CameraMakerNote", "/usr/libexec/installed-tests/gdk-pixbuf/bug143608-comment.jpg", {170, 114, 300, 200},
     {270, 180, 96, 64}, 16},
    {"PressPhoto", "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg", {0, 0, 0, 0},
     {50, 40, 100, 72}, 50},
};

const char* const kMethods[] = {"lattixmax", "lattixxl", "lattix",  "lanczos", "bicubic", "bspline",
                                "catmullrom", "mitchell", "bell",    "hermite", "bilinear", "nn"};

bool RunsInTheProcessingLibrary(const std::string& key)
{
    return key == "lattixxl" || key == "lattixmax";
}

struct ChannelMeans {
    double c[3] = {0, 0, 0};
};

ChannelMeans MeansOf(const basalt::IxaImage& image, const basalt::Rect& area)
{
    ChannelMeans m;
    double count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint8_t* row = image.GetRow(y);
        for (int x = area.x; x < area.x + area.width; ++x, ++count)
            for (int k = 0; k < 3; ++k)
                m.c[k] += row[x * 3 + k];
    }
    for (double& v : m.c)
        v /= count;
    return m;
}

// How far the mean colour of an output row lies from the source row it
// comes from, at worst over the output; a neighbouring source row may stand
// in, as methods place an enlarged row up to a pixel apart. A row the method
// left unwritten, or a strip placed at the wrong height, stands out.
double LargestRowDifference(const basalt::IxaImage& source, const basalt::Rect& area, const basalt::IxaImage& out)
{
    double largest = 0;
    for (int y = 0; y < out.GetHeight(); ++y) {
        const int sy = area.y + int((y + 0.5) * area.height / out.GetHeight());
        const ChannelMeans got = MeansOf(out, basalt::Rect(0, y, out.GetWidth(), 1));
        double nearest = 1e9;
        for (int r = std::max(area.y, sy - 1); r <= std::min(area.y + area.height - 1, sy + 1); ++r) {
            const ChannelMeans want = MeansOf(source, basalt::Rect(area.x, r, area.width, 1));
            double difference = 0;
            for (int k = 0; k < 3; ++k)
                difference = std::max(difference, std::abs(want.c[k] - got.c[k]));
            nearest = std::min(nearest, difference);
        }
        largest = std::max(largest, nearest);
    }
    return largest;
}

// Source measurements shared by the cases of one photo.
struct SourceFacts {
    ToolMetadata metadata;
    std::unique_ptr<basalt::IxaImage> pixels;
};

const SourceFacts& FactsOf(const Photo& photo)
{
    static std::map<std::string, SourceFacts> facts;
    auto it = facts.find(photo.path);
    if (it == facts.end()) {
        SourceFacts f;
        commontest::ReadWithExivTool(photo.path, f.metadata);
        f.pixels = DecodeFileRgb8(photo.path);
        it = facts.emplace(photo.path, std::move(f)).first;
    }
    return it->second;
}

// ---------------------------------------------------------------- runs

// The save dialog's run without a dialog. It counts the output rows the
// method delivers; with stopAtRow set it holds the method when that row is
// about to be written until the owner has stopped the run, as a user's Stop
// half-way would.
class SaveRun : public ResizeSaveBase {
public:
    int stopAtRow = -1;
    std::atomic<int> rowsWritten{0};
    std::atomic<int> rowsAfterStop{0};

    codec::ScanLine* GetOutputScanLine(int32_t row) override
    {
        if (m_stopRequested.load())
            ++rowsAfterStop;
        if (row == stopAtRow) {
            m_reached.store(true);
            for (int waited = 0; waited < 30000 && !IsAborted(); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++rowsWritten;
        return ResizeSaveBase::GetOutputScanLine(row);
    }

    // Waits until the method holds at stopAtRow; false when the run ended
    // first or after 60 s.
    bool WaitForStopRow()
    {
        for (int waited = 0; waited < 60000 && !m_reached.load() && !IsFinished(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_reached.load();
    }
    void StopNow()
    {
        m_stopRequested.store(true);
        Abort();
    }

private:
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_stopRequested{false};
};

bool RunJob(FilterDoc* job, SaveRun& run, bool threaded)
{
    run.Start(job, threaded);
    run.Wait();
    return run.GetResult();
}

std::vector<std::string> FolderContents(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

class PhotoRuns : public commontest::ResizeRunTest {
protected:
    // A job on the photo, cropped to area (width 0: whole), scaled (twice
    // unless asked otherwise), written as folder/name in format. Null when
    // the photo is missing.
    FilterDoc* Job(const Photo& photo, const basalt::Rect& area, const std::string& method,
                   const std::string& folder, const std::string& name, const std::string& format,
                   double scale = 2.0)
    {
        FilterDoc* job = f.NewJob();
        if (!job->LoadImage(wxString::FromUTF8(photo.path), ""))
            return nullptr;
        if (area.width > 0) {
            basalt::ImageRect r;
            r.InitAbsolute(float(area.x), float(area.y), float(area.width), float(area.height));
            if (!job->Crop(r, false))
                return nullptr;
        }
        int w = 0, h = 0;
        job->GetImage().GetCroppedSize(w, h);
        job->SetMethodByIndex(MethodIndex(method));
        job->SetWidth(SU_PIXELS, std::round(w * scale));
        job->SetHeight(SU_PIXELS, std::round(h * scale));
        job->SetOutputFormat(wxString::FromUTF8(format));
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(folder), wxString::FromUTF8(name)));
        job->SetFileExistsAction(2);  // overwrite
        return job;
    }
};

// ---------------------------------------------------------------- metadata rules

struct FormatRule {
    const char* format;
    bool exif, iptc, xmp, comment, icc;
    // TIFF keeps only a fixed set of first-directory tags, as TIFF fields.
    bool tiffFields;
};

const FormatRule kFormats[] = {
    {"jpg", true, true, true, true, true, false},  {"tif", true, true, true, false, true, true},
    {"png", false, false, false, false, true, false}, {"tga", false, false, false, false, false, false},
    {"bmp", false, false, false, false, false, false},
};

// First-directory tags a TIFF output takes from the source's Exif data, each
// only when the source stores it with the type the Exif standard gives it.
struct TiffField {
    const char* key;
    const char* type;
};
const TiffField kTiffFields[] = {
    {"Exif.Image.ImageDescription", "Ascii"},         {"Exif.Image.Make", "Ascii"},
    {"Exif.Image.Model", "Ascii"},                    {"Exif.Image.Software", "Ascii"},
    {"Exif.Image.DateTime", "Ascii"},                 {"Exif.Image.Artist", "Ascii"},
    {"Exif.Image.Copyright", "Ascii"},                {"Exif.Image.Orientation", "Short"},
    {"Exif.Image.WhitePoint", "Rational"},            {"Exif.Image.PrimaryChromaticities", "Rational"},
    {"Exif.Image.YCbCrCoefficients", "Rational"},     {"Exif.Image.ReferenceBlackWhite", "Rational"},
};

bool IsTiffField(const std::string& key, const ToolMetadata& source)
{
    const auto type = source.types.find(key);
    for (const TiffField& field : kTiffFields)
        if (key == field.key)
            return type != source.types.end() && type->second == field.type;
    return false;
}

// Entries whose values legitimately change on the way: rewritten for the
// output, or offsets into the file.
bool IsRewritten(const std::string& key)
{
    static const char* const keys[] = {
        "Exif.Image.XResolution",      "Exif.Image.YResolution",      "Exif.Image.ResolutionUnit",
        "Exif.Photo.PixelXDimension",  "Exif.Photo.PixelYDimension",  "Exif.Image.ExifTag",
        "Exif.Image.GPSTag",           "Exif.Photo.InteroperabilityTag", "Exif.MakerNote.Offset",
        "Xmp.tiff.XResolution",        "Xmp.tiff.YResolution",        "Xmp.tiff.ResolutionUnit",
        "Xmp.exif.PixelXDimension",    "Xmp.exif.PixelYDimension",
        // A maker note is laid out again in the output's byte order.
        "Exif.Photo.MakerNote",        "Exif.MakerNote.ByteOrder",
    };
    for (const char* k : keys)
        if (key == k)
            return true;
    return key.rfind("Exif.Thumbnail.", 0) == 0;
}

// Whether a source Exif entry is expected in the output under the rule.
bool ExifCarried(const std::string& key, const ToolMetadata& source, const FormatRule& rule)
{
    if (!rule.tiffFields || key.rfind("Exif.Image.", 0) != 0)
        return true;
    return IsTiffField(key, source);
}

// Values for a failure message, long binary values cut short.
std::string Shown(const std::vector<std::string>& values)
{
    std::string text = "{";
    for (const std::string& v : values)
        text += " \"" + (v.size() > 60 ? v.substr(0, 60) + "..." : v) + "\"";
    return text + " }";
}

#define EXPECT_SAME_VALUES(out, source, key)                                                             \
    EXPECT_TRUE((out).Values(key) == (source).Values(key))                                              \
        << (key) << ": written " << Shown((out).Values(key)) << ", source " << Shown((source).Values(key))

struct Output {
    int width = 0, height = 0;
    double dpi = 0;
};

void ExpectCarried(const ToolMetadata& source, const ToolMetadata& out, const FormatRule& rule, const Output& o,
                   const std::string& where)
{
    SCOPED_TRACE(where);
    const auto ExpectNone = [&](const char* prefix) {
        EXPECT_TRUE(out.KeysWithPrefix(prefix).empty()) << prefix << " entries written, e.g. "
                                                        << out.KeysWithPrefix(prefix).front();
    };
    if (rule.icc) {
        EXPECT_TRUE(out.iccProfile == source.iccProfile)
            << "profile of " << out.iccProfile.size() << " bytes, source " << source.iccProfile.size();
    } else {
        EXPECT_TRUE(out.iccProfile.empty());
    }
    if (rule.comment) {
        EXPECT_EQ(out.comment, source.comment);
    } else {
        EXPECT_TRUE(out.comment.empty()) << out.comment;
    }

    if (!rule.exif) {
        ExpectNone("Exif.");
    } else {
        ExpectNone("Exif.Thumbnail.");
        for (const char* key : {"Exif.Image.XResolution", "Exif.Image.YResolution"}) {
            ASSERT_TRUE(out.Has(key)) << key;
            EXPECT_NEAR(commontest::ParseRational(out.Values(key)[0]), o.dpi, 1e-3) << key;
            if (!rule.tiffFields) {  // written by the metadata library as given
                EXPECT_EQ(out.Values(key)[0], std::to_string(int64_t(o.dpi * 10000)) + "/10000") << key;
            }
        }
        EXPECT_EQ(out.Values("Exif.Image.ResolutionUnit"), std::vector<std::string>{"2"});
        for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{
                 {"Exif.Photo.PixelXDimension", o.width}, {"Exif.Photo.PixelYDimension", o.height}}) {
            if (source.Has(key)) {
                EXPECT_EQ(out.Values(key), std::vector<std::string>{std::to_string(value)}) << key;
            } else {
                EXPECT_FALSE(out.Has(key)) << key;
            }
        }
        for (const std::string& key : source.KeysWithPrefix("Exif.")) {
            if (IsRewritten(key))
                continue;
            if (ExifCarried(key, source, rule)) {
                EXPECT_SAME_VALUES(out, source, key);
            } else {
                EXPECT_FALSE(out.Has(key) && out.Values(key) == source.Values(key))
                    << key << " is not a field a TIFF output takes over";
            }
        }
    }

    if (!rule.iptc) {
        ExpectNone("Iptc.");
    } else {
        for (const std::string& key : source.KeysWithPrefix("Iptc."))
            EXPECT_SAME_VALUES(out, source, key);
        EXPECT_EQ(out.KeysWithPrefix("Iptc."), source.KeysWithPrefix("Iptc."));
    }

    if (!rule.xmp) {
        ExpectNone("Xmp.");
    } else {
        for (const std::string& key : source.KeysWithPrefix("Xmp.")) {
            if (!IsRewritten(key)) {
                EXPECT_SAME_VALUES(out, source, key);
            }
        }
        const auto expectXmp = [&](const char* key, const std::string& value) {
            if (source.Has(key)) {
                EXPECT_EQ(out.Values(key), std::vector<std::string>{value}) << key;
            } else {
                EXPECT_FALSE(out.Has(key)) << key;
            }
        };
        expectXmp("Xmp.exif.PixelXDimension", std::to_string(o.width));
        expectXmp("Xmp.exif.PixelYDimension", std::to_string(o.height));
        expectXmp("Xmp.tiff.ResolutionUnit", "2");
    }
}

}  // namespace

// ---------------------------------------------------------------- every method, every format

class EveryMethodOnPhotos : public PhotoRuns,
                            public ::testing::WithParamInterface<std::tuple<int, const char*>> {};

TEST_P(EveryMethodOnPhotos, WritesTheRequestedSizeWithItsMetadataInEveryFormat)
{
    const Photo& photo = kPhotos[std::get<0>(GetParam())];
    const std::string method = std::get<1>(GetParam());
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    if (!commontest::ExivToolAvailable())
        FAIL() << "the exiv2 tool is missing (scripts/install-deps.sh --tests installs it)";
    const SourceFacts& source = FactsOf(photo);
    ASSERT_TRUE(source.pixels) << photo.path;
    ASSERT_TRUE(source.metadata.Has("Exif.Image.XResolution")) << "the tool did not read " << photo.path;

    const basalt::Rect area = RunsInTheProcessingLibrary(method) ? photo.smallCrop : photo.crop;
    const basalt::Rect sourceArea = area.width > 0 ? area
                                                   : basalt::Rect(0, 0, source.pixels->GetWidth(),
                                                                  source.pixels->GetHeight());
    const ChannelMeans sourceMeans = MeansOf(*source.pixels, sourceArea);
    const std::string folder = f.dir.Root().string();

    for (size_t i = 0; i < std::size(kFormats); ++i) {
        const FormatRule& rule = kFormats[i];
        const std::string where = method + " to " + rule.format;
        const std::string name = std::string("out.") + rule.format;
        FilterDoc* job = Job(photo, area, method, folder, name, rule.format);
        ASSERT_NE(job, nullptr) << where;
        Output o;
        unsigned w = 0, h = 0;
        job->GetOutputPixelDimensions(w, h);
        o.width = int(w);
        o.height = int(h);
        job->GetOutputResolution(&o.dpi, SU_DPI);
        EXPECT_EQ(o.width, 2 * sourceArea.width) << where;
        EXPECT_EQ(o.height, 2 * sourceArea.height) << where;

        SaveRun run;
        commontest::LogCapture log;
        const bool ok = RunJob(job, run, i % 2 == 0);  // threaded and inline runs
        ASSERT_TRUE(ok) << where << ": " << log.Joined();
        EXPECT_TRUE(log.records.empty()) << where << ": " << log.Joined();
        EXPECT_EQ(FolderContents(folder), std::vector<std::string>{name}) << where;

        const std::unique_ptr<basalt::IxaImage> result = DecodeFileRgb8(f.dir.Path(name));
        ASSERT_TRUE(result) << where;
        EXPECT_EQ(result->GetWidth(), o.width) << where;
        EXPECT_EQ(result->GetHeight(), o.height) << where;
        // Enlarging keeps the picture's overall colour: a swapped channel,
        // an unwritten band or a shifted level shows in the means.
        const ChannelMeans outMeans = MeansOf(*result, basalt::Rect(0, 0, o.width, o.height));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(outMeans.c[k], sourceMeans.c[k], 4.0) << where << " channel " << k;
        EXPECT_LT(LargestRowDifference(*source.pixels, sourceArea, *result), photo.rowTolerance) << where;

        ToolMetadata written;
        ASSERT_TRUE(commontest::ReadWithExivTool(f.dir.Path(name), written)) << where;
        ExpectCarried(source.metadata, written, rule, o, where);
        fs::remove(f.dir.Path(name));
    }
}

class OddScales : public PhotoRuns, public ::testing::WithParamInterface<const char*> {};

// Sizes that are no multiple of the source's: the last strip, block or
// row of a method comes out at the requested size and in its place.
TEST_P(OddScales, GiveTheRequestedSizeWithEveryRowInPlace)
{
    const Photo& photo = kPhotos[1];
    const std::string method = GetParam();
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    const std::unique_ptr<basalt::IxaImage> source = DecodeFileRgb8(photo.path);
    ASSERT_TRUE(source);
    const basalt::Rect area = RunsInTheProcessingLibrary(method) ? photo.smallCrop : photo.crop;
    const std::string folder = f.dir.Root().string();
    for (double scale : {2.37, 0.523}) {
        const std::string where = method + " at " + std::to_string(scale);
        FilterDoc* job = Job(photo, area, method, folder, "out.png", "png", scale);
        ASSERT_NE(job, nullptr) << where;
        SaveRun run;
        commontest::LogCapture log;
        ASSERT_TRUE(RunJob(job, run, true)) << where << ": " << log.Joined();
        const std::unique_ptr<basalt::IxaImage> result = DecodeFileRgb8(f.dir.Path("out.png"));
        ASSERT_TRUE(result) << where;
        EXPECT_EQ(result->GetWidth(), std::lround(area.width * scale)) << where;
        EXPECT_EQ(result->GetHeight(), std::lround(area.height * scale)) << where;
        EXPECT_LT(LargestRowDifference(*source, area, *result), photo.rowTolerance) << where;
        fs::remove(f.dir.Path("out.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, OddScales, ::testing::ValuesIn(kMethods));

INSTANTIATE_TEST_SUITE_P(Photos, EveryMethodOnPhotos,
                         ::testing::Combine(::testing::Range(0, int(std::size(kPhotos))),
                                            ::testing::ValuesIn(kMethods)),
                         [](const ::testing::TestParamInfo<std::tuple<int, const char*>>& info) {
                             return std::string(kPhotos[std::get<0>(info.param)].name) + "_" +
                                    std::get<1>(info.param);
                         });

// ---------------------------------------------------------------- runs that fail half-way

namespace {

const char* const kOriginal = "the photographer's original";

// What a failed run must leave: the run reports failure, the existing
// target keeps every byte, and the folder holds nothing else (no ".part").
void ExpectUntouched(bool result, const std::string& folder, const std::string& target, const std::string& where)
{
    EXPECT_FALSE(result) << where;
    const std::string kept = commontest::ReadWholeFile(folder + "/" + target);
    EXPECT_TRUE(kept == kOriginal) << where << ": the target now holds " << kept.size() << " bytes";
    EXPECT_EQ(FolderContents(folder), std::vector<std::string>{target}) << where;
}

}  // namespace

class StopHalfWay : public PhotoRuns, public ::testing::WithParamInterface<const char*> {};

// Every method asks the run whether to stop at least once per row or
// block: stopped while half the output is written, the run fails, keeps
// the target and leaves no ".part"; the method ends without delivering the
// rest.
TEST_P(StopHalfWay, LeavesTheTargetAsItWasAndStopsTheMethod)
{
    const Photo& photo = kPhotos[0];
    const std::string method = GetParam();
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    const std::string folder = f.dir.Root().string();
    WriteText(f.dir.Path("photo.jpg"), kOriginal);
    // The full crop for every method: 600 output rows leave the slower
    // methods plenty of work when the stop comes.
    const basalt::Rect area = photo.crop;
    FilterDoc* job = Job(photo, area, method, folder, "photo.jpg", "jpg");
    ASSERT_NE(job, nullptr);
    const int height = 2 * area.height;

    SaveRun run;
    run.stopAtRow = height / 2;
    commontest::LogCapture log;
    run.Start(job, true);
    ASSERT_TRUE(run.WaitForStopRow()) << "the run ended before row " << height / 2;
    run.StopNow();
    ExpectUntouched(run.GetResult(), folder, "photo.jpg", method);
    // The processing library's workers learn of a stop at the manager's
    // next poll (every 100 ms) and may finish the rows in hand; Lattix XL
    // renders the rest of this image within that time, so only the slower
    // methods are held to stopping early here.
    if (method != "lattixxl") {
        EXPECT_LT(run.rowsWritten.load(), height) << "the method wrote every row after the stop";
    }
    RecordProperty("rowsAfterStop", run.rowsAfterStop.load());
}

INSTANTIATE_TEST_SUITE_P(Methods, StopHalfWay, ::testing::ValuesIn(kMethods));

namespace {

// Writes beyond the given size fail with EFBIG while this lives, in every
// thread of the process; the signal the kernel sends then is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

// A file system of a few pages mounted over a folder (needs the right to
// mount); unmounted again with everything on it.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : m_folder(folder)
    {
        fs::create_directory(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=32k") == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount(m_folder.c_str());
    }
    bool IsMounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// Collects what the codecs report through the process-wide callbacks
// while it lives; a disk-full question is answered with "do not retry".
class CodecReports {
public:
    CodecReports()
    {
        Messages().clear();
        m_error = codec::GetCodecErrorCallback();
        m_diskFull = codec::GetCodecDiskFullCallback();
        codec::SetCodecErrorCallback([](const char* text) { Add(text); });
        codec::SetCodecDiskFullCallback([](const char* text) {
            Add(text);
            return false;
        });
    }
    ~CodecReports()
    {
        codec::SetCodecErrorCallback(m_error);
        codec::SetCodecDiskFullCallback(m_diskFull);
    }
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Messages();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Add(const char* text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().push_back(text ? text : "");
    }
    codec::CodecMessageCallback m_error;
    codec::CodecDiskFullCallbackType m_diskFull;
};

struct DiskCase {
    const char* format;
    bool smallFileSystem;  // else a file-size limit
};

std::string DiskCaseName(const ::testing::TestParamInfo<DiskCase>& info)
{
    return std::string(info.param.format) + (info.param.smallFileSystem ? "_SmallFileSystem" : "_FileSizeLimit");
}

const DiskCase kDiskCases[] = {
    {"jpg", true}, {"png", true}, {"tif", true}, {"tga", true}, {"bmp", true},
    {"jpg", false}, {"png", false}, {"tif", false}, {"tga", false}, {"bmp", false},
};

}  // namespace

class FullDisk : public PhotoRuns, public ::testing::WithParamInterface<DiskCase> {};

// The disk fills while the encoder writes the pixels: the run fails with a
// message and the photographer's file is kept.
TEST_P(FullDisk, LeavesTheTargetAsItWas)
{
    const Photo& photo = kPhotos[0];
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    const DiskCase& c = GetParam();
    const std::string folder = f.dir.Path("disk");
    SmallFileSystem small(folder);
    if (c.smallFileSystem && !small.IsMounted())
        GTEST_SKIP() << "cannot mount a small file system here; the file-size-limit cases cover this";
    const std::string target = std::string("photo.") + c.format;
    WriteText(folder + "/" + target, kOriginal);
    // 1200 x 1200 pixels, far more than the 32 KiB that fit.
    FilterDoc* job = Job(photo, {1200, 1700, 600, 600}, "bilinear", folder, target, c.format);
    ASSERT_NE(job, nullptr);

    SaveRun run;
    commontest::LogCapture log;
    CodecReports reports;
    bool result = true;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (!c.smallFileSystem) {
            limit = std::make_unique<FileSizeLimit>(32 * 1024);
            ASSERT_TRUE(limit->IsSet());
        }
        result = RunJob(job, run, true);
    }
    ExpectUntouched(result, folder, target, c.format);
    EXPECT_FALSE(reports.Get().empty() && log.records.empty()) << "the failure was not reported";
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk, ::testing::ValuesIn(kDiskCases), DiskCaseName);

// An encoder that refuses the output when it opens: nothing is written and
// the existing target stays.
TEST_F(PhotoRuns, AnEncoderThatRefusesTheSizeLeavesTheTargetAsItWas)
{
    const Photo& photo = kPhotos[2];
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    struct Case {
        const char* format;
        int width;
    };
    // JPEG files hold at most 65500 pixels a side, TGA files 65535.
    const Case cases[] = {{"jpg", 65501}, {"tga", 65536}};
    const std::string folder = f.dir.Root().string();
    // The job's own limit would keep the size below what the encoders refuse.
    struct LimitGuard {
        int previous = GetMaxPixelDimension();
        ~LimitGuard() { SetMaxPixelDimension(previous); }
    } guard;
    SetMaxPixelDimension(100000);
    for (const Case& c : cases) {
        const std::string target = std::string("photo.") + c.format;
        WriteText(f.dir.Path(target), kOriginal);
        FilterDoc* job = Job(photo, {0, 0, 0, 0}, "nn", folder, target, c.format);
        ASSERT_NE(job, nullptr);
        job->SetWidth(SU_PIXELS, c.width);
        job->SetHeight(SU_PIXELS, 2);
        SaveRun run;
        commontest::LogCapture log;
        ExpectUntouched(RunJob(job, run, true), folder, target, c.format);
        EXPECT_EQ(run.rowsWritten.load(), 0) << c.format;
        fs::remove(f.dir.Path(target));
    }
}

// The Exif the outputs carry uses the types the Exif standard gives
// (ResolutionUnit SHORT, the pixel dimensions LONG): other readers drop
// signed ones. libtiff (through tiffinfo, which reads the Exif directory of
// a TIFF) and the exiv2 tool read both outputs without a warning.
TEST_F(PhotoRuns, ExifOfTheOutputsReadsBackWithoutTypeWarnings)
{
    const Photo& photo = kPhotos[0];
    const char* const tiffinfo = "/usr/bin/tiffinfo";
    if (!fs::exists(photo.path) || !fs::exists(tiffinfo) || !commontest::ExivToolAvailable())
        FAIL() << "photo, tiffinfo or exiv2 missing (scripts/install-deps.sh installs them)" << " (scripts/install-deps.sh --tests and the build provide it)";
    const std::string folder = f.dir.Root().string();
    for (const char* format : {"jpg", "tif"}) {
        const std::string name = std::string("out.") + format;
        FilterDoc* job = Job(photo, photo.smallCrop, "nn", folder, name, format);
        ASSERT_NE(job, nullptr);
        SaveRun run;
        commontest::LogCapture log;
        ASSERT_TRUE(RunJob(job, run, false)) << log.Joined();
        const std::string path = f.dir.Path(name);

        std::string printed;
        ASSERT_TRUE(commontest::RunProgram("/usr/bin/exiv2", {"-pt", path}, printed, true));
        EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Error"), std::string::npos) << printed;
        ToolMetadata written;
        ASSERT_TRUE(commontest::ReadWithExivTool(path, written));
        EXPECT_EQ(written.types["Exif.Image.ResolutionUnit"], "Short") << format;
        EXPECT_EQ(written.types["Exif.Photo.PixelXDimension"], "Long") << format;
        EXPECT_EQ(written.types["Exif.Photo.PixelYDimension"], "Long") << format;
        EXPECT_EQ(written.Values("Exif.Photo.PixelXDimension"), std::vector<std::string>{"192"}) << format;
        EXPECT_EQ(written.Values("Exif.Photo.PixelYDimension"), std::vector<std::string>{"192"}) << format;

        if (std::string(format) == "tif") {
            ASSERT_TRUE(commontest::RunProgram(tiffinfo, {path}, printed, true));
            EXPECT_NE(printed.find("EXIF directory"), std::string::npos) << printed;
            // (libtiff does not know the interoperability directory's tag and
            // says so; that is no type warning.)
            EXPECT_EQ(printed.find("Wrong data type"), std::string::npos) << printed;
            EXPECT_NE(printed.find("PixelXDimension: 192"), std::string::npos) << printed;
        }
    }
}

namespace {

// The JPEG without its Exif, XMP, IPTC and comment segments (the colour
// profile stays): what the encoder writes before the metadata step.
std::string WithoutMetadataSegments(const std::string& jpeg)
{
    std::string out = jpeg.substr(0, 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        if (marker == 0xDA)  // the scan runs to the end
            break;
        const size_t length = (size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]);
        if (marker != 0xE1 && marker != 0xED && marker != 0xFE)
            out += jpeg.substr(at, length + 2);
        at += length + 2;
    }
    return out + jpeg.substr(at);
}

}  // namespace

// The disk fills only when the metadata is added to the finished JPEG: the
// run either fails and keeps the target, or delivers a complete picture
// (without the metadata) - never a cut-off file in place of the original.
TEST_F(PhotoRuns, AFullDiskDuringTheMetadataStepNeverLeavesACutOffFile)
{
    const Photo& photo = kPhotos[2];
    if (!fs::exists(photo.path))
        FAIL() << photo.path << " is missing (scripts/install-deps.sh --tests installs it)";
    const std::string plain = f.dir.Path("plain.jpg");
    {
        const std::string stripped = WithoutMetadataSegments(commontest::ReadWholeFile(photo.path));
        WriteText(plain, stripped);
    }
    // The same pixels without and with metadata give the two sizes the
    // output passes through.
    const std::string reference = f.dir.Path("reference");
    fs::create_directory(reference);
    Photo plainPhoto = photo;
    plainPhoto.path = plain.c_str();
    const std::pair<const Photo*, const char*> sources[] = {{&plainPhoto, "plain.jpg"}, {&photo, "full.jpg"}};
    for (const auto& [from, name] : sources) {
        FilterDoc* job = Job(*from, {0, 0, 0, 0}, "bilinear", reference, name, "jpg");
        ASSERT_NE(job, nullptr) << name;
        SaveRun run;
        ASSERT_TRUE(RunJob(job, run, true)) << name;
    }
    const uintmax_t pixelsOnly = fs::file_size(reference + "/plain.jpg");
    const uintmax_t complete = fs::file_size(reference + "/full.jpg");
    ASSERT_GT(complete, pixelsOnly + 1024) << "the photo's metadata should take a few KiB";

    const std::string folder = f.dir.Path("disk");
    fs::create_directory(folder);
    WriteText(folder + "/photo.jpg", kOriginal);
    FilterDoc* job = Job(photo, {0, 0, 0, 0}, "bilinear", folder, "photo.jpg", "jpg");
    ASSERT_NE(job, nullptr);
    SaveRun run;
    commontest::LogCapture log;
    CodecReports reports;
    bool result = false;
    {
        FileSizeLimit limit((pixelsOnly + complete) / 2);
        ASSERT_TRUE(limit.IsSet());
        result = RunJob(job, run, true);
    }
    if (!result) {
        ExpectUntouched(result, folder, "photo.jpg", "failed run");
        return;
    }
    EXPECT_EQ(FolderContents(folder), std::vector<std::string>{"photo.jpg"});
    const std::string written = commontest::ReadWholeFile(folder + "/photo.jpg");
    ASSERT_GE(written.size(), 2u);
    EXPECT_TRUE(uint8_t(written[written.size() - 2]) == 0xFF && uint8_t(written.back()) == 0xD9)
        << "the JPEG that replaced the target is cut off after " << written.size() << " bytes";
    const std::unique_ptr<basalt::IxaImage> got = DecodeFileRgb8(folder + "/photo.jpg");
    const std::unique_ptr<basalt::IxaImage> want = DecodeFileRgb8(reference + "/full.jpg");
    ASSERT_TRUE(got && want);
    ASSERT_EQ(got->GetHeight(), want->GetHeight());
    int differentRows = 0;
    for (int y = 0; y < want->GetHeight(); ++y)
        differentRows += memcmp(got->GetRow(y), want->GetRow(y), size_t(want->GetWidth()) * 3) != 0;
    EXPECT_EQ(differentRows, 0) << "rows of the picture are missing";
}
