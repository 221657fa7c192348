// The job command line: the writer turns a job into one line, the reader
// fills a fresh job from one.
#include "common/jobcommandline.h"

#include <vector>

#include <wx/log.h>

#include "basalt/strings.h"
#include "common/dimensiontext.h"
#include "common/jobcommandargs.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/outputformatcheck.h"
#include "common/quietcmdline.h"
#include "imagecodec/codecregistry.h"

namespace {

// Builds the -f help text with one tab-indented line per writable format, listing that format's
// extensions separated by commas.
wxString FormatHelp()
{
    wxString text = "Output format. Can be:\n";
    for (const std::vector<wxString>& extensions : WritableFormatExtensions()) {
        text += "\t\t\t";
        for (size_t k = 0; k < extensions.size(); ++k)
            text += (k ? ", " : "") + extensions[k];
        text += "\n";
    }
    return text;
}

// Builds the -m help text, listing each registered method as key (display name) and marking the
// one at the default index.
wxString MethodHelp()
{
    wxString text = "Resizing method that will be used. Can be:\n";
    for (int i = 0; i < Filter::GetMethodCount(); ++i) {
        const Filter* method = Filter::GetMethod(i);
        text += "\t\t\t" + method->GetKey() + " (" + method->GetDisplayName() + ")";
        if (i == Filter::GetDefaultMethodIndex())
            text += " [Default]";
        text += "\n";
    }
    return text;
}

}  // namespace

