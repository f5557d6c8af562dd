// The formula plug-in's exported entry points. The reader library loads this
// module by file name and looks its entries up by name.

extern "C" __attribute__((visibility("default"))) int MyFoo()
{
    return 786;
}
