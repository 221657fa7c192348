// The save-option dialog as the user meets it before a save: which formats
// ask, the hidden dialog that Shift brings back, and what OK and Cancel
// leave in the common settings file and in the encoders' settings.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "basalt/pixelformat.h"
#include "basalt/settings.h"
#include "guicontrols/formatpanels.h"
#include "guicontrols/saveoptions.h"
#include "guitest/guitest.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/savesettings.h"
#include "support/testenv.h"

namespace {

using guitest::DialogDriver;
using Step = guitest::DialogStep;

// Walks the window tree depth first. It keeps every descendant of type T with the given name, each
// one before its own descendants. The names searched for are wxWidgets' default control names, so
// any control created without its own name matches.
template <typename T>
std::vector<T*> Find(wxWindow* root, const wxString& name)
{
    std::vector<T*> found;
    for (wxWindow* child : root->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child); typed && child->GetName() == name)
            found.push_back(typed);
        for (T* inner : Find<T>(child, name))
            found.push_back(inner);
    }
    return found;
}

// Returns null unless the dialog holds exactly one slider. Callers dereference the result, so
// every dialog they drive must have exactly one.
wxSlider* SliderOf(wxDialog* dialog)
{
    const auto sliders = Find<wxSlider>(dialog, "slider");
    return sliders.size() == 1 ? sliders[0] : nullptr;
}

// Buttons come in tree order. The TIFF tests treat them as None, LZW, Zip and JPEG: stored "jpeg"
// ticks index 3 and Zip is index 2.
std::vector<wxRadioButton*> CompressionButtons(wxDialog* dialog)
{
    return Find<wxRadioButton>(dialog, "radioButton");
}

// The value label sits between the slider's low and high labels.
wxStaticText* LabelWithText(wxWindow* root, const wxString& text)
{
    for (wxStaticText* label : Find<wxStaticText>(root, "staticText"))
        if (label->GetLabel() == text)
            return label;
    // Null when no label has exactly this text. The caller checks for that before using positions.
    return nullptr;
}

using guitest::ClickId;

Step TickTheBox()
{
    return guitest::ClickUntilChanged(
        "tick the box", [](wxDialog& dialog) { return dialog.FindWindow("check"); },
        [](wxDialog& dialog) { return long(wxDynamicCast(dialog.FindWindow("check"), wxCheckBox)->GetValue()); });
}

// Clicks the button at this index and checks its value to know when it is chosen. at() throws if
// the dialog has fewer buttons.
Step ClickButton(int index)
{
    return guitest::ClickWindow(
        "choose compression " + std::to_string(index),
        [index](wxDialog& dialog) { return CompressionButtons(&dialog).at(index); },
        [index](wxDialog& dialog) { return CompressionButtons(&dialog).at(index)->GetValue(); });
}

// Focuses the slider and presses a key on it, again until the slider is
// where that key takes it. A disabled slider takes no focus: the key goes
// where the focus is, once.
Step SliderKey(int key)
{
    // Shared so the target survives the repeated calls of one step. -1 means it has not been
    // worked out yet. Each SliderKey step has its own target.
    auto target = std::make_shared<int>(-1);
    auto repeater = std::make_shared<guitest::Repeater>();
    return {"press key " + std::to_string(key) + " on the slider", [key, target, repeater](wxDialog& dialog) {
                wxSlider* slider = SliderOf(&dialog);
                // When disabled, the key goes to whatever has focus and the step ends at once. The
                // slider's value is never checked.
                if (!slider->IsEnabled()) {
                    wxUIActionSimulator().Char(key);
                    return true;
                }
                // The target is fixed from the value at the first call, so repeated presses do not
                // move it further. JPEG quality at 100 with LEFT gives 99. At the minimum, LEFT
                // stays put. Any key other than HOME, END or LEFT counts as one step up.
                if (*target < 0) {
                    const int value = slider->GetValue();
                    *target = key == WXK_HOME  ? slider->GetMin()
                              : key == WXK_END ? slider->GetMax()
                              : key == WXK_LEFT ? std::max(slider->GetMin(), value - 1)
                                                : std::min(slider->GetMax(), value + 1);
                }
                if (slider->GetValue() == *target)
                    return true;
                // The slider must have focus before any key is sent, or the key would land
                // elsewhere. Returning false lets the step run again.
                if (wxWindow::FindFocus() != slider) {
                    slider->SetFocus();
                    return false;
                }
                if (repeater->Due())
                    wxUIActionSimulator().Char(key);
                return false;
            }};
}

