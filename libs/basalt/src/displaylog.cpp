/*
 * Installs a GUI display log as the active log target for this object's lifetime, then restores
 * the previous target.
 */
#include "basalt/displaylog.h"

namespace basalt {

AppDisplayLog::AppDisplayLog() : m_own(new DisplayLog<wxLogGui>), m_previous(wxLog::SetActiveTarget(m_own)) {}

AppDisplayLog::~AppDisplayLog()
{
    wxLog* const active = wxLog::SetActiveTarget(m_previous);
    if (active == m_own)
        delete m_own;
    else
        wxLog::SetActiveTarget(active);
}

} // namespace basalt
