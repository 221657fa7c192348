// The filter host base: definition and parameters, and the images shared by
// every host of the process.

#include "gfxlib/filterhost.h"

#include <cstring>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/ptrlist.h"
#include "basalt/threadlock.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

using basalt::IxaImage;
using basalt::PixelFormat;

namespace {

// One decoded image shared by key (data pointer, width, height).
struct LoadedImageEntry {
    const void* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Counts the acquires not yet released; the entry is removed when a release brings this to
    // zero or below.
    int32_t references = 0;
    IxaImageAccessor* accessor = nullptr;
    IxaImage* image = nullptr;
    // The accessor is deleted before the image it wraps.
    ~LoadedImageEntry()
    {
        delete accessor;
        delete image;
    }
};

// A shared image handed out as a texture, and how often.
struct LoadedResourceImgInfo {
    // How many resource lookups returned this accessor; the last host to go releases them all at
    // once.
    ImageAccessor* accessor = nullptr;
    int32_t count = 0;
};

// Lock order: the resource lock before the image-entry lock.
struct SharedState {
    // Guards resources, hostCount and resourceFileSys; imageEntriesLock guards imageEntries.
    basalt::IxaThreadLock resourcesLock{"s_resourcesLock"};
    basalt::DynList<LoadedResourceImgInfo> resources;
    basalt::IxaThreadLock imageEntriesLock{"s_imageEntriesLock"};
    basalt::DynList<LoadedImageEntry> imageEntries;
    int32_t hostCount = 0;
    basalt::FileSys* resourceFileSys = nullptr;
};

// A function-local static is initialised exactly once, even when threads race on the first call.
SharedState& Shared()
{
    static SharedState* state = new SharedState;  // lives to the end of the process
    return *state;
}

// Unlocks on every return path; copying is deleted so a lock is never released twice.
class LockGuard {
public:
    explicit LockGuard(basalt::IxaThreadLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~LockGuard() { m_lock.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    basalt::IxaThreadLock& m_lock;
};

// Keeps the state's static construction ahead of any host.
[[maybe_unused]] const SharedState& s_sharedAtStart = Shared();

}  // namespace

// hostCount is changed under the resource lock, so only the first host creates the resource store.
GfxFilterHost::GfxFilterHost(const char* descriptor)
{
    {
        SharedState& shared = Shared();
        LockGuard guard(shared.resourcesLock);
        // The program's resource blob holds no files: an empty store.
        if (shared.hostCount++ == 0)
            shared.resourceFileSys = basalt::DataFileSys::New(nullptr, true);
    }
    // The parameters must exist before SetFilterDefinition, which defines them from the
    // descriptor's params text.
    m_params = new FilterParams;
    m_lineDelivery = true;
    if (descriptor)
        SetFilterDefinition(descriptor);
}

// The resource lock is held while ReleaseSharedImageCount takes the image-entry lock, keeping the
// stated lock order. Only the last host releases the resource images and the store.
GfxFilterHost::~GfxFilterHost()
{
    SharedState& shared = Shared();
    LockGuard guard(shared.resourcesLock);
    delete m_definition;
    delete m_params;
    if (--shared.hostCount == 0) {
        // Each resource drops all its counted references at once; an image with no references left
        // is deleted.
        for (uint64_t i = shared.resources.Count(); i-- > 0;) {
            const LoadedResourceImgInfo* info = shared.resources[i];
            ReleaseSharedImageCount(info->accessor, info->count);
        }
        shared.resources.DeleteAll();
        shared.resources.Clear();
        basalt::DeleteFileSys(shared.resourceFileSys);
    }
}

// Replaces any earlier definition and redefines the parameters from the new params text.
void GfxFilterHost::SetFilterDefinition(const char* descriptor)
{
    delete m_definition;
    m_definition = new FilterDefinition(descriptor);
    m_params->Define(m_definition->GetParamsText());
}

ImageAccessor* GfxFilterHost::GetInputAccessor(int32_t input, int32_t threadIndex)
{
    return GetInput(input, threadIndex);
}

ImageAccessor* GfxFilterHost::GetOutputAccessor(int32_t output, int32_t threadIndex)
{
    return GetOutput(output, threadIndex);
}

bool GfxFilterHost::QueryOption(int32_t, int32_t, int32_t)
{
    return false;
}

void GfxFilterHost::GetHostInfo(GfxHostInfo& out)
{
    out.first = 0.5f;
    out.second = 1.0f;
    out.value = 31438;
}

bool GfxFilterHost::IsAborted()
{
    return false;
}

void GfxFilterHost::ReportProgress(int32_t, int32_t, float) {}

void GfxFilterHost::FilterFinished(int32_t) {}

IxaImage* GfxFilterHost::DecodeImage(const void*, int32_t)
{
    return nullptr;
}

ImageAccessor* GfxFilterHost::GetOutput(int32_t, int32_t)
{
    return nullptr;
}

// With data and a size of 0, the first four bytes are read in native byte order as the size and
// the data starts after them.
IxaImage* GfxFilterHost::CreateImage(const void* data, int32_t width, int32_t height, int32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes && size == 0) {
        uint32_t prefix;
        std::memcpy(&prefix, bytes, sizeof prefix);
        size = static_cast<int32_t>(prefix);
        bytes += sizeof prefix;
    }
    // Decoding goes through DecodeImage, which the base class answers with null, so a plain host
    // always gets the 256 x 256 white image.
    IxaImage* image = bytes ? DecodeImage(bytes, size) : nullptr;
    // A decoded image without pixels counts as a failed decode.
    if (image && !image->HasPixels()) {
        delete image;
        image = nullptr;
    }
    if (!image) {
        image = IxaImage::New(256, 256, PixelFormat(basalt::PixelFormatArgb32));
        if (!image)
            return nullptr;
        image->Fill(0xFFFFFFFF);
    }
    image->ConvertFormat(PixelFormat(basalt::PixelFormatArgb32));
    // A zero width or height keeps that dimension of the image; both zero skip the resize.
    if (width != 0 || height != 0) {
        image->Resize(width != 0 ? width : image->GetWidth(), height != 0 ? height : image->GetHeight(),
                      basalt::IxaDrawKernelCubic);
    }
    // ORing 0xFF000000 sets the top byte of every ARGB32 pixel, making the image fully opaque.
    image->Fill(0xFF000000, basalt::IxaRopOr);
    return image;
}

// Entries match by data pointer and size, not by content, so the same data at another size gets
// its own entry. index receives the entry's position in the list, which shifts when an earlier
// entry is removed.
ImageAccessor* GfxFilterHost::AcquireSharedImageEntry(const void* data, int32_t width, int32_t height, int32_t size,
                                                      int32_t* index)
{
    SharedState& shared = Shared();
    LockGuard guard(shared.imageEntriesLock);
    for (uint64_t i = 0; i < shared.imageEntries.Count(); ++i) {
        LoadedImageEntry* entry = shared.imageEntries[i];
        if (entry->data == data && entry->width == width && entry->height == height) {
            ++entry->references;
            if (index)
                *index = static_cast<int32_t>(i);
            return entry->accessor;
        }
    }
    // The qualified call uses this class's CreateImage even where a derived host overrides it;
    // decoding still goes through DecodeImage. A failure adds no entry.
    IxaImage* image = GfxFilterHost::CreateImage(data, width, height, size);
    if (!image)
        return nullptr;
    auto* entry = new LoadedImageEntry;
    entry->data = data;
    entry->width = width;
    entry->height = height;
    entry->references = 1;
    entry->image = image;
    entry->accessor = new IxaImageAccessor(image, 0);
    shared.imageEntries.Add(entry);
    if (index)
        *index = static_cast<int32_t>(shared.imageEntries.Count() - 1);
    return entry->accessor;
}

ImageAccessor* GfxFilterHost::AcquireSharedImage(const void* data, int32_t width, int32_t height, int32_t size,
                                                 int32_t)
{
    return AcquireSharedImageEntry(data, width, height, size, nullptr);
}

// Subtracts n references and returns true only when that removes the entry; for example 3
// references less 2 leave 1 and return false. An accessor not in the list returns false.
bool GfxFilterHost::ReleaseSharedImageCount(ImageAccessor* accessor, int32_t n)
{
    SharedState& shared = Shared();
    LockGuard guard(shared.imageEntriesLock);
    for (uint64_t i = 0; i < shared.imageEntries.Count(); ++i) {
        LoadedImageEntry* entry = shared.imageEntries[i];
        if (entry->accessor != accessor)
            continue;
        entry->references -= n;
        if (entry->references > 0)
            return false;
        shared.imageEntries.DeleteAt(i);
        return true;
    }
    return false;
}

void GfxFilterHost::ReleaseSharedImage(ImageAccessor* accessor, int32_t)
{
    ReleaseSharedImageCount(accessor, 1);
}

// Tries the name, then the name with .jpg. When neither opens, or the store is missing, empty or
// oversized, the data is null, so every such name at one size shares the one default-image entry
// keyed by null.
ImageAccessor* GfxFilterHost::GetResourceImageEntry(const char* name, int32_t width, int32_t height,
                                                    int32_t* index)
{
    SharedState& shared = Shared();
    LockGuard guard(shared.resourcesLock);
    basalt::IxaFile* file = nullptr;
    if (shared.resourceFileSys) {
        file = shared.resourceFileSys->OpenRead(name);
        if (!file)
            file = shared.resourceFileSys->OpenRead(basalt::string(name) + ".jpg");
    }
    const void* data = nullptr;
    int32_t size = 0;
    if (file) {
        const int64_t length = file->Length();
        // Empty or oversized entries give the default image.
        if (length > 0 && length <= INT32_MAX) {
            data = file->Map();
            size = data ? static_cast<int32_t>(length) : 0;
        }
    }
    // The image-entry lock is taken inside while the resource lock is held, in the stated order.
    ImageAccessor* accessor = AcquireSharedImageEntry(data, width, height, size, index);
    // The file is closed only after the image was decoded from its mapped bytes.
    basalt::CloseIxaFile(file);
    if (!accessor)
        return nullptr;
    // Repeated lookups of one accessor share a single record with a growing count.
    for (uint64_t i = 0; i < shared.resources.Count(); ++i) {
        if (shared.resources[i]->accessor == accessor) {
            ++shared.resources[i]->count;
            return accessor;
        }
    }
    auto* info = new LoadedResourceImgInfo;
    info->accessor = accessor;
    info->count = 1;
    shared.resources.Add(info);
    return accessor;
}

ImageAccessor* GfxFilterHost::GetResourceImage(const char* name, int32_t width, int32_t height, int32_t)
{
    return GetResourceImageEntry(name, width, height, nullptr);
}

}  // namespace gfx