// m_saveOptionsHidden is static, so it would carry over between tests. SetUp puts it back to -1
// together with the encoders' preferences.
struct SaveOptionsTest : testing::Test {
    commontest::ScopedConfigHome home;

    void SetUp() override
    {
        codec::ResetImageFormatPrefs();
        qvSavePrefsDialog::m_saveOptionsHidden = -1;
    }

    // The common settings file as it is on disk.
    std::unique_ptr<wxFileConfig> Stored() const
    {
        // A new config is read from disk on each call, so the checks see only what was really
        // written to Common.conf.
        const wxString path = wxString::FromUTF8(home.Root()) + "/.config/Quorvane/Common.conf";
        return std::make_unique<wxFileConfig>("t", "", path, "", wxCONFIG_USE_LOCAL_FILE);
    }
    bool HasStored(const wxString& key) const { return Stored()->HasEntry(key); }
    // -12345 and "<absent>" are defaults no test writes, so they tell a missing entry apart.
    long StoredInt(const wxString& key) const { return Stored()->ReadLong(key, -12345); }
    wxString StoredText(const wxString& key) const { return Stored()->Read(key, "<absent>"); }
    int StoredCount() const
    {
        std::unique_ptr<wxFileConfig> config = Stored();
        // Counts entries in every group, not only at the root.
        return static_cast<int>(config->GetNumberOfEntries(true));
    }
};

TEST_F(SaveOptionsTest, OnlyJpegPngAndTiffAskWhateverTheCase)
{
    struct Case {
        const char* extension;
        const char* title;  // null: no dialog, saving goes on
    };
    // jpg, png and tif ask whatever their letter case. tiff, bmp, tga and an empty extension do
    // not.
    const Case cases[] = {{"jpg", "JPEG Options"}, {"JPG", "JPEG Options"}, {"png", "PNG Options"},
                          {"Png", "PNG Options"},  {"tif", "TIFF Options"}, {"bmp", nullptr},
                          {"tga", nullptr},        {"tiff", nullptr},       {"", nullptr}};
    for (const Case& c : cases) {
        // A new driver per case keeps each case's records apart. Cancel makes an asking format
        // return false.
        DialogDriver answerer(wxID_CANCEL);
        const bool goesOn = ShowSaveOptionsDialog(nullptr, c.extension, false, nullptr);
        if (c.title) {
            ASSERT_EQ(answerer.Records().size(), 1u) << c.extension;
            EXPECT_EQ(answerer.Records()[0].title, c.title);
            EXPECT_FALSE(goesOn) << c.extension;
        } else {
            EXPECT_TRUE(answerer.Records().empty()) << c.extension;
            EXPECT_TRUE(goesOn) << c.extension;
        }
    }
    EXPECT_TRUE(HasSaveOptions("jpg"));
    // HasSaveOptions matches case-sensitively, unlike the dialog's choice of format.
    EXPECT_FALSE(HasSaveOptions("JPG"));
    EXPECT_EQ(StoredCount(), 0);
}

TEST_F(SaveOptionsTest, CancelAnswersFalseAndWritesNothing)
{
    // The slider goes HOME and the box is ticked before Cancel, so the checks show that both
    // changes are dropped.
    DialogDriver script({SliderKey(WXK_HOME), TickTheBox(), ClickId(wxID_CANCEL)});
    EXPECT_FALSE(ShowSaveOptionsDialog(nullptr, "jpg", false, nullptr));
    EXPECT_EQ(script.Shown(), 1u);
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_EQ(codec::GetJpegQuality(), 100);
    // Showing the dialog turned the -1 from SetUp into 0, while the file stayed empty.
    EXPECT_EQ(qvSavePrefsDialog::m_saveOptionsHidden, 0);
}

