// Writes the fuzzer's seed corpus: the state blocks a real instance saves (every factory program,
// parameters at their limits, scrambled), the same blocks edited the way older versions, other
// hosts or damaged projects would hand them over, and a few blocks that are not states at all.
// With --long, it writes instead the long inputs that once took a restore down, each just under a
// megabyte: too large to keep in the sources, so the corpus test and the fuzz script write them.
// With --presets, it writes the preset fuzzer's seeds: .vstpreset files as the panel saves them, as a
// host saves them (with a controller chunk and metadata of its own), and damaged ones.
//
//   zt4-state-seeds FOLDER
//   zt4-state-seeds --long FOLDER
//   zt4-state-seeds --presets FOLDER

#include "PluginProcessor.h"
#include "PresetFile.h"
#include "PresetLibrary.h"
#include "StateRestore.h"

#include <functional>
#include <tuple>
#include <iostream>
#include <string>

namespace
{
juce::MemoryBlock saveState (ZT4Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXml (ZT4Processor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

void setAll (ZT4Processor& processor, float normalised)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (normalised);
}

juce::XmlElement* paramElement (juce::XmlElement& xml, const juce::String& paramId)
{
    for (auto* child : xml.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == paramId)
            return child;
    return nullptr;
}

// A state from before band mix, solo and mute existed: their elements are simply absent.
void removeLaterParameters (juce::XmlElement& xml)
{
    for (int n = 1; n <= zt::numBands; ++n)
        for (auto field : { zt::BandField::mix, zt::BandField::solo, zt::BandField::mute })
            if (auto* element = paramElement (xml, zt::id::band (field, n)))
                xml.removeChildElement (element, true);
}

// As many copies of the text as fit in just under a megabyte, where libFuzzer stops reading inputs.
std::string filled (const std::string& text)
{
    std::string result;
    while (result.size() + text.size() < 1000000 - 200)
        result += text;
    return result;
}

using Writer = std::function<void (const juce::String&, const juce::MemoryBlock&)>;

void writeLongRegressions (const Writer& write)
{
    const std::string head = "<ZT4 program=\"3\"><PARAM id=\"drive1\" value=\"12\"/>", tail = "</ZT4>";
    std::string nesting;
    for (int level = 0; level < 100000; ++level)
        nesting += "<a>";

    write ("regression-deep-nesting", zt::state::blockAroundText (head + nesting + tail));
    write ("regression-numeric-references-in-a-value", zt::state::blockAroundText (head + "<PARAM id=\"x\" value=\"" + filled ("&#65;") + "\"/>" + tail));
    write ("regression-numeric-references-as-text", zt::state::blockAroundText (head + filled ("&#65;") + tail));
    write ("regression-ampersands-as-text", zt::state::blockAroundText (head + filled ("&a") + tail));
    write ("regression-repeated-attributes", zt::state::blockAroundText (head + "<PARAM id=\"level2\"" + filled (" value=\"x\"") + "/>" + tail));
    write ("regression-many-param-elements", zt::state::blockAroundText (head + filled ("<PARAM id=\"level2\" value=\"5\"/>") + tail));
    write ("regression-long-value", zt::state::blockAroundText (head + "<PARAM id=\"x\" value=\"" + filled ("1") + "\"/>" + tail));
}
void writePresets (const std::function<void (const juce::String&, const juce::MemoryBlock&)>& write)
{
    for (int index = 0; index < zt::numFactoryPresets; index += 4)
    {
        ZT4Processor processor;
        processor.setCurrentProgram (index);
        write (juce::String::formatted ("panel-program-%02d", index), processor.createPreset (processor.getProgramName (index), {}));
    }

    ZT4Processor processor;
    processor.setCurrentProgram (3);
    const auto saved = processor.createPreset (juce::CharPointer_UTF8 ("Gr\xc3\xbcn \xe6\xa5\xbd"), {});
    write ("panel-unicode-name", saved);
    const auto component = zt::preset::read (saved).contents->componentState;

    // As a host writes one: the component state, the controller's, then its metadata.
    {
        const std::string info = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n\t<Attr id=\"MediaType\" value=\"VstPreset\" "
                                 "type=\"string\" flags=\"writeProtected\"></Attr>\n</MetaInfo>\n";
        juce::MemoryOutputStream out;
        out.write ("VST3", 4);
        out.writeInt (1);
        out << zt::preset::componentClassId().toLowerCase();
        const auto controllerOffset = 48 + (juce::int64) component.getSize();
        out.writeInt64 (controllerOffset + 4 + (juce::int64) info.size());
        out.write (component.getData(), component.getSize());
        out.write ("JUCE", 4);
        out.write (info.data(), info.size());
        out.write ("List", 4);
        out.writeInt (3);
        for (const auto& [id, offset, size] : { std::tuple<const char*, juce::int64, juce::int64> { "Comp", 48, (juce::int64) component.getSize() },
                                                { "Cont", controllerOffset, 4 },
                                                { "Info", controllerOffset + 4, (juce::int64) info.size() } })
        {
            out.write (id, 4);
            out.writeInt64 (offset);
            out.writeInt64 (size);
        }
        write ("host-with-controller-and-metadata", out.getMemoryBlock());
    }

    // A later version's parameter, and the processor's state without the wrapper's section.
    write ("later-version", zt::preset::write (zt::preset::componentStateFor (zt::state::blockAroundText (
                                                   "<ZT4 program=\"2\"><PARAM id=\"drive1\" value=\"7.5\"/><PARAM id=\"futureKnob\" value=\"1\"/></ZT4>")),
                                               "Later"));
    juce::MemoryBlock processorState;
    processor.getStateInformation (processorState);
    write ("without-private-section", zt::preset::write (processorState, "Bare"));

    auto other = saved;
    other.copyFrom ("0", 8, 1);
    write ("other-plug-in", other);
    write ("damaged-cut-short", juce::MemoryBlock (saved.getData(), saved.getSize() - 7));
    auto wrongOffset = saved;
    const auto pastTheEnd = juce::ByteOrder::swapIfBigEndian ((juce::uint64) saved.getSize() + 100);
    wrongOffset.copyFrom (&pastTheEnd, 40, 8);
    write ("damaged-list-offset", wrongOffset);
}
} // namespace

int main (int argc, char** argv)
{
    const bool longInputs = argc == 3 && std::string (argv[1]) == "--long";
    const bool presets = argc == 3 && std::string (argv[1]) == "--presets";
    if (argc != 2 && ! longInputs && ! presets)
    {
        std::cerr << "usage: zt4-state-seeds [--long | --presets] FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int written = 0;
    const auto write = [&] (const juce::String& name, const juce::MemoryBlock& block)
    {
        if (! folder.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
            throw std::runtime_error ("cannot write " + name.toStdString());
        ++written;
    };

    if (presets)
    {
        writePresets (write);
        std::cout << "wrote " << written << " presets into " << folder.getFullPathName() << "\n";
        return 0;
    }

    if (longInputs)
    {
        writeLongRegressions (write);
        std::cout << "wrote " << written << " long inputs into " << folder.getFullPathName() << "\n";
        return 0;
    }

    for (int index = 0; index < zt::numFactoryPresets; ++index)
    {
        ZT4Processor processor;
        processor.setCurrentProgram (index);
        write (juce::String::formatted ("program-%02d", index), saveState (processor));
    }

    {
        ZT4Processor processor;
        processor.setCurrentProgram (16);
        setAll (processor, 0.0f);
        write ("limits-all-minimum", saveState (processor));
        setAll (processor, 1.0f);
        write ("limits-all-maximum", saveState (processor));
    }

    for (int seed : { 1, 2 })
    {
        ZT4Processor processor;
        processor.setCurrentProgram (seed * 7);
        juce::Random random (seed);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        write ("scrambled-" + juce::String (seed), saveState (processor));
    }

    ZT4Processor base;
    base.setCurrentProgram (3);

    {
        auto xml = stateXml (base);
        removeLaterParameters (*xml);
        write ("old-without-band-mix-solo-mute", blockOf (*xml));
        xml->removeAttribute ("program");
        write ("old-without-program", blockOf (*xml));
    }

    for (const char* program : { "40", "-3", "7.9", "eleven", "-2147483648", "99999999999999999999" })
    {
        auto xml = stateXml (base);
        xml->setAttribute ("program", program);
        write ("odd-program-" + juce::String (program).retainCharacters ("0123456789-.abcdefghijklmnopqrstuvwxyz"),
               blockOf (*xml));
    }

    // Values no instance writes: out of range, not numbers, empty, a shape index past the last curve.
    const std::pair<const char*, const char*> oddValues[] = {
        { "drive1", "1000" }, { "xover2", "-5" },    { "lowCut", "nan" },  { "highCut", "inf" },
        { "output", "-inf" }, { "mix", "" },         { "shape3", "9" },    { "shape4", "-1" },
        { "solo2", "0.5" },   { "level1", "1e39" },  { "input", "abc" },   { "bmix3", "-1e-45" },
    };
    {
        auto xml = stateXml (base);
        for (const auto& [paramId, value] : oddValues)
            paramElement (*xml, paramId)->setAttribute ("value", value);
        write ("odd-values", blockOf (*xml));
    }

    {
        auto xml = stateXml (base);
        xml->createNewChildElement ("PARAM")->setAttribute ("id", "drive5");
        paramElement (*xml, "drive2")->removeAttribute ("value");
        paramElement (*xml, "drive3")->createNewChildElement ("PARAM")->setAttribute ("id", "drive1");
        xml->createNewChildElement ("PARAM")->setAttribute ("id", "xover1");
        write ("odd-unknown-duplicate-and-nested-params", blockOf (*xml));
    }

    // Both A/B slots, B on show; and the slot not on show as damaged or hostile input has it.
    {
        ZT4Processor processor;
        processor.setCurrentProgram (5);
        processor.copySlot (0, 1);
        processor.setCurrentProgram (11);
        processor.showSlot (1);
        write ("slots-b-shown", saveState (processor));

        auto xml = stateXml (processor);
        auto* slot = xml->getChildByName ("SLOT");
        slot->setAttribute ("program", "99");
        paramElement (*slot, "drive1")->setAttribute ("value", "nan");
        slot->createNewChildElement ("SLOT")->createNewChildElement ("PARAM")->setAttribute ("id", "quality");
        xml->createNewChildElement ("SLOT")->setAttribute ("program", "-1");
        write ("slots-odd-other-slot", blockOf (*xml));
    }

    // A user preset in each slot, one edited since it was loaded; and the same with the presets' names,
    // files and values as a damaged or hostile state has them.
    {
        ZT4Processor source;
        source.setCurrentProgram (9);
        ZT4Processor processor;
        const juce::File inFolder = zt::PresetLibrary::defaultRoot().getChildFile ("Leads/Mine.vstpreset");
        const juce::File elsewhere ("/somewhere/else/Other.vstpreset");
        processor.loadPreset (source.createPreset ("Other", elsewhere), "Other", elsewhere);
        processor.copySlot (0, 1);
        processor.loadPreset (source.createPreset ("Mine", inFolder), "Mine", inFolder);
        processor.apvts.getParameter ("drive2")->setValueNotifyingHost (0.9f);
        write ("slots-user-presets", saveState (processor));

        auto xml = stateXml (processor);
        auto* slot = xml->getChildByName ("SLOT");
        slot->setAttribute ("userPresetFile", "../../etc/passwd");
        slot->setAttribute ("userPresetValues", "drive1=nan drive2 =0.5 output=1e999 quality=0.5 mix= drive3=0x10 drive3=0.25");
        xml->setAttribute ("userPresetFile", "/dev/zero");
        xml->setAttribute ("userPresetValues", "");
        write ("slots-odd-user-presets", blockOf (*xml));
    }

    {
        auto xml = stateXml (base);
        xml->setTagName ("zt4");
        write ("foreign-root-tag", blockOf (*xml));
    }

    // Damaged blocks: cut short, a wrong length field, a header alone.
    const auto whole = saveState (base);
    write ("damaged-cut-in-half", juce::MemoryBlock (whole.getData(), whole.getSize() / 2));
    {
        auto block = whole;
        block[4] = (char) 0xff;
        block[5] = (char) 0xff;
        block[6] = (char) 0xff;
        block[7] = (char) 0x7f;
        write ("damaged-long-length", block);
    }
    write ("damaged-header-only", juce::MemoryBlock (whole.getData(), 9));

    std::cout << "wrote " << written << " states into " << folder.getFullPathName() << "\n";
    return 0;
}
