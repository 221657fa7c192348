// How long reading a batch file takes: one with many items (100,000 unless
// a count is given), and one with a single 60 MB line, which must be read
// as a damaged line. Times are printed; the batch's size should make them
// grow no faster than the file does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "batchfile.h"

namespace {

double SecondsToRead(const std::string& path, BatchFileFormat& file)
{
    const auto start = std::chrono::steady_clock::now();
    file.Read(wxString::FromUTF8(path));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ItemsText(size_t count)
{
    std::string text = "Version=1.1\nPathFormat=unix\n";
    for (size_t i = 0; i < count; ++i)
        text += "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"/photos/p" + std::to_string(i) +
                ".jpg\" -w 200 -wu % -h 200 -hu % -m lattix -o \"/out/p" + std::to_string(i) + ".png\"\n";
    text += "[Settings]\nOutput Folder=/out\n";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-batchread-bench";
    std::filesystem::create_directories(folder);

    const std::string many = (folder / "many.txb").string();
    WriteFile(many, ItemsText(count));
    BatchFileFormat file;
    const double manySeconds = SecondsToRead(many, file);
    std::printf("%zu items (%ju bytes): %.3f s, %zu items read\n", count,
                std::uintmax_t(std::filesystem::file_size(many)), manySeconds, file.items.size());

    const std::string longLine = (folder / "longline.txb").string();
    WriteFile(longLine, ItemsText(2) + "[Items/Item7]\nCmd=" + std::string(60 * 1000 * 1000, 'x') + "\n");
    const double lineSeconds = SecondsToRead(longLine, file);
    std::printf("one 60 MB line: %.3f s, damaged lines %s, %zu items read\n", lineSeconds,
                file.damagedLines ? "yes" : "no", file.items.size());
    std::filesystem::remove_all(folder);
    return 0;
}
