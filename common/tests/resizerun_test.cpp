#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/mount.h>
#include <unistd.h>

#include <wx/filename.h>

#include "basalt/file.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/outputformatcheck.h"
#include "common/resizesavebase.h"
#include "imagecodec/scanline.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/memcodec.h"
#include "support/enginerun.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"
#include "support/testphoto.h"

namespace fs = std::filesystem;
using commontest::MethodIndex;

namespace {

// The save dialog's run without a dialog; it can stop itself when a given
// output row is about to be written, as a user's Stop half-way would.
class SaveRun : public ResizeSaveBase {
public:
    int abortAtRow = -1;
    codec::ScanLine* GetOutputScanLine(int32_t row) override
    {
        if (row == abortAtRow)
            Abort();
        return ResizeSaveBase::GetOutputScanLine(row);
    }
};

// The job fixture registers the raw test codec the sources are written in.
class ResizeRun : public commontest::ResizeRunTest {
protected:
    // A 40 x 30 pattern source, resized to 52 x 39, into name in folder.
    // Lattix unless a method is given (the default method may be one that
    // does not resample yet).
    FilterDoc* Job(const std::string& folder, const std::string& name, const std::string& format, int method = -2)
    {
        if (method == -2)
            method = MethodIndex("lattix");
        FilterDoc* job = f.NewJob();
        rawcodec::WritePatternFile(f.dir.Path("src.trw"), 40, 30, basalt::PixelFormat(basalt::PixelFormatBgr24));
        EXPECT_TRUE(job->LoadImage(f.dir.Path("src.trw"), ""));
        job->SetMethodByIndex(method);
        job->SetWidth(SU_PIXELS, 52);
        job->SetHeight(SU_PIXELS, 39);
        job->SetOutputFormat(format);
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(folder), wxString::FromUTF8(name)));
        return job;
    }
    static bool NoPartLeft(const std::string& folder)
    {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".part")
                return false;
        return true;
    }
    static bool RunJob(FilterDoc* job, bool threaded = false, int abortAtRow = -1)
    {
        SaveRun run;
        run.abortAtRow = abortAtRow;
        run.Start(job, threaded);
        run.Wait();
        return run.GetResult();
    }
};

void ExpectSize(const std::string& path, int width, int height)
{
    std::unique_ptr<basalt::IxaImage> image = DecodeFile(path);
    ASSERT_NE(image, nullptr) << path;
    EXPECT_EQ(image->GetWidth(), width) << path;
    EXPECT_EQ(image->GetHeight(), height) << path;
}

}  // namespace

TEST_F(ResizeRun, EveryMethodGivesTheRequestedSizeInEveryFormat)
{
    const std::string folder = f.dir.Root().string();
    int tested = 0;
    for (int m = 0; m < Filter::GetMethodCount(); ++m) {
        const wxString key = Filter::GetMethod(m)->GetKey();
        ++tested;
        for (const char* format : {"bmp", "png", "jpg", "tif", "tga"}) {
            const std::string name = "out" + std::to_string(m) + "." + format;
            FilterDoc* job = Job(folder, name, format, m);
            EXPECT_TRUE(RunJob(job, m % 2 == 0)) << key << " " << format;
            ExpectSize(f.dir.Path(name), 52, 39);
        }
    }
    EXPECT_EQ(tested, 12);
    EXPECT_TRUE(NoPartLeft(folder));
}

