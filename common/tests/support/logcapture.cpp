/*
 * Installs itself as the toolkit's active log target for its lifetime, with the level lowered to
 * info. It restores the previous target and level on destruction, and stores each record's level,
 * UTF-8 text and function name.
 */
#include "logcapture.h"

namespace commontest {

LogCapture::LogCapture()
{
    m_previousLevel = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Info);
    m_previous = wxLog::SetActiveTarget(this);
}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
    wxLog::SetLogLevel(m_previousLevel);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // info.func may be null, so an empty name is stored in that case.
    records.push_back({level, msg.utf8_string(), info.func ? info.func : ""});
}

bool LogCapture::Contains(const std::string& part) const
{
    for (const auto& record : records)
        if (record.text.find(part) != std::string::npos)
            return true;
    return false;
}

std::string LogCapture::Joined() const
{
    std::string all;
    for (const auto& record : records)
        all += record.text + "\n";
    return all;
}

}  // namespace commontest
