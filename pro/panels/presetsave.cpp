// "Add Custom Preset...": the current job's values under a name the user
// types, as a new preset of the page's method or over one of the user's.

#include <wx/msgdlg.h>

#include "basalt/msgbox.h"
#include "basalt/translate.h"
#include "common/filter.h"
#include "panels/methodpage.h"
#include "panels/methodview.h"
#include "panels/presetcombo.h"
#include "panels/presetnames.h"

namespace {

// The name typed last, offered again the next time.
wxString g_lastPresetName;

wxString Filled(const char* key, const wxString& name)
{
    wxString text = basalt::Translate(key);
    text.Replace("%s", name, false);
    return text;
}

enum class NameAnswer { Take, AskAgain, GiveUp };

// What the user wants done with a name that may be taken already.
NameAnswer CheckName(const txMethodPreset* existing, const wxString& name)
{
    if (!existing)
        return NameAnswer::Take;
    if (!IsCustomPreset(existing)) {
        wxMessageBox(Filled("Preset '%s' already exists and can't be overwritten.", name),
                     basalt::GetAppDisplayName(), wxOK | wxICON_INFORMATION);
        return NameAnswer::GiveUp;
    }
    const int answer =
        wxMessageBox(Filled("Preset '%s' already exists.\nDo you want to overwrite it?", name),
                     basalt::GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxYES)
        return NameAnswer::Take;
    return answer == wxNO ? NameAnswer::AskAgain : NameAnswer::GiveUp;
}

} // namespace

void txResizeMethodPanel::SaveCustomPreset()
{
    Filter* current = m_view->GetCurrentJobMethod();
    if (!current || current->GetCode() != m_method->GetCode())
        return;
    if (g_lastPresetName.empty())
        g_lastPresetName = basalt::Translate("My preset");

    wxString name;
    txMethodPreset* existing = nullptr;
    for (;;) {
        name = AskForName(basalt::Translate("Specify a preset name:"), g_lastPresetName);
        if (name.empty())
            return;
        g_lastPresetName = name;
        existing = FindPresetIgnoringCase(m_method, name);
        const NameAnswer answer = CheckName(existing, name);
        if (answer == NameAnswer::GiveUp)
            return;
        if (answer == NameAnswer::Take)
            break;
    }

    txMethodPreset* preset = existing;
    if (preset) {
        RenameCustomPreset(m_method, preset, name);
        // A preset whose old group could not be removed keeps its name.
    } else {
        preset = new txMethodPreset(m_method->GetMethodId(), name.utf8_str().data());
    }
    for (int i = 0; i < preset->GetValueCount() && i < current->GetValueCount(); ++i)
        preset->SetSettingValue(i, *current->GetValueAt(i));
    if (!existing)
        m_method->AddCustomPreset(preset);
    m_method->SaveCustomPreset(preset);

    m_presetChooser->FillPresets(m_method);
    m_view->ShowJobSettings(*current, nullptr);
}
