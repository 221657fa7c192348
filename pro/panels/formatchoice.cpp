/*
 * Builds a wxChoice of the codecs that are visible and can write, and maps between its entries and
 * file extensions. ListedCodecs fixes the entry order, so SelectFormatInChoice can use a codec's
 * index in that list as the choice position. This holds only while the registry is the same as
 * when the choice was built. GetChoiceFormat goes the other way: it matches the selected display
 * name against the registry, ignoring case.
 */
#include "panels/formatchoice.h"

#include <vector>

#include <wx/choice.h>

#include "imagecodec/codecregistry.h"

namespace {

// The codecs that make the choice's entries, in entry order.
std::vector<const codec::FormatCodec*> ListedCodecs()
{
    std::vector<const codec::FormatCodec*> listed;
    for (size_t i = 0; i < codec::GetCodecCount(); ++i) {
        const codec::FormatCodec* format = codec::GetCodec(i);
        if (format && !format->IsHidden() && format->CanWrite())
            listed.push_back(format);
    }
    return listed;
}

wxString DisplayName(const codec::FormatCodec& format)
{
    // Display names go through the C library's locale conversion, while extensions at
    // MainExtension are read as UTF-8.
    return wxString(format.GetDisplayName().c_str(), wxConvLibc);
}

wxString MainExtension(const codec::FormatCodec& format)
{
    basalt::Strings extensions;
    format.GetExtensionList(extensions);
    // The first listed extension counts as the main one; a codec with no extensions gives an empty
    // string.
    return extensions.Count() > 0 ? wxString::FromUTF8(extensions[0].c_str()) : wxString();
}

} // namespace

wxChoice* CreateFormatChoice(wxWindow* parent)
{
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, "choice");
    for (const codec::FormatCodec* format : ListedCodecs())
        choice->Append(DisplayName(*format));
    // With no writable visible codec the choice stays empty and has no selection.
    if (choice->GetCount() > 0)
        choice->SetSelection(0);
    return choice;
}

void SelectFormatInChoice(wxChoice* choice, const wxString& extension)
{
    const std::vector<const codec::FormatCodec*> listed = ListedCodecs();
    const wxScopedCharBuffer wanted = extension.utf8_str();
    for (size_t position = 0; position < listed.size(); ++position) {
        // An empty extension never matches, so the loop falls through and the first entry is
        // selected.
        if (!extension.empty() && listed[position]->HasExtension(wanted.data())) {
            choice->SetSelection(int(position));
            return;
        }
    }
    if (choice->GetCount() > 0)
        choice->SetSelection(0);
}

wxString GetChoiceFormat(const wxChoice* choice)
{
    const wxString selected = choice->GetStringSelection();
    if (selected.empty())
        return wxString();
    for (size_t i = 0; i < codec::GetCodecCount(); ++i) {
        const codec::FormatCodec* format = codec::GetCodec(i);
        // This takes the first visible codec with that name and does not test CanWrite, so it can
        // differ from ListedCodecs if two codecs share a display name.
        if (format && !format->IsHidden() && DisplayName(*format).IsSameAs(selected, false))
            return MainExtension(*format);
    }
    return wxString();
}
