// Platform and device tables, device choice and the shared contexts.

#include "gfxlib/openclcontext.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

#include "openclstate.h"

namespace gfx {

namespace {

// One device's entry. Its context and queue exist only while useCount is above zero, and every
// OpenCLContext that acquired the device shares them.
struct DeviceEntry {
    cl_device_id id = nullptr;
    std::string name;
    uint64_t type = 0;
    int32_t useCount = 0;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
};

// A platform keeps an empty device list when its device query failed or found no devices.
struct PlatformEntry {
    cl_platform_id id = nullptr;
    std::string name;
    std::vector<DeviceEntry> devices;
};

// bestPlatform and bestDevice stay -1 until ProbeDevices scores a device. driverCrashed is set
// when the platform query is judged unsafe to make.
struct DeviceTables {
    std::vector<PlatformEntry> platforms;
    int32_t bestPlatform = -1;
    int32_t bestDevice = -1;
    bool driverCrashed = false;
};

// The one process-wide table set. Every read and write happens under DeviceTableLock.
DeviceTables& Tables()
{
    static DeviceTables tables;
    return tables;
}

struct TableGuard {
    TableGuard() { DeviceTableLock().Lock(); }
    ~TableGuard() { DeviceTableLock().Unlock(); }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;
};

// Devices carrying this type bit are scored far below all others, and Init refuses them unless
// they are allowed.
constexpr uint64_t kProcessorType = CL_DEVICE_TYPE_CPU;

// Lowercases a copy and looks for substrings, so a word that merely contains "ati", such as
// "corporation", also scores.
bool HasPreferredWord(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"nvidia", "amd", "ati", "accel"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// A name query of up to 1024 bytes, cut at the first zero.
template <typename Query>
bool QueryName(Query query, std::string& name)
{
    // The query gets 1024 bytes of a 1025-byte zeroed buffer. Forcing the last byte to zero keeps
    // a full, unterminated 1024-byte answer terminated.
    char buffer[1025] = {};
    if (query(1024, buffer) != CL_SUCCESS)
        return false;
    buffer[1024] = 0;
    name = buffer;
    return true;
}

// Returns null for any out-of-range index. The caller must hold the table lock, and the pointer is
// invalid after ResetDeviceTables.
DeviceEntry* Entry(int32_t platform, int32_t device)
{
    DeviceTables& t = Tables();
    if (platform < 0 || platform >= static_cast<int32_t>(t.platforms.size()))
        return nullptr;
    auto& devices = t.platforms[static_cast<size_t>(platform)].devices;
    if (device < 0 || device >= static_cast<int32_t>(devices.size()))
        return nullptr;
    return &devices[static_cast<size_t>(device)];
}

}  // namespace

// Replaces everything with empty tables, so the next ProbeDevices enumerates again; callers hold
// the table lock.
void ResetDeviceTables()
{
    Tables() = DeviceTables();
}

bool HasOpenCLDriverCrashed()
{
    TableGuard guard;
    return Tables().driverCrashed;
}

// Linear search of a fixed table; codes not listed give the generic text.
const char* OpenCLErrorText(cl_int code)
{
    static const struct {
        cl_int code;
        const char* text;
    } kErrors[] = {
        {0, "CL_SUCCESS"},
        {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
        {-36, "CL_INVALID_COMMAND_QUEUE"},
        {-48, "CL_INVALID_KERNEL"},
        {-30, "CL_INVALID_VALUE"},
        {-34, "CL_INVALID_CONTEXT"},
        {-52, "CL_INVALID_KERNEL_ARGS"},
        {-53, "CL_INVALID_WORK_DIMENSION"},
        {-63, "CL_INVALID_GLOBAL_WORK_SIZE"},
        {-56, "CL_INVALID_GLOBAL_OFFSET"},
        {-54, "CL_INVALID_WORK_GROUP_SIZE"},
        {-55, "CL_INVALID_WORK_ITEM_SIZE"},
        {-5, "CL_OUT_OF_RESOURCES"},
        {-6, "CL_OUT_OF_HOST_MEMORY"},
        {-4, "CL_MEM_OBJECT_ALLOCATION_FAILURE"},
        {-57, "CL_INVALID_EVENT_WAIT_LIST"},
    };
    for (const auto& e : kErrors)
        if (e.code == code)
            return e.text;
    return "unknown opencl error";
}

OpenCLContext::OpenCLContext() = default;

// Drops this object's share of the device's context and queue.
OpenCLContext::~OpenCLContext()
{
    if (m_initialised)
        ReleaseDevice(m_platform, m_device);
}

void OpenCLContext::SetError(cl_int code)
{
    m_errorCode = code;
    m_errorText = OpenCLErrorText(code);
}

// Probing is skipped once any platform is recorded. A failed or empty enumeration leaves the
// tables empty, so the next call tries again. Counts come from the usual two-call pattern: first
// the size, then the list.
void OpenCLContext::ProbeDevices()
{
    TableGuard guard;
    DeviceTables& t = Tables();
    if (!t.platforms.empty() || !IsOpenCLPresent())
        return;
    if (!PlatformQuerySurvives()) {
        t.driverCrashed = true;
        return;
    }
    cl_uint count = 0;
    cl_int error = oclGetPlatformIDs(0, nullptr, &count);
    if (error != CL_SUCCESS) {
        SetError(error);
        return;
    }
    if (count == 0)
        return;
    std::vector<cl_platform_id> ids(count);
    error = oclGetPlatformIDs(count, ids.data(), nullptr);
    if (error != CL_SUCCESS) {
        SetError(error);
        return;
    }
    t.platforms.resize(count);
    for (cl_uint p = 0; p < count; ++p) {
        t.platforms[p].id = ids[p];
        QueryName([&](size_t size, char* buffer) {
            return oclGetPlatformInfo(ids[p], CL_PLATFORM_NAME, size, buffer, nullptr);
        }, t.platforms[p].name);
    }
    // Each device scores 1 if the platform name has a preferred word and 1 if its own name does,
    // minus 1000 for a processor-type device. For example, a device with plain names on a platform
    // named with "amd" scores 1, while a processor whose names both match scores -998. The strict
    // > keeps the first device reaching the top score.
    int32_t best = INT_MIN;
    for (cl_uint p = 0; p < count; ++p) {
        PlatformEntry& platform = t.platforms[p];
        cl_uint devices = 0;
        error = oclGetDeviceIDs(platform.id, CL_DEVICE_TYPE_ALL, 0, nullptr, &devices);
        // A failed count query or an empty platform is skipped; a failed list query ends the whole
        // scan.
        if (error != CL_SUCCESS || devices == 0)
            continue;
        std::vector<cl_device_id> deviceIds(devices);
        error = oclGetDeviceIDs(platform.id, CL_DEVICE_TYPE_ALL, devices, deviceIds.data(), nullptr);
        if (error != CL_SUCCESS)
            break;
        const int32_t platformScore = HasPreferredWord(platform.name) ? 1 : 0;
        platform.devices.resize(devices);
        for (cl_uint d = 0; d < devices; ++d) {
            DeviceEntry& entry = platform.devices[d];
            entry.id = deviceIds[d];
            const bool named = QueryName([&](size_t size, char* buffer) {
                return oclGetDeviceInfo(entry.id, CL_DEVICE_NAME, size, buffer, nullptr);
            }, entry.name);
            if (!named) {
                char text[64];
                // Fallback name when the name query fails; %2d pads each index with spaces to
                // width 2.
                std::snprintf(text, sizeof text, "UnknownDevice_%2d_%2d", static_cast<int>(p), static_cast<int>(d));
                entry.name = text;
            }
            // If the type query fails, type stays 0 and the device is not treated as a processor.
            cl_device_type type = 0;
            if (oclGetDeviceInfo(entry.id, CL_DEVICE_TYPE, sizeof type, &type, nullptr) == CL_SUCCESS)
                entry.type = type;
            int32_t score = platformScore + (HasPreferredWord(entry.name) ? 1 : 0);
            if (entry.type & kProcessorType)
                score -= 1000;
            if (score > best) {
                best = score;
                t.bestPlatform = static_cast<int32_t>(p);
                t.bestDevice = static_cast<int32_t>(d);
            }
        }
    }
    // Records the last status seen. That is CL_SUCCESS when the final query succeeded, even if an
    // earlier platform was skipped.
    SetError(error);
}

int32_t OpenCLContext::GetPlatformCount()
{
    ProbeDevices();
    TableGuard guard;
    return static_cast<int32_t>(Tables().platforms.size());
}

// A platform of -1 means the best one. A device of -1 means the best device on the best platform,
// or device 0 on any other platform. If no device was scored, bestPlatform stays -1 and
// AcquireDevice fails with CL_INVALID_VALUE.
bool OpenCLContext::Init(int32_t platform, int32_t device, bool allowProcessorDevice)
{
    if (m_initialised)
        return true;
    ProbeDevices();
    uint64_t type = 0;
    {
        TableGuard guard;
        const DeviceTables& t = Tables();
        if (t.platforms.empty())
            return false;
        if (platform == -1)
            platform = t.bestPlatform;
        if (device == -1)
            device = platform == t.bestPlatform ? t.bestDevice : 0;
        if (const DeviceEntry* entry = Entry(platform, device))
            type = entry->type;
    }
    // The table lock is released first because AcquireDevice takes it itself. The device is
    // acquired before the processor check, so the rejection path must release it again.
    if (!AcquireDevice(platform, device))
        return false;
    if ((type & kProcessorType) && !allowProcessorDevice) {
        ReleaseDevice(platform, device);
        return false;
    }
    TableGuard guard;
    const DeviceEntry* entry = Entry(platform, device);
    m_context = entry->context;
    m_queue = entry->queue;
    m_platform = platform;
    m_device = device;
    m_initialised = true;
    return true;
}

// The first holder creates the shared context and queue; later holders only raise the count. When
// queue creation fails, the new context is released, so the entry never holds half its handles. A
// null handle returned with a success code is reported as invalid context or queue.
bool OpenCLContext::AcquireDevice(int32_t platform, int32_t device)
{
    TableGuard guard;
    if (!IsOpenCLPresent()) {
        m_errorText = "Invalid handle, OpenCL dynamic library not available.";
        return false;
    }
    if (Tables().platforms.empty()) {
        m_errorText = "No platforms available.";
        return false;
    }
    DeviceEntry* entry = Entry(platform, device);
    if (!entry) {
        SetError(CL_INVALID_VALUE);
        return false;
    }
    if (entry->useCount > 0) {
        ++entry->useCount;
        return true;
    }
    cl_int error = CL_SUCCESS;
    cl_context context = oclCreateContext(nullptr, 1, &entry->id, &error);
    if (error != CL_SUCCESS || !context) {
        SetError(error != CL_SUCCESS ? error : CL_INVALID_CONTEXT);
        return false;
    }
    cl_command_queue queue = oclCreateCommandQueue(context, entry->id, 0, &error);
    if (error != CL_SUCCESS || !queue) {
        oclReleaseContext(context);
        SetError(error != CL_SUCCESS ? error : CL_INVALID_COMMAND_QUEUE);
        return false;
    }
    entry->context = context;
    entry->queue = queue;
    entry->useCount = 1;
    return true;
}

// Unknown or unheld entries are ignored. The last holder releases the queue before the context it
// belongs to.
void OpenCLContext::ReleaseDevice(int32_t platform, int32_t device)
{
    TableGuard guard;
    DeviceEntry* entry = Entry(platform, device);
    if (!entry || entry->useCount <= 0)
        return;
    if (--entry->useCount > 0)
        return;
    oclReleaseCommandQueue(entry->queue);
    oclReleaseContext(entry->context);
    entry->queue = nullptr;
    entry->context = nullptr;
}

// Answers with a fixed error name when Init never resolved a valid device.
std::string OpenCLContext::GetDeviceName() const
{
    TableGuard guard;
    const DeviceEntry* entry = Entry(m_platform, m_device);
    return entry ? entry->name : std::string("device_init_error");
}

std::string OpenCLContext::GetPlatformName() const
{
    TableGuard guard;
    const DeviceTables& t = Tables();
    if (m_platform < 0 || m_platform >= static_cast<int32_t>(t.platforms.size()))
        return "platform_init_error";
    return t.platforms[static_cast<size_t>(m_platform)].name;
}

cl_device_id OpenCLContext::GetDeviceId() const
{
    TableGuard guard;
    const DeviceEntry* entry = Entry(m_platform, m_device);
    return entry ? entry->id : nullptr;
}

uint64_t OpenCLContext::GetLocalMemSize()
{
    cl_ulong size = 0;
    const cl_int error = oclGetDeviceInfo(GetDeviceId(), CL_DEVICE_LOCAL_MEM_SIZE, sizeof size, &size, nullptr);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    return size;
}

uint64_t OpenCLContext::GetGlobalMemSize()
{
    cl_ulong size = 0;
    const cl_int error = oclGetDeviceInfo(GetDeviceId(), CL_DEVICE_GLOBAL_MEM_SIZE, sizeof size, &size, nullptr);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    return size;
}

uint64_t OpenCLContext::GetMaxWorkItemSize(int32_t dimension)
{
    const cl_device_id id = GetDeviceId();
    cl_uint dimensions = 0;
    cl_int error = oclGetDeviceInfo(id, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof dimensions, &dimensions, nullptr);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    // A dimension at or beyond the device's count gives 0, and a count above 64 is refused before
    // the vector is sized.
    if (dimension < 0 || static_cast<cl_uint>(dimension) >= dimensions || dimensions > 64)
        return 0;
    std::vector<uint64_t> sizes(dimensions, 0);
    size_t got = 0;
    error = oclGetDeviceInfo(id, CL_DEVICE_MAX_WORK_ITEM_SIZES, sizes.size() * sizeof(uint64_t), sizes.data(), &got);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    const uint64_t slot = sizes[static_cast<size_t>(dimension)];
    // A driver with 4-byte entries: the low half of the 8-byte slot.
    return got == dimensions * sizeof(uint32_t) ? (slot & 0xFFFFFFFFu) : slot;
}

// Returns the smaller of the device-wide and per-kernel limits, or 0 if either query fails.
uint64_t OpenCLContext::GetMaxWorkGroupSize(cl_kernel kernel)
{
    const cl_device_id id = GetDeviceId();
    // Interprets the value by the byte count the driver reported; any count other than 4 or 8
    // yields 0.
    auto read = [](const uint64_t value, size_t got) -> uint64_t {
        if (got == 8)
            return value;
        if (got == 4)
            return value & 0xFFFFFFFFu;
        return 0;
    };
    uint64_t deviceSize = 0;
    size_t got = 0;
    cl_int error = oclGetDeviceInfo(id, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof deviceSize, &deviceSize, &got);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    deviceSize = read(deviceSize, got);
    uint64_t kernelSize = 0;
    got = 0;
    error = oclGetKernelWorkGroupInfo(kernel, id, CL_KERNEL_WORK_GROUP_SIZE, sizeof kernelSize, &kernelSize, &got);
    if (error != CL_SUCCESS) {
        SetError(error);
        return 0;
    }
    kernelSize = read(kernelSize, got);
    return std::min(deviceSize, kernelSize);
}

}  // namespace gfx
