#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One message manager for the whole run: GUI tests build real components and
// paint them into images, which needs the framework initialised but no display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
