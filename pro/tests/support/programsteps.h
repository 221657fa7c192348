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
        const WindowFound main = WaitForWindow({"example.jpg", "batch.txb"});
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

// Options > Preferences... by the menus' keys: the menu bar's first menu
// opened by a click, Right to the fourth (File, Edit, Batch, Options), Up
// to its last item (from no item chosen as from the first). Every move is
// seen on the screen before the next key; an attempt that lost its way
// closes the menus and starts again.
inline bool OpenPreferences()
{
    const WindowFound main = FindWindow({"example.jpg"});
    if (!main.found)
        return false;
    const auto attempt = [&main] {
        for (int i = 0; i < 5 && OpenMenuBarMenuX(main.rect) >= 0; ++i)
            Press(WXK_ESCAPE);
        ClickAt(main.rect.GetTopLeft() + wxPoint(20, 12));
        if (!Within(10000, [&] { return IsMenuOpenBelow(main.rect); }))
            return;
        int x = OpenMenuBarMenuX(main.rect);
        for (int menu = 1; menu < 4; ++menu) {
            Press(WXK_RIGHT);
            if (!Within(10000, [&] { return OpenMenuBarMenuX(main.rect) > x; }))
                return;
            x = OpenMenuBarMenuX(main.rect);
        }
        Press(WXK_UP);
        Press(WXK_RETURN);
    };
    return RepeatUntil("open Options > Preferences...", attempt, [] { return FindWindow({"Preferences"}).found; },
                       90000, 3000);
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