TEST_F(SaveOptionsTest, OkWritesTheJpegQualityOnlyWhenItChanged)
{
    {
        DialogDriver script({ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "jpg", false, nullptr));
    }
    // An untouched OK writes neither the quality nor the hidden flag.
    EXPECT_FALSE(HasStored("/Image Formats/JPEG/Quality"));
    EXPECT_FALSE(HasStored("/HiddenDialogs/SaveOptions"));
    {
        // Two LEFT presses take the quality from its default of 100 to 98.
        DialogDriver script({SliderKey(WXK_LEFT), SliderKey(WXK_LEFT), ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "jpg", false, nullptr));
    }
    EXPECT_EQ(StoredInt("/Image Formats/JPEG/Quality"), 98);
    EXPECT_EQ(codec::GetJpegQuality(), 98);
    // What was written is what the encoders load at the next start.
    codec::ResetImageFormatPrefs();
    codec::LoadImageFormatPrefs();
    EXPECT_EQ(codec::GetJpegQuality(), 98);
    // One entry only: the hidden flag is not written when the box is left unticked.
    EXPECT_EQ(StoredCount(), 1);
}

TEST_F(SaveOptionsTest, AHiddenDialogShowsOnlyWithShiftAndAlwaysWhenForced)
{
    // Ticking the box and OK hides the dialog from then on.
    {
        DialogDriver script({TickTheBox(), ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "png", false, nullptr));
    }
    EXPECT_EQ(StoredInt("/HiddenDialogs/SaveOptions"), 1);
    // Untouched PNG compression is not written alongside the hidden flag.
    EXPECT_FALSE(HasStored("/Image Formats/PNG/Compression"));

    // Forces the flag to be read again from the file, which now says hidden. The dialog is then
    // skipped and the save goes on.
    qvSavePrefsDialog::m_saveOptionsHidden = -1;  // as at the next start
    {
        DialogDriver answerer(wxID_CANCEL);
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "png", false, nullptr));
        EXPECT_TRUE(answerer.Records().empty());
    }

    // With Shift held it shows, the box ticked.
    bool ticked = false;
    {
        DialogDriver script({guitest::Do("read the tick",
                                         [&](wxDialog& dialog) {
                                             // Shift is released first, so later steps do not run
                                             // with it held.
                                             wxUIActionSimulator().KeyUp(WXK_SHIFT);
                                             auto* check = wxDynamicCast(dialog.FindWindow("check"), wxCheckBox);
                                             ticked = check && check->GetValue();
                                         }),
                             ClickId(wxID_CANCEL)});
        // Shift is held before the call and events are pumped, so the dialog sees it as held.
        wxUIActionSimulator().KeyDown(WXK_SHIFT);
        guitest::Pump(100);
        EXPECT_FALSE(ShowSaveOptionsDialog(nullptr, "png", false, nullptr));
        EXPECT_EQ(script.Shown(), 1u);
    }
    // Released again after the call, in case the step never ran.
    wxUIActionSimulator().KeyUp(WXK_SHIFT);
    EXPECT_TRUE(ticked);

    // Forced (the batch settings' "Options..."): always, without the box.
    bool hasCheck = true;
    {
        // Forced display has no box and leaves the stored hidden flag at 1.
        DialogDriver script(
            {guitest::Do("look for the box", [&](wxDialog& dialog) { hasCheck = dialog.FindWindow("check") != nullptr; }),
             ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "png", true, nullptr));
        EXPECT_EQ(script.Shown(), 1u);
    }
    EXPECT_FALSE(hasCheck);
    EXPECT_EQ(StoredInt("/HiddenDialogs/SaveOptions"), 1);
}

TEST_F(SaveOptionsTest, PngSliderAtNineShowsNineBetweenItsLabels)
{
    wxString shown;
    bool between = false;
    int pngTicks = 0;
    // END takes the PNG slider to its maximum, 9. The labels are then found by their text.
    DialogDriver script({SliderKey(WXK_END), guitest::Do("read the labels", [&](wxDialog& d) {
                                      wxDialog* dialog = &d;
                                      wxSlider* slider = SliderOf(dialog);
                                      pngTicks = slider->GetTickFreq();
                                      wxStaticText* low = LabelWithText(dialog, "None");
                                      wxStaticText* value = LabelWithText(dialog, "9");
                                      wxStaticText* high = LabelWithText(dialog, "Best");
                                      if (value)
                                          shown = value->GetLabel();
                                      // True only when all three labels exist and sit left to
                                      // right without overlapping on screen.
                                      between = low && value && high &&
                                                low->GetScreenRect().GetRight() < value->GetScreenPosition().x &&
                                                value->GetScreenRect().GetRight() < high->GetScreenPosition().x;
                                  }),
                         guitest::Screenshot("png_options_at_9"), ClickId(wxID_OK)});
    EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "png", true, nullptr));
    EXPECT_EQ(shown, "9");
    EXPECT_TRUE(between);
    // PNG ticks every step, and the JPEG dialog below ticks every fifth.
    EXPECT_EQ(pngTicks, 1);
    EXPECT_EQ(StoredInt("/Image Formats/PNG/Compression"), 9);
    EXPECT_EQ(codec::GetPngCompression(), 9);

    int jpegTicks = 0;
    DialogDriver jpeg(
        {guitest::Do("read the ticks", [&](wxDialog& dialog) { jpegTicks = SliderOf(&dialog)->GetTickFreq(); }),
         ClickId(wxID_CANCEL)});
    // Forced, so it shows. Cancel makes its result irrelevant.
    ShowSaveOptionsDialog(nullptr, "jpg", true, nullptr);
    EXPECT_EQ(jpegTicks, 5);
}

