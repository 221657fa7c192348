#pragma once
class wxMenu;

// Inserts the "Languages" submenu at position 0 of the menu; baseId -1: any
// ids; maxCount 0: no limit.
void BuildLanguageMenu(wxMenu* menu, int baseId, int maxCount);
