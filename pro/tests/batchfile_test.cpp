// The batch file on its own: what is read from it, what is written, and
// that a failed save never touches the old file.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "basalt/systempath.h"
#include "batchfile.h"
#include "batchlines.h"
#include "batchtext.h"
#include "support/batchenv.h"
#include "testhome/oddnames.h"

namespace fs = std::filesystem;
using protest::Latin1AsUtf8;
using protest::ReadFile;
using protest::WriteFile;

namespace {

// The program runs in the user's locale, where the configuration reader
// takes Unicode spaces such as U+3000 for blanks; a test that depends on
// that reads in such a locale, whatever locale it was started in.
class UnicodeBlanks {
public:
    UnicodeBlanks() : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        EXPECT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        EXPECT_TRUE(wxIsspace(wxUniChar(0x3000)));
    }
    ~UnicodeBlanks() { std::setlocale(LC_CTYPE, m_previous.c_str()); }

private:
    std::string m_previous;
};

// The locales a batch is read and written in, for characters and numbers:
// "C" (where the program runs under LANG=C.UTF-8, and the toolkit takes
// only ASCII blanks for blanks) and two where Unicode spaces are blanks
// too, one with a decimal comma.
const char* const kCharacterLocales[] = {"C", "C.UTF-8", "de_DE.UTF-8"};

class CharacterLocale {
public:
    explicit CharacterLocale(const char* name)
        : m_characters(std::setlocale(LC_CTYPE, nullptr)), m_numbers(std::setlocale(LC_NUMERIC, nullptr))
    {
        EXPECT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name << " (the install script generates it)";
        EXPECT_NE(std::setlocale(LC_NUMERIC, name), nullptr) << name;
    }
    ~CharacterLocale()
    {
        std::setlocale(LC_CTYPE, m_characters.c_str());
        std::setlocale(LC_NUMERIC, m_numbers.c_str());
    }

private:
    std::string m_characters, m_numbers;
};

// What the configuration reader itself reads from a text: each entry by
// its full path, with its value.
using Entries = std::map<std::string, std::string>;

void CollectEntries(wxFileConfig& config, const wxString& path, Entries& entries)
{
    config.SetPath(path);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie)) {
        wxString value;
        config.Read(name, &value);
        entries[(path == "/" ? wxString() : path).utf8_string() + "/" + name.utf8_string()] = value.utf8_string();
    }
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        groups.push_back(name);
    for (const wxString& group : groups)
        CollectEntries(config, (path == "/" ? wxString() : path) + "/" + group, entries);
}

Entries EntriesRead(const std::string& text)
{
    wxLogNull quiet;
    wxMemoryInputStream stream(text.data(), text.size());
    wxFileConfig config(stream, wxConvUTF8);
    config.SetExpandEnvVars(false);
    Entries entries;
    CollectEntries(config, "/", entries);
    return entries;
}

class BatchFile : public ::testing::Test {
protected:
    void SetUp() override { protest::EnsureEngine(); }
    BatchFileFormat::ReadStatus ReadText(const std::string& text)
    {
        WriteFile(dir.Path("b.txb"), text);
        return file.Read(dir.Path("b.txb"));
    }
    // No file besides the expected ones is left in the folder.
    size_t FileCount() const { return protest::EntryCount(dir.Root()); }
    protest::TempDir dir;
    BatchFileFormat file;
};

TEST_F(BatchFile, VersionDecidesWhetherTheFileIsRead)
{
    using S = BatchFileFormat::ReadStatus;
    const struct {
        const char* text;
        S expected;
    } cases[] = {
        {"Version=1.1\n", S::kRead},
        {"Version=1.0\n", S::kRead},
        {"Version=1\n", S::kRead},
        {"Version=1.10\n", S::kRead},
        {"Version=1.2\n", S::kIncompatible},
        {"Version=1.11\n", S::kIncompatible},
        {"Version=2\n", S::kIncompatible},
        {"", S::kUnreadable},
        {"Version=\n", S::kUnreadable},
        {"Version=abc\n", S::kUnreadable},
        {"Version=1.1x\n", S::kUnreadable},
        {"Version=nan\n", S::kUnreadable},
        {"[Settings]\nVersion=1.1\n", S::kUnreadable},
        {"PathFormat=unix\n", S::kUnreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadText(c.text), c.expected) << c.text;
    EXPECT_EQ(file.Read(dir.Path("missing.txb")), S::kUnreadable);
    fs::create_directory(dir.Path("folder.txb"));
    EXPECT_EQ(file.Read(dir.Path("folder.txb")), S::kUnreadable);
}

TEST_F(BatchFile, PathFormatOfTheCommandLines)
{
    const struct {
        const char* line;
        wxPathFormat expected;
    } cases[] = {
        {"", wxPATH_MAC},  // written before the format was stored
        {"PathFormat=win\n", wxPATH_WIN},
        {"PathFormat=unix\n", wxPATH_UNIX},
        {"PathFormat=mac\n", wxPATH_UNIX},
        {"PathFormat=other\n", wxPATH_UNIX},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadText(std::string("Version=1.1\n") + c.line), BatchFileFormat::ReadStatus::kRead);
        EXPECT_EQ(file.pathFormat, c.expected) << c.line;
    }
}

TEST_F(BatchFile, ItemsAreTakenInNumberOrderWhateverTheGaps)
{
    ASSERT_EQ(ReadText("Version=1.1\n"
                       "[Items/Item10]\nCmd=ten\n"
                       "[Items/Item3]\nCmd=three\n"
                       "[Items/Item0]\nCmd=zero\n"
                       "[Items/Item1]\nCmd=one\n"
                       "[Items/Item9]\nCmd=nine\n"
                       "[Items/Other]\nCmd=not an item\n"
                       "[Items/Item4x]\nCmd=not an item either\n"),
              BatchFileFormat::ReadStatus::kRead);
    std::vector<std::string> commands;
    for (const BatchFileItem& item : file.items) {
        EXPECT_TRUE(item.hasCommand) << item.name;
        commands.push_back(item.command.utf8_string());
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"zero", "one", "three", "nine", "ten"}));
}

