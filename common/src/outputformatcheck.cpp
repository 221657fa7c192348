/*
 * Lists the writable image formats, reports an unknown output format with that list, and checks
 * that an encoder can hold an image of a given size, logging an error when it cannot. The list is
 * built from the codec registry each time it is asked for.
 */
#include "common/outputformatcheck.h"

#include <wx/log.h>

#include "basalt/strings.h"
#include "basalt/translate.h"
#include "imagecodec/codecregistry.h"

namespace {

// "TIFF" of "TIFF - Tagged Image File Format"; the extension when the
// codec has no such name.
wxString FormatShortName(const wxString& extension)
{
    const codec::FormatCodec* codec = codec::FindCodecByExtension(extension.utf8_str());
    if (!codec)
        return extension.Upper();
    const wxString name = wxString::FromUTF8(codec->GetName().c_str());
    const wxString first = name.BeforeFirst(' ');
    return first.empty() ? extension.Upper() : first;
}

}  // namespace

// Gives one inner list per writable, non-hidden codec, in registry order; a codec with no
// extensions is skipped.
std::vector<std::vector<wxString>> WritableFormatExtensions()
{
    std::vector<std::vector<wxString>> formats;
    for (size_t i = 0; i < codec::GetCodecCount(); ++i) {
        const codec::FormatCodec* c = codec::GetCodec(i);
        if (!c->CanWrite() || c->IsHidden())
            continue;
        basalt::Strings extensions;
        c->GetExtensionList(extensions);
        std::vector<wxString> names;
        for (size_t k = 0; k < extensions.Count(); ++k)
            names.push_back(wxString::FromUTF8(extensions[k].c_str()));
        if (!names.empty())
            formats.push_back(names);
    }
    return formats;
}

wxString ListOutputFormats()
{
    wxString list;
    for (const std::vector<wxString>& extensions : WritableFormatExtensions())
        list += (list.empty() ? "" : ", ") + extensions.front();
    return list;
}

void LogUnknownOutputFormat(const wxString& extension)
{
    wxLogError(basalt::Translate("The output format '%s' is unknown. Available formats: %s."), extension,
               ListOutputFormats());
}

bool CheckOutputFits(const codec::FormatEncoder& encoder, const wxString& extension, int32_t width, int32_t height,
                     basalt::PixelFormat pixelFormat)
{
    if (encoder.CanHoldImage(width, height, pixelFormat))
        return true;
    // The sizes are formatted first, so the translated message takes only string arguments.
    wxLogError(basalt::Translate("An image of %s x %s pixels is too large for the %s format."),
               wxString::Format("%d", width), wxString::Format("%d", height), FormatShortName(extension));
    return false;
}
