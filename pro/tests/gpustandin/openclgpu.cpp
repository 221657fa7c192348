// The machine's OpenCL library as the program test gives it to the program:
// every call goes to the machine's own library, but each device says it is
// a graphics device. The program keeps to graphics devices, and a test
// machine has only a processor device: this way the program offers and runs
// its GPU optimisation there as on a machine with a graphics card.
#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#include <CL/cl.h>

#include <dlfcn.h>

#include <cstring>

namespace {

// Opens the machine's library once, by the path in MACHINE_OPENCL_LIBRARY. The function-local
// static makes the dlopen run only on the first call. A failed open stays null for every later
// call, and Find then gives null. RTLD_NOW resolves all of the library's symbols at open.
// RTLD_LOCAL keeps them from resolving the symbols of libraries loaded later.
void* Machine()
{
    // By its path: by its name the loader would give this library back.
    static void* library = dlopen(MACHINE_OPENCL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library;
}

// Looks the symbol up in the machine's library only, and casts it to the function pointer type F.
// Gives null when the library did not open or lacks the name.
template <class F>
F Find(const char* name)
{
    return Machine() ? reinterpret_cast<F>(dlsym(Machine(), name)) : nullptr;
}

} // namespace

// Each expansion is its own lambda, so each wrapped function keeps its own static pointer, looked
// up once on its first call. decltype(&::name) takes the pointer type from the cl.h declaration
// that the function here also defines. #name is searched in the machine's library, not in this
// one. For example, MACHINE(clFinish) gives a cl_int(*)(cl_command_queue) found under "clFinish".
#define MACHINE(name)                                                  \
    ([] {                                                              \
        static const auto call = Find<decltype(&::name)>(#name);       \
        return call;                                                   \
    }())

// C linkage keeps the standard OpenCL names unmangled. Default visibility leaves them open to
// dynamic lookup even when the build hides symbols.
#define EXPORTED extern "C" __attribute__((visibility("default")))

// Platform queries go through unchanged: the machine's own platforms are the ones offered.
EXPORTED cl_int clGetPlatformIDs(cl_uint entries, cl_platform_id* platforms, cl_uint* count)
{
    return MACHINE(clGetPlatformIDs)(entries, platforms, count);
}

EXPORTED cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info name, size_t size, void* value,
                                  size_t* sizeOut)
{
    return MACHINE(clGetPlatformInfo)(platform, name, size, value, sizeOut);
}

// Other device types pass through as asked. Only a GPU query is widened, so a processor-only
// platform answers it with its devices where it would otherwise find none.
EXPORTED cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint entries, cl_device_id* devices,
                               cl_uint* count)
{
    // A graphics device asked for is any device here.
    if (type == CL_DEVICE_TYPE_GPU)
        type = CL_DEVICE_TYPE_ALL;
    return MACHINE(clGetDeviceIDs)(platform, type, entries, devices, count);
}

// The real library answers every query first, and only the type answer is then changed.
EXPORTED cl_int clGetDeviceInfo(cl_device_id device, cl_device_info name, size_t size, void* value, size_t* sizeOut)
{
    const cl_int error = MACHINE(clGetDeviceInfo)(device, name, size, value, sizeOut);
    // The type is overwritten only after success, and only when there is a buffer big enough for
    // it. A size-only query, with value null, keeps the size the machine's library reported.
    if (error == CL_SUCCESS && name == CL_DEVICE_TYPE && value && size >= sizeof(cl_device_type)) {
        const cl_device_type gpu = CL_DEVICE_TYPE_GPU;
        std::memcpy(value, &gpu, sizeof gpu);
    }
    return error;
}

// Context, queue, program and buffer calls get the machine's own device handles. Those handles
// came through the widened type query, so the real library runs the work on the processor device.
EXPORTED cl_context clCreateContext(const cl_context_properties* properties, cl_uint count, const cl_device_id* devices,
                                    void(CL_CALLBACK* notify)(const char*, const void*, size_t, void*), void* data,
                                    cl_int* error)
{
    return MACHINE(clCreateContext)(properties, count, devices, notify, data, error);
}