TEST_F(BatchFile, ItemsWithoutACommandLineAreKeptAsUnreadable)
{
    ASSERT_EQ(ReadText("Version=1.1\n"
                       "[Items]\nItem2=a plain entry\n"
                       "[Items/Item0]\nCmd=zero\n"
                       "[Items/Item1]\nCommand=misspelt key\n"
                       "[Items/Item99999999999999999999999]\nCmd=huge number\n"),
              BatchFileFormat::ReadStatus::kRead);
    ASSERT_EQ(file.items.size(), 4u);
    const struct {
        const char* name;
        bool hasCommand;
    } expected[] = {{"Item0", true}, {"Item1", false}, {"Item2", false}, {"Item99999999999999999999999", true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(file.items[i].name, expected[i].name);
        EXPECT_EQ(file.items[i].hasCommand, expected[i].hasCommand) << expected[i].name;
    }
}

TEST_F(BatchFile, TextEncodings)
{
    const std::string item = "[Items/Item0]\nCmd=-i \"/p/\xc3\xa9t\xc3\xa9.jpg\"\n";
    const std::string command = "-i \"/p/\xc3\xa9t\xc3\xa9.jpg\"";
    // Items of photos with accented names. In Latin-1, "\xC9\xA0" is an
    // accented capital and a no-break space; in UTF-8, one character.
    const auto items = [](const std::vector<std::string>& paths) {
        std::string lines;
        for (size_t i = 0; i < paths.size(); ++i)
            lines += "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"/photos/" + paths[i] + ".jpg\"\n";
        return lines;
    };
    const auto commands = [](const std::vector<std::string>& paths) {
        std::vector<std::string> lines;
        for (const std::string& path : paths)
            lines.push_back("-i \"/photos/" + path + ".jpg\"");
        return lines;
    };
    const std::vector<std::string> latin1 = {"CAF\xC9\xA0" "DE FLORE", "\xE9t\xE9", "No\xEBl", "Stra\xDF" "e"};
    const std::vector<std::string> utf8 = {"CAF\xC3\x89\xC2\xA0" "DE FLORE", "\xC3\xA9t\xC3\xA9", "No\xC3\xABl",
                                           "Stra\xC3\x9F" "e"};
    // One path damaged by stray bytes, each read as U+FFFD.
    const auto withStray = [&utf8](size_t count, const std::string& each) {
        std::vector<std::string> paths = utf8;
        for (size_t i = 0; i < count; ++i)
            paths[2] += each;
        return paths;
    };
    const std::string stray = "\xFF", replaced = "\xEF\xBF\xBD";
    // French typography in Latin-1: no-break spaces inside the guillemets,
    // where "\xE0\xA0\xBB" makes a character of UTF-8 by chance.
    const std::string soiree = "Soir\xE9" "e \xAB\xA0" "D\xE9j\xE0\xA0\xBB";
    const std::string soireeUtf8 = "Soir\xC3\xA9" "e \xC2\xAB\xC2\xA0" "D\xC3\xA9j\xC3\xA0\xC2\xA0\xC2\xBB";
    // A batch the program wrote, of the one item of a photo in the folder
    // /photos/`folder` (UTF-8), with the output folder /out.
    const auto programWritten = [this](const std::string& folder) {
        BatchFileFormat written;
        written.items.push_back({"", wxString::FromUTF8("-i \"/photos/" + folder + "/IMG_0000.png\""), true});
        written.outputFolder = "/out";
        EXPECT_TRUE(written.Write(dir.Path("written.txb")));
        return ReadFile(dir.Path("written.txb"));
    };
    // Items of an older batch, pasted in before the settings.
    const auto pasted = [](std::string bytes, const std::string& items) {
        bytes.insert(bytes.find("[Settings]"), items);
        return bytes;
    };
    const std::string koln = "[Items/Item1]\nCmd=-i \"/photos/K\xF6ln/IMG_0001.png\"\n";
    const std::string kolnRead = "-i \"/photos/K\xC3\xB6ln/IMG_0001.png\"";
    // A batch the program wrote, with two items of an older batch pasted in.
    const std::string malmo =
        pasted(programWritten("Malm\xC3\xB6"), koln + "[Items/Item2]\nCmd=-i \"/photos/G\xF6teborg/IMG_0002.png\"\n");
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> commands;  // UTF-8
        std::optional<bool> damaged;        // none: not told either way
        std::optional<std::string> folder = std::nullopt;  // UTF-8; none: not in the file
    };
    std::vector<Case> cases = {
        {"UTF-8", "Version=1.1\n" + item, {command}, false},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbfVersion=1.1\n" + item, {command}, false},
        {"Latin-1 of an older system", "Version=1.0\n[Items/Item0]\nCmd=-i \"/p/\xe9t\xe9.jpg\"\n", {command}, false},
        // Two Latin-1 letters that make a character of UTF-8 by chance do not
        // make the file UTF-8: every other accented letter would be lost.
        {"Latin-1 with a character of UTF-8 by chance", "Version=1.0\n" + items(latin1), commands(utf8), false},
        {"Latin-1 with a no-break space after a capital, in a file of two items",
         "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/CAF\xC9\xA0" "2019/a.png\"\n"
         "[Items/Item1]\nCmd=-i \"/photos/\xE9t\xE9/b.png\"\n",
         {"-i \"/photos/CAF\xC3\x89\xC2\xA0" "2019/a.png\"", "-i \"/photos/\xC3\xA9t\xC3\xA9/b.png\""}, false},
        {"Latin-1 with a no-break space after a capital, in a file of one item",
         "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/R\xC9SUM\xC9\xA0!/\xE9t\xE9.png\"\n",
         {"-i \"/photos/R\xC3\x89SUM\xC3\x89\xC2\xA0!/\xC3\xA9t\xC3\xA9.png\""}, false},
        {"Latin-1 with guillemets and no-break spaces",
         "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/" + soiree + "/a.png\"\n[Settings]\nOutput Folder=/out/" +
             soiree + "\n",
         {"-i \"/photos/" + soireeUtf8 + "/a.png\""}, false, "/out/" + soireeUtf8},
        // A byte that is no UTF-8 in a UTF-8 file is damage to its own line:
        // the other lines' characters stay what they are.
        {"UTF-8 with a stray byte in another line", "Version=1.1\n" + item + "[Settings]\nOutput Folder=/o\xff\n",
         {command}, true, "/o\xC3\xBF"},
        {"UTF-8 with a stray byte among many accented letters", "Version=1.1\n" + items(withStray(1, stray)),
         commands(withStray(1, replaced)), true},
        // However many bytes damage put into one line.
        {"UTF-8 with a run of stray bytes in one line", "Version=1.1\n" + items(withStray(8, stray)),
         commands(withStray(8, replaced)), true},
        // Lines of an older batch pasted into one the program wrote keep
        // their letters, and so do the program's own.
        {"UTF-8 with Latin-1 items pasted in", malmo,
         {"-i \"/photos/Malm\xC3\xB6/IMG_0000.png\"", kolnRead, "-i \"/photos/G\xC3\xB6teborg/IMG_0002.png\""},
         true, "/out"},
        // Cut inside the last character: what comes before it stays UTF-8.
        {"UTF-8 cut inside a character", "Version=1.1\n" + item + "[Settings]\nOutput Folder=/\xc3", {command},
         std::nullopt},
    };
    // Folders named in scripts where each of these letters has only symbols
    // for continuation bytes, so that no one of them tells UTF-8 from
    // Latin-1: a light damage leaves the batch UTF-8 all the same.
    const struct {
        const char* language;
        const char* folder;  // UTF-8
    } scripts[] = {
        {"Hebrew", "\xD7\xA9\xD7\xA8\xD7\xAA"},
        {"Arabic", "\xD8\xAF\xD8\xB1\xD8\xB3"},
        {"Chinese", "\xE6\xB5\xB7\xE8\xBE\xB9"},
        {"Korean", "\xEA\xB2\xBD\xEC\xA3\xBC"},
    };
    for (const auto& script : scripts) {
        const std::string bytes = programWritten(script.folder);
        const std::string photo = "-i \"/photos/" + std::string(script.folder) + "/IMG_0000.png\"";
        const size_t folderEnd = bytes.find("Folder=/out\n");
        ASSERT_NE(folderEnd, std::string::npos) << bytes;
        std::string stray = bytes;
        stray.insert(folderEnd + std::string("Folder=/out").size(), "\xFF");
        cases.push_back({std::string(script.language) + " UTF-8 with a stray byte in the output folder", stray,
                         {photo}, true, "/out\xC3\xBF"});
        cases.push_back({std::string(script.language) + " UTF-8 with a Latin-1 item pasted in", pasted(bytes, koln),
                         {photo, kolnRead}, true, "/out"});
    }
    // Sequences that look like a character of UTF-8 but are none, in the
    // Malmö batch before an "x": damage like a stray byte. A line without a
    // letter of UTF-8 of its own reads as Latin-1, one with such a letter
    // has each byte replaced; either way what follows stays in the line.
    const std::string malmoWritten = programWritten("Malm\xC3\xB6");
    const std::string malmoPhoto = "-i \"/photos/Malm\xC3\xB6/IMG_0000.png\"";
    for (const auto& [what, lookalike] : protest::kUtf8Lookalikes) {
        const std::string sequence = std::string(lookalike) + "x";
        std::string inFolder = malmoWritten;
        inFolder.insert(inFolder.find("Folder=/out\n") + std::string("Folder=/out").size(), sequence);
        cases.push_back({std::string("UTF-8 with ") + what + " in the output folder", inFolder, {malmoPhoto}, true,
                         "/out" + Latin1AsUtf8(lookalike) + "x"});
        std::string inCommand = malmoWritten;
        inCommand.insert(inCommand.find("IMG_0000"), sequence);
        std::string replacedEach;
        for (size_t i = 0; i < std::strlen(lookalike); ++i)
            replacedEach += replaced;
        cases.push_back({std::string("UTF-8 with ") + what + " in an item", inCommand,
                         {"-i \"/photos/Malm\xC3\xB6/" + replacedEach + "xIMG_0000.png\""}, true, "/out"});
    }
    // An encoded surrogate is what the toolkit makes of a file name's bytes
    // ED A0 80: a character like any other, read as that surrogate without
    // a word of damage. In a batch damaged elsewhere whose only letter it
    // is, it tells UTF-8 (its last byte is no Latin-1 symbol), so its line
    // still reads as written.
    const struct {
        const char* what;
        const char* bytes;
    } surrogates[] = {
        {"an encoded surrogate", "\xED\xA0\x80"},
        {"an encoded low surrogate", "\xED\xB0\x80"},
        {"an emoji in CESU-8", "\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const auto& [what, surrogate] : surrogates) {
        const std::string sequence = std::string(surrogate) + "x";
        std::string inFolder = malmoWritten;
        inFolder.insert(inFolder.find("Folder=/out\n") + std::string("Folder=/out").size(), sequence);
        cases.push_back({std::string("UTF-8 with ") + what + " in the output folder", inFolder, {malmoPhoto}, false,
                         "/out" + sequence});
        std::string inCommand = malmoWritten;
        inCommand.insert(inCommand.find("IMG_0000"), sequence);
        cases.push_back({std::string("UTF-8 with ") + what + " in an item", inCommand,
                         {"-i \"/photos/Malm\xC3\xB6/" + sequence + "IMG_0000.png\""}, false, "/out"});
        std::string damagedElsewhere = programWritten(surrogate);
        damagedElsewhere.insert(damagedElsewhere.find("Folder=/out\n") + std::string("Folder=/out").size(), stray);
        cases.push_back({std::string("UTF-8 of a folder named with ") + what + ", a stray byte in another line",
                         damagedElsewhere, {"-i \"/photos/" + std::string(surrogate) + "/IMG_0000.png\""}, true,
                         "/out\xC3\xBF"});
    }
    // The price of keeping those names, a known limit: a Latin-1 batch whose
    // only letters outside ASCII are "í" before two symbols ("í«»") is UTF-8
    // throughout and holds a surrogate. Beside an accented letter in a word,
    // the same "í«»" reads as Latin-1, as ever.
    cases.push_back({"Latin-1 whose only letters outside ASCII are \"\xC3\xAD\xC2\xAB\xC2\xBB\"",
                     "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/\xED\xAB\xBB/a.png\"\n",
                     {"-i \"/photos/\xED\xAB\xBB/a.png\""}, false});
    cases.push_back({"Latin-1 with \"\xC3\xAD\xC2\xAB\xC2\xBB\" beside an accented letter in a word",
                     "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/\xED\xAB\xBB/\xE9t\xE9.png\"\n",
                     {"-i \"/photos/\xC3\xAD\xC2\xAB\xC2\xBB/\xC3\xA9t\xC3\xA9.png\""}, false});
    for (const auto& c : cases) {
        ASSERT_EQ(ReadText(c.bytes), BatchFileFormat::ReadStatus::kRead) << c.what;
        std::vector<std::string> read;
        for (const BatchFileItem& each : file.items)
            read.push_back(each.command.utf8_string());
        EXPECT_EQ(read, c.commands) << c.what;
        if (c.damaged) {
            EXPECT_EQ(file.damagedLines, *c.damaged) << c.what;
        }
        if (c.folder) {
            EXPECT_EQ(file.outputFolder.value_or("(none)").utf8_string(), *c.folder) << c.what;
        }
    }
}

// A known limit: a Latin-1 capital before a symbol can make a letter of
// UTF-8 ("Ã»" of «IRMÃ» makes "û"), and the file is taken for damaged
// UTF-8. Only the line with that letter is misread; the damage is told, and
// every other line keeps its accented letters.
TEST_F(BatchFile, ALatin1LetterOfUtf8ByChanceCostsOnlyItsOwnLine)
{
    ASSERT_EQ(ReadText("Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/\xABIRM\xC3\xBB/a.png\"\n"
                       "[Items/Item1]\nCmd=-i \"/photos/\xE9t\xE9/b.png\"\n[Settings]\nOutput Folder=/out/No\xEBl\n"),
              BatchFileFormat::ReadStatus::kRead);
    ASSERT_EQ(file.items.size(), 2u);
    EXPECT_TRUE(file.items[0].hasCommand);
    EXPECT_EQ(file.items[1].command.utf8_string(), "-i \"/photos/\xC3\xA9t\xC3\xA9/b.png\"");
    EXPECT_EQ(file.outputFolder.value_or("(none)").utf8_string(), "/out/No\xC3\xABl");
    EXPECT_TRUE(file.damagedLines);
}

// Text as the decoder gives it, from bytes it may use up.
std::string Decoded(std::string bytes, bool& damaged)
{
    return DecodeBatchText(bytes, damaged);
}

std::string Shown(const std::string& bytes)
{
    std::string shown;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
        shown += hex;
    }
    return shown;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// Latin-1 makes a character of UTF-8 only where an accented letter stands
// before symbols (0xA0-0xBF: the no-break space, the guillemets, the degree
// sign...). Whichever letter stands before whichever symbols, the text
// reads as written, without a word of damage: save the capitals that a
// known limit names (before a symbol, Â Ã Ä Å Î Ï Ð Ñ Ò Ó make letters that
// paths written in UTF-8 hold).
TEST(BatchText, EveryLatin1LetterBeforeSymbolsReadsAsWritten)
{
    const auto namedByTheLimit = [](int letter) {
        return (letter >= 0xC2 && letter <= 0xC5) || (letter >= 0xCE && letter <= 0xD3);
    };
    std::vector<std::string> wrong;
    size_t tried = 0;
    for (int letter = 0xC0; letter <= 0xFF; ++letter) {
        if (namedByTheLimit(letter))
            continue;
        for (int first = 0xA0; first <= 0xBF; ++first) {
            for (int second = 0xA0; second <= 0xBF; ++second, ++tried) {
                // Enough symbols for a character of two, three or four bytes,
                // after a name whose letters are no UTF-8.
                const int third = 0xA0 + (second - 0xA0 + 11) % 32;
                const std::string name = {'x', char(letter), char(first), char(second), char(third), 'y'};
                const std::string bytes =
                    "Version=1.0\n[Items/Item0]\nCmd=-i \"/photos/\xE9t\xE9/" + name + ".png\"\n";
                bool damaged = true;
                const std::string text = Decoded(bytes, damaged);
                if ((text != Latin1AsUtf8(bytes) || damaged) && wrong.size() < 8)
                    wrong.push_back(Shown(name) + (damaged ? ", damaged," : "") + " read as " +
                                    Shown(text.substr(text.rfind('/') + 1)));
            }
        }
    }
    EXPECT_GT(tried, 50000u);
    EXPECT_TRUE(wrong.empty()) << Joined(wrong);
}

// Damage to a UTF-8 batch stays in the line it struck: a run of stray bytes
// anywhere in one line leaves every other line as written, whatever
// languages the paths are in and whatever ends the lines, and the damage is
// told. So it does in a batch without a Latin letter, all of whose
// characters have only symbols for continuation bytes.
TEST(BatchText, AStrayRunInAUtf8BatchChangesOnlyItsOwnLine)
{
    const std::vector<const char*> lettered = {
        "Malm\xC3\xB6",                                  // Swedish
        "Stra\xC3\x9F" "e f\xC3\xBCr Oma",               // German
        "\xC5\x81\xC3\xB3" "d\xC5\xBA",                  // Polish
        "Soir\xC3\xA9" "e \xC2\xAB\xC2\xA0" "D\xC3\xA9j\xC3\xA0\xC2\xA0\xC2\xBB",  // French
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",      // Greek
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // Russian
        "\xE5\x86\x99\xE7\x9C\x9F",                      // Japanese
        "Praha \xE2\x80\x93 \xC5\xBD" "i\xC5\xBE" "kov",  // Czech, with a dash
        "s\xED\xA0\x80",                                // an encoded surrogate, as the toolkit gives it
        "e\xED\xA0\xBD\xED\xB8\x80",                    // an emoji in CESU-8
    };
    // Names without a Latin letter, none of whose characters tells UTF-8
    // from Latin-1 on its own (each has only symbols for continuation
    // bytes); each of three letters, so that a run put inside one leaves
    // two side by side.
    const std::vector<const char*> unlettered = {
        "\xD7\xA1\xD7\xA4\xD7\xA8",              // Hebrew
        "\xD8\xAE\xD8\xA8\xD8\xB1",              // Arabic
        "\xE5\xA4\xA7\xE6\xB5\xB7\xE8\xBE\xB9",  // Chinese
        "\xEA\xB3\xA0\xEA\xB5\xAC\xEB\xA0\xA4",  // Korean
        "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xA2",  // Thai
        "\xE0\xA4\xB8\xE0\xA4\xAB\xE0\xA4\xB0",  // Hindi
    };
    // A character whose bytes Latin-1 could have made: its line is UTF-8
    // all the same, in a text that the others tell for UTF-8.
    const char* const inn = "\xE5\xAE\xBF";
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::mt19937 random(20270314u);
    const auto below = [&random](size_t n) { return size_t(random() % n); };
    // What passes for UTF-8 with a lax reader but is none: an overlong
    // form, a value past U+10FFFF. (An encoded surrogate is a character.)
    const auto lookalike = [&below]() -> std::string {
        const auto continuation = [&below] { return char(0x80 + below(0x40)); };
        switch (below(4)) {
        case 0:
            return {char(0xC0 + below(2)), continuation()};
        case 1:
            return {'\xE0', char(0x80 + below(0x20)), continuation()};
        case 2:
            return {'\xF0', char(0x80 + below(0x10)), continuation(), continuation()};
        default: {
            const char lead = char(0xF4 + below(4));
            const char second = lead == '\xF4' ? char(0x90 + below(0x30)) : continuation();
            return {lead, second, continuation(), continuation()};
        }
        }
    };
    std::vector<std::string> faults;
    for (int n = 0; n < 1200; ++n) {
        const std::vector<const char*>& names = n < 600 ? lettered : unlettered;
        std::vector<std::string> lines = {"Version=1.1", "PathFormat=unix", "[Items]"};
        for (size_t item = 0, items = 1 + below(4); item < items; ++item) {
            lines.push_back("[Items/Item" + std::to_string(item) + "]");
            const std::string folder = below(3) == 0 ? inn : names[below(names.size())];
            lines.push_back("Cmd=-i \"/photos/" + folder + "/" + (below(3) == 0 ? inn : folder) + ".png\"");
        }
        lines.push_back("[Settings]");
        lines.push_back(std::string("Output Folder=/out/") + names[below(names.size())]);
        // Bytes that start no character of UTF-8, or a sequence that only
        // looks like one; then any.
        std::string run = below(2) == 0 ? std::string(1, char(0x80 + below(0x40))) : lookalike();
        for (size_t more = below(8); more > 0; --more)
            run += char(0x80 + below(0x80));
        const size_t struck = below(lines.size());
        std::string& line = lines[struck];
        size_t at = below(line.size() + 1);
        while (at > 0 && at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            --at;
        const std::string written = line;
        line.insert(at, run);
        const std::string end = ends[below(std::size(ends))];
        std::string bytes;
        for (const std::string& each : lines)
            bytes += each + end;
        if (below(2) == 0)
            bytes.resize(bytes.size() - end.size());  // no end after the last line

        bool damaged = false;
        const std::string text = Decoded(bytes, damaged);
        std::vector<std::string> read;
        for (size_t from = 0; from <= text.size();) {
            const size_t to = std::min(text.find(end, from), text.size());
            read.push_back(text.substr(from, to - from));
            from = to + end.size();
        }
        if (read.size() == lines.size() + 1 && read.back().empty())
            read.pop_back();
        bool kept = read.size() == lines.size() && damaged;
        for (size_t i = 0; kept && i < lines.size(); ++i)
            kept = i == struck || read[i] == lines[i];
        if (!kept && faults.size() < 6)
            faults.push_back(Shown(run) + " put into " + Shown(written) + " read as\n" + Shown(text));
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

namespace {

// text (UTF-8) as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    const wxString wide = wxString::FromUTF8(text);
    for (wxUniChar c : wide) {
        uint32_t code = c.GetValue();
        auto put = [&](uint32_t unit) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        };
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return bytes;
}

}  // namespace

TEST_F(BatchFile, Utf16WithAByteOrderMarkReads)
{
    // A character beyond 16 bits takes two code units.
    const std::string text = "Version=1.1\n[Items/Item0]\nCmd=-i \"/p/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg\"\n"
                             "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Settings]\nOutput Folder=/out\n";
    for (bool bigEndian : {false, true}) {
        ASSERT_EQ(ReadText(Utf16(text, bigEndian)), BatchFileFormat::ReadStatus::kRead) << bigEndian;
        ASSERT_EQ(file.items.size(), 2u) << bigEndian;
        EXPECT_EQ(file.items[0].command, wxString::FromUTF8("-i \"/p/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg\""));
        EXPECT_EQ(file.items[1].command, "-i \"/p/b.jpg\"");
        EXPECT_EQ(file.outputFolder, std::optional<wxString>("/out"));
        EXPECT_FALSE(file.damagedLines);
    }
    // An unpaired surrogate and a byte left over are damage, not a reason
    // to lose the rest.
    std::string broken = Utf16(text, false) + std::string("\x00\xD8", 2) + "x";
    ASSERT_EQ(ReadText(broken), BatchFileFormat::ReadStatus::kRead);
    EXPECT_EQ(file.items.size(), 2u);
    EXPECT_TRUE(file.damagedLines);
}

// The configuration reader stops at a NUL: every line after one must still
// be read, and the file is reported as damaged.
TEST_F(BatchFile, NulBytesHideNoLaterLineAndMarkTheFileDamaged)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n";
    const std::string rest = "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Settings]\nOutput Format=png\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a NUL after an item", "Version=1.1\n" + item0 + std::string(1, '\0') + rest},
        {"NULs on a line of their own", "Version=1.1\n" + item0 + std::string(3, '\0') + "\n" + rest},
        {"a NUL inside the first line", std::string("Version=1.1\0\n", 13) + item0 + rest},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadText(c.bytes), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(file.items.size(), 2u) << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        EXPECT_EQ(file.items[1].command, "-i \"/p/b.jpg\"") << c.what;
        EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
    ASSERT_EQ(ReadText("Version=1.1\n" + item0 + rest), BatchFileFormat::ReadStatus::kRead);
    EXPECT_FALSE(file.damagedLines);
}

TEST_F(BatchFile, FileExistsActionWords)
{
    const struct {
        const char* word;
        int action;  // -1: the file gives none
    } cases[] = {
        {"Skip", kFileExistsSkip},
        {"Unique Name", kFileExistsUniqueName},
        {"Overwrite", kFileExistsOverwrite},
        {"overwrite", -1},
        {"Unique name", -1},
        {"Overwrite ", -1},
        {"2", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExistsActionFromWord(wxString::FromUTF8(c.word)), c.action) << c.word;
        // Values with an outer blank must be written quoted to survive.
        ASSERT_EQ(ReadText(std::string("Version=1.1\n[Settings]\nFile Exists Action=\"") + c.word + "\"\n"),
                  BatchFileFormat::ReadStatus::kRead);
        EXPECT_EQ(file.fileExistsAction.value_or(-1), c.action) << c.word;
    }
    for (int action : {0, 1, 2})
        EXPECT_EQ(FileExistsActionFromWord(FileExistsActionWord(action)), action);
    EXPECT_EQ(FileExistsActionWord(7), "Skip");
}

TEST_F(BatchFile, WrittenFileReadsBackTheSame)
{
    BatchFileFormat written;
    const char* commands[] = {
        "-i \"/pics/a b.jpg\" -w 1200pixels -m lanczos -s \"-in 1 -ra 2.5\"",
        "-i \"/pics/\xc3\xa9t\xc3\xa9.png\" --crop=\"0.1;0.2;0.5;0.5\" -m nn -s \"\"",
        "-i \"/pics/c.tif\" --fliphorz --rotate=90",
        // A file name whose byte E9 is no UTF-8, as the toolkit gives it: a
        // private-use character, which the writer writes like any other.
        "-i \"/pics/caf\xF4\x80\x83\xA9.png\"",
    };
    for (const char* c : commands)
        written.items.push_back({"", wxString::FromUTF8(c), true});
    written.outputFolder = wxString::FromUTF8("/out/f\xc3\xbcr = [x] ; #y");
    written.createSubfolders = true;
    written.outputFormat = "png";
    written.fileExistsAction = kFileExistsUniqueName;
    ASSERT_TRUE(written.Write(dir.Path("b.txb")));

    const std::string text = ReadFile(dir.Path("b.txb"));
    EXPECT_NE(text.find("Version=1.1"), std::string::npos) << text;
    EXPECT_NE(text.find("PathFormat=unix"), std::string::npos) << text;
    EXPECT_NE(text.find("[Items/Item2]"), std::string::npos) << text;

    ASSERT_EQ(file.Read(dir.Path("b.txb")), BatchFileFormat::ReadStatus::kRead);
    ASSERT_EQ(file.items.size(), std::size(commands));
    for (size_t i = 0; i < std::size(commands); ++i) {
        EXPECT_EQ(file.items[i].name, wxString::Format("Item%zu", i));
        EXPECT_EQ(file.items[i].command, wxString::FromUTF8(commands[i]));
    }
    EXPECT_EQ(file.pathFormat, wxPATH_UNIX);
    EXPECT_EQ(file.outputFolder, written.outputFolder);
    EXPECT_EQ(file.createSubfolders, std::optional<bool>(true));
    EXPECT_EQ(file.outputFormat, std::optional<wxString>("png"));
    EXPECT_EQ(file.fileExistsAction, std::optional<int>(kFileExistsUniqueName));
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(BatchFile, SaveReplacesTheOldFileAndKeepsItsPermissions)
{
    const std::string path = dir.Path("b.txb");
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    BatchFileFormat written;
    written.items.push_back({"", "-i \"/a.jpg\"", true});
    ASSERT_TRUE(written.Write(path));
    EXPECT_NE(ReadFile(path).find("Item0"), std::string::npos);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FileCount(), 1u);
}

// A batch file and its folder named by bytes that are no UTF-8, as the
// toolkit gives them: a save writes that very file, made and renamed in
// that folder, keeps its mode when it replaces it, and leaves nothing else
// (no temporary file, no file under the name's UTF-8); the batch reads back.
TEST_F(BatchFile, ASaveUnderANameThatIsNoUtf8WritesThatFileAndNothingElse)
{
    size_t folders = 0;
    for (const auto& name : testhome::OddNames()) {
        const std::string folder = dir.Path("in " + name.stem);
        ASSERT_TRUE(fs::create_directory(folder)) << name.label;
        ++folders;
        const std::string target = folder + "/b" + name.stem + ".txb";
        const wxString path = basalt::PathFromSystem(target.c_str());
        ASSERT_EQ(basalt::SystemPath(path), target) << name.label;
        BatchFileFormat written;
        const wxString photo = basalt::PathFromSystem((folder + "/" + name.stem + ".png").c_str());
        written.items.push_back({"", "-i \"" + photo + "\"", true});
        written.outputFolder = basalt::PathFromSystem(folder.c_str());
        for (const mode_t mode : {mode_t(0), mode_t(0640)}) {
            if (mode != 0) {
                ASSERT_EQ(::chmod(target.c_str(), mode), 0) << name.label;
            }
            protest::LogCapture log;
            ASSERT_TRUE(written.Write(path)) << name.label << ": " << log.Joined();
            EXPECT_TRUE(log.errors.empty()) << name.label << ": " << log.Joined();
            EXPECT_EQ(protest::EntryCount(folder), 1u) << name.label;
            struct stat info;
            ASSERT_EQ(::stat(target.c_str(), &info), 0) << name.label;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << name.label;
            if (mode != 0) {
                EXPECT_EQ(info.st_mode & 07777, mode) << name.label;
            }
        }
        EXPECT_EQ(FileCount(), folders) << name.label << ": nothing beside the folders";
        ASSERT_EQ(file.Read(path), BatchFileFormat::ReadStatus::kRead) << name.label;
        ASSERT_EQ(file.items.size(), 1u) << name.label;
        EXPECT_EQ(file.items[0].command, written.items[0].command) << name.label;
        EXPECT_EQ(file.outputFolder, written.outputFolder) << name.label;
        EXPECT_FALSE(file.damagedLines) << name.label;
    }
}

// A path whose text has no bytes for the system names no file: its save
// fails with a message, never as a success, and writes nothing anywhere,
// not even in the folder that the text's UTF-8 names. Such a text holds
// U+100000 (typed, say): the toolkit's conversion takes that character for
// the stand-in of a NUL byte.
TEST_F(BatchFile, ASaveToAPathWithoutBytesFailsWithAMessage)
{
    // U+100000 is the toolkit's stand-in for a zero byte, which no path holds.
    testhome::UseToolkitFileNames();
    const std::string folder = dir.Path("pua\xF4\x80\x80\x80");
    ASSERT_TRUE(fs::create_directory(folder));
    const wxString inFolder = wxString::FromUTF8(folder + "/b.txb");
    const wxString named = wxString::FromUTF8(dir.Path("b\xF4\x80\x80\x80.txb"));
    for (const wxString& path : {inFolder, named}) {
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(basalt::SystemPath(path), "") << "the precondition: the text has no bytes";
        BatchFileFormat written;
        written.items.push_back({"", "-i \"/a.jpg\"", true});
        protest::AssertCapture asserts;
        protest::LogCapture log;
        EXPECT_FALSE(written.Write(path));
        EXPECT_TRUE(log.Contains("Unable to create the file")) << log.Joined();
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
        EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
        EXPECT_EQ(protest::EntryCount(folder), 0u);
        EXPECT_EQ(FileCount(), 1u) << "only the folder";
        EXPECT_EQ(file.Read(path), BatchFileFormat::ReadStatus::kUnreadable);
    }
}

TEST_F(BatchFile, FailedSaveLeavesTheOldFileAsItWas)
{
    BatchFileFormat written;
    for (int i = 0; i < 2000; ++i)
        written.items.push_back({"", wxString::Format("-i \"/pictures/holiday/photo%04d.jpg\" -w 150%%", i), true});

    // The target is a folder: the rename fails; the folder and what it holds stay.
    const std::string folderTarget = dir.Path("taken.txb");
    fs::create_directory(folderTarget);
    WriteFile(folderTarget + "/inside", "kept");
    {
        protest::LogCapture log;
        EXPECT_FALSE(written.Write(folderTarget));
        EXPECT_TRUE(log.Contains("Unable to rename")) << log.Joined();
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
    }
    EXPECT_EQ(ReadFile(folderTarget + "/inside"), "kept");
    EXPECT_EQ(FileCount(), 1u) << "the temporary file is removed";

    // The folder does not exist: no temporary file can be made.
    {
        protest::LogCapture log;
        EXPECT_FALSE(written.Write(dir.Path("nowhere/b.txb")));
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
    }

    // A full disk: the flush fails, the old batch stays byte for byte.
    const std::string small = dir.Path("small");
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{small};
    const std::string target = small + "/b.txb";
    const std::string old = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.jpg\"\n";
    WriteFile(target, old);
    {
        protest::LogCapture log;
        EXPECT_FALSE(written.Write(target));
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
    }
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1);

    // A read-only file system: nothing can be created beside the target.
    ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    BatchFileFormat tiny;
    {
        protest::LogCapture log;
        EXPECT_FALSE(tiny.Write(target));
        EXPECT_TRUE(log.Contains("Unable to create the file")) << log.Joined();
    }
    EXPECT_EQ(ReadFile(target), old);
}

