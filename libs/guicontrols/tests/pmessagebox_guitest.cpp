// The message box with a remembered answer: what is stored, what a stored
// answer gives, and the dialog itself driven with simulated clicks.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include "basalt/systempath.h"
#include "guicontrols/pmessagebox.h"
#include "guitest/guitest.h"
#include "testhome/oddnames.h"

namespace {

using guitest::DialogDriver;
using guitest::DialogStep;
using guitest::ClickId;

// Builds a step that clicks the window named "check" and reads its tick back as a long, so the
// driver can tell whether the click has taken effect yet.
DialogStep ClickCheck()
{
    return guitest::ClickUntilChanged(
        "tick the box", [](wxDialog& d) { return d.FindWindow("check"); },
        [](wxDialog& d) { return long(wxDynamicCast(d.FindWindow("check"), wxCheckBox)->GetValue()); });
}

// Each test gets its own wxFileConfig over a temporary file, and TearDown removes that file again.
struct MessageBox : testing::Test {
    // The path is declared before config, and members are initialised in declaration order, so the
    // file name exists when config is built from it.
    std::string path = std::tmpnam(nullptr);
    std::unique_ptr<wxFileConfig> config{
        new wxFileConfig("test", "", wxString::FromUTF8(path), "", wxCONFIG_USE_LOCAL_FILE)};
    void TearDown() override
    {
        // wxFileConfig writes its contents back when destroyed. Resetting it first means the file
        // is written and only then removed, so no file is left behind.
        config.reset();
        std::remove(path.c_str());
    }
    // 12345 is returned for an absent entry and no test stores it, so "never written" is told
    // apart from -1, 0 or any answer code.
    long Stored(const wxString& entry) { return config->ReadLong(entry, 12345); }
    // A relative key is filed under /HiddenDialogs (see KeysNameSubgroupsOrAbsolutePaths). An
    // empty key gives an ordinary message box with nothing stored.
    int Ask(long style, wxPMessageOptions* options = nullptr, const wxString& key = "PreviewZoomWarning")
    {
        return wxPMessageBox(key, "Something to note.", "Tarvex", style, nullptr, config.get(), options);
    }
};

}  // namespace

TEST_F(MessageBox, AStoredAnswerIsGivenWithoutShowing)
{
    struct Case {
        long stored;
        int answer;
    };
    // Built once before the loop, so it would answer wxCANCEL to any dialog shown in any case. An
    // empty Records() proves that no case showed one.
    DialogDriver answerer(wxCANCEL);
    // Two stored values must give wxYES, two must give wxNO, 4 gives wxOK, and 7 must come back
    // unchanged.
    for (const Case c : {Case{2, wxYES}, Case{32, wxYES}, Case{8, wxNO}, Case{64, wxNO}, Case{4, wxOK}, Case{7, 7}}) {
        config->Write("/HiddenDialogs/PreviewZoomWarning", c.stored);
        EXPECT_EQ(Ask(wxYES_NO | wxICON_QUESTION), c.answer) << c.stored;
    }
    EXPECT_TRUE(answerer.Records().empty());
}

TEST_F(MessageBox, OkWithTheBoxTickedIsRememberedAndWithoutItIsNot)
{
    {
        DialogDriver driver({ClickId(wxID_OK)});
        EXPECT_EQ(Ask(wxOK | wxICON_WARNING), wxOK);
        EXPECT_EQ(driver.Shown(), 1u);
    }
    EXPECT_EQ(Stored("/HiddenDialogs/PreviewZoomWarning"), -1);
    {
        // Stored -1 shows the box off, whatever the caller asked for.
        wxPMessageOptions options;
        options.checkText = "Don't display this message again";
        options.selection = 0;
        // Starts true, so the EXPECT_FALSE below proves that the read ran and found the box
        // unticked, even though -1 was stored.
        bool wasTicked = true;
        // The steps run in order: read the tick first, then tick the box, then press OK.
        DialogDriver driver({guitest::Do("read the tick",
                                         [&](wxDialog& d) {
                                             wasTicked = wxDynamicCast(d.FindWindow("check"), wxCheckBox)->GetValue();
                                         }),
                             ClickCheck(), ClickId(wxID_OK)});
        EXPECT_EQ(Ask(wxOK | wxICON_WARNING, &options), wxOK);
        EXPECT_FALSE(wasTicked);
        EXPECT_EQ(options.selection, 0);
    }
    EXPECT_EQ(Stored("/HiddenDialogs/PreviewZoomWarning"), wxOK);
    // A dialog shown now would answer wxCANCEL, so getting wxOK with no records means the stored
    // answer was used.
    DialogDriver answerer(wxCANCEL);
    EXPECT_EQ(Ask(wxOK | wxICON_WARNING), wxOK);
    EXPECT_TRUE(answerer.Records().empty());
}

