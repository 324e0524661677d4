// The editor program's entry; the application object and main frame replace this.
#include "Platform/System.h"

#include <cstdio>

int main()
{
    Ulvo::System::Init();
    std::puts("UlvoEditor: the editor's main frame is not built yet.");
    return 0;
}