TEST_F(BatchFile, EveryCutOfAFileReadsAsAnErrorOrAPrefixOfItsItems)
{
    BatchFileFormat written;
    for (int i = 0; i < 4; ++i)
        written.items.push_back(
            {"", wxString::Format(wxString::FromUTF8("-i \"/p/\xc3\xa9%d.jpg\" -m bell -s \"\""), i), true});
    written.outputFolder = "/out";
    written.outputFormat = "jpg";
    written.fileExistsAction = kFileExistsOverwrite;
    ASSERT_TRUE(written.Write(dir.Path("whole.txb")));
    const std::string whole = ReadFile(dir.Path("whole.txb"));
    ASSERT_FALSE(whole.empty());
    size_t read = 0;
    for (size_t length = 0; length <= whole.size(); ++length) {
        protest::LogCapture log;
        const auto status = ReadText(whole.substr(0, length));
        if (status != BatchFileFormat::ReadStatus::kRead) {
            EXPECT_EQ(status, BatchFileFormat::ReadStatus::kUnreadable) << length;
            continue;
        }
        ++read;
        ASSERT_LE(file.items.size(), written.items.size()) << length;
        // Every item read is the written one of its number; only the last
        // may be cut short or lack its line.
        for (size_t i = 0; i < file.items.size(); ++i) {
            EXPECT_EQ(file.items[i].name, wxString::Format("Item%zu", i)) << length;
            if (i + 1 < file.items.size()) {
                EXPECT_EQ(file.items[i].command, written.items[i].command) << length;
            }
        }
    }
    EXPECT_GT(read, 0u);
}

}  // namespace

