// Batches the program wrote, damaged in one place the way disks, transfers
// and editors damage text (bytes or a whole line inserted, deleted or
// replaced), read in every character and number locale. Whatever the
// damage, no item holds a value that was written under another item's
// name, nothing goes without a word, and every locale reads the same. The
// damage comes from a fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batchfile.h"
#include "support/batchenv.h"

namespace {

// ---------------------------------------------------------------------------
// The batches as written: three of them, with items whose photos, sizes and
// methods all differ, and settings of every kind. Each command holds a word
// no other command holds, three times over, so that a value read can be
// traced to the item that wrote it even when the damage took some of it.

struct Photo {
    const char* word;     // the item's own word
    const char* options;  // what follows the photo
};

const Photo kPhotos[] = {
    {"Kestrel", "-w 1200pixels -m lanczos -s \"-in 1 -ra 2.5\""},
    {"Heron", "--crop=\"0.1;0.2;0.5;0.5\" -w 50% -m nn -s \"\""},
    {"Osprey", "--fliphorz --rotate=90 -w 800pixels -m bell"},
    {"Plover", "-w 640pixels -h 480pixels -m lattix -s \"-sh 0.25\""},
    {"Avocet", "-w 30% -m bicubic --rotate=270"},
    {"Bittern", "-w 2048pixels -m lattixmax -s \"-q 2\""},
    {"Curlew", "-h 1080pixels -m lanczos"},
    {"Dunlin", "--flipvert -w 75% -m mitchell"},
    {"Egret", "-w 320pixels -m nn"},
    {"Fulmar", "-w 1600pixels -m lattix -s \"-sh 0.5\""},
    {"Gannet", "-w 90% -m bell --rotate=180"},
    {"Godwit", "-w 1024pixels -m lanczos -s \"-in 2\""},
};

struct Settings {
    const char* folder;  // UTF-8
    bool subfolders;
    const char* format;
    int action;
};

struct BatchShape {
    size_t items;
    const char* folderOfPhotos;  // UTF-8
    Settings settings;
};

// Non-ASCII paths, a tab and quotes (written escaped), a value the writer
// quotes, and a batch long enough for two-digit item numbers.
const BatchShape kShapes[] = {
    {4, "/photos/f\xC3\xBCr Oma", {"/out/Fotos f\xC3\xBCr Oma", true, "png", kFileExistsUniqueName}},
    {3, "/photos/\"tab\"\there", {" /out/quoted because of its blank", false, "jpg", kFileExistsOverwrite}},
    {12, "/srv/pictures", {"/out", false, "tif", kFileExistsSkip}},
};

std::string CommandOf(const BatchShape& shape, size_t item)
{
    const Photo& photo = kPhotos[item];
    const std::string word = photo.word;
    return "-i \"" + std::string(shape.folderOfPhotos) + "/" + word + "/" + word + ".png\" " + photo.options +
           " -o \"/out/" + word + "-small.png\"";
}

// A written batch, and which of its lines are whose, as the test finds them
// in the text (the writer's own layout: the top level and the header of the
// items, then each item's header and command, then the settings).
struct Written {
    std::vector<std::string> commands;  // UTF-8, per item
    std::vector<std::string> words;
    Settings settings{};
    std::string bytes;
    std::vector<std::string> lines;  // without their line ends
    std::vector<int> header, command;  // per item: its header's and its command's line
    int settingsHeader = -1;
    std::vector<int> settingLines;  // "Output Folder", "Create Subfolders", "Output Format", "File Exists Action"
    int firstHeader = -1;  // "[Items]"
};

int LineStartingWith(const std::vector<std::string>& lines, const std::string& start, int from = 0)
{
    for (int i = from; i < int(lines.size()); ++i)
        if (lines[size_t(i)].compare(0, start.size(), start) == 0)
            return i;
    return -1;
}

Written Write(const BatchShape& shape, const std::string& path)
{
    Written written;
    BatchFileFormat batch;
    for (size_t i = 0; i < shape.items; ++i) {
        written.commands.push_back(CommandOf(shape, i));
        written.words.push_back(kPhotos[i].word);
        batch.items.push_back({"", wxString::FromUTF8(written.commands.back()), true});
    }
    written.settings = shape.settings;
    batch.outputFolder = wxString::FromUTF8(shape.settings.folder);
    batch.createSubfolders = shape.settings.subfolders;
    batch.outputFormat = wxString::FromUTF8(shape.settings.format);
    batch.fileExistsAction = shape.settings.action;
    EXPECT_TRUE(batch.Write(wxString::FromUTF8(path)));
    written.bytes = protest::ReadFile(path);
    EXPECT_FALSE(written.bytes.empty());
    EXPECT_EQ(written.bytes.back(), '\n');
    std::istringstream in(written.bytes);
    for (std::string line; std::getline(in, line);)
        written.lines.push_back(line);
    for (size_t i = 0; i < shape.items; ++i) {
        const int header = LineStartingWith(written.lines, "[Items/Item" + std::to_string(i) + "]");
        EXPECT_GE(header, 0) << written.bytes;
        EXPECT_EQ(LineStartingWith(written.lines, "Cmd=", header), header + 1) << written.bytes;
        written.header.push_back(header);
        written.command.push_back(header + 1);
    }
    written.firstHeader = LineStartingWith(written.lines, "[");
    written.settingsHeader = LineStartingWith(written.lines, "[Settings]");
    for (const char* key : {"Output\\ Folder=", "Create\\ Subfolders=", "Output\\ Format=", "File\\ Exists\\ Action="})
        written.settingLines.push_back(LineStartingWith(written.lines, key, written.settingsHeader));
    EXPECT_EQ(written.lines[size_t(written.firstHeader)], "[Items]") << written.bytes;
    EXPECT_EQ(written.header.front(), written.firstHeader + 1) << written.bytes;
    for (int line : written.settingLines)
        EXPECT_GT(line, written.settingsHeader) << written.bytes;
    EXPECT_GT(written.settingsHeader, written.command.back()) << written.bytes;
    return written;
}

// ---------------------------------------------------------------------------
// Damage: each byte of the damaged text remembers the written line it came
// from, so that the test knows which lines the damage touched without
// reading the text the way the reader does.

struct Byte {
    char c;
    int line;  // -1: put there by the damage
};

struct Damage {
    std::string what;
    std::vector<Byte> text;
    std::set<int> touched;   // written lines that changed, went or were joined to another
    int insertedBefore = -1;  // a whole line was put before this written line
    int replaced = -1;        // a whole written line was replaced
    std::string insertedLine;  // the line put in, either way

