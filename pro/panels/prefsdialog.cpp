#include "panels/prefsdialog.h"

void ShowPreferencesDialog(wxWindow*) {}
