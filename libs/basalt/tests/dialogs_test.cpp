// Message boxes, mnemonics and the other dialog helpers. Needs a display
// (run under Xvfb).

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <gtest/gtest.h>

#include "basalt/appservices.h"
#include "basalt/languages.h"
#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "support/app_services_double.h"
#include "guitest/dialogdriver.h"
#include "support/wx_gui_app.h"
#include "testhome/oddnames.h"

namespace basalt {
namespace {

using guitest::DialogDriver;

class DialogsTest : public ::testing::Test {
protected:
    // Without a display InitWxGui fails, and the assertion stops the test there.
    void SetUp() override { ASSERT_TRUE(test::InitWxGui()) << "needs a display"; }
    // The language is reset so that the next test starts in the default one.
    void TearDown() override { SetCurrentLanguage(0); }
};

TEST(LabelMnemonics, Assignment)
{
    struct Case {
        std::vector<const char*> labels;
        const char* reserved;
        std::vector<const char*> expected;
        const char* letters;
    };
    // The cases show how letters are picked. A word's first letter is preferred, otherwise the
    // label's next free letter, so "Set" after "Save" gets e, and "Save All" gets the A of All.
    // Reserved letters count whatever their case. A label that already has an "&" is left as it
    // is, and its marked letter is taken. Text after a tab is ignored. Labels without ASCII
    // letters stay as they are. The returned letters are upper case: the reserved ones first, then
    // the assigned ones in label order.
    const Case cases[] = {
        {{"Save", "Set", "Close"}, "", {"&Save", "S&et", "&Close"}, "SEC"},
        {{"Save", "Set"}, "s", {"S&ave", "S&et"}, "SAE"},
        {{"&Open", "Options"}, "", {"&Open", "O&ptions"}, "OP"},
        {{"Save As", "Save All"}, "", {"&Save As", "Save &All"}, "SA"},
        {{"Print\tCtrl+P"}, "", {"&Print\tCtrl+P"}, "P"},
        {{"123", "..."}, "", {"123", "..."}, ""},
        {{"A"}, "a", {"A"}, "A"},
        {{"Fish &", "Fog"}, "", {"Fish &", "&Fog"}, "F"},
        {{"\xc3\x9c" "ber"}, "", {"\xc3\x9c" "&ber"}, "B"},
        {{"Set\tS&et"}, "", {"Set\tS&et"}, ""},
    };
    for (const Case& c : cases) {
        wxArrayString labels;
        for (const char* label : c.labels)
            labels.Add(wxString::FromUTF8(label));
        // The result holds the reserved letters too: reserving "s" gives "SAE", and a lone
        // reserved "a" gives "A" even though nothing was assigned.
        EXPECT_EQ(AssignLabelMnemonics(labels, c.reserved), c.letters) << c.labels[0];
        ASSERT_EQ(labels.size(), c.expected.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i], wxString::FromUTF8(c.expected[i])) << c.labels[0];
    }
}

// A dialog with three buttons, a check box, OK and Cancel, and a run of two
// static boxes.
struct MnemonicDialog {
    MnemonicDialog() : dialog(nullptr, wxID_ANY, "Test")
    {
        save = new wxButton(&dialog, wxID_ANY, "Save");
        set = new wxButton(&dialog, wxID_ANY, "Set");
        close = new wxButton(&dialog, wxID_ANY, "Close");
        keep = new wxCheckBox(&dialog, wxID_ANY, "Keep");
        ok = new wxButton(&dialog, wxID_OK, "OK");
        cancel = new wxButton(&dialog, wxID_CANCEL, "Cancel");
        first = new wxStaticBox(&dialog, wxID_ANY, "Alpha");
        second = new wxStaticBox(&dialog, wxID_ANY, "Beta");
    }
    wxDialog dialog;
    wxButton *save, *set, *close, *ok, *cancel;
    wxCheckBox* keep;
    wxStaticBox *first, *second;
};

TEST_F(DialogsTest, DialogMnemonics)
{
    MnemonicDialog d;
    // The letters come in creation order: the three buttons (S, E, C), the check box (K), then B
    // for the second static box. OK and Cancel get none.
    EXPECT_EQ(AssignDialogMnemonics(&d.dialog, ""), "SECKB");
    EXPECT_EQ(d.save->GetLabel(), "&Save");
    EXPECT_EQ(d.set->GetLabel(), "S&et");
    EXPECT_EQ(d.close->GetLabel(), "&Close");
    EXPECT_EQ(d.keep->GetLabel(), "&Keep");
    EXPECT_EQ(d.second->GetLabel(), "&Beta");
    EXPECT_EQ(d.first->GetLabel(), "Alpha");  // not the last box of the run
    EXPECT_EQ(d.ok->GetLabel(), "OK");
    EXPECT_EQ(d.cancel->GetLabel(), "Cancel");
}

TEST_F(DialogsTest, NoMnemonicsInComplexScriptLanguages)
{
    // In each of these languages the dialog stays unmarked and only the reserved letters come
    // back.
    for (int language : {13, 3, 1}) {
        SetCurrentLanguage(language);
        MnemonicDialog d;
        EXPECT_EQ(AssignDialogMnemonics(&d.dialog, "xy"), "xy");
        EXPECT_EQ(d.save->GetLabel(), "Save");
        EXPECT_EQ(d.keep->GetLabel(), "Keep");
    }
}

TEST_F(DialogsTest, WarningAndErrorBoxes)
{
    // This driver answers every box shown while it lives and records the message, title and style
    // of each.
    DialogDriver answerer(wxID_OK);
    ShowWarningMessage("Disk is full", nullptr);
    ShowMessageBox(kErrorMessage, "Broken", nullptr, "");
    ShowWarningMessageAlt("Plain", nullptr, "Own caption");
    // From here on, the boxes (records 3 to 5) appear in language 7.
    SetCurrentLanguage(7);
    ShowWarningMessage("Voll", nullptr);
    ShowWarningMessage("Captioned", nullptr, "Caption");
    ShowMessageBox(kErrorMessage, "Captioned error", nullptr, "Caption");
    // Six boxes were shown, one for each call above.
    ASSERT_EQ(answerer.Records().size(), 6u);

    EXPECT_EQ(answerer.Records()[0].message, "Disk is full");
    // Without a caption, the title is the application name, a dash and the kind of box.
    EXPECT_EQ(answerer.Records()[0].title, "Basalt Test - Warning");
    EXPECT_TRUE(answerer.Records()[0].style & wxICON_WARNING);
    EXPECT_TRUE(answerer.Records()[0].style & wxOK);

    EXPECT_EQ(answerer.Records()[1].title, "Basalt Test - Error");
    EXPECT_TRUE(answerer.Records()[1].style & wxICON_ERROR);

    // A caption of its own replaces the title; the box still warns.
    EXPECT_EQ(answerer.Records()[2].title, "Own caption");
    EXPECT_TRUE(answerer.Records()[2].style & wxICON_WARNING);

    EXPECT_EQ(answerer.Records()[3].title, "Basalt Test - Warnung");
    EXPECT_EQ(answerer.Records()[4].title, "Caption");
    EXPECT_TRUE(answerer.Records()[4].style & wxICON_WARNING);
    EXPECT_TRUE(answerer.Records()[5].style & wxICON_ERROR);
}

TEST_F(DialogsTest, AskYesNo)
{
    {
        // The inner block ends this driver before the one answering "no" is created.
        DialogDriver yes(wxID_YES);
        EXPECT_TRUE(AskYesNo("Continue?", nullptr, ""));
        ASSERT_EQ(yes.Records().size(), 1u);
        EXPECT_EQ(yes.Records()[0].title, "Basalt Test");
        EXPECT_TRUE(yes.Records()[0].style & wxYES_NO);
        EXPECT_TRUE(yes.Records()[0].style & wxICON_QUESTION);
    }
    DialogDriver no(wxID_NO);
    EXPECT_FALSE(AskYesNo("Continue?", nullptr, "Question"));
    EXPECT_EQ(no.Records().at(0).title, "Question");
}

// A message and a caption naming a file whose name is no UTF-8 reach the
// box as valid text, each stray byte shown as U+FFFD, whichever way the
// box is asked for.
TEST_F(DialogsTest, MessageBoxesShowANameThatIsNoUtf8AsValidText)
{
    for (const auto& name : testhome::OddNames()) {
        // The name may hold bytes that are not UTF-8; PathFromSystem turns them into a wxString.
        const wxString path = PathFromSystem(("/p/" + name.stem + ".png").c_str());
        DialogDriver answerer(wxID_YES);
        ShowWarningMessage("Could not open '" + path + "'.", nullptr, path);
        ShowMessageBox(kErrorMessage, path, nullptr, path);
        AskYesNo(path + "?", nullptr, path);
        MessageBox(path, path, wxYES_NO, nullptr);
        // Four boxes were shown, one from each of the four ways of asking above.
        ASSERT_EQ(answerer.Records().size(), 4u) << name.label;
        // ShownStem gives the stem as it should appear on screen, which is what each message and
        // title must contain.
        const std::string expected = "/p/" + testhome::ShownStem(name) + ".png";
        for (const guitest::DialogRecord& record : answerer.Records()) {
            for (const wxString& text : {record.message, record.title}) {
                const wxScopedCharBuffer utf8 = text.utf8_str();
                const std::string shown(utf8.data(), utf8.length());
                EXPECT_TRUE(testhome::IsStrictUtf8(shown)) << name.label;
                EXPECT_NE(shown.find(expected), std::string::npos) << name.label << ": " << shown;
            }
        }
    }
}

TEST_F(DialogsTest, OpenFileErrorShowsTheFullPathInTheCurrentLanguage)
{
    test::FakeAppServices services;
    // While installed, GetAppServices returns the fake below; the install lasts until the end of
    // this scope.
    test::ScopedAppServices installed(&services);
    DialogDriver answerer(wxID_OK);
    GetAppServices()->ShowOpenFileError("/data/batches/list.txb");
    SetCurrentLanguage(7);
    GetAppServices()->ShowOpenFileError("relative.txb");
    ASSERT_EQ(answerer.Records().size(), 2u);
    EXPECT_EQ(answerer.Records()[0].message, "Could not open file '/data/batches/list.txb'.");
    EXPECT_EQ(answerer.Records()[0].title, "Basalt Test - Warning");
    // The relative name is shown after the current working directory, so the message holds the
    // full path.
    EXPECT_EQ(answerer.Records()[1].message,
              wxString::FromUTF8("Die Datei '") + wxGetCwd() + "/relative.txb" +
                  wxString::FromUTF8("' konnte nicht geöffnet werden."));
}

TEST_F(DialogsTest, OkCancelRowIsTranslated)
{
    SetCurrentLanguage(7);
    wxDialog dialog(nullptr, wxID_ANY, "Test");
    // Passing true adds one more item to the sizer: 5 items here against 4 when false is passed.
    wxSizer* sizer = CreateOkCancelSizer(&dialog, new wxBoxSizer(wxVERTICAL), true);
    dialog.SetSizer(sizer);
    EXPECT_EQ(sizer->GetItemCount(), 5u);
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->GetLabel(), "OK");
    EXPECT_EQ(cancel->GetLabel(), "Abbrechen");