// A snapshot of the TIFF controls. The vectors follow CompressionButtons order, and byteOrder
// stays -1 until it is read.
struct TiffState {
    std::vector<bool> ticked;
    std::vector<bool> enabled;
    bool sliderEnabled = false;
    int byteOrder = -1;
    wxString byteOrderLabel;
};

Step ReadTiff(TiffState& state)
{
    return guitest::Do("read the TIFF options", [&state](wxDialog& d) {
        wxDialog* dialog = &d;
        // Reset so that a reused state does not append to earlier vectors.
        state = TiffState();
        for (wxRadioButton* button : CompressionButtons(dialog)) {
            state.ticked.push_back(button->GetValue());
            state.enabled.push_back(button->IsEnabled());
        }
        state.sliderEnabled = SliderOf(dialog)->IsEnabled();
        // Assumes the byte order is the only wxRadioBox with the default name.
        auto* box = wxDynamicCast(dialog->FindWindow("radioBox"), wxRadioBox);
        state.byteOrder = box->GetSelection();
        state.byteOrderLabel = box->GetString(box->GetSelection());
    });
}

TEST_F(SaveOptionsTest, TiffWithoutStoredSettingsOpensOnNoneAndMacintoshAndOkWritesTheWord)
{
    TiffState state;
    DialogDriver script({ReadTiff(state), guitest::Screenshot("tiff_options"), ClickId(wxID_OK)});
    EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "tif", false, nullptr));
    EXPECT_EQ(state.ticked, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(state.enabled, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(state.sliderEnabled);
    EXPECT_EQ(state.byteOrderLabel, "Macintosh (PowerPC)");
    // Unchanged, yet the compression word is written; nothing else is.
    EXPECT_EQ(StoredText("/Image Formats/TIFF/Compression"), "none");
    EXPECT_FALSE(HasStored("/Image Formats/TIFF/JpegQuality"));
    EXPECT_FALSE(HasStored("/Image Formats/TIFF/ByteOrder"));
    EXPECT_EQ(codec::GetTiffCompression(), codec::kTiffCompressionNone);
}

TEST_F(SaveOptionsTest, AnImageWithAlphaAndStoredJpegCompressionSelectsZip)
{
    // Written and loaded first, so the dialog opens from a stored "jpeg".
    basalt::WriteCommonString("/Image Formats/TIFF/Compression", "jpeg");
    codec::LoadImageFormatPrefs();
    ASSERT_EQ(codec::GetTiffCompression(), codec::kTiffCompressionJpeg);
    codec::ImageInfo withAlpha;
    // ARGB32 carries alpha. The test expects JPEG to be disabled and Zip to be chosen instead.
    withAlpha.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatArgb32));

    TiffState state;
    DialogDriver script({ReadTiff(state), ClickId(wxID_OK)});
    EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "tif", false, &withAlpha));
    EXPECT_EQ(state.ticked, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(state.enabled, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(state.sliderEnabled);
    EXPECT_EQ(StoredText("/Image Formats/TIFF/Compression"), "zip");
    EXPECT_EQ(codec::GetTiffCompression(), codec::kTiffCompressionZip);
}

TEST_F(SaveOptionsTest, TiffJpegQualityCountsOnlyForJpegAndNoneDisablesIt)
{
    basalt::WriteCommonString("/Image Formats/TIFF/Compression", "jpeg");
    codec::LoadImageFormatPrefs();
    codec::ImageInfo rgb;
    // RGB24 has no alpha, so JPEG stays selectable with its quality slider enabled.
    rgb.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatRgb24));

    // JPEG is shown with its quality; lowering it and OK stores it.
    TiffState opened;
    {
        DialogDriver script({ReadTiff(opened), SliderKey(WXK_LEFT), ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "tif", false, &rgb));
    }
    EXPECT_EQ(opened.ticked, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(opened.sliderEnabled);
    EXPECT_EQ(StoredInt("/Image Formats/TIFF/JpegQuality"), 99);
    EXPECT_EQ(codec::GetTiffJpegQuality(), 99);

    // "None" disables the quality; the slider moved then is not stored.
    TiffState afterNone;
    {
        // After None, the slider is disabled, so SliderKey sends one HOME and stops. The quality
        // stays 99 on disk and in the codec.
        DialogDriver script({ClickButton(0), ReadTiff(afterNone), SliderKey(WXK_HOME), ClickId(wxID_OK)});
        EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "tif", false, &rgb));
    }
    EXPECT_EQ(afterNone.ticked, (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(afterNone.sliderEnabled);
    EXPECT_EQ(StoredText("/Image Formats/TIFF/Compression"), "none");
    EXPECT_EQ(StoredInt("/Image Formats/TIFF/JpegQuality"), 99);
    EXPECT_EQ(codec::GetTiffJpegQuality(), 99);
}

TEST_F(SaveOptionsTest, ChoosingIntelStoresLittleEndianAndLzw)
{
    TiffState state;
    // LZW is chosen first. With the quality slider then disabled, tabbing reaches the byte order.
    DialogDriver script({ClickButton(1),
                                  // From LZW the tab key reaches the byte order (the
                                  // quality is off); the arrow moves the focus, space chooses.
                                  guitest::Repeat(
                                      "tab to the byte order",
                                      [](wxDialog&) { wxUIActionSimulator().Char(WXK_TAB); },
                                      [](wxDialog& dialog) {
                                          wxWindow* box = dialog.FindWindow("radioBox");
                                          // Focus may sit in a child of the radio box, so the
                                          // check climbs from the focused window through its
                                          // parents.
                                          for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                                              if (w == box)
                                                  return true;
                                          return false;
                                      }),
                                  guitest::Repeat(
                                      "choose Intel by keys",
                                      [](wxDialog&) {
                                          // Each try presses UP and then SPACE, until the
                                          // selection reads Intel.
                                          wxUIActionSimulator().Char(WXK_UP);
                                          wxUIActionSimulator().Char(WXK_SPACE);
                                      },
                                      [](wxDialog& dialog) {
                                          auto* box = wxDynamicCast(dialog.FindWindow("radioBox"), wxRadioBox);
                                          return box->GetString(box->GetSelection()) == "IBM PC (Intel)";
                                      }),
                                  ReadTiff(state), ClickId(wxID_OK)});
    EXPECT_TRUE(ShowSaveOptionsDialog(nullptr, "tif", false, nullptr));
    EXPECT_EQ(state.ticked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(state.byteOrderLabel, "IBM PC (Intel)");
    EXPECT_EQ(StoredText("/Image Formats/TIFF/Compression"), "lzw");
    EXPECT_EQ(StoredText("/Image Formats/TIFF/ByteOrder"), "LE");
    // Intel is stored as "LE" and reaches the codec as 'l'.
    EXPECT_EQ(codec::GetTiffByteOrder(), 'l');
    EXPECT_EQ(codec::GetTiffCompression(), codec::kTiffCompressionLzw);
}

// The preferences build the TIFF panel without showing it; saved before
// any event was handled it still keeps what was stored.
TEST_F(SaveOptionsTest, ATiffPanelSavedAtOnceKeepsTheStoredCompression)
{
    basalt::WriteCommonString("/Image Formats/TIFF/Compression", "lzw");
    codec::LoadImageFormatPrefs();
    // A frame is needed as a parent. The panel is created but never shown.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel host");
    // SaveSettings is called before any event has been handled.
    qvTiffPrefsPanel::Create(frame, nullptr)->SaveSettings();
    EXPECT_EQ(StoredText("/Image Formats/TIFF/Compression"), "lzw");
    EXPECT_EQ(codec::GetTiffCompression(), codec::kTiffCompressionLzw);
    // Destroy defers deletion of a top-level window, so pumping lets the frame go before the test
    // ends.
    frame->Destroy();
    guitest::Pump(20);
}

} // namespace