    std::string Bytes() const
    {
        std::string bytes;
        for (const Byte& b : text)
            bytes += b.c;
        return bytes;
    }
};

// The pieces damage is made of: the characters that decide what a line is,
// blanks of every locale and of none, control bytes, bytes that are no
// UTF-8, and plain letters and digits.
const char* const kPieces[] = {
    "[", "]", "=", "\\", "\"", ";", "#", "/", "\n", "\r", "\t", " ", "\x01", "\x7f", "x", "I", "7", "0",
    "\xC2\xA0", "\xE3\x80\x80", "\xEF\xBB\xBF", "\xE2\x80\x83", "\xFF", "\xE9", "\xC3",
};

// Whole lines damage puts in: lines the configuration reader skips, broken
// and new headers, entries of no item, and noise. None repeats an item's
// line or a section's header: that would be lines moved, not damaged.
const char* const kLines[] = {
    "x[y", "note [x]", "[x", "x]", "=x", "Width=10", "Cmd=-i \"/nowhere/stray.png\" -w 10", "[Items/Item99]",
    "; a remark", "# a remark", "Output Folder=/stray", "\xC2\xA0[Items/Item98]=v", "\xEF\xBB\xBF", "",
    "Cmd", "\x01\x02\x03", "Items/Item97]", "a[1]=x", "Version=1.1",
};

class Damager {
public:
    explicit Damager(const Written& written, uint32_t seed) : m_written(written), m_random(seed)
    {
        for (size_t i = 0; i < written.lines.size(); ++i) {
            m_lineStart.push_back(m_bytes.size());
            for (char c : written.lines[i])
                m_bytes.push_back({c, int(i)});
            m_bytes.push_back({'\n', int(i)});
        }
        m_lineStart.push_back(m_bytes.size());
    }

