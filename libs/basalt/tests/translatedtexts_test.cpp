// Every text the sources hand to Translate as a literal has a catalogue
// key; a text without one would stay English in every language. The
// sources are read as C++ tokens: comments are skipped, adjacent literals
// joined and escapes decoded; calls whose first argument is not a literal
// (a variable, a built text) are left to their own tests.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../src/catalog.h"

namespace fs = std::filesystem;

namespace {

// The folders that hold product code, from the repository's root.
const char* const kSourceFolders[] = {"libs", "common", "src", "pro", "plugin"};
// Calls are matched by the bare identifier before '(', so a qualified call such as
// basalt::Translate is found and a longer name such as Translated is not.
const char* const kTranslators[] = {"Translate", "TranslateLabel", "TranslateToLanguage", "TranslateWithFallback"};

// Lower-cases every byte through unsigned char, so catalogue keys and found texts can be compared
// the way the lookup compares them, ignoring case.
std::string Folded(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Identifiers keep their spelling, literals their decoded value and punctuation a single
// character. line is where the token starts and is reported when a text has no key.
struct Token {
    enum Kind { kIdentifier, kLiteral, kPunctuation } kind;
    std::string text;  // a literal's decoded value
    int line;
};

// Decodes the body of a quoted literal starting after its opening quote;
// returns the position after the closing quote.
size_t ReadQuoted(const std::string& source, size_t at, std::string& value, int& line)
{
    // Newlines inside a literal still advance line, so later tokens keep correct line numbers. A
    // backslash that is the last character of the source is kept as a plain character.
    while (at < source.size() && source[at] != '"') {
        char c = source[at++];
        if (c == '\n')
            ++line;
        if (c != '\\' || at >= source.size()) {
            value += c;
            continue;
        }
        const char e = source[at++];
        switch (e) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        // An octal escape takes at most three digits in all: "\101" gives code 65, and "\0" alone
        // gives a zero byte.
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            int code = e - '0';
            for (int n = 0; n < 2 && at < source.size() && source[at] >= '0' && source[at] <= '7'; ++n)
                code = code * 8 + (source[at++] - '0');
            value += static_cast<char>(code);
            break;
        }
        case 'u':
        case 'U': {
            // A universal character name: its UTF-8 bytes.
            const size_t digits = e == 'u' ? 4 : 8;
            // Reads exactly 4 or 8 hex digits. std::stoul throws when no digit follows, which
            // fails the test.
            uint32_t code = uint32_t(std::stoul(source.substr(at, digits), nullptr, 16));
            at += digits;
            // Encodes by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, else
            // four. For example, U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            if (code < 0x80) {
                value += char(code);
            } else if (code < 0x800) {
                value += char(0xC0 | (code >> 6));
                value += char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                value += char(0xE0 | (code >> 12));
                value += char(0x80 | ((code >> 6) & 0x3F));
                value += char(0x80 | (code & 0x3F));
            } else {
                value += char(0xF0 | (code >> 18));
                value += char(0x80 | ((code >> 12) & 0x3F));
                value += char(0x80 | ((code >> 6) & 0x3F));
                value += char(0x80 | (code & 0x3F));
            }
            break;
        }
        case 'x': {
            int code = 0;
            // A hex escape takes every following hex digit, and the value is then narrowed to one
            // char.
            while (at < source.size() && std::isxdigit(static_cast<unsigned char>(source[at])))
                code = code * 16 + std::stoi(std::string(1, source[at++]), nullptr, 16);
            value += static_cast<char>(code);
            break;
        }
        // Any other escaped character is kept as itself.
        default: value += e; break;  // \\ \" \' \?
        }
    }
    // Steps past the closing quote. For an unterminated literal this lands past the end, which
    // ends the tokenizing loop.
    return at + 1;
}

// Splits the source into tokens in one pass and counts newlines to give each token its starting
// line. Comments produce no tokens, and literals carry their decoded text so the collector can
// join and check them.
std::vector<Token> Tokenize(const std::string& source)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t at = 0;
    while (at < source.size()) {
        const char c = source[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (source.compare(at, 2, "//") == 0) {
            // A line comment runs to its newline, which is left for the next step to count. In a
            // last line without a newline, find returns npos and the loop ends.
            at = source.find('\n', at);
        } else if (source.compare(at, 2, "/*") == 0) {
            // Newlines inside the block are counted so line numbers stay right; an unclosed block
            // ends the scan.
            const size_t end = source.find("*/", at + 2);
            for (size_t i = at; i < end && i < source.size(); ++i)
                line += source[i] == '\n';
            at = end == std::string::npos ? end : end + 2;
        } else if (c == '"') {
            Token token{Token::kLiteral, std::string(), line};
            at = ReadQuoted(source, at + 1, token.text, line);
            tokens.push_back(token);
        } else if (c == '\'') {
            // Skips a character literal, jumping two characters on a backslash so that '\'' does
            // not end early. Emitting a punctuation token means a quote inside it can never open a
            // string.
            size_t end = at + 1;
            while (end < source.size() && source[end] != '\'')
                end += source[end] == '\\' ? 2 : 1;
            tokens.push_back({Token::kPunctuation, "'", line});
            at = end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t end = at;
            while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_'))
                ++end;
            std::string word = source.substr(at, end - at);
            at = end;
            // Prefixed literals (u8"...", L"...") are literals too.
            if (at < source.size() && source[at] == '"' && (word == "u8" || word == "L" || word == "u" || word == "U")) {
                Token token{Token::kLiteral, std::string(), line};
                at = ReadQuoted(source, at + 1, token.text, line);
                tokens.push_back(token);
            } else {
                tokens.push_back({Token::kIdentifier, word, line});
            }
        } else {
            // Everything else is one character per token, so "::" gives two ':' tokens; the
            // matcher only looks at '(', ',' and ')'.
            tokens.push_back({Token::kPunctuation, std::string(1, c), line});
            ++at;
        }
    }
    return tokens;
}