// ---------------------------------------------------------------------------
// Damage stays where it is: a damaged section header drops only its own
// item (named, so the caller can say which), and no byte anywhere moves a
// line into another item.

TEST_F(BatchFile, ADamagedHeaderDropsOnlyItsOwnItem)
{
    const std::string item0 = "[Items/Item0]\nWidth=10\nCmd=-i \"/p/a.jpg\"\n";
    const std::string item2 = "[Items/Item2]\nCmd=-i \"/p/c.jpg\"\n[Settings]\nOutput Format=png\n";
    const std::string body1 = "Width=20\nCmd=-i \"/p/b.jpg\"\n";
    const struct {
        const char* what;
        std::string header1;
    } cases[] = {
        {"a NUL after the bracket", std::string("[\0Items/Item1]\n", 15)},
        {"a NUL inside the name", std::string("[Items/It\0em1]\n", 15)},
        {"a NUL before the closing bracket", std::string("[Items/Item1\0]\n", 15)},
        {"no closing bracket", "[Items/Item1\n"},
        {"a NUL inside the name, a comment after", std::string("[Items/It\0em1] ; kept\n", 22)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadText("Version=1.1\n" + item0 + c.header1 + body1 + item2), BatchFileFormat::ReadStatus::kRead)
            << c.what;
        ASSERT_EQ(file.items.size(), 3u) << c.what;
        EXPECT_EQ(file.items[0].name, "Item0") << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        // The dropped item is kept by name, without a command line.
        EXPECT_EQ(file.items[1].name, "Item1") << c.what;
        EXPECT_FALSE(file.items[1].hasCommand) << c.what;
        EXPECT_EQ(file.items[2].command, "-i \"/p/c.jpg\"") << c.what;
        EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
}

// What stands before a header decides the same in every locale whether
// it is a header. Unicode spaces are blanks (the configuration reader takes
// them in most locales, and the header is read whole); a character that is
// no blank in any locale (a no-break space, a byte-order mark from two files
// joined, a zero-width space) makes a line the reader refuses: its item is
// refused whole and named, and its lines never go to the item before.
TEST_F(BatchFile, AnItemNeverTakesAnotherItemsValues)
{
    const struct {
        const char* what;
        const char* before;  // UTF-8, before "[Items/Item1]"
        bool read;           // Item1 is read whole
        const char* after = "";
    } cases[] = {
        {"a no-break space", "\xC2\xA0", false},
        {"a byte-order mark in mid-file", "\xEF\xBB\xBF", false},
        {"a narrow no-break space", "\xE2\x80\xAF", false},
        {"a zero-width space", "\xE2\x80\x8B", false},
        {"a no-break space after blanks", " \t\xE3\x80\x80\xC2\xA0 ", false},
        {"a letter", "x", false},
        {"an ideographic space", "\xE3\x80\x80", true},
        {"an em space", "\xE2\x80\x83", true},
        {"an ideographic space after ASCII blanks", " \t\xE3\x80\x80", true},
        // The reader takes these for entries of the item before, whose
        // command the next item's would then replace.
        {"a no-break space, \"=\" after the header", "\xC2\xA0", false, "=x"},
        {"a byte-order mark, \"=\" after the header", "\xEF\xBB\xBF", false, " = x"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"/p/a.png\"\n") +
                                 c.before + "[Items/Item1]" + c.after +
                                 "\nCmd=-i \"/p/b.png\"\n[Items/Item2]\nCmd=-i \"/p/c.png\"\n";
        for (const char* locale : kCharacterLocales) {
            const std::string what = std::string(c.what) + " in " + locale;
            const CharacterLocale reading(locale);
            protest::AssertCapture asserts;
            ASSERT_EQ(ReadText(text), BatchFileFormat::ReadStatus::kRead) << what;
            EXPECT_TRUE(asserts.Failures().empty()) << what << ": " << asserts.Failures().front();
            if (file.items.size() != 3u) {
                ADD_FAILURE() << what << ": " << file.items.size() << " items, the first "
                              << (file.items.empty() ? std::string() : file.items[0].command.utf8_string());
                continue;
            }
            EXPECT_EQ(file.items[0].name, "Item0") << what;
            EXPECT_EQ(file.items[0].command, "-i \"/p/a.png\"") << what;
            // A refused item is kept by name, without a command line, so the
            // program says which item it could not read.
            EXPECT_EQ(file.items[1].name, "Item1") << what;
            EXPECT_EQ(file.items[1].hasCommand, c.read) << what;
            if (c.read) {
                EXPECT_EQ(file.items[1].command, "-i \"/p/b.png\"") << what;
            }
            EXPECT_EQ(file.items[2].command, "-i \"/p/c.png\"") << what;
            EXPECT_EQ(file.damagedLines, !c.read) << what;
        }
    }
}

// Item1's header lost or damaged in the ways found in the program: its
// command line never goes to Item0, where it would replace Item0's, and
// Item1 is named wherever its damaged header still shows its name. An item
// whose key is given twice cannot be told from one whose neighbour lost its
// header: it is unreadable, and named.
TEST_F(BatchFile, ADamagedHeaderNeverGivesItsItemsPhotoToTheItemBefore)
{
    const std::string item1 = "[Items/Item1]\nCmd=-i \"/p/b.png\"\n";
    const struct {
        const char* what;
        std::string lines;  // in place of Item1's header and command line
        const char* item0;  // Item0's command; null: Item0 is named unreadable
        bool item1Named;    // else Item1 is gone, and only the lines are told
    } cases[] = {
        {"the header deleted", "Cmd=-i \"/p/b.png\"\n", nullptr, false},
        {"a letter before the header, \"=\" after it", "x[Items/Item1]=v\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"a backslash before the header, \"=\" after it", "\\[Items/Item1]=v\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"",
         true},
        {"a no-break space and a blank before the header, a comment with \"=\" after it",
         "\xC2\xA0 [Items/Item1] ;n=1\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"a blank inside the header", "[Items/Item1 ]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"an ideographic space inside the header", "[\xE3\x80\x80Items/Item1]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"",
         true},
        {"the closing bracket escaped", "[Items/Item1\\]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"brackets doubled", "[[Items/Item1]]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"a control byte inside the header", "[Items/Item1\x01]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"the opening bracket gone", "Items/Item1]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"the header made a comment", ";Items/Item1]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"an empty header before the name", "[]Items/Item1]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", true},
        {"the items' name damaged", "[Ivems/Item1]\nCmd=-i \"/p/b.png\"\n", "-i \"/p/a.png\"", false},
        {"the command line given twice", item1 + "Cmd=-i \"/p/z.png\"\n", "-i \"/p/a.png\"", true},
    };
    for (const auto& c : cases) {
        const std::string text = "Version=1.1\nPathFormat=unix\n[Items]\n[Items/Item0]\nCmd=-i \"/p/a.png\"\n" + c.lines +
                                 "[Items/Item2]\nCmd=-i \"/p/c.png\"\n[Settings]\nOutput Format=png\n";
        for (const char* locale : kCharacterLocales) {
            const std::string what = std::string(c.what) + " in " + locale;
            const CharacterLocale reading(locale);
            protest::AssertCapture asserts;
            ASSERT_EQ(ReadText(text), BatchFileFormat::ReadStatus::kRead) << what;
            EXPECT_TRUE(asserts.Failures().empty()) << what << ": " << asserts.Failures().front();
            std::map<std::string, std::string> read;  // name: command, or "named"
            for (const BatchFileItem& item : file.items)
                read[item.name.utf8_string()] = item.hasCommand ? item.command.utf8_string() : "named";
            std::map<std::string, std::string> expected = {{"Item0", c.item0 ? c.item0 : "named"},
                                                           {"Item2", "-i \"/p/c.png\""}};
            if (c.item1Named)
                expected["Item1"] = "named";
            EXPECT_EQ(read, expected) << what;
            EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << what;
            EXPECT_TRUE(file.damagedLines) << what;
        }
    }
}