    Damage Next()
    {
        Damage damage;
        damage.text = m_bytes;
        const int line = int(Below(m_written.lines.size()));
        const size_t start = m_lineStart[size_t(line)];
        const size_t length = m_lineStart[size_t(line) + 1] - start;  // with its line end
        switch (Below(6)) {
        case 0: {
            const size_t at = start + Below(length);
            const std::string bytes = Pieces();
            Insert(damage, at, bytes);
            damage.what = "inserted " + Shown(bytes) + " at byte " + std::to_string(at - start) + " of line " +
                          std::to_string(line);
            break;
        }
        case 1: {
            const size_t at = start + Below(length);
            const size_t count = 1 + Below(4);
            Erase(damage, at, count);
            damage.what = "deleted " + std::to_string(count) + " bytes at byte " + std::to_string(at - start) +
                          " of line " + std::to_string(line);
            break;
        }
        case 2: {
            const size_t at = start + Below(length);
            const size_t count = 1 + Below(4);
            const std::string bytes = Pieces();
            Erase(damage, at, count);
            Insert(damage, at, bytes);
            damage.what = "replaced " + std::to_string(count) + " bytes at byte " + std::to_string(at - start) +
                          " of line " + std::to_string(line) + " by " + Shown(bytes);
            break;
        }
        case 3:
            damage.text.erase(damage.text.begin() + long(start), damage.text.begin() + long(start + length));
            damage.touched.insert(line);
            damage.what = "deleted line " + std::to_string(line);
            break;
        case 4: {
            const std::string added = std::string(kLines[Below(std::size(kLines))]) + "\n";
            std::vector<Byte> bytes;
            for (char c : added)
                bytes.push_back({c, -1});
            damage.text.insert(damage.text.begin() + long(start), bytes.begin(), bytes.end());
            damage.insertedBefore = line;
            damage.insertedLine = added;
            damage.what = "inserted line " + Shown(added) + " before line " + std::to_string(line);
            break;
        }
        default: {
            const std::string added = std::string(kLines[Below(std::size(kLines))]) + "\n";
            std::vector<Byte> bytes;
            for (char c : added)
                bytes.push_back({c, -1});
            damage.text.erase(damage.text.begin() + long(start), damage.text.begin() + long(start + length));
            damage.text.insert(damage.text.begin() + long(start), bytes.begin(), bytes.end());
            damage.touched.insert(line);
            damage.replaced = line;
            damage.insertedLine = added;
            damage.what = "replaced line " + std::to_string(line) + " by " + Shown(added);
            break;
        }
        }
        return damage;
    }

private:
    size_t Below(size_t n) { return size_t(m_random() % n); }

    std::string Pieces()
    {
        std::string bytes;
        for (size_t n = 1 + Below(3); n > 0; --n)
            bytes += kPieces[Below(std::size(kPieces))];
        return bytes;
    }

    // A line's own bytes changed; a line end that goes joins the next line
    // to it, and that line changes too.
    void Erase(Damage& damage, size_t at, size_t count)
    {
        count = std::min(count, damage.text.size() - at);
        for (size_t i = at; i < at + count; ++i) {
            const Byte& gone = damage.text[i];
            damage.touched.insert(gone.line);
            if (gone.c == '\n' && gone.line + 1 < int(m_written.lines.size()))
                damage.touched.insert(gone.line + 1);
        }
        damage.text.erase(damage.text.begin() + long(at), damage.text.begin() + long(at + count));
    }

    void Insert(Damage& damage, size_t at, const std::string& bytes)
    {
        damage.touched.insert(at < damage.text.size() ? damage.text[at].line : int(m_written.lines.size()) - 1);
        std::vector<Byte> added;
        for (char c : bytes)
            added.push_back({c, -1});
        damage.text.insert(damage.text.begin() + long(at), added.begin(), added.end());
    }

    static std::string Shown(const std::string& bytes)
    {
        std::string shown = "\"";
        for (unsigned char c : bytes) {
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            } else {
                shown += char(c);
            }
        }
        return shown + "\"";
    }

    const Written& m_written;
    std::mt19937 m_random;
    std::vector<Byte> m_bytes;
    std::vector<size_t> m_lineStart;
};

// ---------------------------------------------------------------------------
// What a reading gave, in one comparable form.

struct Reading {
    BatchFileFormat::ReadStatus status;
    BatchFileFormat file;
    std::vector<std::string> asserts;

