// The built VST3 and LV2 modules, loaded and driven as a host drives them, through their own entry
// points and nothing of the framework: a saved state goes through the wrapper's own size reading on
// its way to the plug-in. Shared by the wrapper fuzz targets and the tool that writes their seeds.
// One translation unit per program includes this (it defines the SDK's interface identifiers).

#pragma once

#include <pluginterfaces/base/funknown.cpp>
#include <pluginterfaces/base/coreiids.cpp>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
DEF_CLASS_IID (IComponent)
}
} // namespace Steinberg

namespace zt::modules
{
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] inline void fail (const std::string& what)
{
    std::fprintf (stderr, "%s\n", what.c_str());
    std::abort();
}

inline void* openModule (const char* path)
{
    // RTLD_LOCAL: the module's own copy of the framework stays its own.
    auto* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        fail (std::string ("cannot load ") + path + ": " + dlerror());
    return handle;
}

//==============================================================================
/** A host's memory stream: the wrapper asks for its size (as most hosts' streams answer) and then
    reads it, or writes into it. Lives as long as the caller's object; the counts are only kept.
    Like some hosts' streams, it may hand over at most largestRead bytes a read, and may not tell its
    size (ISizeableStream). */
class MemoryStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    Bytes bytes;
    std::int32_t largestRead = INT32_MAX;
    bool tellsItsSize = true;

    MemoryStream() = default;
    MemoryStream (const std::uint8_t* data, std::size_t size) : bytes (data, data + size) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IBStream*> (this);
            addRef();
            return kResultOk;
        }
        if (tellsItsSize && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        {
            *object = static_cast<ISizeableStream*> (this);
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (std::int64_t) bytes.size() - position;
        const auto count = numBytes < 0 ? 0 : std::min<std::int64_t> ({ numBytes, largestRead, std::max<std::int64_t> (available, 0) });
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (std::size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        if ((std::size_t) position + (std::size_t) numBytes > bytes.size())
            bytes.resize ((std::size_t) position + (std::size_t) numBytes);
        if (numBytes > 0)
            std::memcpy (bytes.data() + position, buffer, (std::size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (std::int64_t) bytes.size();
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) bytes.size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
    {
        if (size < 0)
            return Steinberg::kInvalidArgument;
        bytes.resize ((std::size_t) size);
        return Steinberg::kResultOk;
    }

private:
    std::int64_t position = 0;
    Steinberg::uint32 references = 1;
};

//==============================================================================
/** The module's audio component, created through its factory and initialised as a host does. */
class Vst3Component
{
public:
    explicit Vst3Component (const char* modulePath) : handle (openModule (modulePath))
    {
        using namespace Steinberg;
        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (PLUGIN_API*) ();

        auto entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            fail ("the VST3 module has no usable ModuleEntry or GetPluginFactory");

        factory = getFactory();
        if (factory == nullptr)
            fail ("the VST3 module's factory is missing");

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            fail ("the VST3 module's audio component cannot be created");
    }

    ~Vst3Component()
    {
        // Released before the module goes, so that its message thread stops before its statics do.
        component->terminate();
        component->release();
        factory->release();
        if (auto exitModule = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exitModule();
    }

    void setState (const std::uint8_t* data, std::size_t size)
    {
        MemoryStream stream (data, size);
        component->setState (&stream);
    }

    Steinberg::tresult setState (MemoryStream& stream) { return component->setState (&stream); }

    /** The component's own interface and the factory it came from, for a test that drives more of them. */
    Steinberg::Vst::IComponent& get() noexcept { return *component; }
    Steinberg::IPluginFactory& getFactory() noexcept { return *factory; }

    void setState (const Bytes& bytes) { setState (bytes.data(), bytes.size()); }

    Bytes getState()
    {
        MemoryStream stream;
        if (component->getState (&stream) != Steinberg::kResultOk)
            fail ("getState failed");
        return std::move (stream.bytes);
    }

private:
    void* handle;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
};

//==============================================================================
/** The LV2 plug-in with the features its wrapper insists on (URID map, bounded block length, options
    with the largest block) and its state interface. */
class Lv2Plugin
{
public:
    static constexpr std::int32_t maxBlock = 16;

    Lv2Plugin (const char* modulePath, const char* bundlePath, const char* pluginUri) : handle (openModule (modulePath))
    {
        using DescriptorFunction = const LV2_Descriptor* (*) (std::uint32_t);
        auto function = reinterpret_cast<DescriptorFunction> (dlsym (handle, "lv2_descriptor"));
        if (function == nullptr)
            fail ("the LV2 module has no lv2_descriptor");

        for (std::uint32_t i = 0; (descriptor = function (i)) != nullptr; ++i)
            if (std::strcmp (descriptor->URI, pluginUri) == 0)
                break;
        if (descriptor == nullptr)
            fail (std::string ("the LV2 module does not describe ") + pluginUri);

        map = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<Lv2Plugin*> (self)->urid (uri); } };
        unmap = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id) { return static_cast<Lv2Plugin*> (self)->uri (id); } };
        atomInt = urid (LV2_ATOM__Int);
        atomString = urid (LV2_ATOM__String);
        stateKey = urid ((std::string (pluginUri) + ":StateString").c_str());

        options[0] = { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock), atomInt, &maxBlock };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        features[0] = { LV2_URID__map, &map };
        features[1] = { LV2_URID__unmap, &unmap };
        features[2] = { LV2_OPTIONS__options, options };
        features[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* list[] { &features[0], &features[1], &features[2], &features[3], nullptr };

        instance = descriptor->instantiate (descriptor, 48000.0, bundlePath, list);
        if (instance == nullptr)
            fail ("the LV2 plug-in cannot be instantiated");

        if (descriptor->extension_data != nullptr)
            state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (state == nullptr)
            fail ("the LV2 plug-in has no state interface");
    }

    ~Lv2Plugin() { descriptor->cleanup (instance); }

    /** Hands the wrapper its state property (an atom:String, as its save stores it) holding these
        bytes; no other property. */
    LV2_State_Status restore (const std::uint8_t* data, std::size_t size)
    {
        Value value { this, data, size };
        return state->restore (instance, retrieveValue, &value, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    }

    LV2_State_Status restore (const std::string& text) { return restore (reinterpret_cast<const std::uint8_t*> (text.c_str()), text.size() + 1); }

    /** What the wrapper's save stores under its state property, with the terminating zero it counts. */
    std::string save()
    {
        Saved saved { this, {}, 0 };
        if (state->save (instance, storeValue, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) != LV2_STATE_SUCCESS)
            fail ("the LV2 plug-in's save failed");
        if (saved.count != 1)
            fail ("the LV2 plug-in's save did not store its state property once");
        return saved.text;
    }

private:
    struct Value
    {
        Lv2Plugin* plugin;
        const std::uint8_t* data;
        std::size_t size;
    };

    struct Saved
    {
        Lv2Plugin* plugin;
        std::string text;
        int count;
    };

    static const void* retrieveValue (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type, std::uint32_t* flags)
    {
        auto& value = *static_cast<Value*> (handle);
        if (key != value.plugin->stateKey)
            return nullptr;
        *size = value.size;
        *type = value.plugin->atomString;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // A host hands over a pointer to its own copy; an empty input still needs one to point at.
        return value.data != nullptr ? static_cast<const void*> (value.data) : "";
    }

    static LV2_State_Status storeValue (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size, std::uint32_t type, std::uint32_t)
    {
        auto& saved = *static_cast<Saved*> (handle);
        if (key != saved.plugin->stateKey || type != saved.plugin->atomString)
            fail ("the LV2 plug-in stored a property other than its state string");
        // The stored size counts the terminating zero.
        if (size == 0 || static_cast<const char*> (value)[size - 1] != '\0')
            fail ("the LV2 plug-in stored a state string without its terminating zero");
        saved.text.assign (static_cast<const char*> (value), size - 1);
        ++saved.count;
        return LV2_STATE_SUCCESS;
    }

    LV2_URID urid (const char* name)
    {
        const auto it = ids.find (name);
        if (it != ids.end())
            return it->second;
        names.push_back (std::make_unique<std::string> (name));
        return ids[name] = (LV2_URID) names.size();
    }

    const char* uri (LV2_URID id) const
    {
        return id >= 1 && id <= names.size() ? names[id - 1]->c_str() : nullptr;
    }

    void* handle;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> names;
    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
    LV2_Options_Option options[2] {};
    LV2_Feature features[4] {};
    LV2_URID atomInt = 0, atomString = 0, stateKey = 0;
};
} // namespace zt::modules