namespace {

std::string Bytes(const std::string& path)
{
    return commontest::ReadWholeFile(path);
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

}  // namespace

TEST_F(ResizeRun, FailedRunsLeaveTheTargetUntouchedAndNoPart)
{
    struct Case {
        const char* what;
        bool threaded;
        int abortAtRow;
    };
    const Case cases[] = {{"aborted inline", false, 10}, {"aborted threaded", true, 20}, {"aborted at once", true, 0}};
    const std::string folder = f.dir.Root().string();
    for (const auto& c : cases) {
        for (const char* format : {"jpg", "bmp", "png"}) {
            const std::string name = std::string("photo.") + format;
            WriteText(f.dir.Path(name), "the photographer's original");
            FilterDoc* job = Job(folder, name, format);
            job->SetFileExistsAction(2);  // overwrite
            commontest::LogCapture log;
            EXPECT_FALSE(RunJob(job, c.threaded, c.abortAtRow)) << c.what << " " << format;
            EXPECT_EQ(Bytes(f.dir.Path(name)), "the photographer's original") << c.what << " " << format;
            EXPECT_TRUE(NoPartLeft(folder)) << c.what;
        }
    }
}

// A file beside the target that only looks like a temporary file never
// blocks a save and is never touched; a dead run's own leftover (the
// target's temporary name, its lock free) is cleared by the next run.
TEST_F(ResizeRun, LeftoverPartFilesNeverBlockASaveAndOnlyADeadRunsIsCleared)
{
    const std::string folder = f.dir.Root().string();
    WriteText(f.dir.Path("photo.jpg"), "original");
    const char* const kept = "photo.jpg.part";
    const char* const dead = "photo.jpg.a1B2c3.part";
    WriteText(f.dir.Path(kept), std::string("someone else's ") + kept);
    WriteText(f.dir.Path(dead), std::string("a killed run's ") + dead);
    for (int run = 0; run < 2; ++run) {
        FilterDoc* job = Job(folder, "photo.jpg", "jpg");
        job->SetFileExistsAction(2);
        commontest::LogCapture log;
        EXPECT_TRUE(RunJob(job, run == 1)) << log.Joined();
        ExpectSize(f.dir.Path("photo.jpg"), 52, 39);
        EXPECT_EQ(Bytes(f.dir.Path(kept)), std::string("someone else's ") + kept);
        EXPECT_FALSE(fs::exists(f.dir.Path(dead)));
    }
    // Nothing of the runs' own is left: only the target, the source and the look-alike.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(ResizeRun, AFolderThatCannotHoldTheOutputFailsWithAMessage)
{
    const std::string missing = f.dir.Path("no such folder");
    FilterDoc* job = Job(missing, "photo.png", "png");
    commontest::LogCapture log;
    EXPECT_FALSE(RunJob(job));
    EXPECT_FALSE(log.records.empty());
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ResizeRun, AFullDiskLeavesTheTargetUntouched)
{
    const std::string mount = f.dir.Path("small");
    fs::create_directory(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mount};
    const std::string target = mount + "/photo.bmp";
    WriteText(target, "original");
    // 52 x 39 x 3 is small: make the output big enough not to fit.
    FilterDoc* job = Job(mount, "photo.bmp", "bmp");
    job->SetWidth(SU_PIXELS, 400);
    job->SetHeight(SU_PIXELS, 300);
    job->SetFileExistsAction(2);
    commontest::LogCapture log;
    EXPECT_FALSE(RunJob(job, true));
    EXPECT_EQ(Bytes(target), "original");
    EXPECT_TRUE(NoPartLeft(mount));
}

// An output format that no codec writes: the run names it and the formats
// there are, and makes no file.
TEST_F(ResizeRun, AnUnknownOutputFormatIsNamedWithTheAvailableOnes)
{
    const std::string folder = f.dir.Root().string();
    FilterDoc* job = Job(folder, "photo.png", "png");
    {
        wxLogNull quiet;
        ASSERT_EQ(job->ParseCommandLine(wxString::Format("-i \"%s\" -f exe -w 52 -h 39 -m nn",
                                                         wxString::FromUTF8(f.dir.Path("src.trw"))),
                                        wxPATH_UNIX),
                  0);
    }
    commontest::LogCapture log;
    EXPECT_FALSE(RunJob(job));
    EXPECT_TRUE(log.Contains("The output format 'exe' is unknown. Available formats: ")) << log.Joined();
    for (const char* format : {"tif", "png", "jpg", "bmp", "tga"})
        EXPECT_TRUE(log.Contains(format)) << log.Joined();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only the source";
}

// Sizes a format's fields cannot hold are refused before a file is made:
// at once, with the size and format named, and the existing target kept.
TEST_F(ResizeRun, OutputsTheFormatCannotHoldAreRefusedBeforeAnyFileIsMade)
{
    const struct {
        const char* format;
        int width, height;
        const char* name;
    } cases[] = {
        // Beyond the 4 GiB a classic TIFF file addresses.
        {"tif", 40000, 40000, "TIFF"},
        {"bmp", 40000, 40000, "BMP"},  // the BMP size fields are 32 bits
    };
    struct LimitGuard {
        int previous = GetMaxPixelDimension();
        ~LimitGuard() { SetMaxPixelDimension(previous); }
    } guard;
    SetMaxPixelDimension(300000);
    const std::string folder = f.dir.Root().string();
    for (const auto& c : cases) {
        const std::string name = std::string("photo.") + c.format;
        WriteText(f.dir.Path(name), "original");
        FilterDoc* job = Job(folder, name, c.format, MethodIndex("nn"));
        job->SetFileExistsAction(2);
        job->SetWidth(SU_PIXELS, c.width);
        job->SetHeight(SU_PIXELS, c.height);
        SaveRun run;
        run.abortAtRow = 0;  // a run that got as far as writing would stop at its first row
        commontest::LogCapture log;
        run.Start(job, false);
        EXPECT_FALSE(run.GetResult()) << c.format;
        const std::string message =
            "An image of " + std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels is too large for the " +
            c.name + " format.";
        EXPECT_TRUE(log.Contains(message)) << log.Joined();
        EXPECT_EQ(Bytes(f.dir.Path(name)), "original");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << c.format;
        fs::remove(f.dir.Path(name));
    }
    // Just inside the limits the same jobs are not refused for their size.
    for (const char* format : {"jpg", "tga"}) {
        FilterDoc* job = Job(folder, std::string("wide.") + format, format, MethodIndex("nn"));
        job->SetWidth(SU_PIXELS, 65500);
        job->SetHeight(SU_PIXELS, 2);
        commontest::LogCapture log;
        EXPECT_TRUE(RunJob(job)) << format << ": " << log.Joined();
    }
}

// A job line over the largest output size is refused whatever the format,
// as the size panel refuses such a size, before any file is made (a PNG of
// 200000 x 200000 pixels would be some 120 GB). The refusal names the size
// asked for and the limit; the panel's "The size was not changed." would be
// wrong for a run.
TEST_F(ResizeRun, JobLinesOverTheLargestOutputSizeAreRefusedInEveryFormat)
{
    struct LimitGuard {
        int previous = GetMaxPixelDimension();
        ~LimitGuard() { SetMaxPixelDimension(previous); }
    } guard;
    SetMaxPixelDimension(1000000);  // as the application sets it at start-up
    const struct {
        int width, height;
    } sizes[] = {{200000, 200000}, {65501, 2}, {2, 65501}};
    const std::string folder = f.dir.Path("out");
    fs::create_directory(folder);
    rawcodec::WritePatternFile(f.dir.Path("src.trw"), 32, 32, basalt::PixelFormat(basalt::PixelFormatBgr24));
    std::vector<std::string> formats;
    for (const std::vector<wxString>& extensions : WritableFormatExtensions())
        formats.push_back(extensions.front().utf8_string());
    for (const char* expected : {"png", "tif", "jpg", "bmp", "tga"})
        EXPECT_NE(std::find(formats.begin(), formats.end(), expected), formats.end()) << expected;
    for (const std::string& format : formats) {
        for (const auto& size : sizes) {
            const std::string what = format + " " + std::to_string(size.width) + " x " + std::to_string(size.height);
            const std::string message = "The output size (" + std::to_string(size.width) + " x " +
                                        std::to_string(size.height) +
                                        " pixels) is larger than the largest output image (65500 x 65500 pixels).";
            FilterDoc* job = f.NewJob();
            ASSERT_EQ(job->ParseCommandLine(wxString::Format("-i \"%s\" -d \"%s\" -f %s -w %d -h %d -m nn -ow",
                                                             wxString::FromUTF8(f.dir.Path("src.trw")),
                                                             wxString::FromUTF8(folder), format, size.width,
                                                             size.height),
                                              wxPATH_UNIX),
                      0)
                << what;
            SaveRun run;
            run.abortAtRow = 0;  // a run that got as far as writing would stop at its first row
            commontest::LogCapture log;
            run.Start(job, false);
            EXPECT_FALSE(run.GetResult()) << what;
            EXPECT_EQ(std::count_if(log.records.begin(), log.records.end(),
                                    [&](const commontest::CapturedLog& r) {
                                        return r.level == wxLOG_Error && r.text == message;
                                    }),
                      1)
                << what << ": " << log.Joined();
            EXPECT_TRUE(fs::is_empty(folder)) << what << ": no output, no partial file";
        }
    }
    // The largest size itself is no reason to refuse.
    FilterDoc* job = f.NewJob();
    ASSERT_EQ(job->ParseCommandLine(wxString::Format("-i \"%s\" -d \"%s\" -f png -w 65500 -h 2 -m nn",
                                                     wxString::FromUTF8(f.dir.Path("src.trw")),
                                                     wxString::FromUTF8(folder)),
                                    wxPATH_UNIX),
              0);
    commontest::LogCapture log;
    EXPECT_TRUE(RunJob(job)) << log.Joined();
    EXPECT_FALSE(log.Contains("largest output image")) << log.Joined();
}

TEST_F(ResizeRun, FileExistsRules)
{
    const std::string folder = f.dir.Root().string();
    WriteText(f.dir.Path("photo.jpg"), "original");
    {
        // Skipped, not failed, and said so with the file's name.
        FilterDoc* job = Job(folder, "photo.jpg", "jpg");
        job->SetFileExistsAction(0);  // skip
        commontest::LogCapture log;
        SaveRun run;
        run.Start(job, false);
        run.Wait();
        EXPECT_FALSE(run.GetResult());
        EXPECT_TRUE(run.WasSkipped());
        ASSERT_EQ(log.records.size(), 1u) << log.Joined();
        EXPECT_EQ(log.records[0].level, wxLOG_Warning);
        EXPECT_TRUE(log.Contains("skipped because the file exists")) << log.Joined();
        EXPECT_TRUE(log.Contains(f.dir.Path("photo.jpg"))) << log.Joined();
        EXPECT_EQ(Bytes(f.dir.Path("photo.jpg")), "original");
    }
    WriteText(f.dir.Path("photo1.jpg"), "one");
    WriteText(f.dir.Path("photo2.jpg"), "two");
    {
        FilterDoc* job = Job(folder, "photo.jpg", "jpg");
        job->SetFileExistsAction(1);  // unique name
        commontest::LogCapture log;
        SaveRun run;
        run.Start(job, false);
        run.Wait();
        EXPECT_TRUE(run.GetResult()) << log.Joined();
        EXPECT_FALSE(run.WasSkipped());
        ExpectSize(f.dir.Path("photo3.jpg"), 52, 39);
        EXPECT_EQ(Bytes(f.dir.Path("photo.jpg")), "original");
        EXPECT_EQ(Bytes(f.dir.Path("photo2.jpg")), "two");
    }
    {
        FilterDoc* job = Job(folder, "photo.jpg", "jpg");
        job->SetFileExistsAction(2);  // overwrite
        EXPECT_TRUE(RunJob(job));
        ExpectSize(f.dir.Path("photo.jpg"), 52, 39);
    }
    EXPECT_TRUE(NoPartLeft(folder));
}

TEST_F(ResizeRun, TheSourceFileItselfIsNeverOverwritten)
{
    const std::string folder = f.dir.Root().string();
    FilterDoc* job = Job(folder, "src.trw", "bmp");
    job->SetFileExistsAction(2);
    const std::string before = Bytes(f.dir.Path("src.trw"));
    commontest::LogCapture log;
    EXPECT_FALSE(RunJob(job));
    EXPECT_TRUE(log.Contains("source file itself")) << log.Joined();
    EXPECT_EQ(Bytes(f.dir.Path("src.trw")), before);
    EXPECT_TRUE(NoPartLeft(folder));
}

namespace {

// The navigator's way of rendering into memory: its own rectangles, the
// target's pixel format, and the scan line pointed at each target row.
class MemoryRun : public ResizeBase {
public:
    MemoryRun(basalt::IxaImage* target, bool targetFormat) : m_useTargetFormat(targetFormat)
    {
        m_targetImage = target;
    }
    bool UsesPreviewCache() const override { return false; }
    basalt::PixelFormat GetOutputPixelFormat() override
    {
        return m_useTargetFormat ? m_targetImage->GetFormat() : ResizeBase::GetOutputPixelFormat();
    }
    codec::ScanLine* GetOutputScanLine(int32_t row) override
    {
        codec::ScanLine* line = ResizeBase::GetOutputScanLine(row);
        line->AttachData(m_targetImage->GetRow(row));
        return line;
    }

protected:
    bool Prepare() override
    {
        int width = 0, height = 0;
        m_job->GetImage().GetCroppedSize(width, height);
        m_sourceRect = basalt::RectF(0, 0, float(width), float(height));
        m_destRect = basalt::Rect{0, 0, m_targetImage->GetWidth(), m_targetImage->GetHeight()};
        return true;
    }
    void DoProcessCleanUp() override {}
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }

private:
    bool m_useTargetFormat;
};

// The "plugin" output: the rows go back to a host through the encoder, no
// file is involved.
std::atomic<int> g_pluginRows{0};
std::atomic<int> g_pluginOpens{0};

class PluginEncoder : public codec::FormatEncoder {
public:
    int32_t GetPixelFormatCount() const override { return 1; }
    const basalt::PixelFormat* GetPixelFormats() const override
    {
        static const basalt::PixelFormat format(basalt::PixelFormatBgr24);
        return &format;
    }
    bool BeginWrite() override
    {
        ++g_pluginOpens;
        return true;
    }
    bool WriteLine(codec::ScanLine&) override
    {
        ++g_pluginRows;
        return true;
    }
};

class PluginCodec : public codec::FormatCodec {
public:
    basalt::string GetName() const override { return "Plug-in host"; }
    codec::FormatDecoder* CreateDecoder() const override { return nullptr; }
    codec::FormatEncoder* CreateEncoder() const override { return new PluginEncoder; }
    basalt::string GetExtensions() const override { return "plugin"; }
    uint32_t GetTypeCode() const override { return codec::MakeTypeCode('P', 'L', 'U', 'G'); }
};

}  // namespace

TEST_F(ResizeRun, InMemoryOutputHoldsTheSamePixelsAsAFile)
{
    if (!codec::FindCodecByExtension("ixaimage"))
        codec::RegisterCodec(codec::CreateIxaImageCodec);
    const std::string folder = f.dir.Root().string();
    for (const char* method : {"bicubic", "lanczos", "nn"}) {
        FilterDoc* job = Job(folder, "reference.png", "png", MethodIndex(method));
        ASSERT_TRUE(RunJob(job)) << method;
        std::unique_ptr<basalt::IxaImage> reference = DecodeFile(f.dir.Path("reference.png"));
        ASSERT_NE(reference, nullptr) << method;

        basalt::IxaImage target(52, 39, reference->GetFormat());
        std::memset(target.GetFirstRow(), 0x5A, target.GetBytesPerLine());
        MemoryRun run(&target, true);
        run.Start(job, false);
        EXPECT_TRUE(run.GetResult()) << method;
        for (int y = 0; y < 39; ++y)
            ASSERT_EQ(std::memcmp(target.GetRow(y), reference->GetRow(y), target.GetBytesPerLine()), 0)
                << method << " row " << y;
        fs::remove(f.dir.Path("reference.png"));
    }
    EXPECT_TRUE(NoPartLeft(folder));
}

TEST_F(ResizeRun, InMemoryOutputWiderThanTheTargetRowsIsRefused)
{
    if (!codec::FindCodecByExtension("ixaimage"))
        codec::RegisterCodec(codec::CreateIxaImageCodec);
    // The in-memory format offers only 24- and 32-bit formats: converted
    // straight into 8-bit rows they would not fit.
    basalt::IxaImage target(52, 39, basalt::PixelFormat(basalt::PixelFormatGray8));
    std::vector<uint8_t> before(target.GetBytesPerLine() * 39);
    for (int y = 0; y < 39; ++y) {
        std::memset(target.GetRow(y), y, target.GetBytesPerLine());
        std::memcpy(before.data() + y * target.GetBytesPerLine(), target.GetRow(y), target.GetBytesPerLine());
    }
    FilterDoc* job = Job(f.dir.Root().string(), "unused.bmp", "bmp");
    MemoryRun run(&target, false);
    run.Start(job, false);
    EXPECT_FALSE(run.GetResult());
    for (int y = 0; y < 39; ++y)
        EXPECT_EQ(std::memcmp(target.GetRow(y), before.data() + y * target.GetBytesPerLine(),
                              target.GetBytesPerLine()),
                  0);
}

TEST_F(ResizeRun, PluginOutputCreatesNoFile)
{
    if (!codec::FindCodecByExtension("plugin"))
        codec::RegisterCodec([]() -> codec::FormatCodec* { return new PluginCodec; });
    const std::string folder = f.dir.Root().string();
    // A file where a file output would go: neither the file-exists rule nor
    // the clean-up may touch it.
    WriteText(f.dir.Path("photo.jpg"), "original");
    FilterDoc* job = Job(folder, "photo.jpg", "plugin");
    job->SetFileExistsAction(0);  // skip, if it were a file output
    const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    g_pluginRows = 0;
    g_pluginOpens = 0;
    commontest::LogCapture log;
    for (bool threaded : {false, true}) {
        g_pluginRows = 0;
        EXPECT_TRUE(RunJob(job, threaded)) << log.Joined();
        EXPECT_EQ(g_pluginRows, 39);
    }
    EXPECT_EQ(g_pluginOpens, 2);
    EXPECT_TRUE(log.records.empty()) << log.Joined();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
    EXPECT_EQ(Bytes(f.dir.Path("photo.jpg")), "original");
}

TEST_F(ResizeRun, ATargetThatCannotBeReplacedKeepsTheFinishedPart)
{
    // The target's name is taken by a folder with a file in it.
    const std::string folder = f.dir.Root().string();
    const std::string target = f.dir.Path("photo.png");
    fs::create_directory(target);
    WriteText(target + "/inside.txt", "keep");
    FilterDoc* job = Job(folder, "photo.png", "png");
    job->SetFileExistsAction(2);
    commontest::LogCapture log;
    EXPECT_FALSE(RunJob(job, true));
    wxLog::FlushActive();  // a worker thread's messages reach the log through the main thread
    EXPECT_TRUE(log.Contains("Unable to remove the file '" + target + "'.")) << log.Joined();
    EXPECT_EQ(Bytes(target + "/inside.txt"), "keep");
    // The finished result is kept beside it, complete.
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".part")
            parts.push_back(e.path().string());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rfind(target + ".", 0), 0u) << parts[0];
    ExpectSize(parts[0], 52, 39);
}
