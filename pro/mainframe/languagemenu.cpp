#include "mainframe/languagemenu.h"

void BuildLanguageMenu(wxMenu*, int, int) {}
