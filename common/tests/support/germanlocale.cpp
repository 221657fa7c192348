/*
 * Switches LC_NUMERIC to a German locale. It tries installed locale names first, and otherwise
 * compiles one with localedef into a temporary folder that LOCPATH then points setlocale at.
 */
#include "support/germanlocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

bool TrySetGerman()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    }
    return false;
}

std::string g_privateFolder;

void RemovePrivateFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_privateFolder, ignored);
}

bool CompilePrivateGermanLocale()
{
    char folder[] = "/tmp/tarvex-locale-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    g_privateFolder = folder;
    // Registered before localedef runs, so the folder is removed at exit even when compiling
    // fails.
    std::atexit(RemovePrivateFolder);
    const std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder +
                                "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", folder, 1);
    return true;
}

} // namespace

bool UseGermanNumbers()
{
    if (TrySetGerman())
        return true;
    // The static compiles at most once per process; later calls only retry the names.
    static const bool compiled = CompilePrivateGermanLocale();
    return compiled && TrySetGerman();
}

void RestoreCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}
