/*
 * Runs table-driven header checks. Each case gets its own ScopedMessageLog, so one case's errors
 * never reach the next. Signature cases compare ReadHeaderOnly's result and either the single
 * expected error or none. Refusal cases need a full Decode to fail with exactly one named error.
 */
#include "signature_probe.h"

#include <gtest/gtest.h>

#include "codec_roundtrip.h"
#include "fake_codec.h"
#include "imagecodec/imageinfo.h"

namespace roundtrip {

void ExpectSignatureCases(const codec::FormatCodec& format, const std::vector<SignatureCase>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const SignatureCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        fakecodec::ScopedMessageLog log;
        codec::ImageInfo info;
        EXPECT_EQ(ReadHeaderOnly(format, c.bytes, codec::kHeaderSignature, info), c.ok);
        if (c.message) {
            // ASSERT ends the test on a wrong count before errors[0] could be read out of range.
            ASSERT_EQ(log.Log().errors.size(), 1u);
            EXPECT_EQ(log.Log().errors[0], c.message);
        } else {
            EXPECT_TRUE(log.Log().errors.empty());
        }
    }
}

void ExpectRefusals(const codec::FormatCodec& format, const std::vector<RefusalCase>& cases)
{
    for (const RefusalCase& c : cases) {
        fakecodec::ScopedMessageLog log;
        EXPECT_FALSE(Decode(format, c.bytes).opened) << c.what;
        ASSERT_EQ(log.Log().errors.size(), 1u) << c.what;
        EXPECT_EQ(log.Log().errors[0], c.message) << c.what;
    }
}

}  // namespace roundtrip