TEST_F(MessageBox, CancelStoresNothing)
{
    DialogDriver driver({ClickCheck(), ClickId(wxID_CANCEL)});
    EXPECT_EQ(Ask(wxOK | wxCANCEL), wxCANCEL);
    // Still the 12345 default: cancelling writes nothing, even with the box ticked.
    EXPECT_EQ(Stored("/HiddenDialogs/PreviewZoomWarning"), 12345);
}

TEST_F(MessageBox, AYesNoQuestionWithoutCancelIgnoresOtherButtons)
{
    // Starts false, so true proves the look ran while the dialog was still up after the Help
    // event.
    bool stillShown = false;
    DialogDriver driver({guitest::Do("press another button",
                                     [](wxDialog& d) {
                                         // The Help command is sent straight into the dialog's
                                         // event handling instead of as a click. The style has no
                                         // such button.
                                         wxCommandEvent other(wxEVT_BUTTON, wxID_HELP);
                                         d.ProcessWindowEvent(other);
                                     }),
                         guitest::Do("look", [&](wxDialog& d) { stillShown = d.IsShown(); }), ClickId(wxID_YES)});
    EXPECT_EQ(Ask(wxYES_NO | wxICON_QUESTION), wxYES);
    EXPECT_TRUE(stillShown);
}

TEST_F(MessageBox, ANoIsNotRememberedWhenTheCallerSaysSo)
{
    wxPMessageOptions options;
    options.checkText = "Remember";
    options.dontRememberNo = true;
    // Starts true, so false proves No was read while the box was ticked.
    bool noEnabledWhenTicked = true;
    DialogDriver driver({ClickCheck(),
                         guitest::Do("look at No",
                                     [&](wxDialog& d) { noEnabledWhenTicked = d.FindWindow(wxID_NO)->IsEnabled(); }),
                         ClickCheck(), ClickId(wxID_NO)});
    EXPECT_EQ(Ask(wxYES_NO, &options), wxNO);
    EXPECT_FALSE(noEnabledWhenTicked);
    // After the box is unticked again and No is pressed, the entry holds -1, the same value an
    // unticked OK leaves.
    EXPECT_EQ(Stored("/HiddenDialogs/PreviewZoomWarning"), -1);
}

TEST_F(MessageBox, AtMostSixChoicesAndNoneForASingleOne)
{
    struct Case {
        int choices;
        unsigned shown;
        int selection;
    };
    // Seven choices show six radio buttons and keep selection 5. One choice shows none. Three
    // choices show all three and keep selection 1.
    for (const Case c : {Case{7, 6, 5}, Case{1, 0, 0}, Case{3, 3, 1}}) {
        wxPMessageOptions options;
        options.checkText = "Remember";
        for (int i = 0; i < c.choices; ++i)
            options.choices.Add(wxString::Format("choice %d", i));
        options.selection = c.selection;
        // 99 matches no case, so a dialog that never showed fails the count check.
        unsigned radios = 99;
        DialogDriver answerer([&](wxDialog& d) {
            // The cast assumes that a keyed call with choices shows a wxPMessageDialog.
            radios = static_cast<wxPMessageDialog&>(d).GetChoiceCount();
            return int(wxOK);
        });
        // Clears the wxOK stored by the previous case. Otherwise that stored answer would be
        // returned without showing, and radios would stay 99.
        config->DeleteAll();
        EXPECT_EQ(Ask(wxOK, &options), wxOK);
        EXPECT_EQ(radios, c.shown) << c.choices;
        EXPECT_EQ(options.selection, c.selection) << c.choices;
        // The test expects wxOK to be stored in every case, although this answerer never ticks the
        // box.
        EXPECT_EQ(Stored("/HiddenDialogs/PreviewZoomWarning"), wxOK);
    }
}

