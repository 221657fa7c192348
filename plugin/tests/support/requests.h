// Building requests as the client does.
#pragma once

#include <cstring>
#include <vector>

#include "descriptorrecords.h"
#include "testhost.h"

namespace testhost {

using tarvexplugin::DocumentInfoRequest;
using tarvexplugin::LayerInfoRequest;
using tarvexplugin::PluginImageInfo;
using tarvexplugin::ReadImageRequest;
using tarvexplugin::WriteImageRequest;

// A descriptor holding only the "Cmd " enumeration of type "TCmd".
inline Descriptor CommandRequest(int32_t command)
{
    Descriptor d;
    d.PutEnum(Code("Cmd "), Code("TCmd"), command);
    return d;
}

// Stores the record under the command's own code, the same key ReplyRecord later looks up in the
// reply.
template <class T> Descriptor RecordRequest(int32_t command, const T& record)
{
    Descriptor d = CommandRequest(command);
    d.PutRecord(command, record);
    return d;
}

inline ReadImageRequest PrimRequest(VRect r, bool convert)
{
    ReadImageRequest p{};
    p.version = 1;
    // Routes buffer requests through the host, which logs each size and keeps the block until the
    // host is destroyed.
    p.allocator = TestHost::Allocate;
    p.top = r.top;
    p.left = r.left;
    p.bottom = r.bottom;
    p.right = r.right;
    p.convert = convert ? 1 : 0;
    return p;
}

inline int32_t ReplyResult(const TestHost& host)
{
    const Descriptor* reply = host.Reply();
    // Returns 0 both when there is no reply and when it has no "Rslt" item.
    if (!reply) return 0;
    auto it = reply->items.find(Code("Rslt"));
    return it == reply->items.end() ? 0 : it->second.value;
}

template <class T> bool ReplyRecord(const TestHost& host, int32_t key, T* out)
{
    const Descriptor* reply = host.Reply();
    if (!reply) return false;
    auto it = reply->items.find(key);
    // The stored bytes must match sizeof(T) exactly; otherwise out is left as it was.
    if (it == reply->items.end() || it->second.data.size() != sizeof(T)) return false;
    std::memcpy(out, it->second.data.data(), sizeof(T));
    return true;
}

}  // namespace testhost
