#pragma once
// A test fixture: the real main frame showing a batch of jobs on pictures
// of the test's own, on private settings. Header only (see realframe.h).
#include <memory>

#include <gtest/gtest.h>

#include "support/guijobs.h"
#include "support/realframe.h"
#include "support/testenv.h"

namespace protest {

struct JobsInFrameTest : RealFrameTest {
    commontest::ScopedConfigHome home;
    std::unique_ptr<guijobs::JobBatch> jobs;
    // A fixture that needs another size sets it before SetUp.
    wxSize frameSize{1000, 900};

    void SetUp() override
    {
        guijobs::RegisterEngineOnce();
        jobs = std::make_unique<guijobs::JobBatch>();
        ShowFrame(wxPoint(40, 30), frameSize, &jobs->Batch());
    }
    void TearDown() override
    {
        RealFrameTest::TearDown();
        jobs.reset();
    }
};

} // namespace protest
