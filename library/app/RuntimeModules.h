// Modules the reader loads by file name at run time: the image decoder and
// the HTML viewer (loaded at construction; either may be missing and the
// features that need it are then unavailable), the print plug-in (only with
// -PRINT) and the formula plug-in (when first needed). All are freed when
// the application object is destroyed.
#pragma once

#include "platform/Process.h"

namespace app {

constexpr const char* kImageDecoderModule = "libzentoimgdecmp.so";
constexpr const char* kHtmlViewModule = "libzentohtmlview.so";
constexpr const char* kPrintPluginModule = "libzentoprint.so";
constexpr const char* kFormulaPluginModule = "libcalcora.so";

class RuntimeModules {
public:
    void loadViewers();
    // Loads the print plug-in and looks up its entry; the loader's own
    // account of the outcome goes to the debugger output either way.
    void loadPrintPlugin();
    // The formula plug-in, loaded on first use; check it with operator bool.
    const platform::Module& formulaPlugin();
    void unloadAll();

    void* decompressImageIndirect() const { return m_decompressImage; }
    void* printEntry() const { return m_printEntry; }

private:
    platform::Module m_imageDecoder;
    platform::Module m_htmlView;
    platform::Module m_printPlugin;
    platform::Module m_formulaPlugin;
    bool m_formulaTried = false;
    void* m_decompressImage = nullptr;
    void* m_printEntry = nullptr;
};

} // namespace app
