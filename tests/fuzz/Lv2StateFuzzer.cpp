// libFuzzer target: each input is the value a host hands back as the LV2 wrapper's state property (the
// plug-in's state in the framework's base64 form, its byte count in front of a dot, read by the wrapper
// before the plug-in sees a byte). No input may crash, hang or draw a sanitizer report, and what the
// plug-in saves afterwards must restore exactly: a host keeps it in the session or a preset.

#include "PluginModules.h"

namespace
{
zt::modules::Lv2Plugin* plugin = nullptr;
std::string baseline;
bool changed = false;
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    plugin = new zt::modules::Lv2Plugin (ZT4_LV2_MODULE, ZT4_LV2_BUNDLE "/", ZT4_LV2_URI);
    baseline = plugin->save();
    std::atexit ([] { delete plugin; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each input starts from the same state; most are refused and leave it as it was.
    if (changed && plugin->restore (baseline) != LV2_STATE_SUCCESS)
        zt::modules::fail ("the baseline state does not restore");

    plugin->restore (data, size);
    const auto saved = plugin->save();
    changed = saved != baseline;
    if (! changed)
        return 0;

    if (plugin->restore (baseline) != LV2_STATE_SUCCESS || plugin->restore (saved) != LV2_STATE_SUCCESS
        || plugin->save() != saved)
        zt::modules::fail ("the state saved after this input does not restore to itself");
    return 0;
}
