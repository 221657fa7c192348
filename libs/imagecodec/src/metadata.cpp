#include "imagecodec/metadata.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

#include "imagecodec/exivmetadata.h"

namespace codec {

qvMetadata::~qvMetadata() = default;

bool qvMetadata::WriteToFile(const char*) { return true; }

qvMetadata* NewMetadata() { return new qvExiv; }

qvMetadata* CopyMetadata(const qvMetadata* other) {
    const MetadataStore* store = other ? other->GetExifData() : nullptr;
    return store ? new qvExiv(*store) : new qvExiv;
}

namespace {

std::mutex s_supportMutex;
bool s_supportReady = false;

// The XMP toolkit under exiv2 is not safe for concurrent use; exiv2 calls
// this around every use of it.
std::recursive_mutex s_xmpToolkitMutex;
void LockXmpToolkit(void* data, bool lock) {
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock) mutex->lock();
    else mutex->unlock();
}

}  // namespace

void InitializeMetadataSupport() {
    std::lock_guard<std::mutex> guard(s_supportMutex);
    if (s_supportReady) return;
    // Broken metadata is common and not the user's concern: the image opens
    // without it. Keep exiv2 from writing to the console.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(LockXmpToolkit, &s_xmpToolkitMutex);
    s_supportReady = true;
}

void ShutdownMetadataSupport() {
    std::lock_guard<std::mutex> guard(s_supportMutex);
    if (!s_supportReady) return;
    Exiv2::XmpParser::terminate();
    s_supportReady = false;
}

}  // namespace codec
