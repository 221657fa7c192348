#pragma once
// The View menu's "Toolbar" item and its setting "ViewToolbar": the toolbar
// mode 0 (hidden) or 1 to 3 (shown), stored negated.
class wxMenu;

// The mode a stored value gives; absent reads as 1, which shows the toolbar
// (mode 2) at the first start.
int DecodeToolbarMode(bool present, int stored);
int ReadToolbarMode();
// Modes 0 to 3 are written as -mode; others are ignored.
void StoreToolbarMode(int mode);

// Appends the checked-when-shown "Toolbar" item to the menu and connects it;
// 0 when the toolbar is hidden, else 16, 32 or 64 for modes 1 to 3.
int AddToolbarMenuItem(wxMenu* menu);