    std::string Summary() const
    {
        std::string s = "status " + std::to_string(int(status)) + (file.damagedLines ? ", damaged" : "") +
                        ", path format " + std::to_string(int(file.pathFormat));
        for (const BatchFileItem& item : file.items)
            s += "\n  " + item.name.utf8_string() + (item.hasCommand ? ": " + item.command.utf8_string() : " (named)");
        s += "\n  folder " + (file.outputFolder ? file.outputFolder->utf8_string() : "-");
        s += ", subfolders " + (file.createSubfolders ? std::to_string(*file.createSubfolders) : "-");
        s += ", format " + (file.outputFormat ? file.outputFormat->utf8_string() : "-");
        s += ", action " + (file.fileExistsAction ? std::to_string(*file.fileExistsAction) : "-");
        return s;
    }
};

// The character and number locales of the program's users: "C" (the
// program's own under LANG=C.UTF-8) and two where Unicode spaces are
// blanks, one with a decimal comma.
const char* const kLocales[] = {"C", "C.UTF-8", "de_DE.UTF-8"};

Reading ReadIn(const char* locale, const std::string& path)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    EXPECT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " (the install script generates it)";
    Reading reading;
    {
        protest::AssertCapture asserts;
        reading.status = reading.file.Read(wxString::FromUTF8(path));
        reading.asserts = asserts.Failures();
    }
    std::setlocale(LC_ALL, previous.c_str());
    return reading;
}

// ---------------------------------------------------------------------------
// The properties, checked against what the test knows of the damage.

class Check {
public:
    Check(const Written& written, const Damage& damage) : m_written(written), m_damage(damage) {}

    // Every fault this reading shows; empty when it holds.
    std::vector<std::string> Faults(const Reading& reading)
    {
        m_faults.clear();
        if (!reading.asserts.empty())
            Fault("the toolkit's parser failed its check: " + reading.asserts.front());
        if (reading.status != BatchFileFormat::ReadStatus::kRead) {
            if (!TopLevelDamaged())
                Fault("the whole batch was refused, though its top level is whole");
            return m_faults;
        }
        const BatchFileFormat& file = reading.file;
        if (!TopLevelDamaged() && file.pathFormat != wxPATH_UNIX)
            Fault("the path format changed");
        for (const BatchFileItem& item : file.items)
            CheckItemRead(item);
        for (size_t j = 0; j < m_written.commands.size(); ++j)
            CheckItemWritten(file, j);
        CheckSettings(file);
        return m_faults;
    }

private:
    void Fault(const std::string& what) { m_faults.push_back(what); }

    int ItemNamed(const std::string& name) const
    {
        for (size_t j = 0; j < m_written.commands.size(); ++j)
            if (name == "Item" + std::to_string(j))
                return int(j);
        return -1;
    }

    bool Touched(int line) const { return m_damage.touched.count(line) > 0; }

    // Lines [from, to) of the written text were damaged, or a line was put
    // among them (after the first).
    bool Damaged(int from, int to) const
    {
        for (int line = from; line < to; ++line)
            if (Touched(line))
                return true;
        return m_damage.insertedBefore > from && m_damage.insertedBefore <= to;
    }

    bool TopLevelDamaged() const
    {
        return Damaged(0, m_written.header.front()) || m_damage.insertedBefore == 0;
    }

    int RegionEnd(size_t j) const
    {
        return j + 1 < m_written.header.size() ? m_written.header[j + 1] : m_written.settingsHeader;
    }

    // Its name: its header changed, or a line came between it and its command.
    bool NameDamaged(size_t j) const
    {
        return Touched(m_written.header[j]) || m_damage.insertedBefore == m_written.command[j];
    }
    bool CommandDamaged(size_t j) const { return Touched(m_written.command[j]); }
    bool ItemDamaged(size_t j) const { return Damaged(m_written.header[j], RegionEnd(j)); }

    // The items whose word the value holds.
    std::set<size_t> WordsIn(const std::string& value) const
    {
        std::set<size_t> owners;
        for (size_t k = 0; k < m_written.words.size(); ++k)
            if (value.find(m_written.words[k]) != std::string::npos)
                owners.insert(k);
        return owners;
    }

