// A small raw format for framework tests: a 4-byte signature of the codec's
// choosing, then width, height, pixel-format key and palette count (each a
// little-endian u32), the palette entries (4 bytes each) and packed rows.
// Its encoder offers whatever pixel formats the test gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basalt/pixelformat.h"
#include "imagecodec/formatcodec.h"

namespace fakecodec {

struct FakeCodecSpec {
    std::string name;
    std::string extensions;
    std::string signature;  // 4 bytes
    bool hidden = false;
    bool canWrite = true;
    bool bottomUp = false;
    bool largeImages = true;
    std::vector<basalt::PixelFormat> offered;
};

class FakeCodec : public codec::FormatCodec {
public:
    explicit FakeCodec(FakeCodecSpec spec) : m_spec(std::move(spec)) {}
    bool IsHidden() const override { return m_spec.hidden; }
    basalt::string GetName() const override { return m_spec.name.c_str(); }
    codec::FormatDecoder* CreateDecoder() const override;
    codec::FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override { return m_spec.extensions.c_str(); }
    uint32_t GetTypeCode() const override;
    const FakeCodecSpec& Spec() const { return m_spec; }

private:
    FakeCodecSpec m_spec;
};

// The bytes of a file in the fake format. `rows` holds height packed rows.
std::vector<uint8_t> MakeFakeFile(const std::string& signature, int32_t width, int32_t height,
                                  basalt::PixelFormat format, const std::vector<uint8_t>& rows,
                                  const std::vector<uint32_t>& paletteBgr0 = {});

// Registers stand-ins for the six formats and the hidden in-memory one, in
// the application's order, with the real encoders' pixel-format lists.
void RegisterStandardFakeCodecs();

// Collects what the codec callbacks receive.
struct MessageLog {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
// Installs callbacks that append to the log (and removes them on destruction).
class ScopedMessageLog {
public:
    ScopedMessageLog();
    ~ScopedMessageLog();
    MessageLog& Log();
};

}  // namespace fakecodec
