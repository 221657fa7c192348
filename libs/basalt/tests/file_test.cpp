// Files in memory, on disk, mapped and through the read cache.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "support/temp_dir.h"

using namespace basalt;
using basalt::test::TempDir;

namespace {

// Deleter that ends a file through Close instead of delete and skips a null pointer, so a FilePtr
// may hold the result of an open that failed.
struct FileCloser {
    void operator()(IxaFile* file) const
    {
        if (file)
            file->Close();
    }
};
using FilePtr = std::unique_ptr<IxaFile, FileCloser>;

// Sizes the text from Length, reads from offset 0 in one call, then shrinks the string to the
// count Read returned, so a short read yields only the bytes actually delivered instead of
// trailing NULs.
std::string ReadAll(IxaFile& file)
{
    file.Seek(0, 0);
    std::string text(size_t(file.Length()), '\0');
    text.resize(file.Read(text.data(), uint32_t(text.size())));
    return text;
}

// An inner file over memory that counts what is asked of it, and can be told
// to fail reads from some offset on.
class ProbeFile : public IxaFile {
public:
    static ProbeFile* Over(std::string bytes) { return new ProbeFile(std::move(bytes)); }

    // Each call is logged before anything is copied: the count goes up, the starting offset is
    // recorded, and m_bytesRead adds the count asked for, not the count delivered. A set
    // m_failFrom caps the delivered bytes at that offset. For example, with m_failFrom 150000,
    // position 149500 and count 1000, available becomes min(150500, 500) = 500.
    uint32_t Read(void* destination, uint32_t count) override
    {
        ++m_reads;
        m_readOffsets.push_back(m_position);
        m_bytesRead += count;
        int64_t available = int64_t(m_bytes.size()) - m_position;
        if (m_failFrom >= 0)
            available = std::min<int64_t>(available, std::max<int64_t>(0, m_failFrom - m_position));
        // Clamping to 0 makes a read at or past the end, or past m_failFrom, return 0 without
        // touching the destination.
        const uint32_t n = uint32_t(std::clamp<int64_t>(available, 0, count));
        std::memcpy(destination, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    // Grows the string only when the write runs past its end; Seek keeps the position within the
    // size, so no gap is ever left to fill.
    uint32_t Write(const void* source, uint32_t count) override
    {
        if (m_position + count > int64_t(m_bytes.size()))
            m_bytes.resize(size_t(m_position + count));
        std::memcpy(m_bytes.data() + m_position, source, count);
        m_position += count;
        return count;
    }
    int64_t Tell() override { return m_position; }
    // Origin 0 counts from the start, 1 from the position and 2 from the end, and the target is
    // clamped to [0, size]. For example, Seek(-10, 1) at position 2 lands on 0.
    int64_t Seek(int64_t offset, int32_t origin) override
    {
        ++m_seeks;
        int64_t target = origin == 1 ? m_position + offset : origin == 2 ? int64_t(m_bytes.size()) + offset : offset;
        m_position = std::clamp<int64_t>(target, 0, int64_t(m_bytes.size()));
        return m_position;
    }

    // The members are public so the tests can read the counters and set m_failFrom between reads.
    std::string m_bytes;
    int64_t m_position = 0;
    // A negative value turns the failure off; any other value is the first offset no read gets
    // past.
    int64_t m_failFrom = -1;
    int m_reads = 0;
    int m_seeks = 0;
    uint64_t m_bytesRead = 0;
    std::vector<int64_t> m_readOffsets;

private:
    // Private so that Over, which returns a heap object, is the only way to make one.
    explicit ProbeFile(std::string bytes) : IxaFile(1), m_bytes(std::move(bytes)) {}
};

// Byte i is (7i + i/251) & 0xFF. The slowly growing i/251 term breaks the 256-byte period of 7i,
// so a window placed at the wrong offset fails the memcmp checks. For example, byte 251 is (1757 +
// 1) & 0xFF = 222.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The kinds of file that hold the same content: in memory, on disk, on disk
// through the cache, and a memory file over the mapped disk file.
class FileKinds : public ::testing::TestWithParam<const char*> {
protected:
    // A file holding bytes, positioned at 0.
    IxaFile* Holding(const std::string& bytes)
    {
        // The test parameter picks one of the four kinds from the INSTANTIATE list below.
        const std::string kind = GetParam();
        if (kind == "memory") {
            MemFile* file = MemFile::CreateEmpty();
            file->Write(bytes.data(), uint32_t(bytes.size()));
            file->Seek(0, 0);
            return file;
        }
        // Each call writes a fresh numbered file, so several Holding calls in one test never
        // overwrite content another file is still reading.
        const std::string path = m_dir / ("content" + std::to_string(++m_files));
        IxaFile* out = m_disk->Create(path.c_str());
        out->Write(bytes.data(), uint32_t(bytes.size()));
        // The writer is closed before the file is opened again for reading, so the reader sees
        // every written byte.
        out->Close();
        IxaFile* in = m_disk->OpenRead(path.c_str());
        if (kind == "disk")
            return in;
        if (kind == "buffered")
            return in->BufferedView();
        // mapped: the mapping outlives nothing but the disk file, kept open
        m_mapped.reset(in);
        return MemFile::CreateOver(in->Map(), in->Length());
    }

    TempDir m_dir{"basalt-file"};
    std::unique_ptr<FileSys> m_disk{wxIxaFileSys::New()};
    FilePtr m_mapped;
    int m_files = 0;
};

} // namespace

// "a\r\nb\n\rc\rd" expects exactly four lines, so CRLF, LF-CR and a lone CR each end a single
// line, and the last line ends with the data.
TEST_P(FileKinds, ReadLineEndsLinesAtEveryKindOfEnding)
{
    FilePtr file(Holding("a\r\nb\n\rc\rd"));
    std::vector<std::string> lines;
    while (!file->IsEof())
        lines.push_back(file->ReadLine().c_str());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// 511 x's followed by CR put the CR at index 511. Tell reaching 513 = 511 + 2 shows that both
// ending bytes were consumed, and the 700-byte second line shows that a line longer than one chunk
// is joined from several chunks.
TEST_P(FileKinds, ReadLineJoinsChunksAndSeesAPairAcrossTheChunkEdge)
{
    // The CR is the last byte of the first 512-byte chunk; its LF follows in
    // the next one and belongs to the same ending.
    const std::string first(511, 'x');
    const std::string second(700, 'y');
    FilePtr file(Holding(first + "\r\n" + second + "\nz"));
    EXPECT_EQ(std::string(file->ReadLine().c_str()), first);
    EXPECT_EQ(file->Tell(), 513);
    EXPECT_EQ(std::string(file->ReadLine().c_str()), second);
    EXPECT_EQ(std::string(file->ReadLine().c_str()), "z");
    EXPECT_TRUE(file->IsEof());
}

// Both files hold "x\n". The default call yields 1 line, while the third argument 2 adds the empty
// line after the trailing LF and yields 2.
TEST_P(FileKinds, ReadLinesKeepsAFinalEmptyLineOnlyWhenAsked)
{
    Strings plain, withFinal;
    FilePtr a(Holding("x\n"));
    EXPECT_EQ(a->ReadLines(plain), 1);
    FilePtr b(Holding("x\n"));
    EXPECT_EQ(b->ReadLines(withFinal, -1, 2), 2);
    EXPECT_EQ(withFinal[0], "x");
    EXPECT_EQ(withFinal[1], "");
}

TEST_P(FileKinds, ReadLinesReadsNulTerminatedTextsAndStopsAtMaxCount)
{
    // The explicit length 13 keeps the embedded NULs, which a plain literal would cut at the first
    // one.
    FilePtr file(Holding(std::string("one\0two\0three", 13)));
    Strings list;
    // With mode 1 and a maximum of 2, reading stops after "two" and leaves the position at
    // "three". ReadCString then reads "three" up to the end of the data, where no terminator
    // follows.
    EXPECT_EQ(file->ReadLines(list, 2, 1), 2);
    EXPECT_EQ(list.Join(","), "one,two");
    EXPECT_EQ(std::string(file->ReadCString().c_str()), "three");
}

TEST_P(FileKinds, TypedValuesReadBackAsWritten)
{
    // The layout is produced by MemFile's own writers, and the bytes are copied out before Close,
    // so every file kind reads the same bytes.
    MemFile* source = MemFile::CreateEmpty();
    source->WriteInt32(-123456789);
    source->WriteInt64(int64_t(-1) << 40);
    source->WriteDouble(3.25);
    source->WriteByte(0xAB);
    source->WriteCString("text");
    std::string bytes(reinterpret_cast<const char*>(source->Data()), size_t(source->Size()));
    source->Close();

    FilePtr file(Holding(bytes));
    EXPECT_EQ(file->ReadInt32(), -123456789);
    EXPECT_EQ(file->ReadInt64(), int64_t(-1) << 40);
    EXPECT_EQ(file->ReadDouble(), 3.25);
    uint8_t byte = 0;
    EXPECT_EQ(file->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(file->ReadCString(), "text");
    // Reading past the end gives 0 and leaves the position.
    EXPECT_EQ(file->ReadInt32(), 0);
    EXPECT_TRUE(file->IsEof());
}

TEST_P(FileKinds, ReadsStopAtTheEnd)
{
    // From position 7, a request for 10 bytes gets the 3 that remain, and the next request gets 0
    // and leaves Tell at 10.
    FilePtr file(Holding("0123456789"));
    char buffer[16] = {};
    file->Seek(7, 0);
    EXPECT_EQ(file->Read(buffer, 10), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->Read(buffer, 10), 0u);
    EXPECT_EQ(file->Tell(), 10);
}

// Each FileKinds test runs four times, once for each kind that Holding knows.
INSTANTIATE_TEST_SUITE_P(All, FileKinds, ::testing::Values("memory", "disk", "buffered", "mapped"));

// The table shows the effect of each ending code: 0 and 5 add nothing, 1 adds NUL, 2 adds CR, 3
// adds LF and 4 adds CRLF. The return value counts the ending too, for example 4 bytes for
// "ab\r\n".
TEST(FileWriting, WriteStringAppendsTheChosenEnding)
{
    const struct {
        int ending;
        std::string bytes;
    } cases[] = {{0, "ab"}, {1, std::string("ab\0", 3)}, {2, "ab\r"}, {3, "ab\n"}, {4, "ab\r\n"}, {5, "ab"}};
    for (const auto& c : cases) {
        MemFile* file = MemFile::CreateEmpty();
        EXPECT_EQ(file->WriteString("ab", c.ending), c.bytes.size()) << c.ending;
        EXPECT_EQ(ReadAll(*file), c.bytes) << c.ending;
        file->Close();
    }
}

// The range is clipped to the list. first 1 with count 99 writes "b" and "c", and first 7 writes
// nothing yet still succeeds. Ending code 3 (LF) goes between lines, and after the last line only
// when the after flag is set.
TEST(FileWriting, WriteLinesWritesTheRangeThatExists)
{
    Strings list;
    list.Add("a");
    list.Add("b");
    list.Add("c");
    const struct {
        uint32_t first;
        uint64_t count;
        bool after;
        std::string bytes;
    } cases[] = {{0, 3, false, "a\nb\nc"}, {0, 3, true, "a\nb\nc\n"}, {1, 99, false, "b\nc"}, {7, 2, true, ""}};
    for (const auto& c : cases) {
        MemFile* file = MemFile::CreateEmpty();
        EXPECT_TRUE(file->WriteLines(list, c.first, c.count, 3, c.after));
        EXPECT_EQ(ReadAll(*file), c.bytes) << c.first << " " << c.count;
        file->Close();
    }
}

// Every case starts from position 2 in a 10-byte file. SeekExact is true only when the unclamped
// target lies in [0, 10]. For example, {5, 2} aims at 15, lands on 10 and returns false. INT64_MAX
// from position 2 must also land on 10, not wrap around. Each case runs both bare and through a
// BufferedFile.
TEST(FileSeeking, TargetsAreClampedToTheFile)
{
    const struct {
        int64_t offset;
        int32_t origin;
        int64_t position;
        bool exact;
    } cases[] = {{4, 0, 4, true},   {-3, 0, 0, false},   {3, 1, 5, true},
                 {-10, 1, 0, false}, {-1, 2, 9, true},   {5, 2, 10, false},
                 {INT64_MAX, 1, 10, false}, {INT64_MIN, 2, 0, false}};
    for (int buffered = 0; buffered < 2; ++buffered)
        for (const auto& c : cases) {
            // Static storage outlives every file made over it. Only the ten digits are used, not
            // the terminating NUL.
            static char bytes[] = "0123456789";
            IxaFile* file = MemFile::CreateOver(bytes, 10);
            // The BufferedFile is built over the memory file directly, and closing it is the only
            // close in this case.
            if (buffered)
                file = new BufferedFile(file);
            file->Seek(2, 0);
            EXPECT_EQ(file->SeekExact(c.offset, c.origin), c.exact) << c.offset << "/" << c.origin;
            EXPECT_EQ(file->Tell(), c.position) << c.offset << "/" << c.origin;
            file->Close();
        }
}

// Writes inside the foreign 10 bytes change them in place. A write at 8 that needs 12 bytes makes
// the file copy the data into storage it owns, with capacity 4096 and size 8 + 4 = 12, so foreign
// bytes 8 and 9 keep their old values.
TEST(MemoryFile, WritesForeignMemoryInPlaceUntilItMustGrow)
{
    char foreign[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    MemFile* file = MemFile::CreateOver(foreign, 10);
    file->Seek(2, 0);
    file->Write("AB", 2);
    EXPECT_EQ(foreign[2], 'A');
    EXPECT_FALSE(file->OwnsData());

    file->Seek(8, 0);
    EXPECT_EQ(file->Write("wxyz", 4), 4u);
    EXPECT_TRUE(file->OwnsData());
    EXPECT_EQ(file->Capacity(), 4096);
    EXPECT_EQ(file->Size(), 12);
    EXPECT_EQ(ReadAll(*file), "01AB4567wxyz");
    EXPECT_EQ(foreign[8], '8');
    EXPECT_EQ(foreign[9], '9');
    file->Close();
}

// Truncate cuts the size at the position, here 5. BufferedView on a memory file returns the same
// object instead of a wrapper.
TEST(MemoryFile, TruncateCutsAtThePosition)
{
    MemFile* file = MemFile::CreateEmpty();
    file->WriteString("hello world", 0);
    file->Seek(5, 0);
    EXPECT_TRUE(file->Truncate());
    EXPECT_EQ(ReadAll(*file), "hello");
    EXPECT_EQ(file->BufferedView(), file);
    file->Close();
}

// Map returns the data pointer and counts each call. Unmap lowers the count but never below 0, and
// Close with one mapping still open ends it.
TEST(MemoryFile, MapCountsPairsAndCloseEndsThem)
{
    MemFile* file = MemFile::CreateEmpty();
    file->WriteString("abc", 0);
    EXPECT_EQ(file->Map(), file->Data());
    file->Map();
    EXPECT_EQ(file->GetMapCount(), 2);
    file->Unmap();
    file->Unmap();
    file->Unmap();  // one too many changes nothing
    EXPECT_EQ(file->GetMapCount(), 0);
    file->Map();
    file->Close();  // ends the mapping too
}

// The test reads a 4 MiB pattern backwards in 300-byte steps and checks every chunk. The lean is
// the distance from the read position back to the window start, measured only on refills after the
// first one. About 13981 steps served by fewer than 50 inner reads show that each refill holds
// hundreds of backward steps.
TEST(BufferedFile, BackwardReadingLeansTheWindowBackwards)
{
    const std::string bytes = Pattern(4 << 20);
    ProbeFile* inner = ProbeFile::Over(bytes);
    IxaFile* file = inner->BufferedView();
    auto* buffered = static_cast<BufferedFile*>(file);
    int64_t position = int64_t(bytes.size());
    int maxLean = 0;
    char chunk[300];
    while (position >= 300) {
        position -= 300;
        file->Seek(position, 0);
        const int readsBefore = inner->m_reads;
        ASSERT_EQ(file->Read(chunk, 300), 300u);
        ASSERT_EQ(std::memcmp(chunk, bytes.data() + position, 300), 0) << position;
        // The first window is pushed back by the end of the file; the
        // later ones lean back by the reading direction.
        if (inner->m_reads != readsBefore && readsBefore > 0)
            maxLean = std::max<int>(maxLean, int(position - buffered->WindowStart()));
    }
    // 80 percent of the window once the direction has settled.
    EXPECT_EQ(maxLean, 104857);
    // Each refill serves hundreds of the following backward steps.
    EXPECT_LT(inner->m_reads, 50);
    file->Close();
}

// A 10-byte forward read anchors the window at 200000. The 1000-byte read from 199500 then spans
// 500 bytes before the window and 500 inside it. Exactly two inner reads in total show that the
// inside half was served from the cache.
TEST(BufferedFile, ARequestEndingInsideTheWindowReadsOnlyTheMissingHead)
{
    const std::string bytes = Pattern(400000);
    ProbeFile* inner = ProbeFile::Over(bytes);
    IxaFile* file = inner->BufferedView();
    auto* buffered = static_cast<BufferedFile*>(file);
    char buffer[1000];
    file->Seek(200000, 0);
    file->Read(buffer, 10);  // forward read: the window starts at 200000
    ASSERT_EQ(buffered->WindowStart(), 200000);

    file->Seek(199500, 0);
    const uint64_t readBefore = inner->m_bytesRead;
    ASSERT_EQ(file->Read(buffer, 1000), 1000u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + 199500, 1000), 0);
    EXPECT_EQ(file->Tell(), 200500);
    // The tail came from the cache; the head cost one refill, placed
    // backwards because the step went backwards.
    ASSERT_EQ(inner->m_readOffsets.size(), 2u);
    EXPECT_LT(inner->m_readOffsets[1], 199500);
    EXPECT_GT(inner->m_bytesRead, readBefore);
    file->Close();
}

// A 200000-byte request reaches the inner file as one read of exactly that size, with no window
// fill on top.
TEST(BufferedFile, LargeRequestsBypassTheCache)
{
    const std::string bytes = Pattern(300000);
    ProbeFile* inner = ProbeFile::Over(bytes);
    IxaFile* file = inner->BufferedView();
    std::string buffer(200000, '\0');
    ASSERT_EQ(file->Read(buffer.data(), 200000), 200000u);
    EXPECT_EQ(buffer, bytes.substr(0, 200000));
    EXPECT_EQ(inner->m_reads, 1);
    EXPECT_EQ(inner->m_bytesRead, 200000u);
    file->Close();
}

// The first small read fills the window with the whole 5000-byte file. A write at 1000 cuts the
// fill to 1000. The read from 996 then returns four old bytes followed by "NEWB", so the written
// bytes are seen. The write at the end grows the length to 5004.
TEST(BufferedFile, WritingIntoTheWindowIsReadBack)
{
    ProbeFile* inner = ProbeFile::Over(Pattern(5000));
    IxaFile* file = inner->BufferedView();
    auto* buffered = static_cast<BufferedFile*>(file);
    char buffer[8];
    file->Read(buffer, 8);
    ASSERT_EQ(buffered->WindowFill(), 5000u);

    file->Seek(1000, 0);
    file->Write("NEWBYTES", 8);
    EXPECT_EQ(buffered->WindowFill(), 1000u);
    file->Seek(996, 0);
    ASSERT_EQ(file->Read(buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer + 4, 4), "NEWB");

    file->Seek(0, 2);
    file->Write("tail", 4);
    EXPECT_EQ(file->Length(), 5004);
    file->Close();
}

// With reads failing from 150000, a 1000-byte request at 149500 returns only the 500 real bytes
// and stops at 150000. The next request returns 0 rather than stale window bytes.
TEST(BufferedFile, AShortInnerReadIsNeverReportedAsData)
{
    ProbeFile* inner = ProbeFile::Over(Pattern(300000));
    inner->m_failFrom = 150000;
    IxaFile* file = inner->BufferedView();
    std::string buffer(1000, '\0');
    file->Seek(149500, 0);
    EXPECT_EQ(file->Read(buffer.data(), 1000), 500u);
    EXPECT_EQ(file->Tell(), 150000);
    EXPECT_EQ(file->Read(buffer.data(), 1000), 0u);
    file->Close();
}

// Here the head refill for 199500 gets only 300 bytes, up to 199800. The cached bytes from 200000
// are not appended across the 200-byte hole, so the read returns 300 and Tell stops at 199800.
TEST(BufferedFile, ABackwardStepWithAFailingHeadReturnsOnlyContiguousBytes)
{
    const std::string bytes = Pattern(400000);
    ProbeFile* inner = ProbeFile::Over(bytes);
    IxaFile* file = inner->BufferedView();
    char buffer[1000];
    file->Seek(200000, 0);
    file->Read(buffer, 10);
    inner->m_failFrom = 199800;  // the head before the window now fails halfway
    file->Seek(199500, 0);
    const uint32_t got = file->Read(buffer, 1000);
    EXPECT_EQ(got, 300u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + 199500, got), 0);
    EXPECT_EQ(file->Tell(), 199500 + int64_t(got));
    file->Close();
}

// Each read path must return 0 or empty for a folder: the raw read, ReadLine, ReadLines and a
// buffered view over the folder.
TEST(DiskFile, AReadErrorIsNotAByteCount)
{
    // A folder opens for reading, but every read of it fails.
    TempDir dir("basalt-file");
    std::unique_ptr<FileSys> disk(wxIxaFileSys::New());
    FilePtr folder(disk->OpenRead(dir.Path().c_str()));
    ASSERT_TRUE(folder);
    char buffer[16];
    EXPECT_EQ(folder->Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(folder->ReadLine().c_str()), "");
    Strings lines;
    EXPECT_EQ(folder->ReadLines(lines), 0);
    // Ownership moves from the FilePtr to the view, which is closed in place of the folder file.
    IxaFile* view = folder.release()->BufferedView();
    EXPECT_EQ(view->Read(buffer, sizeof buffer), 0u);
    view->Close();
}

// Two Map calls give the same pointer and a count of 2, and GetName returns the path given at
// open.
TEST(DiskFile, MapGivesTheContentAndCountsCalls)
{
    TempDir dir("basalt-file");
    std::unique_ptr<FileSys> disk(wxIxaFileSys::New());
    const std::string path = dir / "m.bin";
    FilePtr out(disk->Create(path.c_str()));
    out->WriteString("mapped bytes", 0);
    // Resetting closes the writer, so the content is on disk before it is opened for reading.
    out.reset();
    FilePtr in(disk->OpenRead(path.c_str()));
    const char* data = static_cast<const char*>(in->Map());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, 12), "mapped bytes");
    EXPECT_EQ(in->Map(), data);
    EXPECT_EQ(in->GetMapCount(), 2);
    in->Unmap();
    in->Unmap();
    EXPECT_EQ(in->GetName(), path.c_str());
    in.reset();

