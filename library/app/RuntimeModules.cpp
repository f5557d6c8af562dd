/*
 * Loads the reader's optional modules by file name and keeps their handles and two entry points
 * looked up in them; formulaPlugin loads on first call, and unloadAll resets all of it.
 */
#include "library/app/RuntimeModules.h"

#include <cstdio>
#include <dlfcn.h>

namespace app {

void RuntimeModules::loadViewers()
{
    m_imageDecoder = platform::Module::load(kImageDecoderModule);
    if (m_imageDecoder)
        m_decompressImage = m_imageDecoder.symbol("DecompressImageIndirect");
    m_htmlView = platform::Module::load(kHtmlViewModule);
    if (m_htmlView) {
        using InitHtmlControl = int (*)(const void*);
        // When the module lacks InitHTMLControl it stays loaded and nothing is called.
        if (auto init = reinterpret_cast<InitHtmlControl>(m_htmlView.symbol("InitHTMLControl")))
            init(nullptr);
    }
}

void RuntimeModules::loadPrintPlugin()
{
    m_printPlugin = platform::Module::load(kPrintPluginModule);
    if (m_printPlugin)
        m_printEntry = m_printPlugin.symbol("Zentoprint");
    // dlerror gives the loader's last error, or null when there is none.
    const char* error = dlerror();
    std::fprintf(stderr, "%s\n", error ? error : "The operation completed successfully.");
}

const platform::Module& RuntimeModules::formulaPlugin()
{
    // The flag makes a failed load final until unloadAll clears it.
    if (!m_formulaTried) {
        m_formulaTried = true;
        m_formulaPlugin = platform::Module::load(kFormulaPluginModule);
    }
    return m_formulaPlugin;
}

void RuntimeModules::unloadAll()
{
    m_decompressImage = nullptr;
    m_printEntry = nullptr;
    m_imageDecoder = {};
    m_htmlView = {};
    m_printPlugin = {};
    m_formulaPlugin = {};
    m_formulaTried = false;
}

} // namespace app
