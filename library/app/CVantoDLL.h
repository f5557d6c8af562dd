// The application object that the reader library exports. The reader program
// constructs it with its instance, command line, show flag and product key,
// calls Run, and destroys it. The object carries no data: the state of the
// run lives in the library (RunState), one per process.
#pragma once

#define VELMORA_EXPORT __attribute__((visibility("default")))

class VELMORA_EXPORT CVantoDLL {
public:
    // Parses the command line, takes the start-up decision and prepares the
    // run. commandLine may be null.
    CVantoDLL(const void* programInstance, const char16_t* commandLine, int showFlag,
              const char16_t* product);
    CVantoDLL();
    ~CVantoDLL();
    CVantoDLL& operator=(const CVantoDLL&);

    // Runs the chosen mode until its window closes; answers the quit code, or
    // 0 when there was nothing to run or the start was refused.
    int Run();
};
