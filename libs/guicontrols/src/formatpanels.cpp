/*
 * Preference panels that each edit one integer codec setting with a slider. A Setting bundles the
 * config key, the codec getter and setter, and a factory that builds the slider from the current
 * value. The JPEG and PNG panels differ only in the Setting they pass. SaveSettings writes to the
 * common config and to the codec only when the slider value differs from the codec's current
 * value.
 */
#include "guicontrols/formatpanels.h"

#include <wx/sizer.h>

#include "basalt/settings.h"
#include "guicontrols/valueslider.h"
#include "imagecodec/savesettings.h"

const char* const TiffCompressionNames[kTiffCompressionCount] = {"None", "LZW", "ZIP", "JPEG"};

namespace {

const qvSliderPrefsPanel::Setting kJpegQuality = {
    "/Image Formats/JPEG/Quality", codec::GetJpegQuality, codec::SetJpegQuality,
    [](wxWindow* parent, int value) { return CreateQualitySlider(parent, value, true); }};

const qvSliderPrefsPanel::Setting kPngCompression = {
    "/Image Formats/PNG/Compression", codec::GetPngCompression, codec::SetPngCompression, CreateCompressionSlider};

} // namespace

qvSliderPrefsPanel::qvSliderPrefsPanel(wxWindow* parent, const Setting& setting)
    : qvPrefsPanel(parent), m_setting(setting)
{
    InitLayout();
}

void qvSliderPrefsPanel::CreateControls()
{
    m_slider = m_setting.create(this, m_setting.get());
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    m_contentSizer->Add(m_slider, 0, wxEXPAND);
}

void qvSliderPrefsPanel::SaveSettings()
{
    const int value = m_slider->GetValue();
    // An unchanged value writes nothing, so saving without edits leaves the config untouched.
    if (value == m_setting.get())
        return;
    basalt::WriteCommonInt(m_setting.key, value);
    m_setting.set(value);
}

qvJpegPrefsPanel::qvJpegPrefsPanel(wxWindow* parent) : qvSliderPrefsPanel(parent, kJpegQuality) {}

qvJpegPrefsPanel* qvJpegPrefsPanel::Create(wxWindow* parent)
{
    return new qvJpegPrefsPanel(parent);
}

qvPngPrefsPanel::qvPngPrefsPanel(wxWindow* parent) : qvSliderPrefsPanel(parent, kPngCompression) {}

qvPngPrefsPanel* qvPngPrefsPanel::Create(wxWindow* parent)
{
    return new qvPngPrefsPanel(parent);
}
