#pragma once
// Photos made once per test program: PNG with the least compression, so
// that making them takes a moment while the program's decoder still reads
// every byte. Header only (see realframe.h).
#include <string>

#include <wx/filename.h>

#include "support/outsidedriver.h"
#include "testhome/tempfolder.h"

namespace outside {

class MadePhotos {
public:
    std::string Get(int width, int height)
    {
        const std::string path = m_folder / (std::to_string(width) + "x" + std::to_string(height) + ".png");
        if (!wxFileName::FileExists(path))
            Capture("/usr/bin/python3 -c '" + std::string(kMaker) + "' " + std::to_string(width) + " " +
                    std::to_string(height) + " \"" + path + "\"");
        return path;
    }

private:
    static constexpr const char* kMaker =
        "import struct, sys, zlib\n"
        "w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]\n"
        "row = bytes([0]) + bytes((x * 7 + x // 97) & 255 for x in range(w * 3))\n"
        "z = zlib.compressobj(1)\n"
        "data = b\"\".join(z.compress(row) for _ in range(h)) + z.flush()\n"
        "def chunk(kind, body):\n"
        "    return struct.pack(\">I\", len(body)) + kind + body + struct.pack(\">I\", zlib.crc32(kind + body))\n"
        "open(path, \"wb\").write(b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, h, 8, 2, 0, 0, 0))"
        " + chunk(b\"IDAT\", data) + chunk(b\"IEND\", b\"\"))\n";
    const testhome::TempDir m_folder{"tarvexphotos"};
};

inline MadePhotos& Photos()
{
    static MadePhotos photos;
    return photos;
}

// A photo of 15360 x 9600 pixels, as large as a camera's panorama. How long
// it takes to open is the machine's: a state that lasts only while it
// opens reads it slowly (slowio.h).
inline std::string LargePhoto() { return Photos().Get(15360, 9600); }
inline std::string MediumPhoto() { return Photos().Get(1600, 1200); }

} // namespace outside
