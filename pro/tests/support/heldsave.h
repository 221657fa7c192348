#pragma once
// A save held at a gate the test opens. Work a window test needs under way
// (to pause it, to abort it, to end the program over it) would be over in a
// moment on a fast machine; written through this writer, the save waits at
// the start of its file until the test has done that step, whatever the
// machine's speed or load. The wait is bounded: a gate nobody opens lets
// the save fail, and the test fails naming the step that should have
// opened it.
#include <chrono>
#include <string>

namespace heldsave {

// The output format (extension) of a job whose save waits at the gate. The
// file it writes is a plain TGA file.
extern const char* const kFormat;

// The gate, closed while this object lives. One at a time.
class Gate {
public:
    // Registers the writer (once per program) and closes the gate; opener
    // names the step that is to open it.
    explicit Gate(std::string opener, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Opens the gate, so that no save stays held after the test; fails the
    // test when a save gave up waiting.
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void Open();
    // A save has come to the gate (and waits there while it is closed).
    bool Reached() const;
    // A save came while the gate was closed: it was held.
    bool Held() const;
};

} // namespace heldsave
