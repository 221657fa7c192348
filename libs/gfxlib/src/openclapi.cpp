// Loading the OpenCL library at run time and the locked call wrappers.

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

#include "basalt/threadlock.h"
#include "gfxlib/openclcontext.h"
#include "openclstate.h"

namespace gfx {

namespace {

// Resolved once; a machine without the library keeps a table of nulls.
OpenCLApi LoadSystemApi()
{
    // Starts from a default-constructed table, which this function returns unchanged when the
    // library cannot be opened.
    OpenCLApi api;
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of the global namespace seen by later loads.
    void* library = dlopen("libOpenCL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return api;
    // Casts the untyped dlsym result to the slot's own function-pointer type, deduced through the
    // reference. A name the library lacks yields null for that slot only, so single entry points
    // can be missing even when the library loaded.
    auto resolve = [library](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
    };
    resolve(api.GetPlatformIDs, "clGetPlatformIDs");
    resolve(api.GetPlatformInfo, "clGetPlatformInfo");
    resolve(api.GetDeviceIDs, "clGetDeviceIDs");
    resolve(api.GetDeviceInfo, "clGetDeviceInfo");
    resolve(api.CreateContext, "clCreateContext");
    resolve(api.CreateCommandQueue, "clCreateCommandQueue");
    resolve(api.ReleaseCommandQueue, "clReleaseCommandQueue");
    resolve(api.ReleaseContext, "clReleaseContext");
    resolve(api.CreateProgramWithSource, "clCreateProgramWithSource");
    resolve(api.BuildProgram, "clBuildProgram");
    resolve(api.GetProgramBuildInfo, "clGetProgramBuildInfo");
    resolve(api.UnloadCompiler, "clUnloadCompiler");
    resolve(api.CreateKernel, "clCreateKernel");
    resolve(api.GetKernelWorkGroupInfo, "clGetKernelWorkGroupInfo");
    resolve(api.CreateBuffer, "clCreateBuffer");
    resolve(api.EnqueueWriteBuffer, "clEnqueueWriteBuffer");
    resolve(api.EnqueueReadBuffer, "clEnqueueReadBuffer");
    resolve(api.SetKernelArg, "clSetKernelArg");
    resolve(api.EnqueueNDRangeKernel, "clEnqueueNDRangeKernel");
    resolve(api.Finish, "clFinish");
    resolve(api.ReleaseKernel, "clReleaseKernel");
    resolve(api.ReleaseMemObject, "clReleaseMemObject");
    resolve(api.ReleaseProgram, "clReleaseProgram");
    // The library stays loaded for the life of the process.
    return api;
}

// The table every wrapper reads. It is filled either by the once-only system load in Api or by
// SetOpenCLApi.
OpenCLApi g_api;
// Ensures the system library is loaded through Api at most once.
std::once_flag g_systemLoaded;
// Set while a caller-supplied table is installed, so the once-only load in Api leaves g_api alone.
bool g_replaced = false;

// Number of live OpenCLUsage objects; it only changes under the call lock.
int32_t g_users = 0;
// The first ThreadSafeOpenCLHandle creates one shared OpenCLUsage and the last one deletes it, so
// all handles together count as a single user in g_users.
int32_t g_handles = 0;
OpenCLUsage* g_handleUsage = nullptr;

// Holds the call lock for one call.
struct CallGuard {
    // Takes the call lock for the guard's whole scope, so every wrapped driver call runs one at a
    // time across threads.
    CallGuard() { CallLock().Lock(); }
    ~CallGuard() { CallLock().Unlock(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
};

// A missing entry point answers like a driver that refuses the call.
template <typename R>
R Missing()
{
    // Creation functions return handle pointers and get null; status functions get
    // CL_INVALID_OPERATION.
    if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else
        return CL_INVALID_OPERATION;
}

// The slot is read under the call lock, so a concurrent SetOpenCLApi cannot swap the table between
// the null check and the call. The decltype use of Api() is unevaluated and loads nothing.
template <typename Fn, typename... Args>
auto Call(Fn OpenCLApi::*slot, Args... args)
{
    using R = decltype((Api().*slot)(args...));
    CallGuard guard;
    const Fn fn = Api().*slot;
    if (!fn)
        return Missing<R>();
    return fn(args...);
}

// Serves the create functions that report failure through a trailing error out-parameter. A
// missing slot stores CL_INVALID_OPERATION there when the caller passed one, and returns a null
// handle of the slot's return type.
template <typename Fn, typename... Args>
auto CallWithError(Fn OpenCLApi::*slot, cl_int* error, Args... args)
{
    CallGuard guard;
    const Fn fn = Api().*slot;
    if (!fn) {
        if (error)
            *error = CL_INVALID_OPERATION;
        // The unevaluated call only names the handle type, so null can be cast to it.
        return decltype(fn(args..., error))(nullptr);
    }
    return fn(args..., error);
}

}  // namespace

// A function-local static, created on first use and shared by every call wrapper and usage
// counter.
basalt::IxaThreadLock& CallLock()
{
    static basalt::IxaThreadLock lock;
    return lock;
}

// Guards the device tables. SetOpenCLApi takes it before the call lock, so table updates and table
// resets cannot interleave.
basalt::IxaThreadLock& DeviceTableLock()
{
    static basalt::IxaThreadLock lock;
    return lock;
}

// Both locks exist before any thread starts.
[[maybe_unused]] const basalt::IxaThreadLock& s_callLockAtStart = CallLock();
[[maybe_unused]] const basalt::IxaThreadLock& s_tableLockAtStart = DeviceTableLock();

// The first call loads the system library unless a table was already installed. Later calls return
// the same object, whose contents SetOpenCLApi may overwrite.
const OpenCLApi& Api()
{
    std::call_once(g_systemLoaded, [] {
        if (!g_replaced)
            g_api = LoadSystemApi();
    });
    return g_api;
}

// A null argument reloads the system library; anything else is copied in. The device tables are
// cleared because their handles came from the previous table. The table lock is held throughout,
// so no probe runs against a half-switched state.
void SetOpenCLApi(const OpenCLApi* api)
{
    DeviceTableLock().Lock();
    // Finishes the once-only load, or waits for one in progress, before the table is written. This
    // way a later Api() call never overwrites the table set below.
    std::call_once(g_systemLoaded, [] {});
    CallLock().Lock();
    g_replaced = api != nullptr;
    g_api = api ? *api : LoadSystemApi();
    CallLock().Unlock();
    ResetDeviceTables();
    DeviceTableLock().Unlock();
}

// Only the buffer-creation slot is checked. Other slots can still be null, and their wrappers then
// answer as Missing does.
bool IsOpenCLPresent()
{
    return Api().CreateBuffer != nullptr;
}

// The count is changed under the call lock so it stays consistent with concurrent wrapper calls.
OpenCLUsage::OpenCLUsage()
{
    CallLock().Lock();
    ++g_users;
    CallLock().Unlock();
}

OpenCLUsage::~OpenCLUsage()
{
    CallLock().Lock();
    --g_users;
    CallLock().Unlock();
}

int32_t OpenCLUsage::GetUserCount()
{
    return g_users;
}

// The post-increment test is true only for the first live handle.
ThreadSafeOpenCLHandle::ThreadSafeOpenCLHandle()
{
    CallLock().Lock();
    if (g_handles++ == 0)
        g_handleUsage = new OpenCLUsage;
    CallLock().Unlock();
}

ThreadSafeOpenCLHandle::~ThreadSafeOpenCLHandle()
{
    CallLock().Lock();
    if (--g_handles == 0) {
        delete g_handleUsage;
        g_handleUsage = nullptr;
    }
    CallLock().Unlock();
}

int32_t ThreadSafeOpenCLHandle::GetHandleCount()
{
    return g_handles;
}

// Each wrapper forwards its arguments unchanged under the call lock. Status-returning ones give
// CL_INVALID_OPERATION when the entry point is absent.
cl_int oclGetPlatformIDs(cl_uint count, cl_platform_id* ids, cl_uint* found)
{
    return Call(&OpenCLApi::GetPlatformIDs, count, ids, found);
}
cl_int oclGetPlatformInfo(cl_platform_id id, cl_platform_info what, size_t size, void* value, size_t* got)
{
    return Call(&OpenCLApi::GetPlatformInfo, id, what, size, value, got);
}
cl_int oclGetDeviceIDs(cl_platform_id p, cl_device_type type, cl_uint count, cl_device_id* ids, cl_uint* found)
{
    return Call(&OpenCLApi::GetDeviceIDs, p, type, count, ids, found);
}
cl_int oclGetDeviceInfo(cl_device_id id, cl_device_info what, size_t size, void* value, size_t* got)
{
    return Call(&OpenCLApi::GetDeviceInfo, id, what, size, value, got);
}
// No notification callback and no user data are given. The explicit null casts give the variadic
// template the exact parameter types of the slot's signature.
cl_context oclCreateContext(const cl_context_properties* props, cl_uint count, const cl_device_id* devices,
                            cl_int* error)
{
    using Notify = void(CL_CALLBACK*)(const char*, const void*, size_t, void*);
    return CallWithError(&OpenCLApi::CreateContext, error, props, count, devices, Notify(nullptr),
                         static_cast<void*>(nullptr));
}
cl_command_queue oclCreateCommandQueue(cl_context context, cl_device_id device, cl_command_queue_properties props,
                                       cl_int* error)
{
    return CallWithError(&OpenCLApi::CreateCommandQueue, error, context, device, props);
}
cl_int oclReleaseCommandQueue(cl_command_queue queue)
{
    return Call(&OpenCLApi::ReleaseCommandQueue, queue);
}
cl_int oclReleaseContext(cl_context context)
{
    return Call(&OpenCLApi::ReleaseContext, context);
}
cl_program oclCreateProgramWithSource(cl_context context, cl_uint count, const char** strings,
                                      const size_t* lengths, cl_int* error)
{
    return CallWithError(&OpenCLApi::CreateProgramWithSource, error, context, count, strings, lengths);
}
cl_int oclBuildProgram(cl_program program, cl_uint count, const cl_device_id* devices, const char* options)
{
    using Notify = void(CL_CALLBACK*)(cl_program, void*);
    // With no notification callback, the OpenCL standard makes the build complete before this call
    // returns.
    return Call(&OpenCLApi::BuildProgram, program, count, devices, options, Notify(nullptr),
                static_cast<void*>(nullptr));
}
cl_int oclGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info what, size_t size,
                              void* value, size_t* got)
{
    return Call(&OpenCLApi::GetProgramBuildInfo, program, device, what, size, value, got);
}
cl_int oclUnloadCompiler()
{
    return Call(&OpenCLApi::UnloadCompiler);
}
cl_kernel oclCreateKernel(cl_program program, const char* name, cl_int* error)
{
    return CallWithError(&OpenCLApi::CreateKernel, error, program, name);
}
cl_int oclGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info what,
                                 size_t size, void* value, size_t* got)
{
    return Call(&OpenCLApi::GetKernelWorkGroupInfo, kernel, device, what, size, value, got);
}
cl_mem oclCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* host, cl_int* error)
{
    return CallWithError(&OpenCLApi::CreateBuffer, error, context, flags, size, host);
}
cl_int oclEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset, size_t size,
                             const void* data)
{
    // No wait list and no event are passed; a CL_TRUE blocking flag makes the write finish before
    // returning.
    return Call(&OpenCLApi::EnqueueWriteBuffer, queue, buffer, blocking, offset, size, data, cl_uint(0),
                static_cast<const cl_event*>(nullptr), static_cast<cl_event*>(nullptr));
}
cl_int oclEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset, size_t size,
                            void* data)
{
    return Call(&OpenCLApi::EnqueueReadBuffer, queue, buffer, blocking, offset, size, data, cl_uint(0),
                static_cast<const cl_event*>(nullptr), static_cast<cl_event*>(nullptr));
}
cl_int oclSetKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void* value)
{
    return Call(&OpenCLApi::SetKernelArg, kernel, index, size, value);
}
// A one-dimensional launch with no global offset. Under OpenCL 1.x the global size must be a
// multiple of the local size, which EvaluateBatch arranges.
cl_int oclEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, size_t global, size_t local)
{
    return Call(&OpenCLApi::EnqueueNDRangeKernel, queue, kernel, cl_uint(1), static_cast<const size_t*>(nullptr),
                static_cast<const size_t*>(&global), static_cast<const size_t*>(&local), cl_uint(0),
                static_cast<const cl_event*>(nullptr), static_cast<cl_event*>(nullptr));
}
// Blocks until every command queued so far on this queue has completed.
cl_int oclFinish(cl_command_queue queue)
{
    return Call(&OpenCLApi::Finish, queue);
}
cl_int oclReleaseKernel(cl_kernel kernel)
{
    return Call(&OpenCLApi::ReleaseKernel, kernel);
}
cl_int oclReleaseMemObject(cl_mem buffer)
{
    return Call(&OpenCLApi::ReleaseMemObject, buffer);
}
cl_int oclReleaseProgram(cl_program program)
{
    return Call(&OpenCLApi::ReleaseProgram, program);
}

}  // namespace gfx
