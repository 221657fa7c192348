#pragma once
// Steps that bring the running program (driven from outside, see
// outsidedriver.h) to a state: each repeats its action until the state
// shows, bounded, and fails by its name. Header only (see realframe.h).
#include <functional>
#include <string>
#include <vector>

#include "support/measuredplaces.h"
#include "support/outsidedriver.h"

namespace outside {

// A step towards a state; false when the state did not come.
using Reach = std::function<bool()>;

inline const std::string kWizard = "GPU Speed Optimization";

// The main window's titles once start-up is done: the example photo's, or
// the batch's when one was open.
inline const std::vector<std::string> kMainWindowTitles = {"example.jpg", "batch.txb"};

// The main window once start-up has opened the example photo.
inline bool StartedWithExample() { return Await("start with the example photo", {"example.jpg"}); }

// Some time after the first step: for states the program shows nowhere
// (a photo part read).
inline Reach After(int milliseconds, Reach first = [] { return true; })
{
    return [milliseconds, first] {
        const bool reached = first();
        wxMilliSleep(milliseconds);
        return reached;
    };
}

inline Reach ThenAwait(Reach first, std::string title)
{
    return [first, title] { return first() && Await("wait for " + title, {title}); };
}

// File > Recent Images > the newest photo, by the menus' keys once the
// menu is open.
inline bool ChooseNewestRecentImage()
{
    const WindowFound main = FindWindow({"example.jpg"});
    if (!main.found)
        return false;
    if (!RepeatUntil("open the File menu", [&] { ClickAt(main.rect.GetTopLeft() + wxPoint(20, 12)); },
                     [&] { return IsMenuOpenBelow(main.rect); }))
        return false;
    // Open, Save As, Open Example Image, Recent Images; its submenu starts
    // with Clear Menu.
    for (int i = 0; i < 4; ++i)
        Press(WXK_DOWN);
    Press(WXK_RIGHT);
    Press(WXK_DOWN);
    Press(WXK_RETURN);
    return true;
}

// A command of the main window by its shortcut, until the dialog it shows
// is up.
inline Reach Shortcut(int key, int modifiers, std::string title)
{
    return [key, modifiers, title] {
        const WindowFound main = WaitForWindow(kMainWindowTitles);
        return main.found &&
               RepeatUntil("show " + title, [&] { FocusWindow(main.rect); Press(key, modifiers); },
                           [&] { return FindWindow({title}).found; }) &&
               Await("wait for " + title, {title});
    };
}

// A button of a dialog by its mnemonic.
inline Reach DialogKey(Reach first, std::string dialog, int key, std::vector<std::string> shown)
{
    return [first, dialog, key, shown] {
        if (!first())
            return false;
        const WindowFound window = FindWindow({dialog});
        return RepeatUntil("in " + dialog + " press " + std::string(1, char(key)),
                           [&] { FocusWindow(window.rect); Press(key, key < 128 ? wxMOD_ALT : wxMOD_NONE); },
                           [&] { return FindWindow(shown).found; }) &&
               Await("wait for " + shown[0], shown);
    };
}

// A pop-up menu of the main window by a click on its button, until it is
// open: the button lies at offset from the window's top-left corner.
inline Reach OpenMenuAt(wxPoint MeasuredPlaces::*button)
{
    return [button] {
        if (!StartedWithExample())
            return false;
        const wxPoint at = FindWindow({"example.jpg"}).rect.GetTopLeft() + Places().*button;
        return RepeatUntil("open the menu at " + std::to_string(at.x) + "," + std::to_string(at.y),
                           [&] { ClickAt(at); }, [&] { return IsPopupMenuOpenAt(at); });
    };
}

// The menu bar's menu at index (File 0, Edit 1, Batch 2, Options 3) open:
// the first opened by a click, Right to the others. Every move is seen on
// the screen before the next key; false when one was not.
inline bool OpenMenuBarMenu(const wxRect& main, int index)
{
    for (int i = 0; i < 5 && OpenMenuBarMenuX(main) >= 0; ++i)
        Press(WXK_ESCAPE);
    ClickAt(main.GetTopLeft() + wxPoint(20, 12));
    if (!Within(10000, [&] { return IsMenuOpenBelow(main); }))
        return false;
    int x = OpenMenuBarMenuX(main);
    for (int menu = 0; menu < index; ++menu) {
        Press(WXK_RIGHT);
        if (!Within(10000, [&] { return OpenMenuBarMenuX(main) > x; }))
            return false;
        x = OpenMenuBarMenuX(main);
    }
    return true;
}

// An item of the menu bar's menu at index, chosen by the keys once the menu
// is open, until the window titled shown is up. An attempt that lost its
// way closes the menus and starts again.
inline bool ChooseFromMenuBar(const std::string& step, const std::vector<std::string>& mainTitles, int index,
                              const std::vector<int>& keys, const std::string& shown)
{
    const WindowFound main = FindWindow(mainTitles);
    if (!main.found)
        return false;
    const auto attempt = [&] {
        if (!OpenMenuBarMenu(main.rect, index))
            return;
        for (int key : keys)
            Press(key);
    };
    return RepeatUntil(step, attempt, [&] { return FindWindow({shown}).found; }, 90000, 3000);
}

// An item of the Batch menu, counted from 0 among the items that can be
// chosen, until the window it shows is up. The menu Right opens has no item
// chosen: the first Down chooses the first.
inline Reach BatchMenuItem(int position, std::string shown)
{
    return [position, shown] {
        std::vector<int> keys(position + 1, WXK_DOWN);
        keys.push_back(WXK_RETURN);
        return WaitForWindow(kMainWindowTitles).found &&
               ChooseFromMenuBar("choose " + shown + " in the Batch menu", kMainWindowTitles, 2, keys, shown) &&
               Await("wait for " + shown, {shown});
    };
}

// Options > Preferences...: Up goes to the last item from no item chosen
// as from the first.
inline bool OpenPreferences()
{
    return ChooseFromMenuBar("open Options > Preferences...", {"example.jpg"}, 3, {WXK_UP, WXK_RETURN},
                             "Preferences");
}

// The preferences' Processing tab clicked and its "Run GPU speed
// optimization" pressed, until the optimisation's wizard is up.
inline bool StartOptimisationFromPreferences()
{
    if (!StartedWithExample() || !OpenPreferences() || !Await("the preferences", {"Preferences"}))
        return false;
    const wxRect dialog = FindWindow({"Preferences"}).rect;
    return RepeatUntil(
               "run the optimisation from the Processing tab",
               [&] {
                   ClickAt(dialog.GetTopLeft() + Places().processingTab);
                   wxMilliSleep(300);
                   ShootScreen("preferences_processing");
                   Press(Places().optimiseKey, wxMOD_ALT);
               },
               [] { return FindWindow({kWizard}).found; }) &&
           Await("the optimisation's question", {kWizard}) &&
           (guitest::SaveShot(SteadyScreen(), "preferences_optimisation"), true);
}

// The optimisation's question answered Yes and its run started: it is
// under way once the wizard shows the running page and stays up.
inline bool RunTheOptimisation()
{
    if (!Await("the optimisation's question", {kWizard}) || !PressForNextPage(kWizard, 'Y') ||
        !PressForNextPage(kWizard, 'S'))
        return false;
    wxMilliSleep(1500);
    return Await("the optimisation running", {kWizard});
}

// The run's Cancel, until the wizard has closed; then the preferences'
// Cancel, until they have closed (Escape presses a dialog's Cancel). A
// cancel waits for the measurement under way: the key is given again only
// after a while.
inline bool CancelTheRunAndThePreferences()
{
    const WindowFound wizard = FindWindow({kWizard});
    if (!wizard.found)
        return false;
    if (!RepeatUntil("cancel the run", [&] { FocusWindow(wizard.rect); Press(WXK_ESCAPE); },
                     [] { return !FindWindow({kWizard}).found; }, 90000, 15000))
        return false;
    const WindowFound preferences = FindWindow({"Preferences"});
    return preferences.found &&
           RepeatUntil("cancel the preferences", [&] { FocusWindow(preferences.rect); Press(WXK_ESCAPE); },
                       [] { return !FindWindow({"Preferences"}).found; }) &&
           Await("back in the main window", {"example.jpg"});
}

} // namespace outside
