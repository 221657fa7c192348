#pragma once
// The order of a save run: which job is saved next, which items failed, and
// the jobs read again when a result was written over a file that already
// existed (it may be the source of a later job). The save dialog drives it
// and shows what it says.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class BatchDoc;
class FilterDoc;

class SaveSequence {
public:
    // In single mode the run has one item: the batch's one selected job, else
    // its first job.
    SaveSequence(BatchDoc* batch, bool singleMode);

    // The single mode's job (null when the batch has none).
    static FilterDoc* SingleJob(BatchDoc* batch);

    size_t GetItemCount() const;
    // Items started so far; the current item is the last of them.
    size_t GetStartedCount() const { return m_started; }
    // The job of the item started last; null before the first item and when
    // that item had no job.
    FilterDoc* GetCurrentJob() const { return m_current; }
    FilterDoc* GetJobAt(size_t index) const;

    // Reloads the jobs whose source the last item wrote over, then starts
    // the next item; false (nothing started) once every item was. An item
    // without a job is recorded as failed at once.
    bool StartNext();
    // The item started last has ended; a failure or a skip (its target
    // existed) is recorded under its position. A skip is not a failure. An
    // item written from a damaged source (the run's source damage, empty
    // for a clean one) succeeded, and is recorded with its damage.
    void FinishItem(bool succeeded, bool skipped = false, const std::string& sourceDamage = std::string());
    // Positions (0-based) of the items that failed, and of those skipped.
    const std::vector<size_t>& GetFailedItems() const { return m_failed; }
    const std::vector<size_t>& GetSkippedItems() const { return m_skipped; }
    // Positions of the items written from a damaged source, with the damage.
    const std::vector<std::pair<size_t, std::string>>& GetDamagedItems() const { return m_damaged; }

private:
    BatchDoc* m_batch;
    bool m_singleMode;
    size_t m_started = 0;
    FilterDoc* m_current = nullptr;
    // Whether the current item's output existed before its run.
    bool m_outputExisted = false;
    std::vector<size_t> m_failed;
    std::vector<size_t> m_skipped;
    std::vector<std::pair<size_t, std::string>> m_damaged;
};
