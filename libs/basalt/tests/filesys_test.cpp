// File systems on disk and in memory: files by path, listing, copying,
// renaming, removing, line files, sizes and the access log.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "support/temp_dir.h"

using namespace basalt;
using basalt::test::TempDir;

namespace {

// Turns a list into a set, so lists can be compared without regard to order. Duplicate names
// collapse into one item.
std::set<std::string> AsSet(const Strings& list)
{
    std::set<std::string> items;
    for (size_t i = 0; i < list.Count(); ++i)
        items.insert(list[i].c_str());
    return items;
}

// A source on the test's stack that reads normally up to a point and then either fails or
// cancels the copy that reads it.
class TrapFile : public IxaFile {
public:
    // Reads normally until the position reaches trapAt. From there, with no control word, every
    // read returns 0. With a control word, the read stores kCopyCancel and still delivers its
    // data, so a copy can stop only by checking the word, not by seeing a short read.
    TrapFile(std::string bytes, int64_t trapAt, std::atomic<int64_t>* cancel)
        : IxaFile(1), m_bytes(std::move(bytes)), m_trapAt(trapAt), m_cancel(cancel)
    {
    }
    uint32_t Read(void* destination, uint32_t count) override
    {
        if (m_position >= m_trapAt) {
            if (!m_cancel)
                return 0;
            m_cancel->store(FileSys::kCopyCancel);
        }
        // Seek clamps the position to the size, so the remaining count is never negative.
        const uint32_t n = uint32_t(std::min<int64_t>(count, int64_t(m_bytes.size()) - m_position));
        std::memcpy(destination, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    // Writes always report 0 bytes, since this file serves only as a copy source.
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int64_t Tell() override { return m_position; }
    int64_t Seek(int64_t offset, int32_t origin) override
    {
        const int64_t size = int64_t(m_bytes.size());
        const int64_t target = origin == 1 ? m_position + offset : origin == 2 ? size + offset : offset;
        m_position = std::clamp<int64_t>(target, 0, size);
        return m_position;
    }

private:
    std::string m_bytes;
    int64_t m_position = 0;
    int64_t m_trapAt;
    // The test owns the word and passes a pointer to it, or null to make reads fail instead of
    // cancel.
    std::atomic<int64_t>* m_cancel;

};

// Both file systems with the same tests; paths are built with the system's
// own separator under a private root.
class FileSystems : public ::testing::TestWithParam<const char*> {
protected:
    // The memory file system gets the fixed root "Root". The disk file system gets the private
    // temporary folder.
    void SetUp() override
    {
        m_memory = std::string(GetParam()) == "memory";
        if (m_memory) {
            m_fs.reset(DataFileSys::New());
            m_root = "Root";
        } else {
            m_fs.reset(wxIxaFileSys::New());
            m_root = m_dir.Path();
        }
    }

    // Tests write relative paths with '/'. For the memory file system, every '/' becomes '\\', the
    // root included.
    std::string P(const std::string& relative) const
    {
        std::string path = m_root + Sep() + relative;
        if (m_memory)
            std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    const char* Sep() const { return m_memory ? "\\" : "/"; }

    // Only the disk needs real folders. The memory file system takes nested paths in Create
    // without them, as the later memory tests show.
    void MakeDirs(const std::string& relative)
    {
        if (!m_memory)
            std::filesystem::create_directories(P(relative));
    }

    // Fails when Create returns null or when Write reports fewer bytes than given.
    bool Put(const std::string& relative, const std::string& content)
    {
        IxaFile* file = m_fs->Create(P(relative).c_str());
        if (!file)
            return false;
        const bool ok = file->Write(content.data(), uint32_t(content.size())) == content.size();
        file->Close();
        return ok;
    }

    // Returns "<missing>" when the open fails, so a missing file is never mistaken for an empty
    // one.
    std::string Get(const std::string& relative)
    {
        IxaFile* file = m_fs->OpenRead(P(relative).c_str());
        if (!file)
            return "<missing>";
        std::string content(size_t(file->Length()), '\0');
        content.resize(file->Read(content.data(), uint32_t(content.size())));
        file->Close();
        return content;
    }

    // A trailing separator marks the path as a folder to list. An empty name lists the root
    // itself.
    std::set<std::string> Names(const std::string& folder, uint32_t flags = 0)
    {
        Strings list;
        const std::string path = folder.empty() ? m_root + Sep() : P(folder) + Sep();
        m_fs->List(list, path.c_str(), flags);
        return AsSet(list);
    }

    TempDir m_dir{"basalt-filesys"};
    std::unique_ptr<FileSys> m_fs;
    std::string m_root;
    bool m_memory = false;
};

} // namespace

// The second content "2nd" is shorter than "first", so a size of 3 shows that Create replaced the
// file instead of overwriting its start.
TEST_P(FileSystems, CreatedFilesAreReadBackAndReplacedByCreate)
{
    ASSERT_TRUE(Put("a.txt", "first"));
    EXPECT_TRUE(m_fs->FileExists(P("a.txt").c_str()));
    EXPECT_EQ(Get("a.txt"), "first");
    ASSERT_TRUE(Put("a.txt", "2nd"));
    EXPECT_EQ(Get("a.txt"), "2nd");
    EXPECT_FALSE(m_fs->FileExists(P("b.txt").c_str()));
    EXPECT_EQ(m_fs->OpenRead(P("b.txt").c_str()), nullptr);
    int64_t size = -1;
    EXPECT_TRUE(m_fs->GetSize(P("a.txt").c_str(), size));
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(m_fs->GetSize(P("b.txt").c_str(), size));
}

// By default only names of the folder's direct children come back. kListSubfolders descends into
// subfolders, and kListFullPaths returns whole paths. An empty path is never an existing folder.
TEST_P(FileSystems, ListsFilesOfAFolderAndItsSubfolders)
{
    MakeDirs("sub/deeper");
    Put("a.txt", "1");
    Put("b.jpg", "2");
    Put("sub/c.txt", "3");
    Put("sub/deeper/d.txt", "4");
    EXPECT_EQ(Names(""), (std::set<std::string>{"a.txt", "b.jpg"}));
    EXPECT_EQ(Names("", FileSys::kListSubfolders), (std::set<std::string>{"a.txt", "b.jpg", "c.txt", "d.txt"}));
    EXPECT_EQ(Names("sub", FileSys::kListFullPaths), (std::set<std::string>{P("sub/c.txt")}));
    EXPECT_EQ(Names("sub", FileSys::kListFullPaths | FileSys::kListSubfolders),
              (std::set<std::string>{P("sub/c.txt"), P("sub/deeper/d.txt")}));
    EXPECT_TRUE(m_fs->DirExists(P("sub").c_str()));
    EXPECT_FALSE(m_fs->DirExists(P("nothing").c_str()));
    EXPECT_FALSE(m_fs->DirExists(""));
}

// Rename replaces an existing target, and renaming a missing source fails. After Remove, the root
// lists nothing.
TEST_P(FileSystems, RenamesReplacingTheTargetAndRemoves)
{
    Put("old.txt", "moved");
    Put("target.txt", "replaced");
    EXPECT_TRUE(m_fs->Rename(P("old.txt").c_str(), P("target.txt").c_str()));
    EXPECT_FALSE(m_fs->FileExists(P("old.txt").c_str()));
    EXPECT_EQ(Get("target.txt"), "moved");
    EXPECT_EQ(Names(""), (std::set<std::string>{"target.txt"}));
    EXPECT_FALSE(m_fs->Rename(P("absent.txt").c_str(), P("x.txt").c_str()));

    EXPECT_TRUE(m_fs->Remove(P("target.txt").c_str()));
    EXPECT_FALSE(m_fs->FileExists(P("target.txt").c_str()));
    EXPECT_TRUE(Names("").empty());
}

// The copy runs from the source position 4 to the end: 16 - 4 = 12 bytes, read in 5-byte chunks.
// It replaces the old "copy.bin", and the source is put back at 4. The control word ends holding
// the total of 12.
TEST_P(FileSystems, CopiesTheRestOfASourceAndRestoresItsPosition)
{
    Put("source.bin", "0123456789abcdef");
    Put("copy.bin", "old content");
    IxaFile* source = m_fs->OpenRead(P("source.bin").c_str());
    source->Seek(4, 0);
    uint64_t copied = 0;
    std::atomic<int64_t> control{0};
    EXPECT_TRUE(m_fs->CopyFromFile(source, P("copy.bin").c_str(), 5, nullptr, &copied, &control));
    EXPECT_EQ(source->Tell(), 4);
    source->Close();
    EXPECT_EQ(Get("copy.bin"), "456789abcdef");
    EXPECT_EQ(copied, 12u);
    EXPECT_EQ(control.load(), 12);  // the total the copy announced

    char buffer[3];
    // CopyFile works through a caller buffer of only 3 bytes.
    EXPECT_TRUE(m_fs->CopyFile(P("source.bin").c_str(), P("again.bin").c_str(), sizeof buffer, buffer));
    EXPECT_EQ(Get("again.bin"), "0123456789abcdef");
    EXPECT_FALSE(m_fs->CopyFile(P("absent.bin").c_str(), P("x.bin").c_str(), 64));
    EXPECT_EQ(Names(""), (std::set<std::string>{"source.bin", "copy.bin", "again.bin"}));
}

// In every case the copy returns false. "dest.bin" keeps "precious", and the root lists only
// "dest.bin", so no partial or temporary file is left behind.
TEST_P(FileSystems, AStoppedCopyLeavesTheDestinationUntouched)
{
    const std::string content(1000, 'n');
    struct Case {
        const char* what;
        int64_t trapAt;      // where the source fails or cancels; -1 never
        bool cancelAtEntry;  // the control word holds cancel before the call
        bool useControl;
    } cases[] = {
        {"cancelled before", -1, true, true},
        {"cancelled midway", 300, false, true},
        {"cancelled on the last chunk", 900, false, true},
        {"read failure", 500, false, false},
    };
    for (const Case& c : cases) {
        Put("dest.bin", "precious");
        std::atomic<int64_t> control{c.cancelAtEntry ? FileSys::kCopyCancel : 0};
        std::atomic<int64_t>* word = c.useControl ? &control : nullptr;
        // A trapAt of -1 becomes INT64_MAX, so the position never reaches it. With 100-byte
        // chunks, trap 900 fires on the tenth and last chunk read, and trap 500 without a word
        // returns 0 halfway through the 1000 bytes.
        TrapFile source(content, c.trapAt < 0 ? INT64_MAX : c.trapAt, word);
        EXPECT_FALSE(m_fs->CopyFromFile(&source, P("dest.bin").c_str(), 100, nullptr, nullptr, word)) << c.what;
        EXPECT_EQ(Get("dest.bin"), "precious") << c.what;
        EXPECT_EQ(Names(""), (std::set<std::string>{"dest.bin"})) << c.what << ": no temporary file is left";
    }
    // A new destination is not created either.
    std::atomic<int64_t> cancel{FileSys::kCopyCancel};
    TrapFile source(content, INT64_MAX, nullptr);
    EXPECT_FALSE(m_fs->CopyFromFile(&source, P("new.bin").c_str(), 100, nullptr, nullptr, &cancel));
    EXPECT_FALSE(m_fs->FileExists(P("new.bin").c_str()));
}

// Ending code 4 writes CRLF and code 3 writes LF. kWriteNoEndingAfterLast leaves the "b" bare, so
// the appended "a" joins it as "ba".
TEST_P(FileSystems, WritesAndReadsLineFiles)
{
    Strings list;
    list.Add("a");
    list.Add("b");
    ASSERT_TRUE(m_fs->WriteLines(P("lines.txt").c_str(), list, FileSys::kWriteNoEndingAfterLast, 4));
    EXPECT_EQ(Get("lines.txt"), "a\r\nb");
    ASSERT_TRUE(m_fs->WriteLines(P("lines.txt").c_str(), list, FileSys::kWriteAppend, 3));
    EXPECT_EQ(Get("lines.txt"), "a\r\nba\nb\n");

    Strings read;
    // Mode 2 keeps the empty line after the final LF, giving 4 lines: "a", "ba", "b" and "".
    EXPECT_EQ(m_fs->ReadLines(P("lines.txt").c_str(), read, 2), 4);
    EXPECT_EQ(read.Join("|"), "a|ba|b|");
    // Reading a missing file returns -1, not 0.
    EXPECT_EQ(m_fs->ReadLines(P("absent.txt").c_str(), read), -1);
    EXPECT_FALSE(m_fs->WriteLines(P("absent.txt").c_str(), list, FileSys::kWriteAppend, 3) && !m_memory);
}

// A path is logged on its first open only, with letter case ignored, so "ONE.TXT" and "Two.txt"
// add nothing. A failed open of "missing.txt" is still logged. An empty log path ends logging
// before the log is read, and the log's last byte is CR.
TEST_P(FileSystems, TheAccessLogListsEachPathOnce)
{
    Put("one.txt", "1");
    Put("two.txt", "2");
    m_fs->StartAccessLog(P("access.log").c_str());
    for (const char* name : {"one.txt", "ONE.TXT", "two.txt", "missing.txt"}) {
        IxaFile* file = m_fs->OpenRead(P(name).c_str());
        if (file)
            file->Close();
    }
    m_fs->LogAccess(P("Two.txt").c_str());
    m_fs->SetAccessLogPath("");
    Strings lines;
    m_fs->ReadLines(P("access.log").c_str(), lines);
    EXPECT_EQ(lines.Join("|"), (P("one.txt") + "|" + P("two.txt") + "|" + P("missing.txt")).c_str());
    EXPECT_EQ(Get("access.log").back(), '\r');
}

INSTANTIATE_TEST_SUITE_P(All, FileSystems, ::testing::Values("disk", "memory"));

// MakeDir makes one level only and fails when the parent is missing. GetTimes accepts null for any
// field it is not asked to fill, and fails for a missing file.
TEST(DiskFileSys, MakesFoldersAndTellsTimes)
{
    TempDir dir("basalt-filesys");
    std::unique_ptr<FileSys> fs(wxIxaFileSys::New());
    const std::string folder = dir.Path() + "/made";
    EXPECT_TRUE(fs->MakeDir(folder.c_str()));
    EXPECT_TRUE(fs->DirExists(folder.c_str()));
    EXPECT_FALSE(fs->MakeDir((dir.Path() + "/no/such/parent").c_str()));

    const std::string file = folder + "/f";
    fs->Create(file.c_str())->Close();
    FileTime modified{}, created{}, accessed{};
    ASSERT_TRUE(fs->GetTimes(file.c_str(), &modified, &created, &accessed));
    EXPECT_GE(modified.year, 2020u);
    EXPECT_LE(modified.month, 11u);
    EXPECT_GE(modified.day, 1u);
    EXPECT_TRUE(fs->GetTimes(file.c_str(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(fs->GetTimes((folder + "/absent").c_str(), &modified, nullptr, nullptr));
    EXPECT_EQ(fs->GetCapabilities(), 3u);
    EXPECT_EQ(fs->Reserved(), 0);
}

// On disk the pattern "*.jpg" is matched case-sensitively, which leaves "b.JPG" out, and names
// starting with a dot are skipped. So the folder lists 3 of the 4 files, and a missing folder
// lists 0.
TEST(DiskFileSys, ListsByPatternAndLeavesHiddenFilesOut)
{
    TempDir dir("basalt-filesys");
    std::unique_ptr<FileSys> fs(wxIxaFileSys::New());
    for (const char* name : {"a.jpg", "b.JPG", "c.png", ".hidden.jpg"})
        fs->Create((dir.Path() + "/" + name).c_str())->Close();
    Strings list;
    EXPECT_EQ(fs->List(list, (dir.Path() + "/*.jpg").c_str(), 0), 1);
    EXPECT_EQ(AsSet(list), (std::set<std::string>{"a.jpg"}));
    list.Clear();
    EXPECT_EQ(fs->List(list, (dir.Path() + "/").c_str(), 0), 3);
    list.Clear();
    EXPECT_EQ(fs->List(list, (dir.Path() + "/absent/").c_str(), 0), 0);
}

// Entry names match without regard to letter case. An entry exists only after the created file is
// closed. A folder is found with or without a trailing separator. MakeDir always succeeds, and the
// memory file system reports no capabilities and no times.
TEST(MemoryFileSys, FindsEntriesAndFoldersIgnoringLetterCase)
{
    std::unique_ptr<DataFileSys> fs(DataFileSys::New());
    IxaFile* file = fs->Create("Textures\\Grain.jpg");
    file->WriteString("grain", 0);
    EXPECT_FALSE(fs->FileExists("Textures\\Grain.jpg"));  // made when closed
    file->Close();

    IxaFile* found = fs->OpenRead("textures\\grain.JPG");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Length(), 5);
    found->Close();
    EXPECT_TRUE(fs->DirExists("Textures"));
    EXPECT_TRUE(fs->DirExists("TEXTURES\\"));
    EXPECT_FALSE(fs->DirExists(""));
    EXPECT_TRUE(fs->MakeDir("anything"));
    EXPECT_EQ(fs->GetCapabilities(), 0u);
    FileTime time{};
    EXPECT_FALSE(fs->GetTimes("Textures\\Grain.jpg", &time, nullptr, nullptr));
}

// The mapped pointer from the first reader lets the test compare the storage of later versions of
// the entry.
TEST(MemoryFileSys, UpdatingAnEntryKeepsOneRecord)
{
    std::unique_ptr<DataFileSys> fs(DataFileSys::New());
    IxaFile* file = fs->Create("e");
    file->WriteString("0123456789", 0);
    file->Close();
    IxaFile* reader = fs->OpenRead("e");
    const void* bytes = reader->Map();
    reader->Close();

    // Within the old length the bytes change in place.
    file = fs->OpenUpdate("E");
    file->Seek(2, 0);
    file->WriteString("ab", 0);
    file->Close();
    EXPECT_EQ(fs->EntryCount(), 1u);
    reader = fs->OpenRead("e");
    EXPECT_EQ(reader->Map(), bytes);
    reader->Close();

    // Past it the entry gets new bytes.
    file = fs->OpenUpdate("e");
    file->Seek(0, 2);
    file->WriteString("tail", 0);
    file->Close();
    EXPECT_EQ(fs->EntryCount(), 1u);
    reader = fs->OpenRead("e");
    std::string content(14, '\0');
    EXPECT_EQ(reader->Read(content.data(), 14), 14u);
    EXPECT_EQ(content, "01ab456789tail");
    reader->Close();

    // An entry that does not exist yet is created by OpenUpdate.
    file = fs->OpenUpdate("new");
    file->WriteString("n", 0);
    file->Close();
    EXPECT_EQ(fs->EntryCount(), 2u);
}

// The returned count covers only names added by the call. The folder itself comes back ("a\\"
// appears twice, once held before and once added), each subfolder appears once however many files
// it holds, and the root is listed as "".
TEST(MemoryFileSys, ListsEachFolderOnceWhenAskedForFolders)
{
    std::unique_ptr<DataFileSys> fs(DataFileSys::New());
    for (const char* name : {"a\\x", "a\\y", "a\\b\\z", "c\\w", "top"})
        fs->Create(name)->Close();
    Strings list;
    list.Add("a\\");  // held before the call: does not count
    EXPECT_EQ(fs->List(list, "a\\", FileSys::kListFolders | FileSys::kListSubfolders), 2);
    EXPECT_EQ(list.Join("|"), "a\\|a\\|a\\b\\");
    list.Clear();
    EXPECT_EQ(fs->List(list, "", FileSys::kListFolders | FileSys::kListSubfolders), 4);
    EXPECT_EQ(AsSet(list), (std::set<std::string>{"", "a\\", "a\\b\\", "c\\"}));
    list.Clear();
    // The name part is no pattern: every entry of the folder is listed.
    EXPECT_EQ(fs->List(list, "a\\*.jpg", 0), 2);
}

// Layout: a 4-byte directory size, then per entry a NUL-terminated name followed by int32 offset,
// size and 0, then the data. "one" takes 4 + 12 = 16 bytes and "dir\two" 8 + 12 = 20, giving 36.
// So "one" is "abc" at 36 and "dir\two" is "de" at 39.
TEST(MemoryFileSys, IsBuiltFromASerialisedBlock)
{
    // Directory of 36 bytes: "one" (3 bytes) and "dir\two" (2 bytes), their
    // data right after it; offsets count from byte 4.
    const int32_t directoryBytes = 36;
    std::vector<uint8_t> block(4);
    // Writes v low byte first, whatever the host order.
    auto put32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            block.push_back(uint8_t(v >> (8 * i)));
    };
    auto putName = [&](const char* s) { block.insert(block.end(), s, s + std::strlen(s) + 1); };
    putName("one");
    put32(directoryBytes);
    put32(3);
    put32(0);
    putName("dir\\two");
    put32(directoryBytes + 3);
    put32(2);
    put32(0);
    const uint32_t directorySize = uint32_t(block.size() - 4);
    ASSERT_EQ(directorySize, uint32_t(directoryBytes));
    // The size field is copied in host order, after the directory has been built.
    std::memcpy(block.data(), &directorySize, 4);
    for (char c : std::string("abcde"))
        block.push_back(uint8_t(c));

    for (bool copy : {true, false}) {
        std::unique_ptr<DataFileSys> fs(DataFileSys::New(block.data(), copy));
        EXPECT_EQ(fs->EntryCount(), 2u);
        IxaFile* file = fs->OpenRead("DIR\\TWO");
        ASSERT_NE(file, nullptr);
        const uint8_t* data = static_cast<const uint8_t*>(file->Map());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 2), "de");
        // With copy false, the mapped data points into the caller's block at 4 + 36 + 3. With copy
        // true, it points elsewhere.
        EXPECT_EQ(data == block.data() + 4 + directorySize + 3, !copy);
        file->Close();
    }
    // A null block gives a file system with no entries.
    std::unique_ptr<DataFileSys> empty(DataFileSys::New(nullptr));
    EXPECT_EQ(empty->EntryCount(), 0u);
}

TEST(MemoryFileSys, CreateClosedWithoutWritingMakesAnEmptyEntry)
{
    FileSys* fs = DataFileSys::New();
    fs->Create("empty")->Close();
    int64_t size = -1;
    EXPECT_TRUE(fs->GetSize("empty", size));
    EXPECT_EQ(size, 0);
    // DeleteFileSys also sets the caller's pointer to null, as the next check shows.
    DeleteFileSys(fs);
    EXPECT_EQ(fs, nullptr);
}
