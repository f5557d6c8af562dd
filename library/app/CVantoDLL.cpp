/*
 * Forwards the exported object's constructor, Run and destructor to the process-wide run stages,
 * and turns null strings into empty ones.
 */
#include "library/app/CVantoDLL.h"

#include "library/app/ApplicationRun.h"

CVantoDLL::CVantoDLL(const void* programInstance, const char16_t* commandLine, int showFlag,
                     const char16_t* product)
{
    app::constructRun(programInstance, commandLine ? commandLine : u"", showFlag,
                      product ? product : u"");
}

CVantoDLL::CVantoDLL() = default;

CVantoDLL::~CVantoDLL()
{
    app::destroyRun();
}

// Copies nothing, since the object holds no state.
CVantoDLL& CVantoDLL::operator=(const CVantoDLL&)
{
    return *this;
}

int CVantoDLL::Run()
{
    return app::run();
}
