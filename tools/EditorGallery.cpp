#include "EditorGallery.h"

#include "DemoSignal.h"
#include "PluginEditor.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 400;  // four blocks make one animation frame at 30 frames a second
constexpr int framesPlayed = 120; // four seconds in, the chords ring: the needles are up and the lamp is lit
constexpr int loudProgram = 10;  // "Chord Bright" goes past full scale on the demo

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** Plays the demo through the processor from `start`, stepping the panel once a frame, as the
    editor's timer would with every frame on time. Returns where it stopped. */
int play (ZT4Processor& processor, zt::FacePanel& panel, const juce::AudioBuffer<float>& demo, int start, int frames)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const int framesPerStep = juce::roundToInt (sampleRate / 30.0);

    for (int frame = 0; frame < frames; ++frame)
    {
        for (int done = 0; done < framesPerStep; done += blockSize, start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, demo, ch, start % (demo.getNumSamples() - blockSize), blockSize);
            processor.processBlock (block, midi);
        }
        panel.tick (1.0f / 30.0f);
    }
    return start;
}

juce::Image snapshot (ZT4Editor& editor, int width, int height)
{
    editor.setSize (width, height);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace

bool writeEditorPictures (const juce::File& folder)
{
    ZT4Processor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setCurrentProgram (loudProgram);

    const auto demo = zt::demo::makeDemo (sampleRate);
    bool ok = true;
    {
        ZT4Editor editor (processor);
        editor.stopTimer(); // the pictures advance by whole frames, whatever the clock says
        auto& panel = editor.getPanel();

        const int position = play (processor, panel, demo, 0, framesPlayed);
        ok = writePng (snapshot (editor, 1120, 760), folder.getChildFile ("editor-100.png")) && ok;
        ok = writePng (snapshot (editor, 784, 532), folder.getChildFile ("editor-70.png")) && ok;
        ok = writePng (snapshot (editor, 1680, 1140), folder.getChildFile ("editor-150.png")) && ok;

        processor.setCurrentProgram (5);
        auto* solo = processor.apvts.getParameter (zt::id::solo (2));
        solo->setValueNotifyingHost (1.0f);
        // AUTO LEVEL thrown, so the sheets show its lever in both positions.
        processor.apvts.getParameter (zt::id::autoLevel)->setValueNotifyingHost (1.0f);
        play (processor, panel, demo, position, 15);
        ok = writePng (snapshot (editor, 1120, 760), folder.getChildFile ("editor-program5-solo2.png")) && ok;
    }
    return ok;
}
