/*
 * Command-line tool taking one folder, resolved against the working directory and created if
 * needed, into which it writes the texture, widget and editor sheets. It exits with 2 on wrong
 * usage and with 1 when the folder cannot be made or any sheet fails.
 */
#include "EditorGallery.h"
#include "TextureGallery.h"
#include "WidgetGallery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// zt4-gallery FOLDER: renders the reference sheets of the panel's look into FOLDER.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zt4-gallery FOLDER\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1]));

    if (! folder.createDirectory() || ! folder.isDirectory())
    {
        std::cerr << "zt4-gallery: cannot create folder " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    // Each result is kept separately, so a failing writer does not stop the rest from running.
    const bool texturesWritten = writeTextureSheets (folder);
    const bool widgetsWritten = writeWidgetSheets (folder);
    const bool editorWritten = writeEditorPictures (folder);
    if (! (texturesWritten && widgetsWritten && editorWritten))
    {
        std::cerr << "zt4-gallery: could not write every sheet into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