    // An item read holds its own value, or a value that damage to its own
    // lines changed, or (when damage changed its name) the value of the
    // item whose header that was; never anything of another item's.
    void CheckItemRead(const BatchFileItem& item)
    {
        if (!item.hasCommand)
            return;
        const std::string name = item.name.utf8_string();
        const std::string value = item.command.utf8_string();
        const int own = ItemNamed(name);
        if (own >= 0 && value == m_written.commands[size_t(own)])
            return;
        const std::set<size_t> owners = WordsIn(value);
        if (owners.size() > 1) {
            Fault(name + " holds the values of several items: " + value);
            return;
        }
        if (owners.empty()) {
            if (own >= 0 && !ItemDamaged(size_t(own)))
                Fault(name + " holds a value no item wrote, though its lines are whole: " + value);
            return;
        }
        const size_t owner = *owners.begin();
        if (int(owner) == own) {
            if (!CommandDamaged(owner))
                Fault(name + " holds a value other than its own, though its command is whole: " + value);
            return;
        }
        if (!NameDamaged(owner) || !NameWrittenInto(owner, name))
            Fault(name + " holds the value of Item" + std::to_string(owner) + ": " + value);
    }

    // The damage made item k's header name another item: what became of its
    // header line names it, or a line put between its header and its
    // command does.
    bool NameWrittenInto(size_t k, const std::string& name) const
    {
        const bool lineOfItsOwn =
            m_damage.insertedBefore == m_written.command[k] || m_damage.replaced == m_written.header[k];
        if (lineOfItsOwn && HoldsName(m_damage.insertedLine, name))
            return true;
        return AnyLineOfHeader(k, [&](const std::string& line) { return HoldsName(line, name); });
    }

    // Whether the name of item j can still be read in what became of its
    // header line: a line that holds the header's bytes (and none of the line
    // before it, to whose value it would then belong) where "Items/Item<n>"
    // stands before any "=", followed by no letter or digit.
    bool NameReadable(size_t j) const
    {
        const std::string wanted = "Items/Item" + std::to_string(j);
        return AnyLineOfHeader(j, [&](const std::string& line) { return HoldsName(line, wanted); });
    }

    // Whether a line of the damaged text that holds bytes of item k's header
    // line, and none of the line before it, passes the test.
    template <typename Test>
    bool AnyLineOfHeader(size_t k, Test test) const
    {
        const int header = m_written.header[k];
        std::string line;
        bool holdsHeader = false, glued = false;
        auto judge = [&] {
            const bool passes = holdsHeader && !glued && test(line);
            line.clear();
            holdsHeader = glued = false;
            return passes;
        };
        const auto& text = m_damage.text;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i].c;
            if (c == '\n' || c == '\r') {
                if (judge())
                    return true;
                if (c == '\r' && i + 1 < text.size() && text[i + 1].c == '\n')
                    ++i;
                continue;
            }
            line += c;
            holdsHeader = holdsHeader || text[i].line == header;
            glued = glued || text[i].line == header - 1;
        }
        return judge();
    }

    static bool HoldsName(const std::string& line, const std::string& wanted)
    {
        size_t nameEnd = 0;
        while (nameEnd < line.size() && !(line[nameEnd] == '=' && (nameEnd == 0 || line[nameEnd - 1] != '\\')))
            ++nameEnd;
        for (size_t at = line.find(wanted); at != std::string::npos && at < nameEnd; at = line.find(wanted, at + 1)) {
            const size_t after = at + wanted.size();
            if (after == line.size() || !std::isalnum(static_cast<unsigned char>(line[after])))
                return true;
        }
        return false;
    }

    // Every written item is read (whole, or changed only by damage to its
    // own lines), or named as unreadable, or at least the lines that could
    // not be read are told; by name wherever its header still shows it.
    void CheckItemWritten(const BatchFileFormat& file, size_t j)
    {
        const std::string name = "Item" + std::to_string(j);
        for (const BatchFileItem& item : file.items) {
            if (item.name.utf8_string() != name) {
                if (item.hasCommand && WordsIn(item.command.utf8_string()) == std::set<size_t>{j} &&
                    NameWrittenInto(j, item.name.utf8_string()))
                    return;  // read under the name the damage gave it
                continue;
            }
            if (!item.hasCommand && !ItemDamaged(j) && !(j + 1 < m_written.header.size() && NameDamaged(j + 1)))
                Fault(name + " is refused, though neither it nor the next item's header is damaged");
            return;
        }
        if (!file.damagedLines)
            Fault(name + " is gone without a word");
        else if (NameReadable(j))
            Fault(name + " is gone, and not named though its header still shows its name");
    }

    void CheckSettings(const BatchFileFormat& file)
    {
        const Settings& s = m_written.settings;
        const std::optional<std::string> read[] = {
            file.outputFolder ? std::optional(file.outputFolder->utf8_string()) : std::nullopt,
            file.createSubfolders ? std::optional(std::to_string(*file.createSubfolders)) : std::nullopt,
            file.outputFormat ? std::optional(file.outputFormat->utf8_string()) : std::nullopt,
            file.fileExistsAction ? std::optional(std::to_string(*file.fileExistsAction)) : std::nullopt,
        };
        const std::string written[] = {s.folder, std::to_string(s.subfolders), s.format, std::to_string(s.action)};
        const bool settingsDamaged = Damaged(m_written.settingsHeader, int(m_written.lines.size()));
        for (size_t k = 0; k < 4; ++k) {
            // A setting's own line may be changed or gone as it is: a batch
            // without a setting is a batch like any other.
            if (read[k] == written[k] || Touched(m_written.settingLines[k]))
                continue;
            const std::string what = "setting " + std::to_string(k);
            if (!settingsDamaged)
                Fault(what + " changed, though the settings are whole");
            else if (read[k])
                Fault(what + " changed, though its line is whole: " + *read[k]);
            else if (!file.damagedLines)
                Fault(what + " is gone without a word");
        }
    }

    const Written& m_written;
    const Damage& m_damage;
    std::vector<std::string> m_faults;
};

