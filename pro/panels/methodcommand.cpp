#include "panels/methodcommand.h"

#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/methodview.h"

txSetMethodCommand::txSetMethodCommand(txFilterDocSelection* batch, const Filter& method)
    : wxCommand(true, basalt::Translate("Resize method")), m_batch(batch),
      m_method(method.CloneWithSettings())
{
    const size_t count = batch->GetSelectedCount();
    for (size_t i = 0; i < count; ++i) {
        FilterDoc* job = batch->GetSelectedDoc(i);
        if (job)
            m_changes.push_back({job, job->GetMethod() ? job->GetMethod()->CloneWithSettings()
                                                       : nullptr});
    }
}

txSetMethodCommand::~txSetMethodCommand()
{
    for (const Change& change : m_changes)
        delete change.before;
    delete m_method;
}

bool txSetMethodCommand::IsStillPresent(FilterDoc* job) const
{
    auto* batch = dynamic_cast<BatchDoc*>(m_batch);
    if (!batch)
        return true;
    return batch->GetCurrentImage() == job || batch->GetJobs().Find(job) >= 0;
}

bool txSetMethodCommand::Do()
{
    for (const Change& change : m_changes)
        if (IsStillPresent(change.job))
            change.job->SetMethod(m_method);
    Announce();
    return true;
}

bool txSetMethodCommand::Undo()
{
    for (const Change& change : m_changes)
        if (change.before && IsStillPresent(change.job))
            change.job->SetMethod(change.before);
    Announce();
    return true;
}

void txSetMethodCommand::Announce()
{
    m_batch->Modify(true);
    // The panel that made the change shows it itself; undo and redo tell
    // every view.
    if (m_announce) {
        txUpdateViewHint hint(kHintMethodChosen, nullptr);
        m_batch->UpdateAllViews(nullptr, &hint);
    }
    m_announce = true;
}

bool txSetMethodCommand::Submit(txFilterDocSelection* batch, const Filter& method)
{
    auto* command = new txSetMethodCommand(batch, method);
    if (wxCommandProcessor* processor = batch->GetCommandProcessor())
        return processor->Submit(command);
    const bool done = command->Do();
    delete command;
    return done;
}