    // An empty file maps to null, yet the call is still counted.
    FilePtr empty(disk->Create((dir / "empty").c_str()));
    EXPECT_EQ(empty->Map(), nullptr);
    EXPECT_EQ(empty->GetMapCount(), 1);
}

// A 5 GiB sparse file holds "hello\nworld" 100 bytes past 4 GiB, so offsets are correct only if
// they are not cut to 32 bits. The test is skipped where ftruncate or pwrite cannot make such a
// file.
TEST(DiskFile, FilesBeyondFourGiBArePositionedIn64Bits)
{
    TempDir dir("basalt-file");
    const std::string path = dir / "sparse.bin";
    const int64_t marker = (int64_t(4) << 30) + 100;
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const bool sparse = ::ftruncate(fd, int64_t(5) << 30) == 0 && ::pwrite(fd, "hello\nworld", 11, marker) == 11;
        ::close(fd);
        if (!sparse)
            GTEST_SKIP() << "no sparse files here";
    }
    std::unique_ptr<FileSys> disk(wxIxaFileSys::New());
    int64_t size = 0;
    ASSERT_TRUE(disk->GetSize(path.c_str(), size));
    EXPECT_EQ(size, int64_t(5) << 30);

    FilePtr file(disk->OpenRead(path.c_str()));
    ASSERT_TRUE(file->SeekExact(marker, 0));
    EXPECT_EQ(file->ReadLine(), "hello");
    // "hello" plus its LF is 6 bytes, so the position ends at marker + 6.
    EXPECT_EQ(file->Tell(), marker + 6);

    IxaFile* view = file.release()->BufferedView();
    char buffer[5];
    view->Seek(marker + 6, 0);
    ASSERT_EQ(view->Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    view->Seek(marker, 0);  // a backward step into a window far past 4 GiB
    ASSERT_EQ(view->Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // Map covers the whole file, so the text is found by indexing the mapping with the 64-bit
    // marker offset.
    const char* data = static_cast<const char*>(view->Map());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data + marker, 5), "hello");
    view->Close();
}
