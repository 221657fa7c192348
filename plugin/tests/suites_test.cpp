// Host suites that cannot be acquired end the command without a reply. The
// plug-in keeps an acquired suite until it is unloaded, so each case here
// must be the first acquisition of its process: ctest runs every test in a
// process of its own.
#include <gtest/gtest.h>

#include "support/testhost.h"

using namespace testhost;

namespace {

TEST(Suites, RefusedDescriptorSuiteLeavesTheRequest)
{
    TestHost host;
    host.refuseDescriptorSuite = true;
    Descriptor request;
    request.PutEnum(Code("Cmd "), Code("TCmd"), Code("Pgdo"));
    const int16_t result = host.Start(request);
    EXPECT_EQ(result, -50);  // the suite error does not fit the 16-bit result
    const Descriptor* left = host.Reply();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->items.count(Code("Rslt")), 0u);
}

TEST(Suites, MissingBasicSuiteEndsTheCommand)
{
    TestHost host;
    host.record.sSPBasic = nullptr;
    Descriptor request;
    EXPECT_EQ(host.Start(request), -50);
    ASSERT_NE(host.Reply(), nullptr);
    EXPECT_TRUE(host.Reply()->items.empty());
}

TEST(Suites, RefusedChannelPortsEndTheRead)
{
    TestHost host;
    host.refuseChannelPorts = true;
    host.SetLayer(plugInModeRGBColor, 8, 3, 2, 2);
    host.SetDocument(plugInModeRGBColor, 8, 2, 2, 3, 0);
    struct {
        int32_t version;
        void* (*allocator)(uint32_t);
        int32_t top, left, bottom, right;
        int16_t first, last;
        void* pixels;
        int32_t rowBytes;
        uint8_t convert;
    } prim{1, TestHost::Allocate, 0, 0, 2, 2, 0, 0, nullptr, 0, 1};
    Descriptor request;
    request.PutEnum(Code("Cmd "), Code("TCmd"), Code("Prim"));
    request.PutRecord(Code("Prim"), prim);
    EXPECT_EQ(host.Start(request), -50);
    EXPECT_EQ(host.Reply()->items.count(Code("Rslt")), 0u);
}

}  // namespace
