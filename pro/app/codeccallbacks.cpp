#include "app/codeccallbacks.h"

#include <wx/log.h>

#include "app/writeerrorquestion.h"
#include "basalt/thread.h"
#include "common/resizeabort.h"
#include "imagecodec/formatcodec.h"

void ImageCodecLogWarning(const char*) {}

bool IsIgnoredCodecError(const wxString& text)
{
    return text.StartsWith("Failed to allocate") &&
           (text.Contains("fetch tag value") || text.Contains("ReadDirEntryArray"));
}

void ImageCodecLogError(const char* text)
{
    if (!basalt::IxaThread::IsMainThread())
        return;
    const wxString message(text ? text : "");
    if (IsIgnoredCodecError(message) || !wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        return;
    // Never used as a format: codec texts may hold "%".
    wxLogRecordInfo info(__FILE__, __LINE__, "ImageCodecLogError", wxLOG_COMPONENT);
    wxLog::OnLog(wxLOG_Error, message, info);
}

void InstallCodecCallbacks()
{
    codec::SetCodecWarningCallback(ImageCodecLogWarning);
    codec::SetCodecErrorCallback(ImageCodecLogError);
    codec::SetCodecDiskFullCallback(AskRetryAfterWriteError);
    // An aborted run waits for its writing thread, which may be waiting for
    // the retry question.
    SetResizeAbortHook(CancelWriteErrorQuestions);
}
