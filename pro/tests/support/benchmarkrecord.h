#pragma once
// The GPU optimisation's stored record of a device, as the program keeps it
// in the common settings file of a home folder: written whole for a test,
// and read back as the file's text of its group. Header only (see
// realframe.h).
#include <algorithm>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include "common/filter.h"
#include "gfxlib/openclcontext.h"

namespace benchrecord {

// The key the program gives the machine's best OpenCL device; the test's
// OpenCL stand-in passes the machine's platform and device names on.
inline wxString DeviceKey()
{
    gfx::OpenCLContext context;
    if (!context.InitBestDevice(true))
        return wxString();
    return wxString::FromUTF8(context.GetPlatformName()) + "-" + wxString::FromUTF8(context.GetDeviceName());
}

inline std::string CommonFile(const std::string& home) { return home + "/.config/Quorvane/Common.conf"; }

// The record a finished optimisation leaves for a device that pays off:
// every measurement present, ratios in units of 1/65536; or, with classes
// named, the same record without those classes' figures (one a program
// that writes whole records never leaves, so one it must not rewrite).
inline bool WriteFinishedRecord(const std::string& home, const wxString& key,
                                const std::vector<int>& classesLeftOut = {})
{
    const wxString file = wxString::FromUTF8(CommonFile(home));
    if (!wxFileName::Mkdir(wxPathOnly(file), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    wxFileConfig store(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    store.SetExpandEnvVars(false);
    const wxString group = "/Benchmarks/" + PresetNameToGroup(key) + "/";
    store.Write(group + "ConfigVersion", 2L);
    store.Write(group + "Use", 1L);
    store.Write(group + "Supported", 2L);
    store.Write(group + "OptimalParallelism", 1024L);
    store.Write(group + "MinimalParallelism", 64L);
    store.Write(group + "SpeedRatio", 3L * 65536);
    for (const int scale : {151, 200, 349, 350, 400, 600}) {
        if (std::find(classesLeftOut.begin(), classesLeftOut.end(), scale) != classesLeftOut.end())
            continue;
        store.Write(group + wxString::Format("SpeedRatio_%d", scale), long(2.5 * 65536));
        store.Write(group + wxString::Format("OptimalLattixMaxWidth_%d", scale), 512L);
        store.Write(group + wxString::Format("MinimalLattixMaxWidth_%d", scale), 128L);
    }
    store.Write(group + "DriverError", 0L);
    return store.Flush();
}

// The first device record's header line in the settings' text; empty when
// there is none.
inline std::string RecordHeader(const std::string& text)
{
    const std::string opening = "[Benchmarks/";
    size_t start = text.compare(0, opening.size(), opening) == 0 ? 0 : text.find("\n" + opening);
    if (start == std::string::npos)
        return {};
    if (text[start] == '\n')
        ++start;
    return text.substr(start, text.find('\n', start) - start);
}

// The group's text: its header line and every line up to the next header
// or the end; empty when the group is not there.
inline std::string RecordText(const std::string& text, const std::string& header)
{
    size_t start = text.compare(0, header.size() + 1, header + "\n") == 0 ? 0 : text.find("\n" + header + "\n");
    if (start == std::string::npos)
        return {};
    if (start != 0)
        ++start;
    const size_t next = text.find("\n[", start);
    return text.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start);
}

} // namespace benchrecord
