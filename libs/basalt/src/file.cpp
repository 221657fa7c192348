/*
 * Gives the base file its default behaviour on top of a few virtual primitives (Read, Write, Tell,
 * Seek). It covers length by seeking, counted mapping, closing, fixed-size values, and text in
 * lines or NUL-terminated strings. Map always raises a count, and Unmap releases the real mapping
 * only when the count reaches zero. Close drops any outstanding maps before Release destroys the
 * object. Text readers read ahead in chunks, then seek once to just past what they used.
 */
#include "basalt/file.h"

#include <cstring>

#include "basalt/memory.h"
#include "fileoffset.h"

namespace basalt {

IxaFile::~IxaFile() = default;

IxaFile* IxaFile::BufferedView() { return new BufferedFile(this); }

int64_t IxaFile::Length()
{
    // The end position is the length; the old position is restored, so asking the length mid-read
    // does not move the file.
    const int64_t position = Tell();
    const int64_t end = Seek(0, 2);
    Seek(position, 0);
    return end;
}

bool IxaFile::Truncate() { return false; }

void IxaFile::Release() { delete this; }

void* IxaFile::DoMap() { return nullptr; }

void IxaFile::DoUnmap() {}

string IxaFile::GetPath() { return string(); }

void* IxaFile::Map()
{
    void* data = DoMap();
    // The count rises even when DoMap returns null, so each Map must still be paired with an
    // Unmap.
    ++m_mapCount;
    return data;
}

void IxaFile::Unmap()
{
    if (m_mapCount == 0)
        return;
    if (--m_mapCount == 0)
        DoUnmap();
}

void IxaFile::Close()
{
    // Outstanding maps are all dropped at once, so a file closed while mapped is unmapped before
    // Release runs.
    if (m_mapCount != 0) {
        m_mapCount = 0;
        DoUnmap();
    }
    Release();
}

void CloseIxaFile(IxaFile*& file)
{
    if (file)
        file->Close();
    file = nullptr;
}

bool IxaFile::SeekExact(int64_t offset, int32_t origin)
{
    // Expected position uses saturating sums. At position 100, origin 1 with offset -40 must land
    // on 60, so a seek clamped at the start reports false.
    int64_t expected = offset;
    if (origin == 1)
        expected = AddOffsets(offset, Tell());
    else if (origin == 2)
        expected = AddOffsets(offset, Length());
    return Seek(offset, origin) == expected;
}

// Length seeks to the end and back, so each call costs two seeks.
bool IxaFile::IsEof() { return Tell() == Length(); }

namespace {

template <class T>
T ReadValue(IxaFile& file)
{
    T value{};
    // A short read gives zero instead of a partial value, though the position has still advanced
    // by what was read.
    if (file.Read(&value, sizeof value) != sizeof value)
        return T{};
    return value;
}

} // namespace

int32_t IxaFile::ReadInt32() { return ReadValue<int32_t>(*this); }

int64_t IxaFile::ReadInt64() { return ReadValue<int64_t>(*this); }

double IxaFile::ReadDouble() { return ReadValue<double>(*this); }

uint32_t IxaFile::WriteByte(uint8_t value) { return Write(&value, 1); }

uint32_t IxaFile::WriteInt32(int32_t value) { return Write(&value, sizeof value); }

uint32_t IxaFile::WriteInt64(int64_t value) { return Write(&value, sizeof value); }

uint32_t IxaFile::WriteDouble(double value) { return Write(&value, sizeof value); }

uint32_t IxaFile::WriteCString(const char* text)
{
    if (!text)
        text = "";
    // The terminating NUL is written too, so ReadCString can find the end.
    return Write(text, uint32_t(StrLen(text) + 1));
}

uint32_t IxaFile::WriteString(const char* text, int ending)
{
    // Ending 1 writes one NUL, 2 to 4 write the table entry, and 0 or any other value writes no
    // ending.
    static const char* const kEndings[] = {"", "", "\r", "\n", "\r\n"};
    uint32_t written = text ? Write(text, uint32_t(StrLen(text))) : 0;
    if (ending == 1)
        written += Write("", 1);
    else if (ending >= 2 && ending <= 4)
        written += Write(kEndings[ending], uint32_t(StrLen(kEndings[ending])));
    return written;
}

// One text line (lines set) or one NUL-terminated text, read in 512-byte
// chunks; the file is repositioned once, just after the terminator.
string IxaFile::ReadTerminated(bool lines)
{
    const int64_t start = Tell();
    const int64_t end = Length();
    int64_t consumed = 0;
    // Spare bytes past the 512 read let chunk[got] hold a NUL after a full chunk.
    char chunk[512 + 1 + 1];
    string result;
    while (start + consumed < end) {
        const int64_t left = end - start - consumed;
        const uint32_t want = left < 512 ? uint32_t(left) : 512u;
        const uint32_t got = Read(chunk, want);
        if (got == 0)
            break;  // a read failure ends the text where it stands
        uint32_t i = 0;
        // Stops at a NUL, or in line mode at CR or LF; i == got means the chunk held none.
        while (i < got && chunk[i] != 0 && !(lines && (chunk[i] == '\n' || chunk[i] == '\r')))
            ++i;
        if (i == got) {
            chunk[got] = 0;
            result.Append(chunk);
            consumed += got;
            continue;
        }
        const char terminator = chunk[i];
        // The terminator counts as consumed but is not part of the result.
        consumed += i + 1;
        if (lines && terminator != 0 && start + consumed < end) {
            char next = 0;
            bool haveNext = false;
            if (i + 1 < got) {
                next = chunk[i + 1];
                haveNext = true;
            } else {
                // The pair can straddle the chunk boundary, so one more byte is read; the final
                // seek fixes the position either way.
                haveNext = Read(&next, 1) == 1;
            }
            // CR and LF differ by exclusive-or 7: the other half of a pair.
            if (haveNext && next == (terminator ^ 7))
                consumed += 1;
        }
        chunk[i] = 0;
        result.Append(chunk);
        break;
    }
    // Chunks may have read up to 512 bytes past the terminator; this single seek puts the position
    // just after what was used.
    Seek(start + consumed, 0);
    return result;
}

string IxaFile::ReadLine() { return ReadTerminated(true); }

string IxaFile::ReadCString() { return ReadTerminated(false); }

int IxaFile::ReadLines(Strings& list, int32_t maxCount, uint32_t flags)
{
    const bool cStrings = flags & 1;
    int count = 0;
    // A negative maxCount reads until the end.
    while (!IsEof() && (maxCount < 0 || count < maxCount)) {
        const int64_t before = Tell();
        string entry = cStrings ? ReadCString() : ReadLine();
        if (Tell() == before)
            break;  // no progress: the file cannot be read further
        list.Add(entry);
        ++count;
    }
    const int64_t position = Tell();
    // Flag 2 adds an empty entry when the last byte read is a terminator, so text ending in a
    // newline yields a trailing empty line. Reading that byte leaves the position where it was.
    if ((flags & 2) && position > 0) {
        char last = 1;
        Seek(position - 1, 0);
        if (Read(&last, 1) != 1)
            Seek(position, 0);
        if (last == 0 || last == '\n' || last == '\r') {
            list.Add("");
            ++count;
        }
    }
    return count;
}

bool IxaFile::WriteLines(const Strings& list, uint32_t first, uint64_t count, int ending, bool endingAfterLast)
{
    const uint64_t size = list.Count();
    const uint64_t begin = first < size ? first : size;
    // A first index past the end and a count past the remaining entries are clamped, so fewer
    // lines are written rather than none.
    if (count > size - begin)
        count = size - begin;
    for (uint64_t k = 0; k < count; ++k) {
        const bool last = k + 1 == count;
        // Only the last line can go without its ending, and only when endingAfterLast is false.
        WriteString(list[begin + k], last && !endingAfterLast ? 0 : ending);
    }
    return true;
}

} // namespace basalt