// Registers the options the job command line accepts. ParseCommandLine queries the parser by these
// short names (i, o, d, f, m, s, ow, test, crop, rotate, fliphorz), so a rename here must be made
// there too. -i is declared mandatory.
void AddJobCommandLineOptions(wxCmdLineParser& parser)
{
    parser.AddSwitch("?", "help", "Show this help message", wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("test", "test",
                     "Go into test mode. This merely shows output information given the input. It doesn't perform "
                     "the resizing",
                     wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("i", "input", "Input file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_OPTION_MANDATORY);
    parser.AddOption("o", "output", "Output file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("d", "directory", "Output directory", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddSwitch("ow", "overwrite", "Overwrite existing files. (Default is to not overwrite existing files)");
    txSizeSettings::AddCommandLineOptions(parser);
    parser.AddOption("", "crop", "Cropping rectangle (in the format \"x;y;w;h\", with values in range [0,1]");
    parser.AddSwitch("", "fliphorz", "Flip the image horizontally");
    parser.AddOption("", "rotate", "Rotate the image");
    parser.AddSwitch("nw", "nowindow", "Don't open a command window", wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddSwitch("x", "exit", "Exit when done resizing", wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("f", "format", FormatHelp(), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("m", "method", MethodHelp(), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.AddOption("s", "settings", "Resize method specific settings", wxCMD_LINE_VAL_STRING,
                     wxCMD_LINE_PARAM_OPTIONAL);
}

// Compares the name against each method's key and display name, ignoring case, and returns the
// first matching index; -1 when none matches.
int FindMethodIndexByName(const wxString& name)
{
    for (int i = 0; i < Filter::GetMethodCount(); ++i) {
        const Filter* method = Filter::GetMethod(i);
        if (method->GetKey().IsSameAs(name, false) || method->GetDisplayName().IsSameAs(name, false))
            return i;
    }
    return -1;
}

// Writes -i with the quoted source path, then the transform and size options. It then writes -m
// with the method key and -s with the method's short-form settings quoted as one argument, so
// ParseCommandLine can read the line back.
wxString FilterDoc::BuildCommandLine() const
{
    wxString text = "-i " + QuoteJobArgument(GetFilename()) + " ";
    text += m_image.GetTransform().ToCommandLine();
    text += txSizeSettings::ToCommandLine();
    if (m_method)
        text += wxString::Format("-m %s -s %s", m_method->GetKey(), QuoteJobArgument(m_method->FormatCommandLine(false)));
    // Trailing spaces left by the pieces are trimmed from the right.
    return text.Trim(true);
}

namespace {

// Builds the input path in the given path format; a Mac-format path is rewritten into a path
// rooted at a Volumes folder.
wxFileName InputFileName(const wxString& value, wxPathFormat format)
{
    wxFileName name(value, format);
    if (format == wxPATH_MAC) {
        // A classic Mac volume name becomes a folder under /Volumes.
        if (name.HasVolume()) {
            name.InsertDir(0, name.GetVolume());
            name.SetVolume(wxString());
        }
        name.InsertDir(0, "Volumes");
        // Reads the collected folders back as a Unix path prefixed with the native separator, e.g.
        // on Unix, volume Disk with folder Pics becomes /Volumes/Disk/Pics.
        name.SetPath(wxFILE_SEP_PATH + name.GetPath(0, wxPATH_UNIX), wxPATH_UNIX);
    }
    return name;
}

// Resolves a relative path against folder, collapsing . and .. parts; an empty or already absolute
// path is returned unchanged.
wxString AbsoluteFrom(const wxString& path, const wxString& folder)
{
    wxFileName name(path);
    if (path.empty() || !name.IsRelative())
        return path;
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, folder);
    return name.GetFullPath();
}

}  // namespace

// Fills this job from one command line. It returns 0 on success, JOB_CMDLINE_HELP or
// JOB_CMDLINE_SYNTAX before touching the job, and later a negative size-parser code,
// JOB_CMDLINE_UNKNOWN_METHOD or JOB_CMDLINE_OVERDETERMINED. After a good parse, units, method and
// format are reset first, so options absent from the line leave those defaults.
int FilterDoc::ParseCommandLine(const wxString& text, wxPathFormat pathFormat, const wxString& relativeTo)
{
    wxCmdLineParser parser;
    AddJobCommandLineOptions(parser);
    int parsed;
    {
        // wxLogNull silences log output, such as parser errors, for this block only.
        wxLogNull quiet;
        // Split here, not by the parser: its splitting cannot give back a quote.
        parsed = ParseQuietly(parser, SplitJobCommandLine(text));
    }
    // A result of -1 is reported as a help request; any other nonzero result is a syntax error.
    if (parsed == -1)
        return JOB_CMDLINE_HELP;
    if (parsed != 0)
        return JOB_CMDLINE_SYNTAX;

    SetPixelUnits(SU_PIXELS);
    SetPrintUnits(SU_INCH);
    Filter* method = Filter::CreateMethod(-1);
    SetMethod(method);
    delete method;
    SetOutputFormat("tif");
    if (parser.Found("test"))
        m_testFlag = true;

    wxFileName output;
    wxString value;
    if (parser.Found("i", &value)) {
        // The source is converted to a native path and made absolute against relativeTo when one
        // is given. The output name starts as a copy of it.
        wxString source = InputFileName(value, pathFormat).GetFullPath(wxPATH_NATIVE);
        if (!relativeTo.empty())
            source = AbsoluteFrom(source, relativeTo);
        SetFilename(source, false);
        output = wxFileName(source);
    }
    if (parser.Found("f", &value)) {
        SetOutputFormat(value);
        // The stored format has its leading dot dropped; the name must not get two.
        output.SetExt(m_outputFormat);
    }
    // -o replaces only the output's name and extension and keeps its folder. If no format is set
    // and a codec knows the new extension, that extension becomes the format.
    if (parser.Found("o", &value)) {
        output.SetFullName(value);
        if (m_outputFormat.empty() && codec::FindCodecByExtension(output.GetExt().utf8_str()))
            SetOutputFormat(output.GetExt());
    }
    // -d replaces the output folder, keeping its volume; the folder is read in the same path
    // format as the input.
    if (parser.Found("d", &value))
        output.SetPath(wxFileName::DirName(value, pathFormat).GetPath(wxPATH_GET_VOLUME));
    // Normalizes the output path in every way except letter case.
    output.Normalize(wxPATH_NORM_ALL & ~wxPATH_NORM_CASE);
    SetOutputFileName(output);
    // The overwrite switch sets the file-exists action to 2, the overwrite entry in Describe's
    // action list.
    if (parser.Found("ow"))
        m_fileExistsAction = 2;

    // Size options are read next; a negative result from the size parser is returned unchanged.
    const int sizes = txSizeSettings::ParseCommandLine(parser, DT_ACCEPT_STANDARD_SIZE);
    if (sizes < 0)
        return sizes;
    // An unknown -m name aborts with JOB_CMDLINE_UNKNOWN_METHOD after input, output and sizes were
    // already applied to the job.
    if (parser.Found("m", &value)) {
        const int index = FindMethodIndexByName(value);
        if (index < 0)
            return JOB_CMDLINE_UNKNOWN_METHOD;
        SetMethodByIndex(index);
    }
    // -s settings go to whichever method is set at this point, so -m must be handled first.
    if (parser.Found("s", &value) && m_method)
        m_method->ParseCommandLine(value);

    txImageTransform& transform = GetImage().GetTransform();
    if (parser.Found("crop", &value))
        transform.SetCropRectFromString(value);
    double rotation = 0;
    // A missing or unparsable rotate value means no rotation.
    if (!parser.Found("rotate", &value) || !ParseNumber(value, rotation))
        rotation = 0;
    transform.SetFlipAndRotation(parser.Found("fliphorz"), rotation);

    // Giving both pixel dimensions and both print dimensions is rejected as overdetermined.
    if (IsGivenAt(SF_WIDTH) && IsGivenAt(SF_HEIGHT) && IsGivenAt(SF_PRINT_WIDTH) && IsGivenAt(SF_PRINT_HEIGHT))
        return JOB_CMDLINE_OVERDETERMINED;
    AdaptSizeUnits();
    return 0;
}
