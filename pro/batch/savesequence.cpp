/*
 * Runs a save one item at a time. StartNext picks each item's job by position, or the single job
 * in single mode, and notes whether its output already existed. FinishItem then files the outcome
 * under that position. The dialog calls them in turn: StartNext, the save, FinishItem.
 */
#include "savesequence.h"

#include "batch.h"
#include "common/filterdoc.h"

SaveSequence::SaveSequence(BatchDoc* batch, bool singleMode) : m_batch(batch), m_singleMode(singleMode) {}

FilterDoc* SaveSequence::SingleJob(BatchDoc* batch)
{
    if (FilterDoc* job = batch->GetSingleSelectedDoc())
        return job;
    return batch->GetJobCount() > 0 ? batch->GetJobs().Get(0) : nullptr;
}

size_t SaveSequence::GetItemCount() const
{
    return m_singleMode ? 1 : m_batch->GetJobCount();
}

FilterDoc* SaveSequence::GetJobAt(size_t index) const
{
    return index < m_batch->GetJobCount() ? m_batch->GetJobs().Get(index) : nullptr;
}

bool SaveSequence::StartNext()
{
    // The reload waits until the previous item has ended, so any later job whose source is that
    // output reads the newly written file.
    if (m_outputExisted && m_started > 0 && m_current)
        m_batch->ReloadJobsUsingFile(m_current->GetOutputFilePath());
    if (m_started >= GetItemCount())
        return false;
    ++m_started;
    m_current = m_singleMode ? SingleJob(m_batch) : GetJobAt(m_started - 1);
    if (!m_current) {
        // With no job there is nothing to save, so FinishItem is not needed to record this
        // failure.
        m_failed.push_back(m_started - 1);
        return true;
    }
    m_outputExisted = m_current->OutputFileExists();
    return true;
}

void SaveSequence::FinishItem(bool succeeded, bool skipped, const std::string& sourceDamage)
{
    if (m_started == 0)
        return;
    if (skipped)
        m_skipped.push_back(m_started - 1);
    else if (!succeeded)
        m_failed.push_back(m_started - 1);
    else if (!sourceDamage.empty())
        m_damaged.emplace_back(m_started - 1, sourceDamage);
}
