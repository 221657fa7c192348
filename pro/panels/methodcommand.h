#pragma once
// The undoable change of the resize method of several jobs at once.

#include <vector>

#include <wx/cmdproc.h>

class Filter;
class FilterDoc;
class txFilterDocSelection;

class txSetMethodCommand : public wxCommand {
public:
    // Copies the method; the jobs are the selection's at this moment.
    txSetMethodCommand(txFilterDocSelection* batch, const Filter& method);
    ~txSetMethodCommand() override;

    bool Do() override;
    bool Undo() override;

    // Through the batch's command processor when it has one, else at once.
    static bool Submit(txFilterDocSelection* batch, const Filter& method);

private:
    struct Change {
        FilterDoc* job;
        Filter* before;
    };
    // A job closed since the command was made is left alone.
    bool IsStillPresent(FilterDoc* job) const;
    void Announce();

    txFilterDocSelection* m_batch;
    Filter* m_method;
    std::vector<Change> m_changes;
    bool m_announce = false;
};
