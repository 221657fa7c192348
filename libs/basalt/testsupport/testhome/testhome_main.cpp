// Entry of every test program that needs no display: the tests run in a
// home folder of the program's own.

#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/strconv.h>

#include "testhome/privatehome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // File names convert as the program's toolkit start on GTK sets them:
    // UTF-8, with each byte that is no UTF-8 carried as a private-use
    // character, so that every name on disk has a text.
    static wxConvBrokenFileNames fileNames(wxString::FromAscii("UTF-8"));
    wxConvFileName = &fileNames;
    testhome::PrivateHome home;
    return RUN_ALL_TESTS();
}
