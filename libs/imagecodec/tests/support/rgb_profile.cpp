/*
 * Serialises Little CMS's built-in sRGB profile by first asking for its length, then filling a
 * buffer of that size. Zero padding can only lengthen the result, never shorten it.
 */
#include "rgb_profile.h"

#include <lcms2.h>

namespace roundtrip {

std::vector<uint8_t> RgbProfile(size_t size) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    std::vector<uint8_t> bytes(length);
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    if (size > bytes.size()) bytes.resize(size, 0);
    return bytes;
}

}  // namespace roundtrip