    wxDialog plain(nullptr, wxID_ANY, "Test");
    wxSizer* noBottom = CreateOkCancelSizer(&plain, new wxBoxSizer(wxVERTICAL), false);
    plain.SetSizer(noBottom);
    EXPECT_EQ(noBottom->GetItemCount(), 4u);
}

TEST_F(DialogsTest, EllipsizedPaths)
{
    wxDialog dialog(nullptr, wxID_ANY, "Test", wxDefaultPosition, wxSize(400, 300));
    const wxString path = "/alpha/beta/gamma/delta/file.txt";
    EXPECT_EQ(EllipsizePathToWidth(path, &dialog, "", 10000), path);
    EXPECT_EQ(EllipsizePathToWidth(path, &dialog, "In %s:", 10000), "In " + path + ":");
    // At width 1 nothing fits, yet the root and the last component are kept.
    EXPECT_EQ(EllipsizePathToWidth(path, &dialog, "", 1), "/.../file.txt");

    const int fits = dialog.GetTextExtent("/.../delta/file.txt").x;
    // At exactly the width of this text, one more component, delta, fits back in.
    EXPECT_EQ(EllipsizePathToWidth(path, &dialog, "", fits), "/.../delta/file.txt");
    const int format = dialog.GetTextExtent("In %s:").x;
    // The width of the format is measured with "%s" still in it, and it is added to the width of
    // the path.
    EXPECT_EQ(EllipsizePathToWidth(path, &dialog, "In %s:", fits + format),
              "In /.../delta/file.txt:");

    // A bare file name has nothing to drop, so it is shown whole even when it is too wide.
    EXPECT_EQ(EllipsizePathToWidth("file.txt", &dialog, "[%s]", 1), "[file.txt]");
}

