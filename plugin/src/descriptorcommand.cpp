/*
 * Runs one descriptor command per host call and writes the reply in its place. PluginStart checks
 * that descriptor parameters exist, then RunDescriptorCommand dispatches and, unless a host call
 * ended the command, writes the reply. DispatchDescriptorCommand turns the parameters' handle into
 * a descriptor, reads the "Cmd " enumeration and passes the request to RunCommand, which reads a
 * fixed-length record and acts on it. The read and write records live in file-scope copies, so
 * what the pixel code fills in during the command is what the reply sends back. HiddenData carries
 * the command, result and any host failure between these steps.
 */
#include "descriptorcommand.h"

#include <cstring>

#include "hostpixelformat.h"
#include "pixelaccess.h"
#include "pluginhost.h"

namespace tarvexplugin {

namespace {

// Sets the starting values of the persistent read record; any successful descriptor read
// overwrites all sizeof(ReadImageRequest) bytes.
ReadImageRequest MakeInitialReadCopy()
{
    ReadImageRequest r{};
    r.version = 1;
    r.convert = 1;
    return r;
}

WriteImageRequest MakeInitialWriteCopy()
{
    WriteImageRequest w{};
    w.version = 1;
    w.format = basalt::PixelFormat();
    return w;
}

// These copies outlive each command, so the reply written after RunCommand sends back the pixels
// pointer and rowBytes that the read stored here.
ReadImageRequest g_readCopy = MakeInitialReadCopy();
WriteImageRequest g_writeCopy = MakeInitialWriteCopy();

// Records a host call's error; true when the command may go on.
bool HostCall(HiddenData& state, OSErr error)
{
    state.hostError = error;
    if (error != 0) {
        state.ended = true;
        state.failure = error;
    }
    return error == 0;
}

// Used where the failing code comes from suite acquisition or the pixel read rather than a host
// OSErr, so hostError is left as it was.
void EndWithSuiteFailure(HiddenData& state, int32_t error)
{
    state.ended = true;
    state.failure = error;
}

bool ReadPrimRecord(const ActionDescriptorSuite* suite, PIActionDescriptor descriptor)
{
    return ReadDescriptorRecord(suite, descriptor, kCodeReadImage, &g_readCopy, sizeof(ReadImageRequest));
}

bool ReadPwimRecord(const ActionDescriptorSuite* suite, PIActionDescriptor descriptor)
{
    return ReadDescriptorRecord(suite, descriptor, kCodeWriteImage, &g_writeCopy, sizeof(WriteImageRequest));
}

// A record that fails to read gives a "Bad " result but still gets a reply. Only a failed host
// call during a document read ends the command without one. Any other command value gives "Unkn".
void RunCommand(HiddenData& state, const ActionDescriptorSuite* suite, PIActionDescriptor request)
{
    const FilterRecord* record = CurrentFilterRecord();
    switch (state.command) {
    case kCodeDocumentInfo: {
        DocumentInfoRequest r{};
        r.version = 1;
        // A null info pointer is accepted and does nothing, and the result stays OK.
        // WriteImageInfo's return is ignored, so a document with no known format leaves info
        // untouched.
        if (!ReadDescriptorRecord(suite, request, kCodeDocumentInfo, &r, sizeof r))
            state.result = kResultBad;
        else if (r.info)
            WriteImageInfo(record, r.info, r.wholeSize, true);
        break;
    }
    case kCodeLayerInfo: {
        LayerInfoRequest r{};
        r.version = 1;
        if (!ReadDescriptorRecord(suite, request, kCodeLayerInfo, &r, sizeof r))
            state.result = kResultBad;
        else if (r.info)
            WriteImageInfo(record, r.info, nullptr, false);
        break;
    }
    case kCodeReadImage: {
        if (!ReadPrimRecord(suite, request)) {
            state.result = kResultBad;
            break;
        }
        int32_t error = 0;
        // Done leaves the result as it was; Bad marks it; HostFailed ends the command with the
        // pixel code's error, so no reply is written.
        switch (ReadImageCommand(&error)) {
        case PixelCommandStatus::Done: break;
        case PixelCommandStatus::Bad: state.result = kResultBad; break;
        case PixelCommandStatus::HostFailed: EndWithSuiteFailure(state, error); break;
        }
        break;
    }
    case kCodeWriteImage:
        // The || short-circuits, so WriteImageCommand runs only after the "Pwim" record has been
        // read into the persistent copy it reads from.
        if (!ReadPwimRecord(suite, request) || !WriteImageCommand())
            state.result = kResultBad;
        break;
    default:
        state.result = kResultUnknown;
        break;
    }
}

}  // namespace

ReadImageRequest& ReadRequestCopy()
{
    return g_readCopy;
}

WriteImageRequest& WriteRequestCopy()
{
    return g_writeCopy;
}

// Four checks run in order: the key is present, its data length equals expectedLength exactly, the
// copy succeeds, and the leading int32 is 1. For example, a 12-byte payload for a 16-byte
// LayerInfoRequest is rejected before anything is copied. A wrong version is found only after
// destination has already been overwritten.
bool ReadDescriptorRecord(const ActionDescriptorSuite* suite, PIActionDescriptor descriptor, int32_t key,
                          void* destination, int32_t expectedLength)
{
    unsigned char has = 0;
    if (suite->HasKey(descriptor, key, &has) != 0 || !has)
        return false;
    int32_t length = 0;
    if (suite->GetDataLength(descriptor, key, &length) != 0 || length != expectedLength)
        return false;
    if (suite->GetData(descriptor, key, destination) != 0)
        return false;
    int32_t version = 0;
    // Every record starts with an int32 version at offset 0. The copy reads it without assuming
    // the type of destination.
    std::memcpy(&version, destination, sizeof version);
    return version == 1;
}

// For the document, the transfer format is reported, so a CMYK document is described in the RGB
// format the read delivers; a layer reports the host format. Returns false without touching info
// when the host format is unknown.
bool WriteImageInfo(const FilterRecord* record, PluginImageInfo* info, int32_t* wholeSize, bool document)
{
    int depth = 0;
    const basalt::PixelFormat host = GetHostPixelFormat(document, &depth);
    if (host.formatId == basalt::PixelFormatNone)
        return false;
    const DocumentSize size = document ? GetDocumentSize() : GetLayerSize();
    info->width = size.width;
    info->height = size.height;
    info->format = document ? GetTransferPixelFormat(host) : host;
    info->hRes = record->imageHRes;
    info->vRes = record->imageVRes;
    info->bitsPerChannel = depth;
    if (wholeSize) {
        wholeSize[0] = record->wholeSize.h;
        wholeSize[1] = record->wholeSize.v;
    }
    return true;
}

// The request descriptor is freed on every path after HandleToDescriptor. If that call fails,
// request stays null and nothing is freed.
void DispatchDescriptorCommand(HiddenData& state)
{
    int32_t suiteError = 0;
    const ActionDescriptorSuite* suite = AcquireDescriptorSuite(&suiteError);
    if (!suite) {
        EndWithSuiteFailure(state, suiteError);
        return;
    }
    FilterRecord* record = CurrentFilterRecord();
    PIActionDescriptor request = nullptr;
    if (!HostCall(state, suite->HandleToDescriptor(record->descriptorParameters->descriptor, &request)))
        return;
    unsigned char hasCommand = 0;
    // A missing command key is not a host failure. The result becomes "NoCd" and a reply is still
    // written.
    if (HostCall(state, suite->HasKey(request, kCodeCommand, &hasCommand))) {
        if (!hasCommand) {
            state.result = kResultNoCommand;
        } else {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            if (HostCall(state, suite->GetEnumerated(request, kCodeCommand, &type, &value))) {
                // Only the enumerated value selects the command; the returned type is not checked.
                state.command = value;
                RunCommand(state, suite, request);
            }
        }
    }
    if (request)
        suite->Free(request);
}

// The reply always carries the result enumeration, plus the persistent record for "Prim" or
// "Pwim". The old descriptor handle is disposed only after every put succeeded, and only when the
// host offers a dispose proc. If AsHandle then fails, the parameters are left with a null
// descriptor.
void WriteResultDescriptor(HiddenData& state)
{
    int32_t suiteError = 0;
    const ActionDescriptorSuite* suite = AcquireDescriptorSuite(&suiteError);
    if (!suite) {
        EndWithSuiteFailure(state, suiteError);
        return;
    }
    FilterRecord* record = CurrentFilterRecord();
    PIActionDescriptor reply = nullptr;
    if (!HostCall(state, suite->Make(&reply)))
        return;
    bool ok = HostCall(state, suite->PutEnumerated(reply, kCodeResult, kCodeResultType, state.result));
    if (ok && state.command == kCodeReadImage)
        ok = HostCall(state, suite->PutData(reply, kCodeReadImage, sizeof g_readCopy, &g_readCopy));
    else if (ok && state.command == kCodeWriteImage)
        ok = HostCall(state, suite->PutData(reply, kCodeWriteImage, sizeof g_writeCopy, &g_writeCopy));
    if (ok) {
        PIDescriptorParameters* parameters = record->descriptorParameters;
        if (parameters->descriptor && record->handleProcs && record->handleProcs->disposeProc) {
            record->handleProcs->disposeProc(parameters->descriptor);
            parameters->descriptor = nullptr;
        }
        Handle handle = nullptr;
        ok = HostCall(state, suite->AsHandle(reply, &handle));
        if (ok)
            parameters->descriptor = handle;
    }
    // The reply is the host's object: it is freed on every path.
    suite->Free(reply);
}

void RunDescriptorCommand(HiddenData& state)
{
    DispatchDescriptorCommand(state);
    if (!state.ended)
        WriteResultDescriptor(state);
}

// The state is returned by value so the entry point can see ended and failure.
HiddenData PluginStart()
{
    HiddenData state;
    const FilterRecord* record = CurrentFilterRecord();
    // Without descriptor parameters there is no request to read and nowhere to
    // answer; the entry point reports it.
    if (!record->descriptorParameters) {
        state.ended = true;
        return state;
    }
    RunDescriptorCommand(state);
    return state;
}

}  // namespace tarvexplugin
