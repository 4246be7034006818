// Loads the built VST3 module through its own entry points and drives its component as a host does,
// with streams the framework's hosting never makes: a host's stream may hand over fewer bytes a read
// than asked for, and may or may not tell its size.

#include "fuzz/PluginModules.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace Steinberg::Vst
{
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IComponentHandler)
} // namespace Steinberg::Vst

namespace
{
using zt::modules::Bytes;
using zt::modules::MemoryStream;
using zt::modules::Vst3Component;

Bytes readFile (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
/** A host's side of the controller: counts what it is told, and whether it was told inside a call of its own. */
struct CountingHandler final : public Steinberg::Vst::IComponentHandler
{
    std::atomic<bool> inHostCall { false }, toldInsideHostCall { false };
    std::atomic<int> valuesChanged { 0 };

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        if (inHostCall.load())
            toldInsideHostCall.store (true);
        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
            valuesChanged.fetch_add (1);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IComponentHandler::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
} // namespace

// A host loads a preset file by handing the controller the component's state (setComponentState). A host
// may hold a lock of its own meanwhile that its restartComponent takes too (Ardour 7 does, and hung):
// the controller tells it that every value changed only after the call has returned.
TEST (Vst3Module, AStateTakenByTheControllerIsToldToTheHostAfterItsCall)
{
    using namespace Steinberg;
    const auto saved = readFile (ZT4_VST3_STATE);
    Vst3Component component (ZT4_VST3_MODULE);

    TUID controllerId {};
    ASSERT_EQ (component.get().getControllerClassId (controllerId), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (component.getFactory().createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)),
               kResultOk);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);
    CountingHandler handler;
    controller->setComponentHandler (&handler);

    MemoryStream stream (saved.data(), saved.size());
    handler.inHostCall.store (true);
    controller->setComponentState (&stream); // the framework's answer is the SDK base class's "not implemented"
    handler.inHostCall.store (false);

    // The module runs its own message loop when no host gives it one.
    for (int waited = 0; waited < 5000 && handler.valuesChanged.load() == 0; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (handler.valuesChanged.load(), 1) << "the host is told, once";
    EXPECT_FALSE (handler.toldInsideHostCall.load());

    controller->setComponentHandler (nullptr);
    controller->terminate();
    controller->release();
}

// "Power Chord" as the component saved it, read back in pieces of every size a host's stream may give:
// each must restore exactly what a whole read restores.
TEST (Vst3Module, AStateReadInShortPiecesRestoresWhole)
{
    const auto saved = readFile (ZT4_VST3_STATE);
    ASSERT_GT (saved.size(), 1000u);

    Bytes fresh, expected;
    {
        Vst3Component component (ZT4_VST3_MODULE);
        fresh = component.getState();
        MemoryStream whole (saved.data(), saved.size());
        ASSERT_EQ (component.setState (whole), Steinberg::kResultOk);
        expected = component.getState();
    }
    ASSERT_NE (expected, fresh) << "the state restores nothing even when read whole";

    const auto size = (std::int32_t) saved.size();
    for (const bool tellsItsSize : { true, false })
    {
        for (const std::int32_t largestRead : { 1, 7, 64, size - 1, size })
        {
            SCOPED_TRACE ((tellsItsSize ? "a stream that tells its size, reads of " : "a stream of unknown size, reads of ")
                          + std::to_string (largestRead));
            Vst3Component component (ZT4_VST3_MODULE);
            MemoryStream stream (saved.data(), saved.size());
            stream.largestRead = largestRead;
            stream.tellsItsSize = tellsItsSize;
            EXPECT_EQ (component.setState (stream), Steinberg::kResultOk);
            EXPECT_EQ (component.getState(), expected);
        }
    }
}
