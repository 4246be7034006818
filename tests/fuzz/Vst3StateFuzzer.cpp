// libFuzzer target: whatever a host hands to the VST3 component's setState goes through the framework's
// wrapper (which reads the size of its own private section from the end of the block) before it
// reaches the plug-in. No input may crash, hang or draw a sanitizer report, and the state getState
// writes afterwards must be one the component takes back exactly: a host keeps it in the session.

#include "PluginModules.h"

namespace
{
zt::modules::Vst3Component* component = nullptr;
zt::modules::Bytes baseline;
bool changed = false;
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // One component for the whole run: creating one designs the oversampling filters. Released at exit,
    // while the module's statics still stand.
    component = new zt::modules::Vst3Component (ZT4_VST3_MODULE);
    baseline = component->getState();
    std::atexit ([] { delete component; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each input starts from the same state, so that what it leaves does not depend on the inputs before.
    // Most inputs are refused and leave it as it was; only a changed state costs a restore and a check.
    if (changed)
        component->setState (baseline);
    component->setState (data, size);
    const auto saved = component->getState();
    changed = saved != baseline;
    if (! changed)
        return 0;

    // Restored over the baseline, the saved state must come back byte for byte; a state the wrapper or
    // the plug-in refused would leave the baseline instead.
    component->setState (baseline);
    component->setState (saved);
    if (component->getState() != saved)
        zt::modules::fail ("the state saved after this input does not restore to itself");
    return 0;
}
