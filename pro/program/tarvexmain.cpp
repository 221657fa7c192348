// The program's entry: its arguments are kept as the system gave them, then
// the toolkit creates the application object and runs its start-up and
// event loop.
#include <vector>

#include <wx/app.h>

#include "app/commandline.h"
#include "app/lattixapp.h"

wxIMPLEMENT_APP_NO_MAIN(Txp2App);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    std::vector<wchar_t*> toolkitArgs = KeepSystemArguments(argc, argv);
    int toolkitCount = int(toolkitArgs.size()) - 1;
    return wxEntry(toolkitCount, toolkitArgs.data());
}
