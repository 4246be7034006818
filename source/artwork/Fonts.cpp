#include "Fonts.h"

namespace zt
{
namespace ui
{
    namespace
    {
        const juce::String sansFamily { "Bahnschrift" };
        const juce::String monoFamily { "Consolas" };

        // The one place that builds fonts, so the switch to FontOptions stays in one spot.
        juce::Font makeFont (const juce::String& family, float height, bool bold)
        {
            const auto style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
            return juce::Font (juce::FontOptions (family, height, style));
#else
            return juce::Font (family, height, style);
#endif
        }

        struct Candidate
        {
            const char* family;
            const char* plainStyle;
            const char* boldStyle;
        };

        // Free faces in order of preference, closest in shape first. DejaVu's
        // condensed cut is a style of "DejaVu Sans", not a family of its own.
        constexpr Candidate sansCandidates[] { { "Roboto Condensed", "Regular", "Bold" },
                                               { "Liberation Sans Narrow", "Regular", "Bold" },
                                               { "DejaVu Sans", "Condensed", "Condensed Bold" } };

        constexpr Candidate monoCandidates[] { { "JetBrains Mono", "Regular", "Bold" },
                                               { "Liberation Mono", "Regular", "Bold" },
                                               { "DejaVu Sans Mono", "Book", "Bold" } };

        // A face without Cyrillic maps the letters to its "missing" glyph (or to
        // nothing), which would leave the Russian name plate blank.
        bool coversCyrillic (const juce::String& family, const juce::String& style)
        {
            auto font = makeFont (family, 12.0f, false);
            font.setTypefaceStyle (style);
            const auto face = juce::Typeface::createSystemTypefaceFor (font);

            if (face == nullptr)
                return false;

#if JUCE_MAJOR_VERSION >= 8
            // Glyph 0 is the font's "missing" glyph.
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            face->getGlyphPositions (juce::TypefaceMetricsKind::legacy, juce::String::charToString (0x0416), glyphs,
                                     offsets);
            return ! glyphs.isEmpty() && glyphs.getFirst() != 0;
#else
            // Glyph numbers are characters here; a missing one loads the "missing" outline.
            juce::Path letter, missing;
            face->getOutlineForGlyph ((int) 0x0416, letter);  // Cyrillic capital Zhe
            face->getOutlineForGlyph ((int) 0x10FFFD, missing); // private use: never in a text face
            return ! letter.isEmpty() && ! (letter == missing);
#endif
        }

        using FamilyAndStyle = std::pair<juce::String, juce::String>;

        // Empty when the requested family is installed or nothing suitable is.
        template <size_t size>
        FamilyAndStyle pickSubstitute (const juce::String& family, bool bold, const Candidate (&candidates)[size])
        {
            const auto installed = juce::Font::findAllTypefaceNames();

            if (installed.contains (family))
                return {};

            for (const auto& c : candidates)
            {
                if (! installed.contains (c.family))
                    continue;

                const auto styles = juce::Font::findAllTypefaceStyles (c.family);
                juce::String style = bold && styles.contains (c.boldStyle) ? c.boldStyle : c.plainStyle;

                if (styles.contains (style) && coversCyrillic (c.family, style))
                    return { c.family, style };
            }

            return {};
        }

        FamilyAndStyle findSubstitute (const juce::String& family, bool bold)
        {
            if (family == sansFamily)
                return pickSubstitute (family, bold, sansCandidates);

            if (family == monoFamily)
                return pickSubstitute (family, bold, monoCandidates);

            return {};
        }
    } // namespace

    juce::Font font (float height, bool bold) { return makeFont (sansFamily, height * 1.02f, bold); }

    juce::Font mono (float height, bool bold) { return makeFont (monoFamily, height, bold); }

    juce::Font title (float height) { return makeFont (sansFamily, height, true); }

    //==============================================================================
    struct FontSubstitution::Resolver
    {
        // Installed as the default look-and-feel; draws like LookAndFeel_V4 and
        // hands every typeface it does not substitute to the previous default.
        struct SubstitutingLookAndFeel : public juce::LookAndFeel_V4
        {
            explicit SubstitutingLookAndFeel (juce::LookAndFeel* previousDefault) : previous (previousDefault)
            {
                for (auto bold : { false, true })
                {
                    sans[bold ? 1 : 0] = findSubstitute (sansFamily, bold);
                    monospaced[bold ? 1 : 0] = findSubstitute (monoFamily, bold);
                }
            }

            juce::Typeface::Ptr getTypefaceForFont (const juce::Font& f) override
            {
                const auto& name = f.getTypefaceName();
                const auto* table = name == sansFamily ? sans : (name == monoFamily ? monospaced : nullptr);

                if (table != nullptr)
                {
                    const auto& substitute = table[f.isBold() ? 1 : 0];

                    if (substitute.first.isNotEmpty())
                    {
                        auto resolved = f;
                        resolved.setTypefaceName (substitute.first);
                        resolved.setTypefaceStyle (substitute.second);
                        return juce::Typeface::createSystemTypefaceFor (resolved);
                    }
                }

                if (auto* p = previous.get(); p != nullptr && p != this)
                    return p->getTypefaceForFont (f);

                return juce::LookAndFeel_V4::getTypefaceForFont (f);
            }

            juce::WeakReference<juce::LookAndFeel> previous;
            FamilyAndStyle sans[2], monospaced[2];
        };

        Resolver() : lookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel())
        {
            JUCE_ASSERT_MESSAGE_THREAD
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

            // Faces resolved before now (plain default sans for the missing families) must not stick.
            juce::Typeface::clearTypefaceCache();
        }

        ~Resolver()
        {
            JUCE_ASSERT_MESSAGE_THREAD

            // Someone else may have taken over the default since; leave theirs alone.
            // Desktop holds the default only weakly, so nothing dangles either way.
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
                juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.previous.get());

            juce::Typeface::clearTypefaceCache();
        }

        SubstitutingLookAndFeel lookAndFeel;
    };

    FontSubstitution::FontSubstitution() = default;
    FontSubstitution::~FontSubstitution() = default;

    std::pair<juce::String, juce::String> FontSubstitution::resolve (const juce::String& family, bool bold)
    {
        auto substitute = findSubstitute (family, bold);

        if (substitute.first.isEmpty())
            return { family, bold ? "Bold" : "Regular" };

        return substitute;
    }
} // namespace ui
} // namespace zt
