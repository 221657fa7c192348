#pragma once
// The OpenCL layer: the library is loaded at run time (the program runs
// without it), platforms and devices are probed once per process with a
// guard against a crashing driver, the best device is ranked, and contexts
// and queues are shared per device. Every OpenCL call goes through a
// wrapper that holds the call lock for the duration of the call.

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#ifndef CL_USE_DEPRECATED_OPENCL_1_1_APIS
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#endif
#include <CL/cl.h>

#include <cstdint>
#include <string>

namespace gfx {

// The entry points the system uses. All null: no library.
struct OpenCLApi {
    decltype(&::clGetPlatformIDs) GetPlatformIDs = nullptr;
    decltype(&::clGetPlatformInfo) GetPlatformInfo = nullptr;
    decltype(&::clGetDeviceIDs) GetDeviceIDs = nullptr;
    decltype(&::clGetDeviceInfo) GetDeviceInfo = nullptr;
    decltype(&::clCreateContext) CreateContext = nullptr;
    decltype(&::clCreateCommandQueue) CreateCommandQueue = nullptr;
    decltype(&::clReleaseCommandQueue) ReleaseCommandQueue = nullptr;
    decltype(&::clReleaseContext) ReleaseContext = nullptr;
    decltype(&::clCreateProgramWithSource) CreateProgramWithSource = nullptr;
    decltype(&::clBuildProgram) BuildProgram = nullptr;
    decltype(&::clGetProgramBuildInfo) GetProgramBuildInfo = nullptr;
    decltype(&::clUnloadCompiler) UnloadCompiler = nullptr;
    decltype(&::clCreateKernel) CreateKernel = nullptr;
    decltype(&::clGetKernelWorkGroupInfo) GetKernelWorkGroupInfo = nullptr;
    decltype(&::clCreateBuffer) CreateBuffer = nullptr;
    decltype(&::clEnqueueWriteBuffer) EnqueueWriteBuffer = nullptr;
    decltype(&::clEnqueueReadBuffer) EnqueueReadBuffer = nullptr;
    decltype(&::clSetKernelArg) SetKernelArg = nullptr;
    decltype(&::clEnqueueNDRangeKernel) EnqueueNDRangeKernel = nullptr;
    decltype(&::clFinish) Finish = nullptr;
    decltype(&::clReleaseKernel) ReleaseKernel = nullptr;
    decltype(&::clReleaseMemObject) ReleaseMemObject = nullptr;
    decltype(&::clReleaseProgram) ReleaseProgram = nullptr;
};

// The library counts as present when clCreateBuffer resolves.
bool IsOpenCLPresent();
// Replaces the entry points (null: the system library again) and forgets
// every probed platform, so that a test can stand in for a driver. Only
// while no OpenCLContext holds a device.
void SetOpenCLApi(const OpenCLApi* api);
// Set when the platform query crashed; the interface keeps away from OpenCL.
bool HasOpenCLDriverCrashed();

const char* OpenCLErrorText(cl_int code);

// The call wrappers: the call lock is held exactly for the call.
cl_int oclGetPlatformIDs(cl_uint count, cl_platform_id* ids, cl_uint* found);
cl_int oclGetPlatformInfo(cl_platform_id id, cl_platform_info what, size_t size, void* value, size_t* got);
cl_int oclGetDeviceIDs(cl_platform_id p, cl_device_type type, cl_uint count, cl_device_id* ids, cl_uint* found);
cl_int oclGetDeviceInfo(cl_device_id id, cl_device_info what, size_t size, void* value, size_t* got);
cl_context oclCreateContext(const cl_context_properties* props, cl_uint count, const cl_device_id* devices,
                            cl_int* error);
cl_command_queue oclCreateCommandQueue(cl_context context, cl_device_id device, cl_command_queue_properties props,
                                       cl_int* error);
cl_int oclReleaseCommandQueue(cl_command_queue queue);
cl_int oclReleaseContext(cl_context context);
cl_program oclCreateProgramWithSource(cl_context context, cl_uint count, const char** strings,
                                      const size_t* lengths, cl_int* error);
cl_int oclBuildProgram(cl_program program, cl_uint count, const cl_device_id* devices, const char* options);
cl_int oclGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info what, size_t size,
                              void* value, size_t* got);
cl_int oclUnloadCompiler();
cl_kernel oclCreateKernel(cl_program program, const char* name, cl_int* error);
cl_int oclGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info what,
                                 size_t size, void* value, size_t* got);
cl_mem oclCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* host, cl_int* error);
cl_int oclEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset, size_t size,
                             const void* data);
cl_int oclEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset, size_t size,
                            void* data);
cl_int oclSetKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void* value);
cl_int oclEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, size_t global, size_t local);
cl_int oclFinish(cl_command_queue queue);
cl_int oclReleaseKernel(cl_kernel kernel);
cl_int oclReleaseMemObject(cl_mem buffer);
cl_int oclReleaseProgram(cl_program program);

// A user of OpenCL: counts the process-wide users while it lives.
class OpenCLUsage {
public:
    OpenCLUsage();
    ~OpenCLUsage();
    OpenCLUsage(const OpenCLUsage&) = delete;
    OpenCLUsage& operator=(const OpenCLUsage&) = delete;
    static int32_t GetUserCount();
};

// Counts live handles; the first creates the process-wide usage token, the
// last destroys it.
class ThreadSafeOpenCLHandle {
public:
    ThreadSafeOpenCLHandle();
    virtual ~ThreadSafeOpenCLHandle();
    ThreadSafeOpenCLHandle(const ThreadSafeOpenCLHandle&) = delete;
    ThreadSafeOpenCLHandle& operator=(const ThreadSafeOpenCLHandle&) = delete;
    static int32_t GetHandleCount();
};

class OpenCLContext : public ThreadSafeOpenCLHandle {
public:
    OpenCLContext();
    ~OpenCLContext() override;

    // Enumerates platforms and devices once; a probe that found no platform
    // runs again at the next call.
    void ProbeDevices();
    int32_t GetPlatformCount();
    // platform, device: -1 for the best. A processor device is refused (and
    // released again) unless allowProcessorDevice.
    bool Init(int32_t platform, int32_t device, bool allowProcessorDevice);
    bool InitBestDevice(bool allowProcessorDevice) { return Init(-1, -1, allowProcessorDevice); }
    bool AcquireDevice(int32_t platform, int32_t device);
    void ReleaseDevice(int32_t platform, int32_t device);

    std::string GetDeviceName() const;
    std::string GetPlatformName() const;
    uint64_t GetLocalMemSize();
    uint64_t GetGlobalMemSize();
    uint64_t GetMaxWorkItemSize(int32_t dimension);
    uint64_t GetMaxWorkGroupSize(cl_kernel kernel);

    bool IsInitialised() const { return m_initialised; }
    cl_context GetContext() const { return m_context; }
    cl_command_queue GetQueue() const { return m_queue; }
    cl_device_id GetDeviceId() const;
    int32_t GetPlatformIndex() const { return m_platform; }
    int32_t GetDeviceIndex() const { return m_device; }
    const char* GetErrorText() const { return m_errorText; }
    cl_int GetErrorCode() const { return m_errorCode; }

private:
    void SetError(cl_int code);

    const char* m_errorText = "CL_SUCCESS";
    cl_context m_context = nullptr;
    cl_command_queue m_queue = nullptr;
    bool m_initialised = false;
    int32_t m_platform = -1;
    int32_t m_device = -1;
    cl_int m_errorCode = CL_SUCCESS;
};

}  // namespace gfx