// A line that is no header costs only itself, as the configuration reader
// has it: the lines after it are read.
TEST_F(BatchFile, ALineThatIsNoHeaderCostsOnlyItself)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a bracket without \"=\" before the version",
         "x[y\nVersion=1.1\n[Items/Item0]\nCmd=-i \"/p/a.png\"\n[Items/Item1]\nCmd=-i \"/p/b.png\"\n"},
        {"a note with brackets before an item's command",
         "Version=1.1\n[Items/Item0]\nnote [x]\nCmd=-i \"/p/a.png\"\n[Items/Item1]\nCmd=-i \"/p/b.png\"\n"},
        {"a note with brackets after an item's command",
         "Version=1.1\n[Items/Item0]\nCmd=-i \"/p/a.png\"\nnote [x]\n[Items/Item1]\nCmd=-i \"/p/b.png\"\n"},
        {"a no-break space before another section's header",
         "Version=1.1\n[Items/Item0]\nCmd=-i \"/p/a.png\"\n\xC2\xA0[x]\n[Items/Item1]\nCmd=-i \"/p/b.png\"\n"},
    };
    for (const auto& c : cases) {
        protest::AssertCapture asserts;
        if (ReadText(c.text) != BatchFileFormat::ReadStatus::kRead) {
            ADD_FAILURE() << c.what << ": the batch was refused";
            continue;
        }
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        std::vector<std::string> commands;
        for (const BatchFileItem& item : file.items)
            commands.push_back(item.command.utf8_string());
        EXPECT_EQ(commands, (std::vector<std::string>{"-i \"/p/a.png\"", "-i \"/p/b.png\""})) << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
}

// Numbers and flags read the same in every locale: in the writer's form,
// never in a form only one locale reads (a decimal comma, a Unicode blank
// that only some locales pass over). A setting that cannot be read is
// damage, and told.
TEST_F(BatchFile, NumbersAndFlagsReadTheSameInEveryLocale)
{
    using S = BatchFileFormat::ReadStatus;
    const struct {
        const char* version;   // the line
        const char* settings;  // its lines
        S status;
        std::optional<bool> subfolders;
        bool damaged;
    } cases[] = {
        {"Version=1.1", "Create Subfolders=1\n", S::kRead, true, false},
        {"Version= 1.1 ", "Create Subfolders= 0 \n", S::kRead, false, false},
        {"Version=1,1", "", S::kUnreadable, std::nullopt, false},
        {"Version=\xE3\x80\x80" "1.1", "", S::kUnreadable, std::nullopt, false},
        {"Version=1.1\xE3\x80\x80", "", S::kUnreadable, std::nullopt, false},
        {"Version=1.1", "Create Subfolders=\xE3\x80\x80" "1\n", S::kRead, std::nullopt, true},
        {"Version=1.1", "Create Subfolders=1\xE3\x80\x80\n", S::kRead, std::nullopt, true},
        {"Version=1.1", "Create Subfolders=yes\n", S::kRead, std::nullopt, true},
        {"Version=1.1", "File Exists Action=Overwrote\n", S::kRead, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.version) + "\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"/p/a.png\"\n" +
                                 "[Settings]\n" + c.settings;
        for (const char* locale : kCharacterLocales) {
            const std::string what = text + " in " + locale;
            const CharacterLocale reading(locale);
            const S status = ReadText(text);
            EXPECT_EQ(status, c.status) << what;
            if (status != S::kRead || c.status != S::kRead)
                continue;
            EXPECT_EQ(file.createSubfolders, c.subfolders) << what;
            EXPECT_EQ(file.damagedLines, c.damaged) << what;
        }
    }
}

