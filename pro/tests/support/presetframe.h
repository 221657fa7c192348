#pragma once
// What the preset, profile and preference-page window tests share: a frame
// holding the method panel on a batch of jobs, under a private settings
// folder, the engine started again from that folder as a new run of the
// program starts it, and modal boxes answered from a script.

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "basalt/settings.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "guitest/guitest.h"
#include "panels/managedialog.h"
#include "panels/managelist.h"
#include "panels/methodpanel.h"
#include "panels/presetnames.h"
#include "panels/methodview.h"
#include "support/guijobs.h"
#include "support/methodwindow.h"
#include "support/testenv.h"

namespace presettest {

// Registers the methods again from the settings file, with the hidden
// presets, as the program's start does. No job or view may be alive.
inline void RestartEngine()
{
    Filter::UnregisterAll();
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    CreateResizeMethods(store.get());
    store.reset();
    ReloadDisabledPresetsForAllMethods();
}

// A name typed into a text entry, or a button pressed in a message box.
struct Answer {
    wxString text;         // for a text entry; empty presses Cancel
    int button = wxID_OK;  // for a message box
};

// Answers modal boxes in order from the script; what each box showed is
// kept. A box beyond the script is cancelled.
class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::deque<Answer> script)
        : m_script(std::move(script)), m_driver([this](wxDialog& dialog) { return Respond(&dialog); })
    {
    }
    std::vector<wxString> prompts;   // text entries: the proposed text
    std::vector<wxString> messages;  // message boxes: their text
    std::vector<long> styles;
    size_t Left() const { return m_script.size(); }

private:
    int Respond(wxDialog* dialog)
    {
        const Answer next = m_script.empty() ? Answer{wxString(), wxID_CANCEL} : m_script.front();
        if (!m_script.empty())
            m_script.pop_front();
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            prompts.push_back(entry->GetValue());
            if (next.text.empty())
                return wxID_CANCEL;
            entry->SetValue(next.text);
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            messages.push_back(box->GetMessage());
            styles.push_back(box->GetMessageDialogStyle());
        }
        return next.button;
    }
    std::deque<Answer> m_script;
    guitest::DialogDriver m_driver;
};

// The method panel in a frame of its own, on a batch whose jobs the test
// makes, with a private settings folder and product settings file.
struct MethodFrame : protest::MethodWindow {
    commontest::ScopedConfigHome home;
    commontest::TestAppServices services;
    protest::ForwardingInterface interface;
    std::unique_ptr<guijobs::JobBatch> jobs = std::make_unique<guijobs::JobBatch>();

    // The engine starts from the private folder: nothing another test
    // stored or added is left.
    MethodFrame()
    {
        RestartEngine();
        Open(jobs->Batch(), "presets", wxSize(420, 720));
    }
    ~MethodFrame() { Close(); }

    // Takes the views, the window and the jobs down (before a restart).
    void Close()
    {
        if (!frame)
            return;
        MethodWindow::Close();
        jobs.reset();
    }

    FilterDoc* Job(const std::string& name, const std::string& key)
    {
        return jobs->AddJob(name, key);
    }
    void Select(const std::vector<FilterDoc*>& selected) { jobs->Select(selected); }
    std::string Settings() const { return commontest::ReadWholeFile(home.ProductFile()); }
};

// A test fixture: the method frame, and a manage dialog the test may open
// (destroyed after the test).
template <class Dialog>
struct ManageDialogTest : testing::Test {
    std::unique_ptr<MethodFrame> ui;
    Dialog* dialog = nullptr;

    void SetUp() override { ui = std::make_unique<MethodFrame>(); }
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        guitest::Pump(20);
    }
};

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Names of the method's presets in its full list, in order.
inline std::vector<std::string> PresetNames(const Filter* method)
{
    basalt::DynList<txMethodPreset> all;
    method->GetAllPresets(all);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < all.Count(); ++i)
        names.push_back(all[i]->GetStoredName().utf8_string());
    return names;
}

// Names of the user's presets of the method, in list order.
inline std::vector<std::string> CustomPresetNames(const Filter* method)
{
    basalt::DynList<txMethodPreset> all;
    method->GetAllPresets(all);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < all.Count(); ++i)
        if (IsCustomPreset(all[i]))
            names.push_back(all[i]->GetStoredName().utf8_string());
    return names;
}

// A manage dialog's list entries, and the user's clicks and typing in it.
inline std::vector<std::string> ListedNames(txManageDialog* dialog)
{
    std::vector<std::string> names;
    for (int i = 0; i < dialog->GetList()->GetItemCount(); ++i)
        names.push_back(dialog->GetList()->GetItemText(i).utf8_string());
    return names;
}

inline bool SelectEntry(txManageDialog* dialog, int entry)
{
    wxRect rect;
    if (!dialog->GetList()->GetItemRect(entry, rect))
        return false;
    guitest::ClickAt(dialog->GetList(), rect.GetPosition() + wxPoint(20, rect.height / 2));
    return guitest::WaitFor([&] { return dialog->GetSelectedPosition() == entry; });
}

// "Rename", the new text typed into the label's editor, then Return.
inline bool RenameTo(txManageDialog* dialog, const char* text)
{
    guitest::ClickOn(dialog->GetRenameButton());
    wxTextCtrl* editor = nullptr;
    if (!guitest::WaitFor([&] {
            editor = dialog->GetList()->GetEditControl();
            return editor && wxWindow::FindFocus() == editor;
        }))
        return false;
    editor->SelectAll();
    wxUIActionSimulator sim;
    if (*text)
        sim.Text(text);
    else
        sim.Char(WXK_DELETE);
    if (!guitest::WaitFor([&] { return editor->GetValue() == wxString::FromUTF8(text); }))
        return false;
    sim.Char(WXK_RETURN);
    const bool ended = guitest::WaitFor([&] { return !dialog->GetList()->GetEditControl(); });
    guitest::Pump(50);
    return ended;
}

// Clicks a button whose popup menu runs a loop of its own, until the keys
// have been given to the menu: they come from a timer inside that loop,
// once the menu is open, and again while it stays open. The screen is
// taken just before them.
inline wxImage ClickAndPickFromPopup(wxWindow* button, const std::vector<int>& keys)
{
    wxTimer timer;
    wxImage shot;
    bool given = false;
    guitest::Repeater repeater;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!guitest::MenuIsOpen() || !repeater.Due())
            return;
        if (!given)
            shot = guitest::ScreenshotRect(wxRect(0, 0, 700, 760));
        given = true;
        wxUIActionSimulator sim;
        for (int key : keys)
            sim.Char(key);
    });
    timer.Start(guitest::DialogDriver::kPollMs);
    EXPECT_TRUE(guitest::ClickUntil(button, [&] { return given; }, "open the popup menu"));
    return shot;
}

} // namespace presettest
