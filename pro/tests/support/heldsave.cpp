/*
 * Holds a save at a gate the test controls. A hidden TGA codec registered under kFormat makes
 * encoders whose BeginWrite first waits in PassGate on one process-wide Shared state. A Gate
 * closes that state and clears its flags when made, Open sets it open and wakes every waiter, and
 * the destructor opens it and fails the test when a writer gave up. Reached and Held read the
 * flags under the mutex.
 */
#include "support/heldsave.h"

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "imagecodec/filecodecs.h"
#include "imagecodec/tgacodec.h"

namespace heldsave {

const char* const kFormat = "heldtga";

namespace {

// What the writers on the save's threads and the test on the main thread
// share. Open unless a Gate lives.
struct Shared {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    bool reached = false;
    bool held = false;
    bool missed = false;
    std::string opener;
    // How long a writer waits at a closed gate; each Gate sets it.
    std::chrono::milliseconds bound{0};
};

Shared& State()
{
    static Shared shared;
    return shared;
}

// False when the gate stayed closed for the whole bound.
bool PassGate()
{
    Shared& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.reached = true;
    // held is set only when a writer arrives while the gate is closed; at an open gate only
    // reached is set.
    if (!s.open)
        s.held = true;
    // With the predicate, wait_for returns true at once when the gate is already open, otherwise
    // waits up to bound and re-checks after every wakeup.
    if (s.opened.wait_for(lock, s.bound, [&] { return s.open; }))
        return true;
    s.missed = true;
    return false;
}

std::string MissedMessage()
{
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return "the save waited in vain for the test to '" + s.opener + "'";
}

class HeldEncoder : public codec::TgaEncoder {
public:
    bool BeginWrite() override
    {
        // On timeout the write fails with a message naming the opener's step, so the save ends
        // rather than waiting on.
        if (!PassGate())
            return Report(codec::kCodecError, MissedMessage().c_str());
        return TgaEncoder::BeginWrite();
    }
};

class HeldCodec : public codec::TgaCodec {
public:
    bool IsHidden() const override { return true; }
    basalt::string GetName() const override { return "TGA held at a test's gate"; }
    codec::FormatEncoder* CreateEncoder() const override { return new HeldEncoder; }
    basalt::string GetExtensions() const override { return kFormat; }
    uint32_t GetTypeCode() const override { return codec::MakeTypeCode('T', 'G', 'A', 'h'); }
};

codec::FormatCodec* CreateHeldCodec() { return new HeldCodec; }

} // namespace

Gate::Gate(std::string opener, std::chrono::milliseconds bound)
{
    codec::RegisterCodecOnce(CreateHeldCodec);
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.open = false;
    s.reached = s.held = s.missed = false;
    s.opener = std::move(opener);
    s.bound = bound;
}

Gate::~Gate()
{
    Open();
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.missed)
        ADD_FAILURE() << "the save waited in vain for the test to '" << s.opener << "'";
}

void Gate::Open()
{
    Shared& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // open changes under the mutex before the notify, so a writer between its predicate check
        // and its wait cannot miss the opening.
        s.open = true;
    }
    s.opened.notify_all();
}

bool Gate::Reached() const
{
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.reached;
}

bool Gate::Held() const
{
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.held;
}

} // namespace heldsave
