/*
 * Reads a whole file in binary mode into a string by streaming its buffer, with no line handling.
 */
#include "support/config_home.h"

#include <fstream>
#include <sstream>

namespace basalt::test {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace basalt::test