// Whatever the writer writes reads back whole. A command line that read
// before, on a line of the old limit's length with a tab, is written with
// the tab escaped, one byte longer: it reads back. So does the value of
// the greatest length a batch holds, made of characters that each grow to
// two bytes when written. A longer value is damage when read, and the
// writer refuses it, leaving the old file as it was.
TEST_F(BatchFile, WhatTheWriterWritesReadsBackAtEveryLength)
{
    const std::string header = "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=";
    const std::string next = "\n[Items/Item1]\nCmd=-i \"/p/b.png\"\n";
    auto readsBack = [this](const std::string& command, const std::string& what) {
        ASSERT_EQ(file.Read(dir.Path("b.txb")), BatchFileFormat::ReadStatus::kRead) << what;
        ASSERT_EQ(file.items.size(), 2u) << what;
        EXPECT_TRUE(file.items[0].hasCommand) << what;
        EXPECT_TRUE(file.items[0].command.utf8_string() == command) << what;
        EXPECT_EQ(file.items[1].command, "-i \"/p/b.png\"") << what;
        EXPECT_FALSE(file.damagedLines) << what;
    };

    const std::string tabbed = "-i \"/p/" + std::string((1 << 20) - 4 - 13, 'q') + "\t.png\"";
    ASSERT_EQ(("Cmd=" + tabbed).size(), size_t(1) << 20);
    protest::WriteFile(dir.Path("b.txb"), header + tabbed + next);
    readsBack(tabbed, "as found");
    ASSERT_TRUE(file.Write(dir.Path("b.txb")));
    readsBack(tabbed, "written again");

    // Starting with a Unicode blank, it is written quoted, every character
    // escaped.
    std::string growing = "\xE3\x80\x80";
    while (growing.size() < kMaxBatchValueBytes)
        growing += "\"\t\\"[growing.size() % 3];
    BatchFileFormat written;
    written.items = {{"", wxString::FromUTF8(growing), true}, {"", "-i \"/p/b.png\"", true}};
    ASSERT_TRUE(written.Write(dir.Path("b.txb")));
    readsBack(growing, "the longest value");

    const std::string overlong(kMaxBatchValueBytes + 1, 'q');
    ASSERT_EQ(ReadText(header + overlong + next), BatchFileFormat::ReadStatus::kRead);
    ASSERT_EQ(file.items.size(), 2u);
    EXPECT_EQ(file.items[0].name, "Item0");
    EXPECT_FALSE(file.items[0].hasCommand);
    EXPECT_EQ(file.items[1].command, "-i \"/p/b.png\"");
    EXPECT_TRUE(file.damagedLines);

    const std::string old = protest::ReadFile(dir.Path("b.txb"));
    BatchFileFormat tooLong;
    tooLong.items = {{"", wxString::FromUTF8(overlong), true}};
    {
        protest::LogCapture log;
        EXPECT_FALSE(tooLong.Write(dir.Path("b.txb")));
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
    }
    tooLong.items.clear();
    tooLong.outputFolder = wxString::FromUTF8(overlong);
    EXPECT_FALSE(tooLong.Write(dir.Path("b.txb")));
    EXPECT_TRUE(protest::ReadFile(dir.Path("b.txb")) == old);
}

// The largest file the reader opens is the largest the writer saves: a
// batch whose file fills it exactly opens again whole; one byte more, and
// the batch is not saved, the old file staying as it was. What counts is
// the text as written: a tab takes two bytes, escaped, and a value that
// starts with a Unicode blank gains quotes the locale's writer left out.
TEST_F(BatchFile, TheLargestBatchSavedIsTheLargestOpened)
{
    const CharacterLocale plain("C");
    constexpr size_t kItems = 32;
    const auto batchOf = [](size_t tabs, size_t padding) {
        BatchFileFormat batch;
        for (size_t i = 0; i < kItems; ++i)
            batch.items.push_back(
                {"", wxString::FromUTF8("-i \"/p/" + std::to_string(i) + std::string(tabs, '\t') + ".png\""), true});
        batch.outputFolder = wxString::FromUTF8("\xE3\x80\x80/out/" + std::string(padding, 'q'));
        return batch;
    };
    // Each tab more adds two bytes to the file, each padding byte one.
    ASSERT_TRUE(batchOf(1, 0).Write(dir.Path("measured.txb")));
    const size_t measured = fs::file_size(dir.Path("measured.txb"));
    fs::remove(dir.Path("measured.txb"));
    const size_t tabs = (kMaxBatchFileBytes / kItems - 4096) / 2;
    const size_t filled = kMaxBatchFileBytes - measured - kItems * 2 * (tabs - 1);
    ASSERT_LT(tabs + 64, kMaxBatchValueBytes);
    ASSERT_LT(filled, kMaxBatchValueBytes);

    const std::string path = dir.Path("b.txb");
    const std::string old = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.jpg\"\n";
    const struct {
        const char* what;
        size_t padding;
        bool saved;
    } cases[] = {
        {"a batch that fills the largest file", filled, true},
        {"one byte more", filled + 1, false},
    };
    for (const auto& c : cases) {
        WriteFile(path, old);
        const BatchFileFormat written = batchOf(tabs, c.padding);
        {
            protest::LogCapture log;
            EXPECT_EQ(written.Write(path), c.saved) << c.what;
            if (!c.saved) {
                EXPECT_TRUE(log.Contains("too large")) << c.what << ": " << log.Joined();
                EXPECT_TRUE(log.Contains("Saving batch failed.")) << c.what << ": " << log.Joined();
            }
        }
        EXPECT_EQ(FileCount(), 1u) << c.what << ": no temporary file is left";
        if (!c.saved) {
            EXPECT_TRUE(ReadFile(path) == old) << c.what;
            continue;
        }
        EXPECT_EQ(fs::file_size(path), kMaxBatchFileBytes) << c.what;
        ASSERT_EQ(file.Read(path), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(file.items.size(), kItems) << c.what;
        for (size_t i = 0; i < kItems; ++i)
            EXPECT_TRUE(file.items[i].command == written.items[i].command) << c.what << ": item " << i;
        EXPECT_TRUE(file.outputFolder == written.outputFolder) << c.what;
        EXPECT_FALSE(file.damagedLines) << c.what;
    }
}

// Lines longer than any batch writes are damaged lines: left out, with the
// lines around them read, in time and memory that follow the file's size.
// A 60 MB line once took minutes and gigabytes; the reader now passes
// over it in one scan (measured by hand; no timing here).
TEST_F(BatchFile, OverlongLinesAreDamagedLines)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n";
    const std::string item1 = "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n";
    const std::string huge(60 << 20, 'x');
    const struct {
        const char* what;
        std::string middle;
        size_t items;
    } cases[] = {
        {"an entry line of 60 MB", "Cmd=" + huge + "\n", 2},
        {"a line without a value of 60 MB", huge + "\n", 2},
        {"a header of 60 MB", "[Items/Item7" + huge + "]\nCmd=-i \"/p/z.jpg\"\n", 2},
        {"just over 1 MiB", "Note=" + std::string((1 << 20) + 1, 'y') + "\n", 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadText("Version=1.1\n" + item0 + c.middle + item1), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(file.items.size(), c.items) << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        EXPECT_EQ(file.items[1].command, "-i \"/p/b.jpg\"") << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
    // A long line within the limit is a line like any other.
    const std::string longPath = "/p/" + std::string(100000, 'q') + ".jpg";
    ASSERT_EQ(ReadText("Version=1.1\n[Items/Item0]\nCmd=-i \"" + longPath + "\"\n"), BatchFileFormat::ReadStatus::kRead);
    ASSERT_EQ(file.items.size(), 1u);
    EXPECT_EQ(file.items[0].command, "-i \"" + longPath + "\"");
    EXPECT_FALSE(file.damagedLines);
}


// ---------------------------------------------------------------------------
// Only what a batch holds is read silently: a section or key the reader
// does not use is a damaged line, like any line the parser cannot use.

TEST_F(BatchFile, UnknownSectionsAndKeysAreDamagedLines)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n";
    const std::string settings = "[Settings]\nOutput Format=png\n";
    const struct {
        const char* what;
        std::string lines;
    } cases[] = {
        {"a raw byte inside an item's name", "[Items/Item\xB0" "0]\nCmd=-i \"/p/b.jpg\"\n"},
        {"a misspelt items section", "[Ivems/Item2]\nCmd=-i \"/p/b.jpg\"\n"},
        {"a negative item number", "[Items/Item-1]\nCmd=-i \"/p/b.jpg\"\n"},
        {"a hexadecimal item number", "[Items/Item0x10]\nCmd=-i \"/p/b.jpg\"\n"},
        {"an item name without a number", "[Items/Other]\nCmd=-i \"/p/b.jpg\"\n"},
        {"an unknown section", "[Output]\nFolder=/out\n"},
        {"a section inside an item", "[Items/Item0/Cmd]\nCmd=-i \"/p/b.jpg\"\n"},
        {"a section inside the settings", "[Settings/More]\nOutput Folder=/out\n"},
        {"an unknown key at the top", "Versoin=1.1\n"},
        {"an unknown key of an item", "Width=10\n"},  // still in Item0's section
        {"an unknown key of the settings", "[Settings]\nOutput Size=10\nOutput Format=png\n"},
        {"an unknown entry among the items", "[Items]\nCount=3\n"},
    };
    for (const auto& c : cases) {
        const bool hasSettings = c.lines.find("[Settings]\n") != std::string::npos;
        ASSERT_EQ(ReadText("Version=1.1\nPathFormat=unix\n" + item0 + c.lines + (hasSettings ? "" : settings)),
                  BatchFileFormat::ReadStatus::kRead)
            << c.what;
        ASSERT_EQ(file.items.size(), 1u) << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
}

// Every section and key a batch holds, in the forms older systems wrote
// (no path format, Latin-1, Windows and classic Mac line ends, items as
// plain entries, leading zeros, comments), is read without a word.
TEST_F(BatchFile, EverySectionAndKeyOfABatchReadsSilently)
{
    const std::string body = "[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n"
                             "[Items/Item01]\nCmd=-i \"/p/b.jpg\"\n"
                             "[Settings]\nOutput Folder=/out\nCreate Subfolders=1\nOutput Format=png\n"
                             "File Exists Action=Overwrite\n";
    auto withEnds = [](std::string text, const std::string& end) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    auto withBlank = [](std::string text, const std::string& blank) {
        return text.insert(text.find("[Items/Item01]"), blank);
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string bytes;
        size_t items;
    } cases[] = {
        {"as written", "Version=1.1\nPathFormat=unix\n" + body, 2},
        {"without a path format", "Version=1.0\n" + body, 2},
        {"Latin-1", "Version=1.0\n" + body + "[Items/Item2]\nCmd=-i \"/p/\xe9.jpg\"\n", 3},
        {"Windows line ends", withEnds("Version=1.1\nPathFormat=win\n" + body, "\r\n"), 2},
        {"classic Mac line ends", withEnds("Version=1.0\n" + body, "\r"), 2},
        // A Windows file copied once more as text gains a carriage return
        // on every line: an empty line to the configuration reader.
        {"Windows line ends copied as text", withEnds("Version=1.1\nPathFormat=win\n" + body, "\r\r\n"), 2},
        {"classic Mac line ends with a Unix line added", withEnds("Version=1.0\n" + body, "\r") + "\n", 2},
        {"a vertical tab before a header", withBlank("Version=1.1\n" + body, "\v"), 2},
        {"a form feed before a header", withBlank("Version=1.1\n" + body, "\f"), 2},
        {"an ideographic space before a header", withBlank("Version=1.1\n" + body, "\xE3\x80\x80"), 2},
        // The reader trims a key of its blanks before the "=".
        {"a vertical tab before the version's =", "Version\v=1.1\n" + body, 2},
        {"a form feed before the version's =", "Version\f=1.1\n" + body, 2},
        {"a vertical tab before each command line's =", "Version=1.1\n" + replaced(body, "Cmd=", "Cmd\v="), 2},
        {"a form feed before each command line's =", "Version=1.1\n" + replaced(body, "Cmd=", "Cmd\f="), 2},
        // What follows a comment's ";" is no part of the header.
        {"a control byte in a header's comment",
         "Version=1.1\n" + replaced(body, "[Items/Item0]\n", "[Items/Item0] ; \x01\n"), 2},
        {"an item as a plain entry", "Version=1.1\n[Items]\nItem5=x\n" + body, 3},
        {"comments and blank lines", "; a batch\nVersion=1.1\n\n# items\n" + body + "\n", 2},
    };
    const UnicodeBlanks blanks;
    for (const auto& c : cases) {
        protest::AssertCapture asserts;
        ASSERT_EQ(ReadText(c.bytes), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(file.items.size(), c.items) << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        EXPECT_EQ(file.items[1].command, "-i \"/p/b.jpg\"") << c.what;
        EXPECT_EQ(file.outputFolder, std::optional<wxString>("/out")) << c.what;
        EXPECT_EQ(file.createSubfolders, std::optional<bool>(true)) << c.what;
        EXPECT_EQ(file.fileExistsAction, std::optional<int>(kFileExistsOverwrite)) << c.what;
        EXPECT_FALSE(file.damagedLines) << c.what;
        EXPECT_TRUE(asserts.Failures().empty()) << c.what;
    }
}

// A line without a key after a carriage return, control bytes in a name, a
// section named twice (however its header is written) and a quoted value
// holding another quote make the toolkit's parser fail its own assertions
// (a dialog in a debug build): such lines never reach it, they are damaged
// lines, and the lines around them are read.
TEST_F(BatchFile, LinesThatTripTheParserAreDamagedLines)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n";
    const std::string settings = "[Settings]\nOutput Format=png\n";
    struct Case {
        std::string what;
        std::string lines;
        bool item1Read;  // Item1 keeps its command line
    };
    std::vector<Case> cases = {
        // The reader ends a line at a lone carriage return too: what comes
        // before it is a line of its own, what follows is judged as one.
        {"a carriage return before a line without a key", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\r=x\n", true},
        {"a carriage return before a section named again",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\r[Items/Item1]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"a line without a key", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n=x\n", true},
        {"a line with a blank key", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n  \\ = x\n", true},
        {"a section named twice", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items/Item1]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"a section named twice in other letters", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[items/ITEM1]\n", true},
        {"a section named twice with an escape", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items/\\Item1]\n", true},
        {"the items section named twice", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items]\n[Items]\n", true},
        // Blanks the reader passes over before a header, and path segments it
        // drops or joins, still name the same group.
        {"a section named again after a vertical tab",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n\v[Items/Item1]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"a section named again after an ideographic space",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n\xE3\x80\x80[Items/Item1]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"a section named again with a dot segment",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items/Item1/.]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"a section named again with a dot segment and a slash",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items/Item1/./]\nCmd=-i \"/p/c.jpg\"\n", true},
        {"the items section named again with a dot segment", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items]\n[Items/.]\n",
         true},
        {"the settings section named again with a dot segment",
         "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Settings]\nOutput Format=png\n[Settings/.]\nOutput Format=gif\n", true},
        {"a dot segment joined to the next one", "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n[Items/.x]\n[Items/./x]\n", true},
        {"a quoted value holding another quote", "[Items/Item1]\nCmd=\"-i\" \"/p/b.jpg\" -w 40\n", false},
        {"a quoted value with blanks after its closing quote", "[Items/Item1]\nCmd= \"-i \\\"/p/b.jpg\\\"\" \n", false},
    };
    for (char byte = 1; byte < 0x20; ++byte) {
        if (byte == '\t' || byte == '\n')
            continue;
        const std::string b(1, byte);
        cases.push_back({"byte " + std::to_string(int(byte)) + " in a key", "[Items/Item1]\nCm" + b + "d=-i\n", false});
        cases.push_back({"byte " + std::to_string(int(byte)) + " in a header",
                         "[Items/It" + b + "em1]\nCmd=-i \"/p/b.jpg\"\n", false});
    }
    const UnicodeBlanks blanks;
    for (const auto& c : cases) {
        protest::AssertCapture asserts;
        ASSERT_EQ(ReadText("Version=1.1\nPathFormat=unix\n" + item0 + c.lines + settings),
                  BatchFileFormat::ReadStatus::kRead)
            << c.what;
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        ASSERT_FALSE(file.items.empty()) << c.what;
        EXPECT_EQ(file.items[0].command, "-i \"/p/a.jpg\"") << c.what;
        const bool item1Read = file.items.size() > 1 && file.items[1].hasCommand;
        EXPECT_EQ(item1Read, c.item1Read) << c.what;
        if (item1Read) {
            EXPECT_EQ(file.items[1].command, "-i \"/p/b.jpg\"") << c.what;
        }
        EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << c.what;
        EXPECT_TRUE(file.damagedLines) << c.what;
    }
}

// Blanks, line ends and headers are what the configuration reader takes
// them for: a text it reads whole keeps every line, and reads the same.
TEST_F(BatchFile, KeptLinesReadAsTheConfigurationReaderReadsTheText)
{
    const std::string item1 = "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\n";
    const std::string before = "Version=1.1\n[Items/Item0]\nCmd=-i \"/p/a.jpg\"\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a vertical tab before a header", before + "\v" + item1},
        {"a form feed before a header", before + "\f" + item1},
        {"an ideographic space before a header", before + "\xE3\x80\x80" + item1},
        {"blanks of every kind before a header", before + " \t\v\f\xE2\x80\x83\xE3\x80\x80" + item1},
        {"blanks before an entry", "\v\fVersion=1.1\n[Items/Item0]\n\xE3\x80\x80" "Cmd=-i \"/p/a.jpg\"\n"},
        {"blanks before an entry's =", "Version\v=1.1\n[Items/Item0]\nCmd \f\t=-i \"/p/a.jpg\"\n"},
        {"control bytes in a header's comment", before + "[Items/Item1] ; \x01\x1f\nCmd=-i \"/p/b.jpg\"\n"},
        {"Windows line ends", "Version=1.1\r\n[Items/Item0]\r\nCmd=-i \"/p/a.jpg\"\r\n"},
        {"Windows line ends copied as text", "Version=1.1\r\r\n[Items/Item0]\r\r\nCmd=-i \"/p/a.jpg\"\r\r\n"},
        {"classic Mac and Unix line ends mixed", "Version=1.1\r[Items/Item0]\nCmd=-i \"/p/a.jpg\"\r" + item1},
        {"a carriage return inside a line", before + "[Items/Item1]\nCmd=-i \"/p/b.jpg\"\rWidth=3\n"},
        {"a dot segment ending a header", before + "[Items/Item1/.]\nCmd=-i \"/p/b.jpg\"\n"},
        {"a dot segment inside a header", before + "[Items/./Item1]\nCmd=-i \"/p/b.jpg\"\n"},
        {"dot segments going up", before + "[Items/./.]\nPathFormat=unix\n"},
    };
    const UnicodeBlanks blanks;
    for (const auto& c : cases) {
        protest::AssertCapture asserts;
        const Entries expected = EntriesRead(c.text);
        ASSERT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        ASSERT_GE(expected.size(), 2u) << c.what;
        const BatchLines kept = KeepIntactLines(c.text);
        EXPECT_FALSE(kept.damaged) << c.what;
        EXPECT_EQ(EntriesRead(kept.text), expected) << c.what;
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
    }
}

