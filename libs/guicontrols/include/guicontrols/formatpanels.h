#pragma once
// The JPEG, PNG and TIFF save options as pages: alone in the save-option
// dialog, together on the image-format page of the preferences. Each edits
// the encoders' settings and stores what changed in the common scope.
#include <cstdint>

#include "guicontrols/prefspanel.h"

namespace codec {
class ImageInfo;
}
class qvSlider;
class qvSliderImpl;
class wxCommandEvent;
class wxRadioBox;
class wxRadioButton;

// Labels of the TIFF compression codes (none, LZW, ZIP, JPEG).
constexpr int kTiffCompressionCount = 4;
extern const char* const TiffCompressionNames[kTiffCompressionCount];

// A page holding one slider bound to one encoder setting.
class qvSliderPrefsPanel : public qvPrefsPanel {
public:
    struct Setting {
        const char* key;
        int32_t (*get)();
        void (*set)(int32_t);
        qvSliderImpl* (*create)(wxWindow* parent, int value);
    };

    void SaveSettings() override;

protected:
    qvSliderPrefsPanel(wxWindow* parent, const Setting& setting);
    void CreateControls() override;

    qvSlider* m_slider = nullptr;

private:
    const Setting& m_setting;
};

class qvJpegPrefsPanel : public qvSliderPrefsPanel {
public:
    static qvJpegPrefsPanel* Create(wxWindow* parent);

private:
    explicit qvJpegPrefsPanel(wxWindow* parent);
};

class qvPngPrefsPanel : public qvSliderPrefsPanel {
public:
    static qvPngPrefsPanel* Create(wxWindow* parent);

private:
    explicit qvPngPrefsPanel(wxWindow* parent);
};

class qvTiffPrefsPanel : public qvPrefsPanel {
public:
    // imageInfo (may be null, not owned) describes the image about to be
    // saved: one with alpha cannot take JPEG compression.
    static qvTiffPrefsPanel* Create(wxWindow* parent, const codec::ImageInfo* imageInfo);

    void SaveSettings() override;
    // Ticks the button of the code alone; the JPEG quality only counts for
    // JPEG compression.
    void SelectCompression(int code);

protected:
    void CreateControls() override;

private:
    qvTiffPrefsPanel(wxWindow* parent, const codec::ImageInfo* imageInfo);
    wxRadioButton* AddCompressionButton(wxWindow* box, int code);
    int InitialCompression() const;
    void OnRadioButton(wxCommandEvent& event);

    const codec::ImageInfo* m_imageInfo;
    wxRadioButton* m_compressionButtons[kTiffCompressionCount] = {};
    qvSlider* m_jpegQuality = nullptr;
    wxRadioBox* m_byteOrderBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
