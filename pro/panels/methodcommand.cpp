/*
 * Takes a snapshot at construction of each selected job, with a clone of its method and a copy of
 * its size settings. Do gives every job in the snapshot the new method, and also the size when one
 * is given; Undo puts back the snapshot. Jobs that have left the batch are skipped. The command
 * owns every method clone it holds and deletes them.
 */
#include "panels/methodcommand.h"

#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/methodview.h"

txSetMethodCommand::txSetMethodCommand(txFilterDocSelection* batch, const Filter& method,
                                       const txSizeSettings* size)
    : wxCommand(true, basalt::Translate(size ? "Resize Profiles" : "Resize method")),
      m_batch(batch), m_method(method.CloneWithSettings())
{
    if (size) {
        m_size = std::make_unique<txSizeSettings>();
        size->CopyTo(m_size.get());
    }
    const size_t count = batch->GetSelectedCount();
    for (size_t i = 0; i < count; ++i) {
        FilterDoc* job = batch->GetSelectedDoc(i);
        if (!job)
            continue;
        // A job without a method keeps a null before, and Undo then leaves that job's method as it
        // is.
        Change change{job, job->GetMethod() ? job->GetMethod()->CloneWithSettings() : nullptr, {}};
        job->CopyTo(&change.sizeBefore);
        m_changes.push_back(std::move(change));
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
    // Only a BatchDoc can say which jobs it holds, so any other selection is taken as still
    // holding them.
    return batch->GetCurrentImage() == job || batch->GetJobs().Find(job) >= 0;
}

void txSetMethodCommand::Apply(FilterDoc* job, const Filter* method, const txSizeSettings& size)
{
    if (!IsStillPresent(job))
        return;
    if (method)
        job->SetMethod(method);
    if (m_size) {
        size.CopyTo(job);
        // The copy bypasses the job's own mode setter, which keeps the crop
        // proportions in step with the mode.
        job->SetSizeMode(job->GetSizeMode());
    }
}

bool txSetMethodCommand::Do()
{
    for (const Change& change : m_changes)
        Apply(change.job, m_method, m_size ? *m_size : change.sizeBefore);
    Announce();
    return true;
}

bool txSetMethodCommand::Undo()
{
    for (const Change& change : m_changes)
        Apply(change.job, change.before, change.sizeBefore);
    Announce();
    return true;
}

void txSetMethodCommand::Announce()
{
    m_batch->Modify(true);
    // The panel that made the change shows it itself; undo and redo tell
    // every view.
    if (m_announce) {
        txUpdateViewHint hint(m_size ? HINT_PROFILE_APPLIED : HINT_METHOD_CHOSEN, nullptr);
        m_batch->UpdateAllViews(nullptr, &hint);
    }
    m_announce = true;
}

bool txSetMethodCommand::Submit(txFilterDocSelection* batch, const Filter& method,
                                const txSizeSettings* size)
{
    auto* command = new txSetMethodCommand(batch, method, size);
    if (wxCommandProcessor* processor = batch->GetCommandProcessor())
        return processor->Submit(command);
    // Without a command processor the command runs once and is deleted, so it cannot be undone.
    const bool done = command->Do();
    delete command;
    return done;
}