// ---------------------------------------------------------------------------

TEST(BatchDamage, NoDamageGivesAnItemAnotherItemsValueOrLosesAnythingUnsaid)
{
    protest::EnsureEngine();
    protest::TempDir dir;
    constexpr size_t kCasesPerBatch = 1000;
    constexpr size_t kFaultsShown = 12;
    size_t cases = 0, faulty = 0;
    for (size_t b = 0; b < std::size(kShapes); ++b) {
        const Written written = Write(kShapes[b], dir.Path("written" + std::to_string(b) + ".txb"));
        const bool laidOut = written.header.size() == written.commands.size() && written.settingsHeader > 0 &&
                             std::count(written.settingLines.begin(), written.settingLines.end(), -1) == 0;
        ASSERT_TRUE(laidOut) << written.bytes;
        // Undamaged, the batch reads back whole in every locale.
        for (const char* locale : kLocales) {
            const Reading whole = ReadIn(locale, dir.Path("written" + std::to_string(b) + ".txb"));
            EXPECT_TRUE(Check(written, Damage{"none", {}, {}, -1, -1, ""}).Faults(whole).empty()) << whole.Summary();
            EXPECT_EQ(whole.file.items.size(), written.commands.size()) << whole.Summary();
            EXPECT_FALSE(whole.file.damagedLines) << locale << ": " << whole.Summary();
        }
        Damager damager(written, 20261214u + uint32_t(b));
        for (size_t n = 0; n < kCasesPerBatch; ++n, ++cases) {
            const Damage damage = damager.Next();
            const std::string path = dir.Path("damaged.txb");
            protest::WriteFile(path, damage.Bytes());
            const Reading first = ReadIn(kLocales[0], path);
            std::vector<std::string> faults = Check(written, damage).Faults(first);
            for (size_t l = 1; l < std::size(kLocales); ++l) {
                const Reading other = ReadIn(kLocales[l], path);
                if (other.Summary() != first.Summary())
                    faults.push_back(std::string("read otherwise in ") + kLocales[l] + ":\n" + other.Summary());
            }
            if (faults.empty())
                continue;
            if (++faulty <= kFaultsShown) {
                std::string all;
                for (const std::string& fault : faults)
                    all += "\n- " + fault;
                ADD_FAILURE() << "batch " << b << ", " << damage.what << ":" << all << "\nread in \"C\":\n"
                              << first.Summary();
            }
        }
    }
    EXPECT_EQ(faulty, 0u) << "of " << cases << " damaged batches";
}

}  // namespace
