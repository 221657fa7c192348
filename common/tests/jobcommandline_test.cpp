/*
 * Tests that a job document writes its settings as a command line and reads such a line back. Each
 * job comes from a shared JobFixture, and logging is silenced. The example job's written line is
 * the reference for both the writing test and the round trip. Other tests feed hand-written lines
 * to ParseCommandLine and compare its integer result or the settings it leaves behind. An
 * assertion recorder swaps in its own handler while it lives, so a test can require that parsing
 * tripped none of the toolkit's assertions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/jobcommandline.h"
#include "support/jobfixture.h"
#include "support/logcapture.h"

namespace {

// The toolkit's failed assertions while it lives, instead of its own
// handling of them.
class AssertRecord {
public:
    // The previous handler is kept so that the destructor can restore it. The shared list is
    // emptied here, so a recorder sees only failures raised since it was made; two recorders alive
    // at once would share the one list.
    AssertRecord() : m_previous(wxSetAssertHandler(Record)) { Failures().clear(); }
    ~AssertRecord() { wxSetAssertHandler(m_previous); }
    // A function-local static gives the plain handler function Record somewhere to write, since a
    // handler is called without any object.
    static std::vector<std::string>& Failures()
    {
        static std::vector<std::string> failures;
        return failures;
    }

private:
    static void Record(const wxString& file, int line, const wxString&, const wxString& condition,
                       const wxString& message)
    {
        // Each failure becomes one text of file, line, condition and message; the function-name
        // argument is ignored.
        Failures().push_back(wxString::Format("%s:%d: %s %s", file, line, condition, message).utf8_string());
    }
    wxAssertHandler_t m_previous;
};

// Puts a newline after every line, the last included, so failure messages read one entry per line;
// an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class JobCommandLine : public ::testing::Test {
protected:
    // The job of the examples: /pics/a.jpg cropped, flipped and turned,
    // 1200 pixels wide, Lanczos with unsharp masking.
    FilterDoc* ExampleJob()
    {
        FilterDoc* job = f.NewJob();
        job->SetFilename("/pics/a.jpg", false);
        txImageTransform& t = job->GetImage().GetTransform();
        t.SetCrop(basalt::RectF(0.1f, 0.2f, 0.5f, 0.5f));
        t.SetFlipAndRotation(true, 90);
        job->SetWidth(SU_PIXELS, 1200);
        job->SetSizeMode(SM_WIDTH_LEADS);
        job->SetMethodByIndex(FindMethodIndexByName("lanczos"));
        // The method's own parser reads its settings. EXPECT_TRUE records a failure without
        // stopping, so the job is returned either way.
        EXPECT_TRUE(job->GetMethod()->ParseCommandLine("-in 1 -ra 2.5"));
        return job;
    }
    int Parse(FilterDoc* job, const wxString& text, wxPathFormat format = wxPATH_UNIX)
    {
        // A local wxLogNull suppresses logging for this call, on top of the fixture-wide m_quiet.
        wxLogNull quiet;
        return job->ParseCommandLine(text, format);
    }
    commontest::JobFixture f;
    wxLogNull m_quiet;
};

TEST_F(JobCommandLine, WritesTheExampleJob)
{
    // The expected text fixes the writer's order. It is input, crop as four numbers joined by
    // semicolons, flip, rotation with two decimals, width with its unit word, method key, and the
    // method's own settings quoted after -s.
    EXPECT_EQ(ExampleJob()->BuildCommandLine(),
              "-i \"/pics/a.jpg\" --crop=\"0.1;0.2;0.5;0.5\" --fliphorz --rotate=\"90.00\" -w 1200pixels -m lanczos "
              "-s \"-in 1 -ra 2.5\"");
}

TEST_F(JobCommandLine, ReadsBackTheSameJob)
{
    FilterDoc* original = ExampleJob();
    const wxString line = original->BuildCommandLine();
    FilterDoc* job = f.NewJob();
    // Writing the parsed job again must give the same text, which checks the round trip in both
    // directions.
    ASSERT_EQ(Parse(job, line), 0);
    EXPECT_EQ(job->BuildCommandLine(), line);
    EXPECT_EQ(job->GetFilename(), "/pics/a.jpg");
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 1200);
    EXPECT_EQ(job->GetUnitAt(SF_WIDTH), SU_PIXELS);
    EXPECT_EQ(job->GetMethod()->GetKey(), "lanczos");
    EXPECT_TRUE(job->GetMethod()->EqualValues(*original->GetMethod()));
    // Values the line does not carry fall back to defaults: format tif, output path equal to the
    // input path, and file-exists action 0.
    EXPECT_EQ(job->GetOutputFormat(), "tif");
    EXPECT_EQ(job->GetOutputFilePath(), "/pics/a.jpg");
    EXPECT_EQ(job->GetFileExistsAction(), 0);
    const txImageTransform& t = job->GetImage().GetTransform();
    EXPECT_TRUE(t.m_flip);
    EXPECT_EQ(t.m_rotation, 90);
    EXPECT_FLOAT_EQ(t.m_crop.x, 0.1f);
}

TEST_F(JobCommandLine, ResultCodes)
{
    // Every line is parsed into a fresh job. The expected result is 0, a named error constant, or
    // a raw negative number returned by the reader.
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"-w 1200pixels", -65522},
        {"-?", -65521},
        {"-i \"/pics/a.jpg\" -w 800 -m nosuchmethod", -65523},
        {"-i \"/pics/a.jpg\" -w 800 -h 600 -printw 10 -printh 8", -65520},
        {"-i \"/pics/a.jpg\" --nosuchoption", -65522},
        {"-i \"/pics/a.jpg\" -w", -65522},
        {"-i \"/pics/a.jpg\" -w abc", SIZE_ERR_WIDTH_VALUE},
        {"-i \"/pics/a.jpg\" -nw -x", 0},
    };
    for (const auto& c : cases) {
        FilterDoc* job = f.NewJob();
        EXPECT_EQ(Parse(job, c.line), c.code) << c.line;
    }
    // An unknown method stops the reader after the sizes were applied.
    FilterDoc* job = f.NewJob();
    // The width given before the unknown method is already stored, so a failed parse can leave a
    // job partly set.
    Parse(job, "-i \"/pics/a.jpg\" -w 800 -m nosuchmethod");
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 800);
}

// An argument of "--" and a character that no option name starts with is a
// syntax error where an option stands, found before the toolkit's parser
// looks for the option's name (it fails an assertion on the empty name). As
// an option's value, or after "--", it is taken as it is.
TEST_F(JobCommandLine, ArgumentsThatNameNoOptionAreSyntaxErrorsWhereAnOptionStands)
{
    const struct {
        const char* line;
        int code;
        const char* input;
    } cases[] = {
        {"-i \"/pics/a.jpg\" --=1", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" --$x=1", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" --$", JOB_CMDLINE_SYNTAX, ""},
        {"--= -i \"/pics/a.jpg\"", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" \"-- x\"", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" -w 40 --.", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" --\xc3\xa9", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" -- --$", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" --1x", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"/pics/a.jpg\" ---", JOB_CMDLINE_SYNTAX, ""},
        {"-i \"--$x=1.jpg\" --width=40", 0, "--$x=1.jpg"},
        {"-i \"/pics/a.jpg\" -o \"--=1.png\"", 0, "/pics/a.jpg"},
        {"-i \"/pics/a.jpg\" -s \"--$ -in 1\"", 0, "/pics/a.jpg"},
        {"-i \"/pics/a.jpg\" --", 0, "/pics/a.jpg"},
    };
    for (const auto& c : cases) {
        AssertRecord asserts;
        FilterDoc* job = f.NewJob();
        // Lines are converted from UTF-8 so that multi-byte characters reach the parser whole.
        EXPECT_EQ(Parse(job, wxString::FromUTF8(c.line)), c.code) << c.line;
        // No case may trip an assertion, including those that end in a syntax error.
        EXPECT_TRUE(asserts.Failures().empty()) << c.line << ": " << Joined(asserts.Failures());
        // For accepted lines, the input name must end with the expected text. This shows that a
        // value such as --$x=1.jpg was taken as a file name and not as an option.
        if (c.code == 0)
            EXPECT_TRUE(job->GetFilename().EndsWith(wxString::FromUTF8(c.input)))
                << c.line << ": " << job->GetFilename();
    }
    // The values were taken as they were written.
    FilterDoc* job = f.NewJob();
    ASSERT_EQ(Parse(job, "-i \"/pics/a.jpg\" -o \"--=1.png\" -d \"--$\" --width=40"), 0);
    // The folder from -d and the name from -o are joined, each kept exactly as written.
    EXPECT_TRUE(job->GetOutputFilePath().EndsWith("/--$/--=1.png")) << job->GetOutputFilePath();
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 40);

    // The method's and the size's own texts are read by parsers of their own.
    for (const char* text : {"--=1", "-in 1 --$x=1", "--$"}) {
        AssertRecord asserts;
        FilterDoc* lanczos = f.NewJob();
        lanczos->SetMethodByIndex(FindMethodIndexByName("lanczos"));
        // The method parser and the size parser each reject these texts on their own. The size
        // parser also keeps no width from the 40 given before them.
        EXPECT_FALSE(lanczos->GetMethod()->ParseCommandLine(text)) << text;
        txSizeSettings size;
        size.ParseCommandLineText(wxString("-w 40 ") + text, 0);
        EXPECT_FALSE(size.IsGivenAt(SF_WIDTH)) << text;
        EXPECT_TRUE(asserts.Failures().empty()) << text << ": " << Joined(asserts.Failures());
    }
}

TEST_F(JobCommandLine, RotationSnapsOrFallsBackToZero)
{
    // A 45-degree request comes back as 90, text that is no number as 0, and a quoted 270.00 as
    // 270.
    for (auto [option, degrees] : {std::pair{"--rotate=45", 90.0f}, {"--rotate=abc", 0.0f}, {"--rotate=\"270.00\"", 270.0f}}) {
        FilterDoc* job = f.NewJob();
        ASSERT_EQ(Parse(job, wxString("-i \"/pics/a.jpg\" ") + option), 0) << option;
        EXPECT_EQ(job->GetImage().GetTransform().m_rotation, degrees) << option;
    }
}

TEST_F(JobCommandLine, OutputNameFolderFormatAndOverwrite)
{
    FilterDoc* job = f.NewJob();
    ASSERT_EQ(Parse(job, "-i \"/pics/a.jpg\" -o out.png"), 0);
    // -o changes only the name: the format stays tif and the folder stays that of the input.
    EXPECT_EQ(job->GetOutputFormat(), "tif");
    EXPECT_EQ(job->GetOutputFilePath(), "/pics/out.png");
    FilterDoc* other = f.NewJob();
    // -f loses its leading dot, -d replaces the folder, -ow sets file-exists action 2 and -test
    // turns on test mode. The output keeps the input's stem with the new format as its extension.
    ASSERT_EQ(Parse(other, "-i \"/pics/a.jpg\" -f .trw -d \"/out/dir\" -ow -test"), 0);
    EXPECT_EQ(other->GetOutputFormat(), "trw");
    EXPECT_EQ(other->GetOutputFilePath(), "/out/dir/a.trw");
    EXPECT_EQ(other->GetFileExistsAction(), 2);
    EXPECT_TRUE(other->IsTestMode());
}

TEST_F(JobCommandLine, PathsInTheBatchFilePathFormat)
{
    const struct {
        const char* input;
        wxPathFormat format;
        const char* path;
    } cases[] = {
        {"Disk:Pictures:a.jpg", wxPATH_MAC, "/Volumes/Disk/Pictures/a.jpg"},
        {"/pics/b.jpg", wxPATH_UNIX, "/pics/b.jpg"},
        {"/pics/c.jpg", wxPATH_NATIVE, "/pics/c.jpg"},
    };
    for (const auto& c : cases) {
        FilterDoc* job = f.NewJob();
        // The format says how the path is read. A colon-separated Mac path becomes a path under
        // /Volumes, while the Unix and native cases come back as given.
        ASSERT_EQ(Parse(job, wxString::Format("-i \"%s\"", c.input), c.format), 0) << c.input;
        EXPECT_EQ(job->GetFilename(), c.path) << c.input;
    }
}

}  // namespace
