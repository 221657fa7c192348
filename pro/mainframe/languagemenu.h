#pragma once
class wxMenu;

// Inserts the "Languages" submenu at position 0 of the menu: one radio item
// per interface language in its own name, the running one checked. A
// choice is stored for the next start; the running interface keeps its
// language. Built once while the submenu lives. baseId -1: new ids;
// maxCount 0: no limit.
void BuildLanguageMenu(wxMenu* menu, int baseId, int maxCount);