TEST_F(MessageBox, KeysNameSubgroupsOrAbsolutePaths)
{
    DialogDriver answerer([](wxDialog& d) {
        // Ticks the box directly before answering, so that each answer is stored.
        wxDynamicCast(d.FindWindow("check"), wxCheckBox)->SetValue(true);
        return int(wxYES);
    });
    // A path unrelated to the key. The next check shows that the call restores it after writing
    // under its own group.
    config->SetPath("/Somewhere/Else");
    EXPECT_EQ(Ask(wxYES_NO, nullptr, "Saving/Overwrite"), wxYES);
    EXPECT_EQ(config->GetPath(), "/Somewhere/Else");
    EXPECT_EQ(Ask(wxYES_NO, nullptr, "/Own/Question"), wxYES);
    EXPECT_EQ(Stored("/HiddenDialogs/Saving/Overwrite"), wxYES);
    EXPECT_EQ(Stored("/Own/Question"), wxYES);
}

TEST_F(MessageBox, WithoutAKeyItIsAnOrdinaryMessageBox)
{
    struct Case {
        int button;
        int answer;
    };
    // Each case pairs the button id the driver answers with the flag expected back. wxID_OK gives
    // wxOK even though the style asks for Yes/No/Cancel.
    for (const Case c : {Case{wxID_YES, wxYES}, Case{wxID_NO, wxNO}, Case{wxID_OK, wxOK}, Case{wxID_CANCEL, wxCANCEL}}) {
        DialogDriver answerer(c.button);
        EXPECT_EQ(Ask(wxYES_NO | wxCANCEL, nullptr, ""), c.answer);
        // ASSERT stops the case before Records()[0] is read from an empty list.
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].message, "Something to note.");
    }
    EXPECT_FALSE(config->HasGroup("/HiddenDialogs"));
}

// A message and a caption naming a file whose name is no UTF-8 show as
// valid text, each stray byte as U+FFFD, in the box with the tick and in
// the ordinary one.
TEST_F(MessageBox, ANameThatIsNoUtf8ShowsAsValidText)
{
    for (const auto& name : testhome::OddNames()) {
        // The odd name's bytes are turned into a wxString as a system path, with "/p/" before it
        // and ".png" after it.
        const wxString path = basalt::PathFromSystem(("/p/" + name.stem + ".png").c_str());
        std::vector<wxString> texts;
        // Keeps the title and then the text. A plain wxMessageDialog is answered with wxID_OK,
        // while the box with the tick shows its text in "staticText" and is answered with wxOK.
        DialogDriver answerer([&](wxDialog& d) {
            texts.push_back(d.GetTitle());
            if (auto* plain = dynamic_cast<wxMessageDialog*>(&d)) {
                texts.push_back(plain->GetMessage());
                return int(wxID_OK);
            }
            texts.push_back(d.FindWindow("staticText")->GetLabel());
            return int(wxOK);
        });
        // Clears any answer left by the previous name, so the keyed call shows its dialog and adds
        // two texts.
        config->DeleteAll();
        EXPECT_EQ(wxPMessageBox("OddName", path, path, wxOK, nullptr, config.get()), wxOK);
        EXPECT_EQ(wxPMessageBox("", path, path, wxOK, nullptr, config.get()), wxOK);
        // Four texts: a title and a message from each of the two boxes.
        ASSERT_EQ(texts.size(), 4u) << name.label;
        const std::string expected = "/p/" + testhome::ShownStem(name) + ".png";
        for (const wxString& text : texts) {
            const wxScopedCharBuffer utf8 = text.utf8_str();
            // Uses the buffer's length rather than a terminating zero, so the check sees every
            // byte that was shown.
            const std::string shown(utf8.data(), utf8.length());
            EXPECT_TRUE(testhome::IsStrictUtf8(shown)) << name.label;
            EXPECT_EQ(shown, expected) << name.label;
        }
    }
}
