// The entry point: selectors, the globals handle and its handle procedures,
// the memory cap and the message result.
#include <gtest/gtest.h>

#include "support/testhost.h"

using namespace testhost;

namespace {

// Mirrors the plug-in's 32-byte globals record field for field, so the test can read it through
// the handle. Both layouts must change together.
struct Globals {
    int16_t* result;
    FilterRecord* filterRecord;
    uint8_t flag;
    intptr_t word;
};

// The data word holds a Handle, and dereferencing that handle gives the start of the globals
// block.
Globals* GlobalsOf(intptr_t dataWord)
{
    return reinterpret_cast<Globals*>(*reinterpret_cast<Handle>(dataWord));
}

// The about selector never creates globals, with or without a basic suite.
TEST(EntryPoint, AboutMakesNoGlobals)
{
    TestHost host;
    EXPECT_EQ(host.CallAbout(nullptr), 0);
    EXPECT_EQ(host.CallAbout(&host.basic), 0);
    EXPECT_EQ(host.dataWord, 0);
    EXPECT_EQ(host.newHandleCalls, 0);
}

// The first call creates and initialises the handle, and later calls only lock it again. That
// gives 1 + 3 = 4 lock calls and no new handle or dispose.
TEST(EntryPoint, GlobalsHandleIsMadeOnceAndReused)
{
    TestHost host;
    EXPECT_EQ(host.Call(filterSelectorParameters), 0);
    ASSERT_NE(host.dataWord, 0);
    EXPECT_EQ(host.newHandleCalls, 1);
    const intptr_t first = host.dataWord;
    Globals* globals = GlobalsOf(first);
    EXPECT_EQ(globals->flag, 1);
    EXPECT_EQ(globals->word, 0);
    EXPECT_EQ(globals->filterRecord, &host.record);
    // The test-set value survives the following calls, which shows the initialiser runs only for a
    // new handle.
    globals->word = 77;  // the initialiser must not run again

    for (int16_t selector : {filterSelectorPrepare, filterSelectorContinue, filterSelectorFinish})
        EXPECT_EQ(host.Call(selector), 0);
    EXPECT_EQ(host.dataWord, first);
    EXPECT_EQ(host.newHandleCalls, 1);
    EXPECT_EQ(host.lockHandleCalls, 4);
    EXPECT_EQ(GlobalsOf(first)->word, 77);
    EXPECT_EQ(host.disposeHandleCalls, 0);
}

// In each of these handle modes the host's handle procedures are never called. Globals are still
// created on the first call and reused on the second.
TEST(EntryPoint, UnusableHandleProcsFallBackToPlatformHandles)
{
    for (HandleMode mode : {HandleMode::None, HandleMode::Version2, HandleMode::SevenProcs}) {
        TestHost host;
        host.SetHandleMode(mode);
        EXPECT_EQ(host.Call(filterSelectorPrepare), 0);
        ASSERT_NE(host.dataWord, 0);
        const intptr_t first = host.dataWord;
        EXPECT_EQ(GlobalsOf(first)->flag, 1);
        EXPECT_EQ(host.Call(filterSelectorPrepare), 0);
        EXPECT_EQ(host.dataWord, first);
        EXPECT_EQ(host.newHandleCalls, 0);
        EXPECT_EQ(host.lockHandleCalls, 0);
    }
}

// A handle that cannot be locked is disposed and -108 is returned. The data word stays 0, and the
// maxSpace cap never runs.
TEST(EntryPoint, GlobalsThatCannotBeMadeGiveNoMemory)
{
    TestHost host;
    host.procs.lockProc = [](Handle, unsigned char) -> Ptr { return nullptr; };
    EXPECT_EQ(host.Call(filterSelectorPrepare), -108);
    EXPECT_EQ(host.dataWord, 0);
    EXPECT_EQ(host.disposeHandleCalls, 1);  // the handle that could not be locked
    EXPECT_EQ(host.record.maxSpace, 0x100000);

    // A null from the host's new-handle procedure also returns -108 and stores nothing.
    host.procs.newProc = [](int32_t) -> Handle { return nullptr; };
    EXPECT_EQ(host.Call(filterSelectorStart), -108);
    EXPECT_EQ(host.dataWord, 0);
}

// Prepare only lowers maxSpace to 0x80000. Values at or below the cap, including 0 and -1, are
// left as they are.
TEST(EntryPoint, PrepareCapsMaxSpace)
{
    const struct { int32_t given, expected; } cases[] = {
        {0x80001, 0x80000}, {0x80000, 0x80000}, {0x7FFFF, 0x7FFFF}, {0x7FFFFFFF, 0x80000}, {0, 0}, {-1, -1}};
    for (const auto& c : cases) {
        TestHost host;
        host.record.maxSpace = c.given;
        EXPECT_EQ(host.Call(filterSelectorPrepare), 0);
        EXPECT_EQ(host.record.maxSpace, c.expected) << c.given;
    }
}

// Only the prepare selector caps maxSpace.
TEST(EntryPoint, OtherSelectorsLeaveMaxSpace)
{
    TestHost host;
    host.record.maxSpace = 0x80001;
    EXPECT_EQ(host.Call(filterSelectorParameters), 0);
    EXPECT_EQ(host.record.maxSpace, 0x80001);
}

TEST(EntryPoint, MessageDuringStartGivesShowMessageResult)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
    // Makes the host fail when it advances state, so fetching the output pixels fails.
    host.advanceStateError = -1;
    uint8_t rows[12] = {};
    struct {
        int32_t version, top, left, bottom, right;
        const uint8_t* rows;
        int32_t rowBytes;
        int32_t format[3];
    } pwim{1, 0, 0, 1, 4, rows, 12, {1, 0, 0}};
    Descriptor request;
    request.PutEnum(Code("Cmd "), Code("TCmd"), Code("Pwim"));
    request.PutRecord(Code("Pwim"), pwim);
    // Because the error string is not empty after Start, the result becomes -30904 and the host
    // shows the message.
    EXPECT_EQ(host.Start(request), -30904);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.errorString + 1), host.errorString[0]),
              "output pixels could not be retrieved");
    EXPECT_EQ(host.errorString[host.errorString[0] + 1], 0);
}

