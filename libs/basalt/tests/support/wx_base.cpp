#include "support/wx_base.h"

#include <wx/init.h>

namespace basalt::test {

void InitWxBase()
{
    static wxInitializer initializer;
}

} // namespace basalt::test