// A header that names a group named before, by the configuration reader's
// own reading of each header on its own, is a damaged header; any other
// header is an intact one, and its lines read as the reader reads them.
TEST_F(BatchFile, AGroupIsNamedAgainExactlyWhenTheConfigurationReaderFindsItAgain)
{
    const struct {
        const char* first;
        const char* second;
    } cases[] = {
        {"[Items/Item0]", "[Items/Item0]"},
        {"[Items/Item0]", "[items/ITEM0]"},
        {"[Items/Item0]", "[/Items//Item0/]"},
        {"[Items/Item0]", "[Items\\/Item0]"},
        {"[Items/Item0]", "[Items/x/../Item0]"},
        {"[Items/Item0]", "\v[Items/Item0]"},
        {"[Items/Item0]", "\f[Items/Item0]"},
        {"[Items/Item0]", "\xE3\x80\x80[Items/Item0]"},
        {"[Items/Item0]", "[Items/Item0/.]"},
        {"[Items/Item0]", "[Items/Item0/./]"},
        {"[Items/Item0]", "\xE3\x80\x80[Items/Item0/.]"},
        {"[Items/Item0]", "[Items/./Item0]"},
        {"[Items/Item0]", "[Items/Item0/./../Item0]"},
        {"[Items/Item0]", "[Items/Item00]"},
        {"[Items]", "[Items/.]"},
        {"[Items]", "[Items/./.]"},
        {"[Settings]", "[Settings/.]"},
        {"[Items/.x]", "[Items/./x]"},
        {"[Items/x]", "[Items/./x]"},
        {"[Items/.x/y]", "[Items/./x/./y]"},
        {"[.]", "[/]"},
    };
    const UnicodeBlanks blanks;
    for (const auto& c : cases) {
        const std::string what = std::string(c.first) + " then " + c.second;
        const std::string first = std::string(c.first) + "\nK=1\n";
        const std::string second = std::string(c.second) + "\nL=2\n";
        const Entries alone1 = EntriesRead(first);
        const Entries alone2 = EntriesRead(second);
        ASSERT_EQ(alone1.size(), 1u) << what;
        ASSERT_EQ(alone2.size(), 1u) << what;
        const wxString group1 = wxString::FromUTF8(alone1.begin()->first).BeforeLast('/');
        const wxString group2 = wxString::FromUTF8(alone2.begin()->first).BeforeLast('/');
        // The top level has no header of its own to be named twice.
        const bool again = !group1.empty() && group1.CmpNoCase(group2) == 0;

        protest::AssertCapture asserts;
        const BatchLines kept = KeepIntactLines(first + second);
        EXPECT_EQ(kept.damaged, again) << what;
        const Entries read = EntriesRead(kept.text);
        EXPECT_TRUE(asserts.Failures().empty()) << what << ": " << asserts.Failures().front();
        if (again) {
            EXPECT_EQ(read, alone1) << what;
        } else {
            EXPECT_EQ(read, EntriesRead(first + second)) << what;
            EXPECT_EQ(read.size(), 2u) << what;
        }
    }
}

