/*
 * Helpers for dialogs and images: assigning keyboard mnemonics to labels, shortening a path to fit
 * a window, building an OK/Cancel layout, and loading an image from a length-prefixed blob.
 * Mnemonics are assigned in two passes over the labels gathered by CollectMnemonicWindows.
 * AssignLabelMnemonics first reserves every letter already marked with '&'. AssignOne then marks
 * the first free ASCII letter of each unmarked label, trying the first letters of words before
 * later ones. Text after a tab is set aside and never receives a mnemonic. Only labels that
 * actually changed are written back to their windows.
 */
#include "basalt/utils.h"

#include <cstdint>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "basalt/languages.h"
#include "basalt/translate.h"

namespace basalt {

namespace {

bool IsStaticBox(wxWindow* window)
{
    return dynamic_cast<wxStaticBox*>(window) != nullptr;
}

bool TakesMnemonic(wxWindow* window)
{
    // OK and Cancel buttons are skipped entirely: their labels are never changed, and their
    // letters are not reserved.
    const int id = window->GetId();
    if (id == wxID_OK || id == wxID_CANCEL)
        return false;
    return dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window);
}

// A window's children in order, each child's own children before the
// child; of consecutive static boxes only the last one counts.
void CollectMnemonicWindows(wxWindow* parent, std::vector<wxWindow*>& out)
{
    // pendingBox holds a static box until a sibling that is not a box, or the end of the list.
    // With children box A, box B and a button, the result is A's children, B's children, B, the
    // button's children, and the button.
    wxWindow* pendingBox = nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        const bool box = IsStaticBox(child);
        if (!box && pendingBox) {
            out.push_back(pendingBox);
            pendingBox = nullptr;
        }
        // Descendants come before the window itself.
        CollectMnemonicWindows(child, out);
        if (box)
            pendingBox = child;
        else if (TakesMnemonic(child))
            out.push_back(child);
    }
    if (pendingBox)
        out.push_back(pendingBox);
}

wxUniChar UpperAscii(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') ? wxUniChar(c.GetValue() - 'a' + 'A') : c;
}

wxString BeforeTab(const wxString& label)
{
    return label.BeforeFirst('\t');
}

