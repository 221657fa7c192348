/*
 * Runs a check for updates the user asked for and shows its outcome. DoCheckForUpdatesDialog runs
 * the check under a busy notice, which is removed before any result appears. When the check got an
 * answer, it stores the answer's upgrade announcement. ShowResult then picks the message by the
 * checker's state: a newer version asks whether to go to the download page, an answer read reports
 * no updates, and every other state reports a connection failure. OpenDownloadPage opens the page
 * the answer named only when IsMakerPageAddress accepts it; otherwise it opens the standard
 * download page.
 */
#include "update/updatecheck.h"

#include <memory>

#include <wx/busyinfo.h>
#include <wx/msgdlg.h>

#include "basalt/platform.h"
#include "basalt/settings.h"
#include "basalt/translate.h"
#include "update/updatechecker.h"
#include "update/updatedialog.h"
#include "update/updatehost.h"
#include "update/updateservice.h"

namespace {

// An empty announcement leaves the stored one alone. The text is rewritten only when it differs
// from the stored text by more than letter case.
void StoreAnnouncement(const wxString& upgrade)
{
    if (upgrade.empty())
        return;
    if (upgrade.CmpNoCase(wxString::FromUTF8(basalt::ReadUpgradeInfo().c_str())) != 0)
        basalt::WriteUpgradeInfo(upgrade.utf8_str().data());
}

// With details from the answer, the update dialog shows them. Without them, a plain yes/no message
// box asks the same question.
bool AskToDownload(const UpdateChecker& checker, wxWindow* parent)
{
    const wxString message = basalt::Translate("An update has been found.\n\nDo you want to go to the download page?");
    if (!checker.m_info.empty()) {
        qvUpdateDialog dialog(message, checker.m_info);
        return dialog.ShowModal() == wxID_YES;
    }
    return wxMessageBox(message, UpdateCaption(), wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}

void ShowResult(const UpdateChecker& checker, wxWindow* parent)
{
    switch (checker.m_state) {
    case kNewerVersion:
        if (AskToDownload(checker, parent))
            OpenDownloadPage(checker.m_page);
        break;
    case kAnswerRead:
        wxMessageBox(basalt::Translate("There are no updates."), UpdateCaption(), wxOK | wxICON_INFORMATION, parent);
        break;
    default:
        wxMessageBox(basalt::Translate("Unable to connect to the server."), UpdateCaption(), wxOK | wxICON_ERROR,
                     parent);
        break;
    }
}

} // namespace

void OpenDownloadPage(const wxString& page)
{
    wxString address;
    // IsMakerPageAddress fills address when it accepts the page; an empty or rejected page falls
    // back to the standard download page.
    if (page.empty() || !IsMakerPageAddress(page, address))
        address = GetDownloadPageAddress();
    basalt::OpenUrlInBrowser(address);
}

void DoCheckForUpdatesDialog(const wxString& product, const wxString& version, const wxString& build)
{
    wxWindow* parent = UpdateParentWindow();
    UpdateChecker checker(product, version, build);
    {
        wxBusyInfo busy(basalt::Translate("Checking for updates..."), parent);
        CheckForUpdate(checker, parent);
    }
    // Judged once, before any dialog: the same answer decides both storing the announcement and
    // moving the reminder's clock.
    const bool answered = checker.m_state >= kAnswerRead;
    if (answered)
        StoreAnnouncement(checker.m_upgrade);
    ShowResult(checker, parent);
    // The reminder's clock moves only for a check whose result was seen: a
    // failed check, or a result the program's end refused or closed, leaves
    // it where it was, so the next start-up asks again.
    if (answered && !GetUpdateHost().IsEnding())
        basalt::WriteLastCheckForUpdate();
}
