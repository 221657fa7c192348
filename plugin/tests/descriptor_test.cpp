// The descriptor command protocol: dispatch, records, replies and failures
// of the host's descriptor calls.
#include <gtest/gtest.h>

#include <cstring>

#include "support/requests.h"

using namespace testhost;

namespace {

// A request with no command item gets a reply with exactly one item: Rslt set to NoCd. The
// request's handle is disposed once, and no descriptor is left open.
TEST(Descriptor, NoCommandRepliesOnlyNoCd)
{
    TestHost host;
    Descriptor request;
    request.PutBytes(Code("Prim"), "x", 1);
    EXPECT_EQ(host.Start(request), 0);
    const Descriptor* reply = host.Reply();
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->items.size(), 1u);
    const DescriptorItem& result = reply->items.at(Code("Rslt"));
    EXPECT_TRUE(result.enumerated);
    EXPECT_EQ(result.type, Code("TRsl"));
    EXPECT_EQ(result.value, Code("NoCd"));
    EXPECT_EQ(host.disposeHandleCalls, 1);  // the request's handle
    EXPECT_TRUE(host.liveDescriptors.empty());
}

// An unrecognised command code is answered with a single Rslt item, Unkn.
TEST(Descriptor, UnknownCommandRepliesUnkn)
{
    TestHost host;
    EXPECT_EQ(host.Start(CommandRequest(Code("Zzzz"))), 0);
    ASSERT_NE(host.Reply(), nullptr);
    EXPECT_EQ(host.Reply()->items.size(), 1u);
    EXPECT_EQ(ReplyResult(host), Code("Unkn"));
}

// After one good Prim read, malformed requests answer Bad: an empty item, item lengths the command
// rejects, and a missing item. Each Bad reply carries a record identical to the one from the good
// read, and no allocation is made. The document-info, layer-info and write commands also reject a
// 31-byte record.
TEST(Descriptor, MalformedRecordsAnswerBad)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
    host.SetDocument(plugInModeRGBColor, 8, 4, 4, 3, 0);
    // A good read first, so that the copy the bad replies carry is known.
    ASSERT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 2, 2}, true))), 0);
    ReadImageRequest previous{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &previous));
    const size_t allocations = host.allocations.size();

    const ReadImageRequest prim = PrimRequest({0, 0, 1, 1}, true);
    std::vector<uint8_t> bytes(64, 0);
    std::memcpy(bytes.data(), &prim, sizeof prim);
    for (size_t size : {0u, 55u, 57u}) {
        Descriptor request = CommandRequest(Code("Prim"));
        request.PutBytes(Code("Prim"), bytes.data(), size);
        EXPECT_EQ(host.Start(request), 0);
        EXPECT_EQ(ReplyResult(host), Code("Bad ")) << size;
        ReadImageRequest copy{};
        ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &copy)) << size;
        EXPECT_EQ(std::memcmp(&copy, &previous, sizeof copy), 0) << size;
    }
    // Without any item at all.
    EXPECT_EQ(host.Start(CommandRequest(Code("Prim"))), 0);
    EXPECT_EQ(ReplyResult(host), Code("Bad "));
    EXPECT_EQ(host.allocations.size(), allocations);

    for (int32_t command : {Code("Pgdo"), Code("Pgla"), Code("Pwim")}) {
        Descriptor request = CommandRequest(command);
        request.PutBytes(command, bytes.data(), 31);
        EXPECT_EQ(host.Start(request), 0);
        EXPECT_EQ(ReplyResult(host), Code("Bad "));
    }
}

// A record with version 2 is answered Bad and sent back byte for byte as received, including its
// rowBytes of 1234. The allocator is never called.
TEST(Descriptor, WrongVersionRepliesTheRecordAsSent)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
    ReadImageRequest prim = PrimRequest({0, 0, 1, 1}, false);
    prim.version = 2;
    prim.rowBytes = 1234;
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), prim)), 0);
    EXPECT_EQ(ReplyResult(host), Code("Bad "));
    ReadImageRequest copy{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &copy));
    EXPECT_EQ(std::memcmp(&copy, &prim, sizeof copy), 0);
    EXPECT_TRUE(host.allocations.empty());
}

// Each of these rectangles either has inverted edges or leaves the 4 by 4 image. With and without
// conversion, a read answers Bad before it allocates or sets the input rectangle. A write with the
// same rectangle answers Bad before it sets the output rectangle.
TEST(Descriptor, RectanglesOutsideTheImageAnswerBad)
{
    const VRect cases[] = {
        {2, 0, 1, 4},   // bottom above top
        {0, 3, 4, 1},   // right left of left
        {0, 0, 5, 4},   // below the document
        {0, 0, 4, 5},   // right of the document
        {-1, 0, 2, 2},  // above the document
        {0, -1, 2, 2},
        {0, 0, INT32_MAX, 4},
    };
    for (bool convert : {true, false}) {
        for (const VRect& r : cases) {
            TestHost host;
            host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
            host.SetDocument(plugInModeRGBColor, 8, 4, 4, 3, 0);
            EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest(r, convert))), 0);
            EXPECT_EQ(ReplyResult(host), Code("Bad ")) << r.top << "," << r.left << "," << r.bottom << "," << r.right;
            EXPECT_TRUE(host.allocations.empty());
            EXPECT_TRUE(host.inRects.empty());

            uint8_t rows[64] = {};
            // Fields in order: version 1, the four edges, the rows, and a row stride of 4 bytes.
            WriteImageRequest pwim{1, r.top, r.left, r.bottom, r.right, rows, 4, {}};
            EXPECT_EQ(host.Start(RecordRequest(Code("Pwim"), pwim)), 0);
            EXPECT_EQ(ReplyResult(host), Code("Bad "));
            EXPECT_TRUE(host.outRects.empty());
        }
    }
}

