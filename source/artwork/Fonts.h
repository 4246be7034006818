#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// The panel's three type faces, and where their families are not installed, the
// substitution that stands in for them.
namespace zt
{
namespace ui
{
    /** Panel lettering: "Bahnschrift" at 1.02 x the nominal height. */
    juce::Font font (float height, bool bold);
    /** Read-outs: "Consolas". */
    juce::Font mono (float height, bool bold);
    /** Name plate: bold "Bahnschrift". */
    juce::Font title (float height);

    /** Where "Bahnschrift" or "Consolas" is not installed (any Linux machine), the
        fonts above keep asking for those families, and typeface resolution picks
        the closest installed free face with Cyrillic: a condensed sans for
        "Bahnschrift", a monospaced face for "Consolas", bold kept where the
        substitute has it.

        The framework asks only the default look-and-feel for typefaces, so while
        at least one FontSubstitution exists, one shared resolver is this module's
        default look-and-feel; the last one to go restores the previous default.
        Apart from typefaces it behaves exactly like the framework's LookAndFeel_V4.
        Create and destroy on the message thread. */
    class FontSubstitution
    {
    public:
        FontSubstitution();
        ~FontSubstitution();

        /** The installed family and style that a request for `family` in the
            given style resolves to; the request itself where no substitution
            applies. For tests and diagnostics. */
        static std::pair<juce::String, juce::String> resolve (const juce::String& family, bool bold);

        struct Resolver;

    private:
        juce::SharedResourcePointer<Resolver> resolver;

        JUCE_DECLARE_NON_COPYABLE (FontSubstitution)
    };
} // namespace ui
} // namespace zt
