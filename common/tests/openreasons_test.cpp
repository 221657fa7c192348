// A source that cannot be read is refused with its reason, and the reason
// reaches the text the caller shows: not an image this program reads, cut
// off (at which byte), a kind of image it does not read (which), or too
// large (its size). The hostile files are made here, a few dozen bytes each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "cache/memcache.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "common/tximage.h"
#include "support/enginerun.h"
#include "support/testenv.h"
#include "support/logcapture.h"

namespace {

using Bytes = std::string;

void Put16(Bytes& b, uint32_t v, bool big = false)
{
    if (big) {
        b += char(v >> 8);
        b += char(v);
    } else {
        b += char(v);
        b += char(v >> 8);
    }
}

void Put32(Bytes& b, uint32_t v, bool big = false)
{
    if (big) {
        Put16(b, v >> 16, true);
        Put16(b, v & 0xFFFF, true);
    } else {
        Put16(b, v & 0xFFFF);
        Put16(b, v >> 16);
    }
}

uint32_t Crc32(const Bytes& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PngChunk(Bytes& png, const char* type, const Bytes& data)
{
    Put32(png, uint32_t(data.size()), true);
    const Bytes typed = std::string(type, 4) + data;
    png += typed;
    Put32(png, Crc32(typed), true);
}

// Signature and header of an 8-bit colour PNG; interlaced ones need the
// whole image in memory.
Bytes PngHead(uint32_t width, uint32_t height, bool interlaced)
{
    Bytes png = "\x89PNG\r\n\x1a\n";
    Bytes header;
    Put32(header, width, true);
    Put32(header, height, true);
    header += char(8);   // bits
    header += char(2);   // colour
    header += char(0);   // compression
    header += char(0);   // filter
    header += char(interlaced ? 1 : 0);
    PngChunk(png, "IHDR", header);
    return png;
}

Bytes Png(uint32_t width, uint32_t height, bool interlaced)
{
    Bytes png = PngHead(width, height, interlaced);
    // A stored deflate block of a few zero bytes: far from all the rows.
    PngChunk(png, "IDAT", Bytes("\x78\x01\x01\x04\x00\xfb\xff\x00\x00\x00\x00\x00\x04\x00\x01", 15));
    PngChunk(png, "IEND", Bytes());
    return png;
}

Bytes Gif(uint32_t width, uint32_t height)
{
    Bytes gif = "GIF89a";
    Put16(gif, width);
    Put16(gif, height);
    gif += Bytes("\x80\x00\x00", 3);  // two global colours
    gif += Bytes("\x00\x00\x00\xff\xff\xff", 6);
    gif += ',';
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, width);
    Put16(gif, height);
    gif += char(0);
    gif += Bytes("\x02\x02\x4c\x01\x00;", 6);
    return gif;
}

// A one-strip 4 x 4 TIFF of one sample per pixel.
Bytes Tiff(uint16_t photometric, uint16_t bits, uint16_t sampleFormat = 1)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t stripBytes = 4 * 4 * ((bits + 7) / 8);
    const std::vector<Entry> entries = {
        {256, 3, 4}, {257, 3, 4}, {258, 3, bits}, {259, 3, 1}, {262, 3, photometric},
        {273, 4, 0}, {277, 3, 1}, {278, 3, 4},    {279, 4, stripBytes}, {339, 3, sampleFormat},
    };
    Bytes tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, 8);
    Put16(tiff, uint16_t(entries.size()));
    const uint32_t dataOffset = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
    for (const Entry& e : entries) {
        Put16(tiff, e.tag);
        Put16(tiff, e.type);
        Put32(tiff, 1);
        const uint32_t value = e.tag == 273 ? dataOffset : e.value;
        if (e.type == 3) {
            Put16(tiff, value);
            Put16(tiff, 0);
        } else {
            Put32(tiff, value);
        }
    }
    Put32(tiff, 0);
    tiff += Bytes(stripBytes, '\x40');
    return tiff;
}

// A 4 x 4 24-bit BMP cut after its headers: known, sized, and no pixel
// to be read.
Bytes PixellessBmp()
{
    Bytes bmp = "BM";
    Put32(bmp, 54 + 48);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, 4);
    Put32(bmp, 4);
    Put16(bmp, 1);
    Put16(bmp, 24);
    for (int i = 0; i < 6; ++i)
        Put32(bmp, 0);
    return bmp;
}

class OpenReasons : public commontest::ResizeRunTest {
protected:
    void TearDown() override
    {
        ClearSourceCaches();
        commontest::ResizeRunTest::TearDown();
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = f.dir.Path(name);
        EXPECT_TRUE(commontest::WriteWholeFile(path, bytes)) << path;
        return path;
    }
    // The message the caller shows: the one error of opening the file, or,
    // when its header reads, the errors of a run from it.
    std::string Message(const std::string& path)
    {
        commontest::LogCapture log;
        const txImage image = txImage::Create(wxString::FromUTF8(path), wxString());
        if (image.IsOk()) {
            FilterDoc* job = f.NewJob();
            EXPECT_TRUE(job->LoadImage(wxString::FromUTF8(path), ""));
            job->SetMethodByIndex(commontest::MethodIndex("lattix"));
            job->SetWidth(SU_PIXELS, 20);
            job->SetHeight(SU_PIXELS, 20);
            job->SetOutputFormat("png");
            job->SetOutputFileName(wxFileName(wxString::FromUTF8(path + ".out.png")));
            ResizeSaveBase run;
            run.Start(job, false);
            run.Wait();
            EXPECT_FALSE(run.GetResult()) << path;
            wxLog::FlushActive();
        }
        std::string errors;
        for (const auto& record : log.records)
            if (record.level <= wxLOG_Error)
                errors += (errors.empty() ? "" : " | ") + record.text;
        return errors;
    }
};

}  // namespace

TEST_F(OpenReasons, EveryReasonReachesTheCallersMessage)
{
    const Bytes tinyPng = Png(2, 2, false);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;  // in the message, after the file's name
    } cases[] = {
        {"notes.png", "a few words of text, no picture at all\n", "It is not an image in a format this program reads."},
        {"cut.png", tinyPng.substr(0, 20), "File truncated at byte 20."},
        {"cut.gif", Gif(4, 4).substr(0, 9), "File truncated at byte 9."},
        {"grey12.tif", Tiff(1, 12), "Unsupported kind of TIFF image: grey, 12 bits per sample."},
        {"logl.tif", Tiff(32844, 16), "Unsupported kind of TIFF image: LogL, 16 bits per sample."},
        {"unknown.tif", Tiff(77, 8),
         "Unsupported kind of TIFF image: photometric interpretation 77, 8 bits per sample."},
        {"complex.tif", Tiff(1, 32, 5),
         "Unsupported kind of TIFF image: grey, 32 bits per sample, complex integer samples."},
        // Its header reads; the reason comes when its rows are decoded.
        {"pixelless.bmp", PixellessBmp(), "File truncated at byte 54."},
        // Its indices are held whole, a byte each: 4 GiB.
        {"huge.gif", Gif(65535, 65535), "Image is too large (65535 x 65535 pixels)."},
        // Interlaced: the whole image is held, 3 bytes a pixel.
        {"huge.png", Png(51570, 14956, true), "Image is too large (51570 x 14956 pixels)."},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        const std::string message = Message(path);
        const std::string lead = "Could not open file '" + path + "'. ";
        EXPECT_EQ(message, lead + c.reason) << c.name;
    }
}
