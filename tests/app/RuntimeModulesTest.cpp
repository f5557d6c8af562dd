// Modules the reader loads by file name at run time.

#include "library/app/RuntimeModules.h"

#include <gtest/gtest.h>

TEST(RuntimeModules, FormulaPluginIsLoadedByFileNameOnFirstUse)
{
    app::RuntimeModules modules;
    const platform::Module& plugin = modules.formulaPlugin();
    ASSERT_TRUE(plugin);
    using Probe = int (*)();
    auto probe = reinterpret_cast<Probe>(plugin.symbol("MyFoo"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 786);
    EXPECT_EQ(plugin.symbol("NoSuchEntry"), nullptr);
    modules.unloadAll();
    // The formula plugin is looked up by exported name, and its probe returns 786; after unloadAll
    // the indirect image decompression module reports as not loaded.
    EXPECT_FALSE(modules.decompressImageIndirect());
}
