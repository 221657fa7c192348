// One rule for damaged sources, whatever their format: a file cut in half
// (a TIFF with half its data broken: its directory comes last) opens with what could be read and a warning that names the file and the
// damage; a file of which nothing can be read fails with its reason. Never
// a silent success. Fixtures are made here by ImageMagick and cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "common/openimage.h"
#include "common/tximage.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/tiffcodec.h"
#include "support/logcapture.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace {

const char* const kImageMagick = "/usr/bin/convert";

class DamagedSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        commontest::EnsureToolkit();
        static const bool registered = [] {
            codec::RegisterCodec(codec::CreateTifCodec);
            codec::RegisterCodec(codec::CreatePngCodec);
            codec::RegisterCodec(codec::CreateJpgCodec);
            codec::RegisterCodec(codec::CreateBmpCodec);
            codec::RegisterCodec(codec::CreateGifCodec);
            return true;
        }();
        (void)registered;
    }
    // A 64 x 48 noisy picture (so that no format squeezes it into a few
    // bytes) in the given format, cut to `keep` of its length.
    std::string Make(const std::string& name, double keep)
    {
        const std::string whole = m_dir.Path("whole-" + name);
        const std::string command = std::string(kImageMagick) + " -seed 7 -size 64x48 plasma:fractal -depth 8 +noise Random -compress LZW '" +
                                    whole + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string bytes = commontest::ReadWholeFile(whole);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tif") == 0 && keep < 1.0) {
            // ImageMagick writes the directory last, so a cut TIFF holds no
            // image at all: here the second half of its compressed strips is
            // garbage instead, the directory intact.
            for (size_t i = bytes.size() / 2; i < bytes.size() * 9 / 10; ++i)
                bytes[i] = char(0xFF);
        } else {
            bytes.resize(size_t(double(bytes.size()) * keep));
        }
        const std::string cut = m_dir.Path(name);
        EXPECT_TRUE(commontest::WriteWholeFile(cut, bytes)) << cut;
        return cut;
    }
    basalt::IxaImage* Open(const std::string& path)
    {
        basalt::IxaFile* file = OpenSourceFile(wxString::FromUTF8(path), wxString());
        if (!file)
            return nullptr;
        basalt::IxaImage* image = OpenWholeImage(file, wxString());
        file->Close();
        return image;
    }
    commontest::TempDir m_dir;
};

}  // namespace

TEST_F(DamagedSource, EveryFormatCutInHalfOpensWithAWarningNamingTheDamage)
{
    for (const char* name : {"half.jpg", "half.png", "half.gif", "broken.tif", "half.bmp"}) {
        const std::string path = Make(name, 0.5);
        commontest::LogCapture log;
        std::unique_ptr<basalt::IxaImage> image(Open(path));
        wxLog::FlushActive();
        ASSERT_NE(image, nullptr) << name << ": " << log.Joined();
        EXPECT_EQ(image->GetWidth(), 64) << name;
        EXPECT_EQ(image->GetHeight(), 48) << name;
        size_t warnings = 0;
        for (const auto& record : log.records)
            if (record.level == wxLOG_Warning && record.text.find("is damaged") != std::string::npos &&
                record.text.find(path) != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 1u) << name << ": " << log.Joined();
    }
}

TEST_F(DamagedSource, WholeFilesOpenWithoutAWord)
{
    for (const char* name : {"whole.jpg", "whole.png", "whole.gif", "whole.tif", "whole.bmp"}) {
        const std::string path = Make(name, 1.0);
        commontest::LogCapture log;
        std::unique_ptr<basalt::IxaImage> image(Open(path));
        wxLog::FlushActive();
        ASSERT_NE(image, nullptr) << name;
        EXPECT_TRUE(log.records.empty()) << name << ": " << log.Joined();
    }
}

// A file that cannot be opened at all is reported in one line that names the
// file and says why: no codec knows it, or the codec that knows it refused.
TEST_F(DamagedSource, AnUnopenableFileIsReportedOnceWithItsReason)
{
    const std::string text = m_dir.Path("notes.jpg");
    {
        std::unique_ptr<basalt::FileSys> disk(basalt::wxIxaFileSys::New());
        basalt::IxaFile* file = disk->Create(text.c_str(), 0, 0);
        ASSERT_NE(file, nullptr);
        const std::string words = "this is no photograph, only a few words of text\n";
        file->Write(words.data(), uint32_t(words.size()));
        file->Close();
    }
    const std::string cutHeader = Make("header.png", 0.0);
    {
        // The signature and the start of the first chunk: known as a PNG,
        // but its size cannot be read.
        const std::string whole = commontest::ReadWholeFile(m_dir.Path("whole-header.png"));
        std::unique_ptr<basalt::FileSys> disk(basalt::wxIxaFileSys::New());
        basalt::IxaFile* file = disk->Create(cutHeader.c_str(), 0, 0);
        ASSERT_NE(file, nullptr);
        file->Write(whole.data(), 14);
        file->Close();
    }
    const struct {
        std::string path;
        std::string reason;  // empty: any reason of the codec's own
    } cases[] = {
        {text, "It is not an image in a format this program reads."},
        {cutHeader, ""},
    };
    for (const auto& c : cases) {
        commontest::LogCapture log;
        const txImage image = txImage::Create(wxString::FromUTF8(c.path), wxString());
        EXPECT_FALSE(image.IsOk()) << c.path;
        std::vector<std::string> errors;
        for (const auto& record : log.records)
            if (record.level <= wxLOG_Error)
                errors.push_back(record.text);
        ASSERT_EQ(errors.size(), 1u) << c.path << ": " << log.Joined();
        const std::string lead = "Could not open file '" + c.path + "'. ";
        ASSERT_EQ(errors[0].compare(0, lead.size(), lead), 0) << errors[0];
        const std::string reason = errors[0].substr(lead.size());
        if (c.reason.empty())
            EXPECT_GT(reason.size(), 3u) << errors[0];
        else
            EXPECT_EQ(reason, c.reason);
    }
}
