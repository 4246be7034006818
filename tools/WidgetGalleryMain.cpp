#include "WidgetGallery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Writes the widget sheets on their own, for looking at the widgets before the
// main gallery calls writeWidgetSheets.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    writeWidgetSheets (folder);
    std::cout << "wrote " << folder.getFullPathName() << std::endl;
    return 0;
}
