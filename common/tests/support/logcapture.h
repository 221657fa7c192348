#pragma once
// Collects what goes to the toolkit's log while it lives (error and message
// levels), with the function name each record was logged under.
#include <string>
#include <vector>

#include <wx/log.h>

namespace commontest {

struct CapturedLog {
    wxLogLevel level;
    std::string text;
    std::string function;
};

class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    std::vector<CapturedLog> records;
    bool Contains(const std::string& part) const;
    std::string Joined() const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    wxLogLevel m_previousLevel;
};

}  // namespace commontest
