#pragma once
// The menu of the "Resize Profiles..." button: the stored profiles, which
// give every selected job their size and method, then "Add Resize
// Profile..." and "Manage Resize Profiles...".

class wxButton;
class wxCommandEvent;
class wxMenu;

// The button whose clicks open the menu (set when the method panel is made).
void SetResizeProfilesButton(wxButton* button);

// Loads the profiles and builds the menu (the caller owns it).
wxMenu* BuildResizeProfileMenu();
void OnResizeProfilesButton(wxCommandEvent& event);
void OnResizeProfileMenu(wxCommandEvent& event);

// The menu's three actions.
void AddResizeProfile();
void ApplyResizeProfile(int position);
void ShowManageResizeProfiles();
