#pragma once
// The question after a failed write ("File write error (disk full?)" and
// "Retry?"). The codecs ask it on the thread that writes; the box appears on
// the main thread while that thread waits for the answer. Aborting a run
// answers every waiting question "no retry", since the abort itself waits
// for the writing thread.
#include <functional>

#include <wx/string.h>

// The codec's disk-full callback: true to write the rest again.
bool AskRetryAfterWriteError(const char* text);
// Answers every waiting question "no retry"; the resize runs call it when
// one is aborted.
void CancelWriteErrorQuestions();
// How the question is put on the main thread (a Yes/No box unless replaced);
// an empty function restores the box.
void SetWriteErrorAsker(std::function<bool(const wxString& message)> asker);
