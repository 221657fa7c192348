// The program's entry: the toolkit creates the application object and runs
// its start-up and event loop.
#include <wx/app.h>

#include "app/lattixapp.h"

wxIMPLEMENT_APP(Txp2App);