// Splits on space, tab, CR and LF. Runs of these separators produce no empty words.
wxArrayString SplitWords(const wxString& text)
{
    wxArrayString words;
    wxString word;
    for (wxUniChar c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.Add(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.Add(word);
    return words;
}

// Puts a mnemonic on the first free letter of the label's words, first
// letters first. Returns the letter, or 0 when none is free.
wxUniChar AssignOne(wxString& label, wxString& reserved)
{
    // Everything from the first tab on is set aside and appended back unchanged.
    const wxString tabPart = label.Find('\t') == wxNOT_FOUND ? wxString() : "\t" + label.AfterFirst('\t');
    wxString text = BeforeTab(label);
    const wxArrayString words = SplitWords(text);
    size_t longest = 0;
    for (const wxString& word : words)
        longest = std::max(longest, word.length());
    // Position j is tried in every word before position j+1. For "Save As" with S reserved, j 0
    // tries S (taken) and then A, giving "Save &As".
    for (size_t j = 0; j < longest; ++j) {
        for (const wxString& word : words) {
            if (j >= word.length())
                continue;
            const wxUniChar letter = UpperAscii(word[j]);
            // Only ASCII letters are accepted, compared in upper case against the letters already
            // reserved.
            if (letter < 'A' || letter > 'Z' || reserved.Find(letter) != wxNOT_FOUND)
                continue;
            // The '&' goes before the j-th character of the first occurrence of the word.
            text.Replace(word, word.Left(j) + "&" + word.Mid(j), false);
            label = text + tabPart;
            // Recording the letter makes later labels in the same call skip it.
            reserved += letter;
            return letter;
        }
    }
    return 0;
}

} // namespace

wxString AssignLabelMnemonics(wxArrayString& labels, const wxString& reserved)
{
    // Upper-casing keeps the reserved letters comparable with AssignOne's upper-case letters.
    wxString letters = reserved.Upper();
    for (const wxString& label : labels) {
        const wxString text = BeforeTab(label);
        const int amp = text.Find('&');
        // A '&' as the last character of the text reserves nothing.
        if (amp != wxNOT_FOUND && size_t(amp) + 1 < text.length())
            letters += UpperAscii(text[amp + 1]);
    }
    for (wxString& label : labels) {
        // A label holding any '&', even after its tab, is left as it is. A label with no free
        // letter stays without a mnemonic.
        if (label.Find('&') == wxNOT_FOUND)
            AssignOne(label, letters);
    }
    // Returns every letter in use, the reserved ones included, so a caller can pass them on to
    // another group.
    return letters;
}

wxString AssignDialogMnemonics(wxWindow* dialog, const wxString& reserved)
{
    // Here the reserved letters come back exactly as passed, without upper-casing.
    if (!dialog || LanguageNeedsComplexScript(kCurrentLanguage))
        return reserved;
    std::vector<wxWindow*> windows;
    CollectMnemonicWindows(dialog, windows);
    wxArrayString labels;
    for (wxWindow* window : windows)
        labels.Add(window->GetLabel());
    const wxString letters = AssignLabelMnemonics(labels, reserved);
    for (size_t i = 0; i < windows.size(); ++i) {
        // Only changed labels are set, so untouched windows get no SetLabel call.
        if (windows[i]->GetLabel() != labels[i])
            windows[i]->SetLabel(labels[i]);
    }
    return letters;
}

wxString EllipsizePathToWidth(const wxString& path, wxWindow* window, const wxString& format,
                              int width)
{
    wxFileName name(path);
    // A path with no directories is returned as it is.
    if (name.GetDirCount() > 0) {
        // The width of the format text, %s included, is subtracted from the width available.
        const int formatWidth = format.empty() ? 0 : window->GetTextExtent(format).x;
        // A width of 0 means the window's own width.
        if (width == 0)
            width = window->GetSize().x;
        bool shortened = false;
        // The first pass inserts a "..." directory at the front, and every pass removes the
        // directory after it. Directories a, b, c become ..., b, c, then ..., c, then ... alone.
        // At that point the loop stops even if the path is still too wide.
        while (window->GetTextExtent(name.GetFullPath()).x > width - formatWidth) {
            if (!shortened) {
                name.InsertDir(0, "...");
                shortened = true;
            }
            if (name.GetDirCount() <= 1)
                break;
            name.RemoveDir(1);
        }
    }
    if (format.empty())
        return name.GetFullPath();
    wxString text = format;
    // Only the first %s is replaced.
    text.Replace("%s", name.GetFullPath(), false);
    return text;
}

wxSizer* CreateOkCancelSizer(wxDialog* dialog, wxSizer* content, bool bottomSpace)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(14);
    // The content stretches vertically, with 20 pixels on its left and right.
    sizer->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT, 20);
    sizer->AddSpacer(12);
    wxStdDialogButtonSizer* buttons = dialog->CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    if (wxButton* ok = buttons->GetAffirmativeButton())
        ok->SetLabel(Translate("OK"));
    if (wxButton* cancel = buttons->GetCancelButton())
        cancel->SetLabel(Translate("Cancel"));
    sizer->Add(buttons, 0, wxEXPAND | wxRIGHT, 8);
    if (bottomSpace)
        sizer->AddSpacer(20);
    return sizer;
}

int GetDialogMargin()
{
    return 20;
}

int GetDialogSpacing()
{
    return 20;
}

bool LoadImageFromBlob(wxImage& image, const unsigned char* blob, wxBitmapType type)
{
    if (!blob)
        return false;
    // The first four bytes hold the image length, least significant byte first, and the image
    // bytes follow. Bytes 10 02 00 00 give 0x210, which is 528.
    const uint32_t length = uint32_t(blob[0]) | uint32_t(blob[1]) << 8 |
                            uint32_t(blob[2]) << 16 | uint32_t(blob[3]) << 24;
    wxMemoryInputStream stream(blob + 4, length);
    return image.LoadFile(stream, type);
}

const wxString& GetEmptyString()
{
    // A function-local static, so a reference can be returned and stays valid.
    static const wxString empty;
    return empty;
}

bool Is64BitBuild()
{
    return sizeof(void*) == 8;
}

} // namespace basalt