struct Found {
    std::string file;
    int line;
    std::string text;
};

// The literal first arguments of the translators' calls in one file.
void CollectTranslatedLiterals(const fs::path& path, std::vector<Found>& found)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::vector<Token> tokens = Tokenize(content.str());
    // A call needs at least a name, '(' and one more token, hence i + 2 < size.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        const Token& name = tokens[i];
        // The '(' must also be a punctuation token, so a literal whose decoded text is "(" cannot
        // pass as the opening bracket.
        if (name.kind != Token::kIdentifier || tokens[i + 1].text != "(" || tokens[i + 1].kind != Token::kPunctuation)
            continue;
        bool translator = false;
        for (const char* t : kTranslators)
            translator = translator || name.text == t;
        if (!translator)
            continue;
        std::string text;
        size_t next = i + 2;
        // Adjacent literals are joined as the compiler joins them: "Two " "parts\n" becomes "Two
        // parts\n".
        while (next < tokens.size() && tokens[next].kind == Token::kLiteral)
            text += tokens[next++].text;
        // The call counts only if at least one literal was read and the next token ends the first
        // argument. For "built " + name, the '+' that follows rules it out.
        const bool literalOnly = next > i + 2 && next < tokens.size() && tokens[next].kind == Token::kPunctuation &&
                                 (tokens[next].text == "," || tokens[next].text == ")");
        if (!literalOnly)
            continue;
        // The catalogue key has no '&', so "&Open" is checked as "Open".
        if (name.text == "TranslateLabel" && !text.empty() && text[0] == '&')
            text.erase(0, 1);
        // The reported line is the line of the first literal.
        found.push_back({path.string(), tokens[i + 2].line, text});
    }
}

fs::path SourceRoot()
{
    // Walks four levels up from the test data directory given by the TARVEX_TEST_DATA_DIR macro.
    // The caller checks that libs/basalt exists below the result.
    return fs::weakly_canonical(fs::path(TARVEX_TEST_DATA_DIR) / ".." / ".." / ".." / "..");
}

// True only when some path component is exactly "tests" or "build"; a folder name that merely
// contains those words does not count.
bool IsTestOrBuildFolder(const fs::path& path)
{
    for (const fs::path& part : path) {
        const std::string name = part.string();
        if (name == "tests" || name == "build")
            return true;
    }
    return false;
}

}  // namespace

TEST(TranslatedTexts, TokenizerFindsLiteralFirstArgumentsOnly)
{
    // The sample covers each rule: calls inside comments, joined literals and escapes, a variable
    // or a built text as first argument, a label's '&', a longer name, a quote in a character
    // literal, and the u8 and L prefixes.
    const std::string sample =
        "// Translate(\"in a comment\")\n"
        "x = Translate(\"Cancel\");\n"
        "y = basalt::Translate(\"Two \" \"parts\\n\", 3);\n"
        "z = Translate(text); w = Translate(\"built \" + name);\n"
        "/* Translate(\"in a block\") */ v = TranslateLabel(\"&Open\");\n"
        "u = Translated(\"a wrapper\"); c = '\"'; d = Translate(u8\"Done\");\n"
        "e = Translate(L\"5\\u2033\");\n";
    // The collector reads from disk, so the sample goes into a temporary file. The file is removed
    // before any check, so a failed expectation leaves nothing behind.
    const fs::path file = fs::temp_directory_path() / "translatedtexts_sample.cpp";
    std::ofstream(file, std::ios::binary) << sample;
    std::vector<Found> found;
    CollectTranslatedLiterals(file, found);
    fs::remove(file);
    std::vector<std::string> texts;
    for (const Found& f : found)
        texts.push_back(f.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Cancel", "Two parts\n", "Open", "Done", "5\xe2\x80\xb3"}));
    ASSERT_EQ(found.size(), 5u);
    // The joined literal "Two parts\n" starts on the sample's third line.
    EXPECT_EQ(found[1].line, 3);
}

TEST(TranslatedTexts, EveryLiteralPassedToTranslateHasACatalogueKey)
{
    std::set<std::string> keys;
    // Keys are folded because lookup ignores case, and each found text is folded the same way
    // before the check.
    for (std::size_t k = 0; k < basalt::catalog::kKeyCount; ++k)
        keys.insert(Folded(basalt::catalog::kKeys[k]));

    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "libs" / "basalt")) << root;
    std::vector<Found> found;
    for (const char* folder : kSourceFolders) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            // The path is taken relative to the root, so folders above the root named tests or
            // build do not exclude every file.
            const fs::path relative = fs::relative(entry.path(), root);
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h") && !IsTestOrBuildFolder(relative))
                CollectTranslatedLiterals(entry.path(), found);
        }
    }
    // The scan must see the sources: a broken path or tokenizer would pass
    // every check below vacuously.
    EXPECT_GT(found.size(), 30u);
    for (const Found& f : found)
        EXPECT_TRUE(keys.count(Folded(f.text))) << f.file << ":" << f.line << ": \"" << f.text << "\" has no catalogue key";
}