// The configuration writer escapes only line ends, tabs, backslashes and
// quotes: every other control byte of a path is written as it is, and read
// back as it is, without a word.
TEST_F(BatchFile, ValuesAreReadAsTheWriterWritesThem)
{
    struct Case {
        std::string what;
        std::string line;  // after "Cmd="
        std::string command;
    };
    std::vector<Case> cases = {
        {"a quoted value", "\"\\\"/p/a b.jpg\\\" -w 40\"", "\"/p/a b.jpg\" -w 40"},
        {"a quoted value with escapes", "\" -i \\\"/p/\\t\\n\\\\\\\"\"", " -i \"/p/\t\n\\\""},
        {"a quote inside a value that is not quoted", "-i \"/p/a\"b.jpg\"", "-i \"/p/a\"b.jpg\""},
        {"a quoted value before a Windows line end", "\"\\\"/p/a.jpg\\\"\"\r", "\"/p/a.jpg\""},
    };
    for (char byte = 1; byte < 0x20; ++byte) {
        if (byte == '\t' || byte == '\n' || byte == '\r')
            continue;
        const std::string b(1, byte);
        const std::string command = "-i \"/p/" + b + "b" + b + ".jpg\" -w 40" + b;
        cases.push_back({"byte " + std::to_string(int(byte)) + " in a command line", command, command});
    }
    for (const auto& c : cases) {
        protest::AssertCapture asserts;
        ASSERT_EQ(ReadText("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=" + c.line +
                           "\n[Settings]\nOutput Format=png\n"),
                  BatchFileFormat::ReadStatus::kRead)
            << c.what;
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        ASSERT_EQ(file.items.size(), 1u) << c.what;
        EXPECT_TRUE(file.items[0].hasCommand) << c.what;
        EXPECT_EQ(file.items[0].command.utf8_string(), c.command) << c.what;
        EXPECT_EQ(file.outputFormat, std::optional<wxString>("png")) << c.what;
        EXPECT_FALSE(file.damagedLines) << c.what;
    }
}

// A value's blanks are its own in every locale: the configuration writer
// quotes a value that starts with a blank only when its locale takes the
// blank for one, and the reader passes over a blank after "=" only when
// its locale does. A batch written in one locale reads back the same in
// every other, and is the same text whichever locale wrote it.
TEST_F(BatchFile, WhatOneLocaleWritesReadsBackTheSameInEvery)
{
    const char* const values[] = {
        "\xE3\x80\x80/out",                 // an ideographic space
        "\xE2\x80\x83\xE3\x80\x80 /out",     // an em space and more
        "\xC2\xA0/out",                     // a no-break space, a blank nowhere
        " \xE3\x80\x80/out",                // an ASCII blank first
        "\xE3\x80\x80\"/o\" \\ \\\" t\tx\\",  // quotes, backslashes and a tab after it
        "/out\xE3\x80\x80",                 // at the end
    };
    for (const char* value : values) {
        BatchFileFormat written;
        written.items.push_back({"", wxString::FromUTF8(value), true});
        written.outputFolder = wxString::FromUTF8(value);
        written.outputFormat = "png";
        std::string firstText;
        for (const char* writer : kCharacterLocales) {
            {
                const CharacterLocale writing(writer);
                ASSERT_TRUE(written.Write(dir.Path("b.txb"))) << writer;
            }
            const std::string text = ReadFile(dir.Path("b.txb"));
            if (firstText.empty())
                firstText = text;
            EXPECT_EQ(text, firstText) << value << " written in " << writer;
            for (const char* reader : kCharacterLocales) {
                const std::string what = std::string(value) + " written in " + writer + ", read in " + reader;
                const CharacterLocale reading(reader);
                protest::AssertCapture asserts;
                ASSERT_EQ(file.Read(dir.Path("b.txb")), BatchFileFormat::ReadStatus::kRead) << what;
                EXPECT_TRUE(asserts.Failures().empty()) << what << ": " << asserts.Failures().front();
                ASSERT_EQ(file.items.size(), 1u) << what;
                EXPECT_EQ(file.items[0].command, written.items[0].command) << what;
                EXPECT_EQ(file.outputFolder, written.outputFolder) << what;
                EXPECT_FALSE(file.damagedLines) << what;
            }
        }
    }
}

// Batches written before values were quoted the same in every locale: a
// value the writer left unquoted holds its blanks as they are, in whatever
// locale it is read.
TEST_F(BatchFile, AnUnquotedValueKeepsItsUnicodeBlanksInEveryLocale)
{
    const struct {
        const char* line;    // after "Output Folder="
        const char* folder;  // UTF-8
    } cases[] = {
        {"\xE3\x80\x80/out", "\xE3\x80\x80/out"},
        {" \t\xE3\x80\x80/out", "\xE3\x80\x80/out"},  // ASCII blanks are passed over everywhere
        {"\xE2\x80\x83\xE3\x80\x80\"/o\" \\\\ \\\" x", "\xE2\x80\x83\xE3\x80\x80\"/o\" \\ \" x"},
        {"\xE3\x80\x80\"/out\"", "\xE3\x80\x80\"/out\""},
    };
    for (const auto& c : cases) {
        for (const char* locale : kCharacterLocales) {
            const std::string what = std::string(c.line) + " in " + locale;
            const CharacterLocale reading(locale);
            protest::AssertCapture asserts;
            ASSERT_EQ(ReadText(std::string("Version=1.1\n[Settings]\nOutput Folder=") + c.line + "\n"),
                      BatchFileFormat::ReadStatus::kRead)
                << what;
            EXPECT_TRUE(asserts.Failures().empty()) << what << ": " << asserts.Failures().front();
            EXPECT_EQ(file.outputFolder, std::optional<wxString>(wxString::FromUTF8(c.folder))) << what;
            EXPECT_FALSE(file.damagedLines) << what;
        }
    }
}

// The toolkit gives a file name's encoded surrogate as a lone surrogate:
// the writer writes it as its three bytes, wherever it stands, and the
// reader takes it back as that surrogate, without a word of damage.
TEST_F(BatchFile, ASurrogateIsWrittenAsItsThreeBytesAndReadsBack)
{
    const auto text = [](std::initializer_list<wxUint32> surrogates) {
        wxString name;
        for (const wxUint32 surrogate : surrogates)
            name += wxUniChar(surrogate);
        return name;
    };
    const struct {
        const char* what;
        wxString name;
        const char* bytes;
    } cases[] = {
        {"a high surrogate", text({0xD800}), "\xED\xA0\x80"},
        {"a low surrogate", text({0xDFFF}), "\xED\xBF\xBF"},
        {"an emoji in CESU-8", text({0xD83D, 0xDE00}), "\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const auto& c : cases) {
        BatchFileFormat written;
        written.items.push_back({"", "-i \"/photos/" + c.name + "/s" + c.name + ".png\"", true});
        written.outputFolder = "/out/" + c.name;
        written.outputFormat = "png" + c.name;
        protest::AssertCapture asserts;
        protest::LogCapture log;
        ASSERT_TRUE(written.Write(dir.Path("b.txb"))) << c.what << ": " << log.Joined();
        const std::string saved = ReadFile(dir.Path("b.txb"));
        const std::string bytes = c.bytes;
        EXPECT_NE(saved.find("Cmd=-i \"/photos/" + bytes + "/s" + bytes + ".png\"\n"), std::string::npos)
            << c.what << ": " << saved;
        EXPECT_NE(saved.find("Output\\ Folder=/out/" + bytes + "\n"), std::string::npos) << c.what << ": " << saved;

        ASSERT_EQ(file.Read(dir.Path("b.txb")), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(file.items.size(), 1u) << c.what;
        EXPECT_EQ(file.items[0].command, written.items[0].command) << c.what;
        EXPECT_EQ(file.outputFolder, written.outputFolder) << c.what;
        EXPECT_EQ(file.outputFormat, written.outputFormat) << c.what;
        EXPECT_FALSE(file.damagedLines) << c.what;
        EXPECT_TRUE(log.errors.empty()) << c.what << ": " << log.Joined();
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        EXPECT_EQ(FileCount(), 1u) << c.what;
    }
}

// A value with a character that UTF-8 cannot hold, or that the reader
// would not take back, fails the save as any failed save does: the old
// file stays as it was and no temporary file is left.
TEST_F(BatchFile, ASaveOfAValueItCannotWriteFailsAndKeepsTheOldFile)
{
    const struct {
        const char* what;
        std::function<void(BatchFileFormat&)> put;
    } cases[] = {
        {"a value past U+10FFFF in the output folder",
         [](BatchFileFormat& batch) { batch.outputFolder = "/out/" + wxString(wxUniChar(0x110000)) + "x"; }},
        {"a value past U+10FFFF beside a surrogate in an item",
         [](BatchFileFormat& batch) {
             batch.items.push_back({"",
                                    "-i \"/photos/" + wxString(wxUniChar(0xD800)) + "x" +
                                        wxString(wxUniChar(0x110000)) + ".png\"",
                                    true});
         }},
        {"a value past U+10FFFF in the output format",
         [](BatchFileFormat& batch) { batch.outputFormat = "png" + wxString(wxUniChar(0x1FFFFF)); }},
    };
    const std::string path = dir.Path("b.txb");
    const std::string old = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.jpg\"\n";
    for (const auto& c : cases) {
        WriteFile(path, old);
        BatchFileFormat written;
        written.items.push_back({"", "-i \"/new.jpg\"", true});
        written.outputFolder = "/out";
        c.put(written);
        protest::AssertCapture asserts;
        protest::LogCapture log;
        EXPECT_FALSE(written.Write(path)) << c.what;
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << c.what << ": " << log.Joined();
        EXPECT_TRUE(asserts.Failures().empty()) << c.what << ": " << asserts.Failures().front();
        EXPECT_EQ(ReadFile(path), old) << c.what;
        EXPECT_EQ(FileCount(), 1u) << c.what << ": no temporary file is left";
    }
}

// Whatever bytes its paths hold, a written batch reads back whole.
TEST_F(BatchFile, EveryControlByteOfAPathSurvivesASave)
{
    BatchFileFormat written;
    std::string all;
    for (char byte = 1; byte < 0x20; ++byte) {
        all += byte;
        const std::string b(1, byte);
        // At the start, inside and at the end of the value.
        written.items.push_back({"", wxString::FromUTF8(b + "-i \"/p/" + b + ".jpg\"" + b), true});
    }
    written.outputFolder = wxString::FromUTF8(all + "/out/" + all);
    written.outputFormat = wxString::FromUTF8("png" + all);
    ASSERT_TRUE(written.Write(dir.Path("b.txb")));

    protest::AssertCapture asserts;
    ASSERT_EQ(file.Read(dir.Path("b.txb")), BatchFileFormat::ReadStatus::kRead);
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
    EXPECT_FALSE(file.damagedLines);
    ASSERT_EQ(file.items.size(), written.items.size());
    for (size_t i = 0; i < file.items.size(); ++i)
        EXPECT_EQ(file.items[i].command, written.items[i].command) << "byte " << i + 1;
    EXPECT_EQ(file.outputFolder, written.outputFolder);
    EXPECT_EQ(file.outputFormat, written.outputFormat);
}
