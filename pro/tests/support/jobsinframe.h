#pragma once
// A test fixture: the real main frame showing a batch of jobs on pictures
// of the test's own, on private settings. Header only (see realframe.h).
#include <memory>

#include <gtest/gtest.h>

#include "support/guijobs.h"
#include "support/realframe.h"
#include "support/testenv.h"

namespace protest {

struct JobsInFrameTest : testing::Test {
    commontest::ScopedConfigHome home;
    std::unique_ptr<guijobs::JobBatch> jobs;
    MainFrame* frame = nullptr;

    void SetUp() override
    {
        guijobs::RegisterEngineOnce();
        jobs = std::make_unique<guijobs::JobBatch>();
        ASSERT_TRUE(frame = ShowRealFrame(wxPoint(40, 30), wxSize(1000, 900), &jobs->Batch()));
    }
    void TearDown() override
    {
        CloseRealFrame(frame);
        jobs.reset();
    }
};

} // namespace protest