TEST_F(DialogsTest, ImageFromBlob)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage source(3, 2);
    source.SetRGB(wxRect(0, 0, 3, 2), 200, 10, 20);
    wxMemoryOutputStream png;
    ASSERT_TRUE(source.SaveFile(png, wxBITMAP_TYPE_PNG));
    const size_t length = png.GetLength();
    std::vector<unsigned char> blob(4 + length);
    // The blob starts with the PNG's length in four bytes, lowest byte first, followed by the PNG
    // data.
    for (int i = 0; i < 4; ++i)
        blob[i] = static_cast<unsigned char>(length >> (8 * i));
    png.CopyTo(blob.data() + 4, length);

    wxImage loaded;
    ASSERT_TRUE(LoadImageFromBlob(loaded, blob.data(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(loaded.GetSize(), wxSize(3, 2));
    EXPECT_EQ(loaded.GetRed(2, 1), 200);
    // A null blob makes LoadImageFromBlob return false.
    EXPECT_FALSE(LoadImageFromBlob(loaded, nullptr, wxBITMAP_TYPE_PNG));
}

TEST(DialogHelpers, Constants)
{
    // Margin and spacing are both 20 here.
    EXPECT_EQ(GetDialogMargin(), 20);
    EXPECT_EQ(GetDialogSpacing(), 20);
    EXPECT_TRUE(GetEmptyString().empty());
    EXPECT_TRUE(Is64BitBuild());
}

} // namespace
} // namespace basalt
