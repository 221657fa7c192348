// A resize run from a damaged source follows one rule whatever the format
// and however the source is read (whole, or streamed row by row as large
// sources are): what could be read is written, with a warning in the run's
// log and the damage named in the run's result; a source of which no row
// can be read fails the run. Fixtures are made here by ImageMagick and cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <wx/filename.h>

#include "basalt/file.h"
#include "cache/memcache.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "support/enginerun.h"
#include "support/testenv.h"
#include "support/logcapture.h"
#include "support/testphoto.h"

namespace {

const char* const kImageMagick = "/usr/bin/convert";

// Every source counts as large while it lives: the run streams it.
class StreamEverySource {
public:
    StreamEverySource() : m_previous(GetMaxWholeImageBytes()) { SetMaxWholeImageBytes(0); }
    ~StreamEverySource() { SetMaxWholeImageBytes(m_previous); }

private:
    int64_t m_previous;
};

struct Damage {
    const char* name;
    double keep;       // the part of the file kept; a TIFF is broken inside instead
    bool fails;        // no row can be read
};

class DamagedRun : public commontest::ResizeRunTest {
protected:
    void TearDown() override
    {
        ClearSourceCaches();
        commontest::ResizeRunTest::TearDown();
    }
    // A 64 x 48 noisy picture (no format squeezes it into a few bytes), cut.
    std::string Make(const Damage& d)
    {
        const std::string whole = f.dir.Path(std::string("whole-") + d.name);
        const std::string command = std::string(kImageMagick) +
                                    " -seed 7 -size 64x48 plasma:fractal -depth 8 +noise Random -compress LZW '" +
                                    whole + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string bytes = commontest::ReadWholeFile(whole);
        const std::string name = d.name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tif") == 0) {
            // The directory comes last: the strips are broken instead.
            for (size_t i = size_t(double(bytes.size()) * d.keep); i < bytes.size() * 9 / 10; ++i)
                bytes[i] = char(0xFF);
        } else if (d.keep < 0) {
            // Header only: a BMP's pixels start at the offset its header gives.
            bytes.resize(size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8);
        } else {
            bytes.resize(size_t(double(bytes.size()) * d.keep));
        }
        const std::string cut = f.dir.Path(name);
        EXPECT_TRUE(commontest::WriteWholeFile(cut, bytes)) << cut;
        return cut;
    }
    FilterDoc* Job(const std::string& source, const std::string& output)
    {
        FilterDoc* job = f.NewJob();
        EXPECT_TRUE(job->LoadImage(wxString::FromUTF8(source), "")) << source;
        job->SetMethodByIndex(commontest::MethodIndex("lattix"));
        job->SetWidth(SU_PIXELS, 52);
        job->SetHeight(SU_PIXELS, 39);
        job->SetOutputFormat("png");
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(output)));
        return job;
    }
};

void ExpectDamageReported(const std::string& source, const ResizeSaveBase& run,
                          const commontest::LogCapture& log, const std::string& label)
{
    const std::string damage = run.GetSourceDamage();
    EXPECT_GT(damage.size(), 3u) << label;
    size_t warnings = 0;
    for (const auto& record : log.records)
        if (record.level == wxLOG_Warning && record.text.find(source) != std::string::npos &&
            record.text.find(damage) != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1u) << label << ": " << log.Joined();
}

}  // namespace

TEST_F(DamagedRun, EveryFormatGivesTheSameKindOfResultWholeOrStreamed)
{
    const Damage cases[] = {
        {"half.jpg", 0.5, false}, {"half.png", 0.5, false}, {"half.gif", 0.5, false},
        {"broken.tif", 0.5, false}, {"half.bmp", 0.5, false}, {"pixelless.bmp", -1, true},
    };
    for (const Damage& d : cases) {
        const std::string source = Make(d);
        for (const bool streamed : {false, true}) {
            const std::string label = std::string(d.name) + (streamed ? " streamed" : " whole");
            std::unique_ptr<StreamEverySource> stream(streamed ? new StreamEverySource : nullptr);
            ClearSourceCaches();
            for (const bool threaded : {false, true}) {
                // The second run finds the source decoded already (or its
                // stream read to the end): it reports the damage all the same.
                const std::string output =
                    f.dir.Path(std::string(d.name) + (streamed ? ".s" : ".w") + (threaded ? ".t" : ".i") + ".png");
                commontest::LogCapture log;
                FilterDoc* job = Job(source, output);
                ResizeSaveBase run(threaded);
                run.Start(job, threaded);
                run.Wait();
                wxLog::FlushActive();
                const std::string where = label + (threaded ? " threaded" : " inline");
                if (d.fails) {
                    EXPECT_FALSE(run.GetResult()) << where;
                    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(output))) << where;
                    continue;
                }
                ASSERT_TRUE(run.GetResult()) << where << ": " << log.Joined();
                ExpectDamageReported(source, run, log, where);
                std::unique_ptr<basalt::IxaImage> written = DecodeFile(output);
                ASSERT_NE(written, nullptr) << where;
                EXPECT_EQ(written->GetWidth(), 52) << where;
            }
        }
    }
}

TEST_F(DamagedRun, AWholeSourceGivesNoDamage)
{
    const std::string source = Make({"whole.png", 1.0, false});
    for (const bool streamed : {false, true}) {
        std::unique_ptr<StreamEverySource> stream(streamed ? new StreamEverySource : nullptr);
        ClearSourceCaches();
        commontest::LogCapture log;
        ResizeSaveBase run;
        run.Start(Job(source, f.dir.Path(streamed ? "s.png" : "w.png")), false);
        run.Wait();
        wxLog::FlushActive();
        EXPECT_TRUE(run.GetResult()) << log.Joined();
        EXPECT_EQ(run.GetSourceDamage(), "");
        EXPECT_TRUE(log.records.empty()) << log.Joined();
    }
}