EXPORTED cl_command_queue clCreateCommandQueue(cl_context context, cl_device_id device,
                                               cl_command_queue_properties properties, cl_int* error)
{
    return MACHINE(clCreateCommandQueue)(context, device, properties, error);
}

EXPORTED cl_int clReleaseCommandQueue(cl_command_queue queue) { return MACHINE(clReleaseCommandQueue)(queue); }

EXPORTED cl_int clReleaseContext(cl_context context) { return MACHINE(clReleaseContext)(context); }

EXPORTED cl_program clCreateProgramWithSource(cl_context context, cl_uint count, const char** sources,
                                              const size_t* lengths, cl_int* error)
{
    return MACHINE(clCreateProgramWithSource)(context, count, sources, lengths, error);
}

EXPORTED cl_int clBuildProgram(cl_program program, cl_uint count, const cl_device_id* devices, const char* options,
                               void(CL_CALLBACK* notify)(cl_program, void*), void* data)
{
    return MACHINE(clBuildProgram)(program, count, devices, options, notify, data);
}

EXPORTED cl_int clGetProgramBuildInfo(cl_program program, cl_device_id device, cl_program_build_info name,
                                      size_t size, void* value, size_t* sizeOut)
{
    return MACHINE(clGetProgramBuildInfo)(program, device, name, size, value, sizeOut);
}

// clUnloadCompiler is an OpenCL 1.1 call. The CL_USE_DEPRECATED_OPENCL_1_1_APIS define above keeps
// its declaration in cl.h, which decltype in MACHINE needs.
EXPORTED cl_int clUnloadCompiler() { return MACHINE(clUnloadCompiler)(); }

EXPORTED cl_kernel clCreateKernel(cl_program program, const char* name, cl_int* error)
{
    return MACHINE(clCreateKernel)(program, name, error);
}

EXPORTED cl_int clGetKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info name,
                                         size_t size, void* value, size_t* sizeOut)
{
    return MACHINE(clGetKernelWorkGroupInfo)(kernel, device, name, size, value, sizeOut);
}

EXPORTED cl_mem clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* host, cl_int* error)
{
    return MACHINE(clCreateBuffer)(context, flags, size, host, error);
}

EXPORTED cl_int clEnqueueWriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset,
                                     size_t size, const void* data, cl_uint waits, const cl_event* waitList,
                                     cl_event* event)
{
    return MACHINE(clEnqueueWriteBuffer)(queue, buffer, blocking, offset, size, data, waits, waitList, event);
}

EXPORTED cl_int clEnqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, size_t offset,
                                    size_t size, void* data, cl_uint waits, const cl_event* waitList, cl_event* event)
{
    return MACHINE(clEnqueueReadBuffer)(queue, buffer, blocking, offset, size, data, waits, waitList, event);
}

EXPORTED cl_int clSetKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void* value)
{
    return MACHINE(clSetKernelArg)(kernel, index, size, value);
}

// Kernel launches pass every argument through. Local sizes chosen for a graphics device go
// unchanged to the processor device.
EXPORTED cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint dimensions,
                                       const size_t* offset, const size_t* global, const size_t* local,
                                       cl_uint waits, const cl_event* waitList, cl_event* event)
{
    return MACHINE(clEnqueueNDRangeKernel)(queue, kernel, dimensions, offset, global, local, waits, waitList, event);
}

EXPORTED cl_int clFinish(cl_command_queue queue) { return MACHINE(clFinish)(queue); }

EXPORTED cl_int clReleaseKernel(cl_kernel kernel) { return MACHINE(clReleaseKernel)(kernel); }

EXPORTED cl_int clReleaseMemObject(cl_mem buffer) { return MACHINE(clReleaseMemObject)(buffer); }

// Release calls pass straight through: each object belongs to the machine's library that created
// it.
EXPORTED cl_int clReleaseProgram(cl_program program) { return MACHINE(clReleaseProgram)(program); }
