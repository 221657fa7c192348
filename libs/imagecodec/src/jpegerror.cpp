#include <cstring>

#include "imagecodec/jpegcodec.h"

namespace codec {

namespace {

JpegErrorManager* ManagerOf(j_common_ptr info) { return reinterpret_cast<JpegErrorManager*>(info->err); }

// The library's own text for the last message, at most JMSG_LENGTH_MAX bytes.
void FormatLastMessage(j_common_ptr info, char (&text)[JMSG_LENGTH_MAX]) {
    text[0] = 0;
    info->err->format_message(info, text);
    text[JMSG_LENGTH_MAX - 1] = 0;
}

// A file that ends early is fed to the library as if it ended there; what
// the library then fails on ("JPEG datastream contains no image", "Not a
// JPEG file: starts with 0xff 0xd9") is only the cut, said plainly.
bool RanOutOfInput(const JpegErrorManager& manager) { return manager.source && manager.source->endInserted; }

[[noreturn]] void ExitWithError(j_common_ptr info) {
    JpegErrorManager* manager = ManagerOf(info);
    if (manager->reportErrors && manager->owner) {
        char text[JMSG_LENGTH_MAX];
        FormatLastMessage(info, text);
        manager->owner->Report(kCodecError, RanOutOfInput(*manager) ? kMsgFileTruncated : text);
    }
    std::longjmp(manager->jump, 1);
}

// Warnings and trace messages go to the codec's warning callback instead of
// the console; the library hands over only the first warning of an image.
void OutputMessage(j_common_ptr info) {
    JpegErrorManager* manager = ManagerOf(info);
    if (!manager->owner) return;
    char text[JMSG_LENGTH_MAX];
    FormatLastMessage(info, text);
    manager->owner->Report(kCodecWarning, text);
    // A decoder's warnings are about its data ("Corrupt JPEG data: premature
    // end of data segment"): the rows it still gives are not the picture.
    if (auto* decoder = dynamic_cast<FormatDecoder*>(manager->owner)) decoder->NoteDamage(text);
}

}  // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager, FormatBase* owner, bool reportErrors) {
    jpeg_error_mgr* errors = jpeg_std_error(&manager.pub);
    errors->error_exit = ExitWithError;
    errors->output_message = OutputMessage;
    manager.owner = owner;
    manager.reportErrors = reportErrors;
    return errors;
}

}  // namespace codec