// A 70000 by 70000 request has 4,900,000,000 pixels, which already exceeds 2^32 before the 3
// channels of 4 bytes are counted. It must answer Bad without allocating.
TEST(Descriptor, SizeBeyond32BitsAnswersBad)
{
    TestHost host;
    host.UseBigDocument(true);
    host.record.planes = 3;
    host.document.imageMode = plugInModeRGB96;
    host.document.depth = 32;
    host.big.wholeSize32 = VPoint{70000, 70000};
    host.big.imageSize32 = VPoint{70000, 70000};
    host.SetDocument(plugInModeRGB96, 32, 1, 1, 3, 0);  // channel list only
    // The whole size is set again after SetDocument, so the request is judged against 70000 by
    // 70000.
    host.big.wholeSize32 = VPoint{70000, 70000};
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 70000, 70000}, true))), 0);
    EXPECT_EQ(ReplyResult(host), Code("Bad "));
    EXPECT_TRUE(host.allocations.empty());
}

// A read the plug-in cannot serve answers Bad instead of returning an empty result.
TEST(Descriptor, ReadsThatCannotBeServedAnswerBad)
{
    {
        // No layout for the document: nothing is read into a zero-byte block.
        TestHost host;
        // A multichannel document has no pixel layout here, so nothing is read or allocated.
        host.SetLayer(plugInModeMultichannel, 8, 3, 4, 4);
        host.SetDocument(plugInModeMultichannel, 8, 4, 4, 3, 0);
        EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 2, 2}, true))), 0);
        EXPECT_EQ(ReplyResult(host), Code("Bad "));
        EXPECT_TRUE(host.allocations.empty());
    }
    for (bool convert : {true, false}) {
        // No allocator to call.
        TestHost host;
        host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
        host.SetDocument(plugInModeRGBColor, 8, 4, 4, 3, 0);
        ReadImageRequest prim = PrimRequest({0, 0, 2, 2}, convert);
        // With no allocator the read answers Bad, not OK with no pixels, in both conversion modes.
        prim.allocator = nullptr;
        EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), prim)), 0);
        EXPECT_EQ(ReplyResult(host), Code("Bad "));
    }
}

// The document-info command fills only the outputs whose pointers are set.
TEST(Descriptor, DocumentInfoPointers)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 7, 5);
    host.SetDocument(plugInModeRGBColor, 8, 9, 6, 3, 0);

    DocumentInfoRequest request{};
    request.version = 1;
    // With no output pointers it still answers OK with a single item.
    EXPECT_EQ(host.Start(RecordRequest(Code("Pgdo"), request)), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    EXPECT_EQ(host.Reply()->items.size(), 1u);

    PluginImageInfo info{};
    int32_t size[2] = {-1, -1};
    request.info = &info;
    EXPECT_EQ(host.Start(RecordRequest(Code("Pgdo"), request)), 0);
    EXPECT_EQ(info.width, 9);
    EXPECT_EQ(info.height, 6);
    // The resolutions come back as 16.16 fixed point: 72 and 96 dots per inch are 72 << 16 and 96
    // << 16.
    EXPECT_EQ(info.hRes, 72 << 16);
    EXPECT_EQ(info.vRes, 96 << 16);
    EXPECT_EQ(info.bitsPerChannel, 8);
    // The size array is not written while the wholeSize pointer is null.
    EXPECT_EQ(size[0], -1);

    request.wholeSize = size;
    EXPECT_EQ(host.Start(RecordRequest(Code("Pgdo"), request)), 0);
    EXPECT_EQ(size[0], 9);
    EXPECT_EQ(size[1], 6);
}

// When any of these host calls fails with -1729, the command ends with that error and no Rslt
// item, and every descriptor it made is freed. When AsHandle fails, the reply is not inspected.
TEST(Descriptor, HostErrorsEndTheCommandWithoutReply)
{
    for (const char* call : {"HandleToDescriptor", "HasKey", "GetEnumerated", "Make", "PutEnumerated", "AsHandle"}) {
        TestHost host;
        host.failures[call] = -1729;
        const Descriptor request = CommandRequest(Code("Pgdo"));
        EXPECT_EQ(host.Start(request), -1729) << call;
        EXPECT_TRUE(host.liveDescriptors.empty()) << call;
        if (std::string(call) != "AsHandle") {
            ASSERT_NE(host.Reply(), nullptr) << call;
            EXPECT_EQ(host.Reply()->items.count(Code("Rslt")), 0u) << call;
        }
    }
}

// A failure while the pixel record is put into the reply ends the command with that host error,
// not with a Bad answer.
TEST(Descriptor, PutDataFailureEndsTheCommand)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 2, 2);
    host.failures["PutData"] = -1730;
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 1, 1}, false))), -1730);
    EXPECT_EQ(host.Reply()->items.count(Code("Rslt")), 0u);
}

// Failures while the request's record is read are not propagated: Start still returns 0, and the
// command answers Bad.
TEST(Descriptor, RecordReadErrorsAnswerBad)
{
    for (const char* call : {"GetDataLength", "GetData"}) {
        TestHost host;
        host.SetLayer(plugInModeRGBColor, 8, 3, 2, 2);
        host.failures[call] = -1731;
        EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 1, 1}, false))), 0) << call;
        EXPECT_EQ(ReplyResult(host), Code("Bad ")) << call;
    }
}

}  // namespace
