#include "panels/processingcontrols.h"

PriorityAndThreadsControls* NewPriorityAndThreadsControls(wxWindow*, wxSizer*)
{
    return new PriorityAndThreadsControls;
}
