#pragma once
// A test fixture: runs of the whole application on private settings, with
// a private folder for the test's files. Header only (see realframe.h).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch.h"
#include "common/filterdoc.h"
#include "support/realframe.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace protest {

struct ProgramTest : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    std::unique_ptr<ProgramRun> run;

    // Starts the program with the arguments after its name, until its frame
    // is on screen.
    void StartProgram(std::vector<std::string> arguments = {})
    {
        run = std::make_unique<ProgramRun>([] { return new Txp2App; }, std::move(arguments));
        ASSERT_TRUE(run->Start(true)) << "the program starts";
    }
    void TearDown() override { run.reset(); }

    LattixApp* App() const { return run->App(); }
    MainFrame* Frame() const { return run->Frame(); }
    // The job the program shows; null when none.
    FilterDoc* Current() const
    {
        BatchDoc* batch = App()->GetCurrentBatch();
        return batch ? batch->GetCurrentImage() : nullptr;
    }
};

} // namespace protest
