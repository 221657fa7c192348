#pragma once
// The undoable change of the resize method of several jobs at once, and
// with a resize profile also of their wanted size.

#include <memory>
#include <vector>

#include <wx/cmdproc.h>

#include "common/sizesettings.h"

class Filter;
class FilterDoc;
class txFilterDocSelection;

class txSetMethodCommand : public wxCommand {
public:
    // Copies the method (and the size, when one is given); the jobs are the
    // selection's at this moment.
    txSetMethodCommand(txFilterDocSelection* batch, const Filter& method,
                       const txSizeSettings* size = nullptr);
    ~txSetMethodCommand() override;

    bool Do() override;
    bool Undo() override;

    // Through the batch's command processor when it has one, else at once.
    static bool Submit(txFilterDocSelection* batch, const Filter& method,
                       const txSizeSettings* size = nullptr);

private:
    struct Change {
        FilterDoc* job;
        Filter* before;
        txSizeSettings sizeBefore;
    };
    // A job closed since the command was made is left alone.
    bool IsStillPresent(FilterDoc* job) const;
    void Apply(FilterDoc* job, const Filter* method, const txSizeSettings& size);
    void Announce();

    txFilterDocSelection* m_batch;
    Filter* m_method;
    std::unique_ptr<txSizeSettings> m_size;
    std::vector<Change> m_changes;
    bool m_announce = false;
};
