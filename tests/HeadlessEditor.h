#pragma once

#include "PluginEditor.h"

#include "../tools/HeadlessPeer.h"

namespace zt::test
{
/** An editor shown in a headless window, its timer stopped: the test steps the panel itself, and no
    frame runs between what it does and what it checks. */
struct HeadlessEditor
{
    ZT4Editor editor;
    zt::HeadlessWindow window;

    explicit HeadlessEditor (ZT4Processor& processor) : editor (processor)
    {
        editor.stopTimer();
        window.setBounds (editor.getBounds());
        window.addAndMakeVisible (editor);
        window.show();
    }

    ~HeadlessEditor() { window.removeChildComponent (&editor); }
};
} // namespace zt::test
