/*
 * Builds the product's display texts and lookup paths from plain strings: version and title texts,
 * a platform tag, the resource folder beside the program, the locale's help file, and web page
 * addresses with query parameters. Only PlatformText and FindHelpFile query the system; the rest
 * are string and path arithmetic.
 */
#include "app/frameworktexts.h"

#include <wx/filename.h>
#include <wx/platinfo.h>
#include <wx/utils.h>

namespace {

// Deployment values: the maker's visit service and this product's name there.
const char* const kVisitService = "https://www.quorvane.example/";
// Sent as the product parameter by WebPageUrl.
const char* const kWebProductId = "tarvexpro";

} // namespace

wxString VersionText(const wxString& version)
{
    // Only one ".0" goes: "5.0.0" gives "5.0".
    if (version.EndsWith(".0"))
        return version.BeforeLast('.');
    return version;
}

wxString TitleText(const wxString& fullProductName, const wxString& version, bool showVersion)
{
    if (showVersion)
        return fullProductName + " " + VersionText(version);
    // For example, "1.4" gives the name alone, "5.1" gives the name plus " 5", and an empty
    // version gives the name alone.
    if (version.empty() || version[0] == '1')
        return fullProductName;
    return fullProductName + " " + version[0];
}

wxString PlatformText()
{
    int major = 0, minor = 0;
    wxGetOsVersion(&major, &minor);
    return wxString::Format("gtk%d.%d-%s", major, minor, wxGetCpuArchitectureName());
}

wxString ResourcesFolderFor(const wxString& modulePath)
{
    wxFileName folder(modulePath);
    folder.SetFullName(wxString());
    // This drops the program's folder, so "/usr/bin/x" becomes "/usr" before the share folders are
    // appended; a path with no folder part skips this step.
    if (folder.GetDirCount() > 0)
        folder.RemoveLastDir();
    folder.AppendDir("share");
    folder.AppendDir("tarvex");
    return folder.GetPath();
}

wxArrayString HelpFileCandidates(const wxArrayString& roots, const wxString& localeCode)
{
    // "de_DE" gives "de"; a code shorter than two characters adds no language candidates, only
    // index.html.
    const wxString language = localeCode.length() >= 2 ? localeCode.Left(2) : wxString();
    wxArrayString candidates;
    for (const wxString& root : roots) {
        const wxString help = root + "/Help/";
        if (!language.empty()) {
            candidates.push_back(help + language + "/index.html");
            candidates.push_back(help + "modules/index_" + language + ".html");
            candidates.push_back(help + "content/index_" + language + ".html");
        }
        candidates.push_back(help + "index.html");
    }
    return candidates;
}

wxString FindHelpFile(const wxArrayString& roots, const wxString& localeCode)
{
    for (const wxString& candidate : HelpFileCandidates(roots, localeCode)) {
        if (wxFileName::FileExists(candidate))
            return candidate;
    }
    return wxString();
}

wxString WebPageUrl(const wxString& page, const wxString& platform, const wxString& version,
                    const wxString& localeCode)
{
    wxString url = wxString(kVisitService) + "visit.php?page=" + page;
    url += wxString::Format("&product=%s&platform=%s", kWebProductId, platform);
    // An empty version or locale code leaves its parameter out entirely.
    if (!version.empty())
        url += "&version=" + version;
    if (!localeCode.empty())
        url += "&lang=" + localeCode;
    return url;
}