// Start zeroes all three rectangles, here in their 16-bit fields, even for a request that does
// nothing.
TEST(EntryPoint, StartClearsTheFilterRectangles)
{
    TestHost host;
    host.record.inRect = Rect16{1, 2, 3, 4};
    host.record.outRect = Rect16{1, 2, 3, 4};
    host.record.maskRect = Rect16{1, 2, 3, 4};
    Descriptor request;
    EXPECT_EQ(host.Start(request), 0);
    for (const Rect16& r : {host.record.inRect, host.record.outRect, host.record.maskRect})
        EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
}

// In big-document mode the plug-in sets the 32-bit flag and clears the 32-bit input rectangle,
// while the 16-bit input rectangle keeps bottom 3.
TEST(EntryPoint, BigDocumentRectanglesUse32BitFields)
{
    TestHost host;
    host.UseBigDocument(true);
    host.big.inRect32 = VRect{5, 6, 7, 8};
    host.record.inRect = Rect16{1, 2, 3, 4};
    Descriptor request;
    EXPECT_EQ(host.Start(request), 0);
    EXPECT_EQ(host.big.PluginUsing32BitCoordinates, 1);
    EXPECT_EQ(host.big.inRect32.bottom, 0);
    EXPECT_EQ(host.record.inRect.bottom, 3);
}

// A record without descriptor parameters makes Start return the parameter error.
TEST(EntryPoint, MissingDescriptorParametersReportParameterError)
{
    TestHost host;
    host.record.descriptorParameters = nullptr;
    EXPECT_EQ(host.Call(filterSelectorStart), -50);
}

}  // namespace
