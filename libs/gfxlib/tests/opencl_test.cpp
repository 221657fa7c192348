// The OpenCL layer: device choice and sharing against a stand-in driver, and
// the real runtime when the machine has one.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfxlib/openclcontext.h"
#include "gfxlib/openclnetwork.h"

namespace gfx::test {
namespace {

// A stand-in driver: platforms with their devices, answered from tables.
struct FakeDevice {
    // Returned for CL_DEVICE_NAME unless nameFails is set, in which case that query answers
    // CL_INVALID_VALUE.
    std::string name;
    // Defaults to a GPU. Cases mark processors by setting CL_DEVICE_TYPE_CPU.
    cl_device_type type = CL_DEVICE_TYPE_GPU;
    bool nameFails = false;
};
struct FakePlatform {
    std::string name;
    std::vector<FakeDevice> devices;
};
// Global state that every fake entry point reads and updates. Install resets it for each case, so
// the counters start at zero.
struct FakeDriver {
    std::vector<FakePlatform> platforms;
    // When set, the platform query raises SIGSEGV, which exercises the library's crash detection.
    bool crash = false;
    // The tests compare these counters to check that each opened context and queue is released
    // again.
    int contextsCreated = 0;
    int contextsReleased = 0;
    int queuesReleased = 0;
    // Device limits and the program's fate, for the network's set-up.
    size_t workItems = 1024;
    // Returned for every kernel's work-group size query.
    size_t kernelGroup = 1024;
    // Returned by the build call, so a case can make program building fail.
    cl_int buildResult = CL_SUCCESS;
    int liveObjects = 0;  // buffers, programs and kernels
};
FakeDriver g_driver;

// Ids are 1-based indices: platform p is p + 1, device (p, d) is
// (p + 1) * 1000 + d + 1.
template <typename T>
T Id(size_t value)
{
    // Handles are plain integers cast to the OpenCL handle types. They are never dereferenced,
    // only decoded again by Value.
    return reinterpret_cast<T>(value);
}
size_t Value(const void* id)
{
    return reinterpret_cast<size_t>(id);
}

cl_int CL_API_CALL FakeGetPlatformIDs(cl_uint count, cl_platform_id* ids, cl_uint* found)
{
    // raise delivers the signal synchronously, so the crash happens inside this call.
    if (g_driver.crash)
        raise(SIGSEGV);
    // Follows the two-call pattern: a caller may ask only for the count, then pass an array, and
    // at most count ids are written.
    if (found)
        *found = static_cast<cl_uint>(g_driver.platforms.size());
    for (cl_uint p = 0; ids && p < count && p < g_driver.platforms.size(); ++p)
        ids[p] = Id<cl_platform_id>(p + 1);
    return CL_SUCCESS;
}

cl_int CL_API_CALL FakeGetPlatformInfo(cl_platform_id id, cl_platform_info, size_t size, void* value, size_t*)
{
    // Answers with the platform name whatever kind of info is asked for.
    const std::string& name = g_driver.platforms[Value(id) - 1].name;
    std::strncpy(static_cast<char*>(value), name.c_str(), size);
    return CL_SUCCESS;
}

cl_int CL_API_CALL FakeGetDeviceIDs(cl_platform_id id, cl_device_type, cl_uint count, cl_device_id* ids,
                                    cl_uint* found)
{
    const size_t p = Value(id) - 1;
    const auto& devices = g_driver.platforms[p].devices;
    // A platform with no devices answers CL_DEVICE_NOT_FOUND, and the chooser must skip such a
    // platform rather than give up.
    if (devices.empty())
        return CL_DEVICE_NOT_FOUND;
    if (found)
        *found = static_cast<cl_uint>(devices.size());
    for (cl_uint d = 0; ids && d < count && d < devices.size(); ++d)
        ids[d] = Id<cl_device_id>((p + 1) * 1000 + d + 1);
    return CL_SUCCESS;
}

const FakeDevice& DeviceOf(cl_device_id id)
{
    // Decodes 1002 as platform 1002 / 1000 - 1 = 0 and device 1002 % 1000 - 1 = 1. This holds
    // while a platform has fewer than 1000 devices.
    return g_driver.platforms[Value(id) / 1000 - 1].devices[Value(id) % 1000 - 1];
}

cl_int CL_API_CALL FakeGetDeviceInfo(cl_device_id id, cl_device_info what, size_t size, void* value, size_t* got)
{
    const FakeDevice& device = DeviceOf(id);
    if (what == CL_DEVICE_NAME) {
        if (device.nameFails)
            return CL_INVALID_VALUE;
        std::strncpy(static_cast<char*>(value), device.name.c_str(), size);
        return CL_SUCCESS;
    }
    // Copies a fixed-size value, refusing a buffer smaller than it and reporting the size when
    // asked.
    auto answer = [&](auto v) {
        if (size < sizeof v)
            return CL_INVALID_VALUE;
        std::memcpy(value, &v, sizeof v);
        if (got)
            *got = sizeof v;
        return CL_SUCCESS;
    };
    switch (what) {
    case CL_DEVICE_TYPE:
        return answer(device.type);
    case CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS:
        // One dimension, so the work-item size list holds only workItems.
        return answer(cl_uint(1));
    case CL_DEVICE_MAX_WORK_ITEM_SIZES:
        return answer(g_driver.workItems);
    case CL_DEVICE_LOCAL_MEM_SIZE:
        // Fixed limits: 32 KiB of local memory, 1 GiB of global memory and work groups of up to
        // 1024 items.
        return answer(cl_ulong(32768));
    case CL_DEVICE_GLOBAL_MEM_SIZE:
        return answer(cl_ulong(1) << 30);
    case CL_DEVICE_MAX_WORK_GROUP_SIZE:
        return answer(size_t(1024));
    default:
        // Any other query fails, so the code under test must cope with it or not ask.
        return CL_INVALID_VALUE;
    }
}

cl_context CL_API_CALL FakeCreateContext(const cl_context_properties*, cl_uint, const cl_device_id* devices,
                                         void(CL_CALLBACK*)(const char*, const void*, size_t, void*), void*,
                                         cl_int* error)
{
    *error = CL_SUCCESS;
    ++g_driver.contextsCreated;
    // A context is the device id plus 500000 and a queue is the context plus 500000, so for the
    // small ids used here the three kinds of handle never collide.
    return Id<cl_context>(Value(devices[0]) + 500000);
}

cl_command_queue CL_API_CALL FakeCreateCommandQueue(cl_context context, cl_device_id, cl_command_queue_properties,
                                                    cl_int* error)
{
    *error = CL_SUCCESS;
    return Id<cl_command_queue>(Value(context) + 500000);
}

cl_int CL_API_CALL FakeReleaseContext(cl_context)
{
    // Only counts; nothing is freed.
    ++g_driver.contextsReleased;
    return CL_SUCCESS;
}

cl_int CL_API_CALL FakeReleaseCommandQueue(cl_command_queue)
{
    ++g_driver.queuesReleased;
    return CL_SUCCESS;
}

// Every object the network creates is a distinct address; the count tells
// whether all were released.
template <typename T>
T NewObject(cl_int* error)
{
    // The error pointer may be null, so it is written only when given.
    if (error)
        *error = CL_SUCCESS;
    ++g_driver.liveObjects;
    // A fresh one-byte allocation gives each buffer, program and kernel a distinct address.
    // ReleaseObject frees it and lowers the count, so any count other than zero means creations
    // and releases did not match.
    return reinterpret_cast<T>(new char);
}
cl_int ReleaseObject(void* object)
{
    --g_driver.liveObjects;
    delete static_cast<char*>(object);
    return CL_SUCCESS;
}

cl_mem CL_API_CALL FakeCreateBuffer(cl_context, cl_mem_flags, size_t, void*, cl_int* error)
{
    return NewObject<cl_mem>(error);
}
cl_int CL_API_CALL FakeReleaseMemObject(cl_mem m)
{
    return ReleaseObject(m);
}
cl_program CL_API_CALL FakeCreateProgram(cl_context, cl_uint, const char**, const size_t*, cl_int* error)
{
    return NewObject<cl_program>(error);
}
cl_int CL_API_CALL FakeReleaseProgram(cl_program p)
{
    return ReleaseObject(p);
}
cl_int CL_API_CALL FakeBuildProgram(cl_program, cl_uint, const cl_device_id*, const char*,
                                    void(CL_CALLBACK*)(cl_program, void*), void*)
{
    return g_driver.buildResult;
}
cl_int CL_API_CALL FakeBuildInfo(cl_program, cl_device_id, cl_program_build_info, size_t size, void* value, size_t*)
{
    // Writes an empty build log whenever a buffer is given.
    if (size > 0)
        static_cast<char*>(value)[0] = 0;
    return CL_SUCCESS;
}
cl_int CL_API_CALL FakeUnloadCompiler()
{
    return CL_SUCCESS;
}
cl_kernel CL_API_CALL FakeCreateKernel(cl_program, const char*, cl_int* error)
{
    return NewObject<cl_kernel>(error);
}
cl_int CL_API_CALL FakeReleaseKernel(cl_kernel k)
{
    return ReleaseObject(k);
}
cl_int CL_API_CALL FakeKernelGroup(cl_kernel, cl_device_id, cl_kernel_work_group_info, size_t, void* value,
                                   size_t* got)
{
    // Ignores the kind of query and always answers with kernelGroup.
    std::memcpy(value, &g_driver.kernelGroup, sizeof(size_t));
    if (got)
        *got = sizeof(size_t);
    return CL_SUCCESS;
}
cl_int CL_API_CALL FakeWrite(cl_command_queue, cl_mem, cl_bool, size_t, size_t, const void*, cl_uint,
                             const cl_event*, cl_event*)
{
    // Writes succeed without moving any data; the set-up cases only check limits and object
    // lifetimes.
    return CL_SUCCESS;
}

// Fills the function table the library calls, pointing each entry at one of the fakes above.
OpenCLApi FakeApi()
{
    OpenCLApi api;
    api.GetPlatformIDs = FakeGetPlatformIDs;
    api.GetPlatformInfo = FakeGetPlatformInfo;
    api.GetDeviceIDs = FakeGetDeviceIDs;
    api.GetDeviceInfo = FakeGetDeviceInfo;
    api.CreateContext = FakeCreateContext;
    api.CreateCommandQueue = FakeCreateCommandQueue;
    api.ReleaseContext = FakeReleaseContext;
    api.ReleaseCommandQueue = FakeReleaseCommandQueue;
    api.CreateBuffer = FakeCreateBuffer;
    api.ReleaseMemObject = FakeReleaseMemObject;
    api.CreateProgramWithSource = FakeCreateProgram;
    api.ReleaseProgram = FakeReleaseProgram;
    api.BuildProgram = FakeBuildProgram;
    api.GetProgramBuildInfo = FakeBuildInfo;
    api.UnloadCompiler = FakeUnloadCompiler;
    api.CreateKernel = FakeCreateKernel;
    api.ReleaseKernel = FakeReleaseKernel;
    api.GetKernelWorkGroupInfo = FakeKernelGroup;
    api.EnqueueWriteBuffer = FakeWrite;
    return api;
}

class FakeDriverTest : public ::testing::Test {
protected:
    void Install(std::vector<FakePlatform> platforms)
    {
        // Resets the whole driver, counters included, before each case.
        g_driver = FakeDriver();
        g_driver.platforms = std::move(platforms);
        const OpenCLApi api = FakeApi();
        SetOpenCLApi(&api);
    }
    // Passes nullptr, the same call the runtime test makes before it uses the machine's own
    // library.
    void TearDown() override { SetOpenCLApi(nullptr); }
};

TEST(OpenCLErrorText, TableAndFallback)
{
    const struct {
        cl_int code;
        const char* text;
    } cases[] = {{0, "CL_SUCCESS"},
                 {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
                 {-54, "CL_INVALID_WORK_GROUP_SIZE"},
                 {-4, "CL_MEM_OBJECT_ALLOCATION_FAILURE"},
                 {-57, "CL_INVALID_EVENT_WAIT_LIST"},
                 {-1, "unknown opencl error"},
                 {-9999, "unknown opencl error"}};
    // Known codes map to their names. Codes outside the table, such as -1 and -9999, fall back to
    // the generic text.
    for (const auto& c : cases)
        EXPECT_STREQ(OpenCLErrorText(c.code), c.text) << c.code;
}

TEST_F(FakeDriverTest, WithoutLibraryEverythingFailsQuietly)
{
    // A table with no entries assigned: every query fails, and both names fall back to fixed error
    // strings.
    const OpenCLApi none;
    SetOpenCLApi(&none);
    EXPECT_FALSE(IsOpenCLPresent());
    OpenCLContext context;
    EXPECT_EQ(context.GetPlatformCount(), 0);
    EXPECT_FALSE(context.InitBestDevice(true));
    EXPECT_FALSE(context.AcquireDevice(0, 0));
    EXPECT_STREQ(context.GetErrorText(), "Invalid handle, OpenCL dynamic library not available.");
    EXPECT_EQ(context.GetDeviceName(), "device_init_error");
    EXPECT_EQ(context.GetPlatformName(), "platform_init_error");
}

TEST_F(FakeDriverTest, NoPlatform)
{
    Install({});
    OpenCLContext context;
    EXPECT_EQ(context.GetPlatformCount(), 0);
    EXPECT_FALSE(context.InitBestDevice(true));
    EXPECT_FALSE(context.AcquireDevice(0, 0));
    EXPECT_STREQ(context.GetErrorText(), "No platforms available.");
    // An empty platform list is an ordinary failure, not a crash.
    EXPECT_FALSE(HasOpenCLDriverCrashed());
}

TEST_F(FakeDriverTest, CrashingDriverIsCaughtAndAvoided)
{
    Install({{"Crashy", {{"Gpu"}}}});
    // The first platform query raises SIGSEGV. The context reports no platforms and the global
    // crash flag is set, after which device set-up is refused.
    g_driver.crash = true;
    OpenCLContext context;
    EXPECT_EQ(context.GetPlatformCount(), 0);
    EXPECT_TRUE(HasOpenCLDriverCrashed());
    EXPECT_FALSE(context.InitBestDevice(true));
}

// One scenario: the platforms to install, the indices the chooser must pick when processors are
// allowed, and whether it must fail when they are not.
struct ChoiceCase {
    const char* what;
    std::vector<FakePlatform> platforms;
    int32_t platform;
    int32_t device;
    bool refusedWithoutProcessor;
};

TEST_F(FakeDriverTest, BestDevice)
{
    const FakeDevice cpu{"Some CPU", CL_DEVICE_TYPE_CPU};
    // Ties keep the first device. Vendor words in a platform or device name raise its rank, and
    // the two add up. A processor is taken only when nothing else exists, even if its name is
    // preferred.
    const ChoiceCase cases[] = {
        {"first of a tie stays", {{"Vendor", {{"Gpu A"}, {"Gpu B"}}}}, 0, 0, false},
        {"preferred device name", {{"Vendor", {{"Gpu A"}, {"GeForce NVIDIA"}}}}, 0, 1, false},
        {"preferred platform", {{"Intel", {{"HD"}}}, {"AMD APP", {{"Radeon"}}}}, 1, 0, false},
        {"platform and device words add up",
         {{"NVIDIA CUDA", {{"Card"}}}, {"AMD Accelerated", {{"Radeon Accel"}}}}, 1, 0, false},
        {"processor only when nothing else", {{"Portable", {cpu, {"Gpu"}}}}, 0, 1, false},
        {"preferred processor still loses", {{"AMD", {{"AMD cpu", CL_DEVICE_TYPE_CPU}}}, {"X", {{"Y"}}}}, 1, 0,
         false},
        {"a lone processor", {{"Portable", {cpu}}}, 0, 0, true},
        {"a platform without devices is skipped", {{"Empty", {}}, {"Vendor", {{"Gpu"}}}}, 1, 0, false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.platforms);
        {
            // The inner scope destroys this context before the processor-less attempt, so the
            // created and released counts checked below are comparable.
            OpenCLContext any;
            ASSERT_TRUE(any.InitBestDevice(true));
            EXPECT_EQ(any.GetPlatformIndex(), c.platform);
            EXPECT_EQ(any.GetDeviceIndex(), c.device);
            EXPECT_EQ(any.GetPlatformName(), c.platforms[c.platform].name);
            EXPECT_EQ(any.GetDeviceName(), c.platforms[c.platform].devices[c.device].name);
        }
        OpenCLContext gpuOnly;
        // With processors excluded, the choice must still succeed unless the only device is a
        // processor.
        EXPECT_EQ(gpuOnly.InitBestDevice(false), !c.refusedWithoutProcessor);
        if (c.refusedWithoutProcessor) {
            EXPECT_EQ(gpuOnly.GetDeviceName(), "device_init_error");
            // The device opened for the check was released again.
            EXPECT_EQ(g_driver.contextsReleased, g_driver.contextsCreated);
        }
    }
}

TEST_F(FakeDriverTest, FailedNameQueryGivesPositionalName)
{
    // The second device is a GPU whose name query fails.
    Install({{"P", {{"First", CL_DEVICE_TYPE_GPU}, {"", CL_DEVICE_TYPE_GPU, true}}}});
    OpenCLContext context;
    ASSERT_TRUE(context.Init(0, 1, false));
    // The fallback name carries the platform and device indices, here 0 and 1.
    EXPECT_EQ(context.GetDeviceName(), "UnknownDevice_ 0_ 1");
}

TEST_F(FakeDriverTest, ContextsOnOneDeviceShareContextAndQueue)
{
    Install({{"P", {{"Gpu"}}}});
    auto first = std::make_unique<OpenCLContext>();
    auto second = std::make_unique<OpenCLContext>();
    ASSERT_TRUE(first->InitBestDevice(false));
    ASSERT_TRUE(second->InitBestDevice(false));
    // Both contexts chose the same device, so the second reuses the first's context and queue
    // instead of creating its own.
    EXPECT_EQ(first->GetContext(), second->GetContext());
    EXPECT_EQ(first->GetQueue(), second->GetQueue());
    EXPECT_EQ(g_driver.contextsCreated, 1);
    // Two handles, one per context object, but only one shared device user.
    EXPECT_EQ(ThreadSafeOpenCLHandle::GetHandleCount(), 2);
    EXPECT_EQ(OpenCLUsage::GetUserCount(), 1);
    first.reset();
    // The shared context survives while one user remains. The last release frees both the context
    // and the queue.
    EXPECT_EQ(g_driver.contextsReleased, 0);
    second.reset();
    EXPECT_EQ(g_driver.contextsReleased, 1);
    EXPECT_EQ(g_driver.queuesReleased, 1);
    EXPECT_EQ(ThreadSafeOpenCLHandle::GetHandleCount(), 0);
    EXPECT_EQ(OpenCLUsage::GetUserCount(), 0);
    // After the last user the device opens afresh.
    OpenCLContext third;
    ASSERT_TRUE(third.InitBestDevice(false));
    EXPECT_EQ(g_driver.contextsCreated, 2);
}

TEST_F(FakeDriverTest, InvalidIndexesAreRefused)
{
    Install({{"P", {{"Gpu"}}}});
    OpenCLContext context;
    // Device 5 on a platform with one device, and platform 3 when only one platform exists, are
    // both refused with CL_INVALID_VALUE.
    EXPECT_FALSE(context.Init(0, 5, true));
    EXPECT_FALSE(context.Init(3, 0, true));
    EXPECT_STREQ(context.GetErrorText(), "CL_INVALID_VALUE");
}

// The network's device set-up refuses devices too small for its widest
// layer and a program that does not build, and leaves nothing behind.
TEST_F(FakeDriverTest, NetworkSetUpChecksTheDevice)
{
    // Per case: the device's work-item limit, the kernels' group limit, the build result, and
    // whether the network must end up ready.
    const struct {
        const char* what;
        size_t workItems;
        size_t kernelGroup;
        cl_int build;
        bool ready;
    } cases[] = {
        {"a fitting device", 1024, 1024, CL_SUCCESS, true},
        {"kernels allow fewer than 64 items per group", 1024, 32, CL_SUCCESS, false},
        {"fewer work items than the padded width", 48, 1024, CL_SUCCESS, false},
        {"the program does not build", 1024, 1024, CL_BUILD_PROGRAM_FAILURE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install({{"P", {{"Gpu"}}}});
        g_driver.workItems = c.workItems;
        g_driver.kernelGroup = c.kernelGroup;
        // Set after Install, because Install resets the driver to its defaults.
        g_driver.buildResult = c.build;
        {
            NeuralNetworkOCL network(1024, 16, 512);
            // After the built-in blob is loaded into the network, IsReady tells whether the device
            // was accepted.
            NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize(), &network);
            EXPECT_EQ(network.IsReady(), c.ready);
            // A ready network evaluates 16 inputs per batch. Otherwise it falls back to one at a
            // time, like the base network.
            EXPECT_EQ(network.GetBatchSize(), c.ready ? 16 : 1);
        }
        // Once the network is destroyed, every buffer, program and kernel is released and each
        // opened context is closed, whether or not set-up succeeded.
        EXPECT_EQ(g_driver.liveObjects, 0);
        EXPECT_EQ(g_driver.contextsReleased, g_driver.contextsCreated);
    }
}

// The machine's own runtime, when it has one.
TEST(OpenCLRuntime, FindsPlatformAndOpensDevice)
{
    // Clears any installed table so the machine's own runtime is used.
    SetOpenCLApi(nullptr);
    OpenCLContext context;
    // Fails rather than skips, so a machine without a runtime shows up in the results.
    if (!IsOpenCLPresent() || context.GetPlatformCount() == 0)
        FAIL() << "no OpenCL platform on this machine (scripts/install-deps.sh --tests installs it)";
    EXPECT_FALSE(HasOpenCLDriverCrashed());
    ASSERT_TRUE(context.InitBestDevice(true)) << context.GetErrorText();
    EXPECT_NE(context.GetPlatformName(), "platform_init_error");
    EXPECT_FALSE(context.GetDeviceName().empty());
    EXPECT_NE(context.GetContext(), nullptr);
    EXPECT_NE(context.GetQueue(), nullptr);
    EXPECT_GT(context.GetLocalMemSize(), 0u);
    EXPECT_GT(context.GetGlobalMemSize(), 0u);
    EXPECT_GT(context.GetMaxWorkItemSize(0), 0u);
    // A dimension index beyond the device's dimensions gives 0.
    EXPECT_EQ(context.GetMaxWorkItemSize(99), 0u);

    // Without processor devices, a processor-only machine offers nothing.
    OpenCLContext noProcessor;
    cl_device_type type = 0;
    // Reads the type of the device the first context chose with processors allowed.
    oclGetDeviceInfo(context.GetDeviceId(), CL_DEVICE_TYPE, sizeof type, &type, nullptr);
    // That choice is a processor only when no other device exists. So the processor-less attempt
    // must succeed exactly when the chosen device is not a processor.
    EXPECT_EQ(noProcessor.InitBestDevice(false), (type & CL_DEVICE_TYPE_CPU) == 0);
}

}  // namespace
}  // namespace gfx::test
