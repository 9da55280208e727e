// Loads the Windows build of the plug-in the way a VST3 host does and checks what it publishes,
// what it plays and its editor in a window. Built with MinGW, run under Wine by
// scripts/windows-smoke-test.sh.
//
//   halvane_vst3_smoke_loader.exe "<bundle>\Contents\x86_64-win\Halvane Strell X.vst3"
//
// HALVANE_SMOKE_ALLOW_SILENCE=1 turns the "audible after a note-on" checks into warnings, for as
// long as the voice engine renders silence. HALVANE_SMOKE_NO_EDITOR=<reason> skips the editor
// (Wine has no X display to show it on).

#include <windows.h>

#include "editor_smoke.h"
#include "smoke_support.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace smoke;

namespace
{
// Compared exactly with what the plug-in publishes, so a change of name, vendor, version or
// category there must be made here too.
constexpr const char* expectedName = "Halvane Strell X";
constexpr const char* expectedVendor = "Pellory Audio";
constexpr const char* expectedVersion = "1.0.1";
constexpr const char* expectedSubCategories = "Instrument|Synth";
// Feeds two checks: 282 + 1 + 16 * 130 = 2363 parameters in all, and 282 + 1 = 283 automatable
// ones.
constexpr int32 ownParameterCount = 282;
// JUCE's wrapper adds "Bypass" and, with MIDI controllers emulated as parameters, 16 x 130 CCs.
constexpr int32 expectedParameterCount = ownParameterCount + 1 + 16 * 130;
constexpr int blocksAfterNoteOn = 100; // about a second: long enough for a slow pad attack
// Must stay below blocksAfterNoteOn, or the note-off is never sent. Block 80 starts about 0.85 s
// in and leaves 20 blocks, about 0.2 s, for the release.
constexpr int noteOffBlock = 80;

// Prints the 16 bytes as 32 hex digits in memory order, without regrouping them as a Windows GUID.
std::string cidToString (const TUID cid)
{
    std::string out;
    char byte[3];

    for (int i = 0; i < 16; ++i)
    {
        // The step through unsigned char stops a negative char from being sign-extended: 0xF0
        // would otherwise become FFFFFFF0 and be cut to "FF" by the small buffer.
        std::snprintf (byte, sizeof (byte), "%02X", (unsigned) (unsigned char) cid[i]);
        out += byte;
    }

    return out;
}

// The host context given to the factory and to both halves. Its release() frees nothing, so it has
// to live longer than everything that may hold a pointer to it; run() sees to that by declaring it
// before the factory.
struct HostApplication final : public StaticObject<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* ours = "Halvane smoke loader";
        size_t i = 0;

        // Stops at 127 characters to leave room for the terminator in a String128. Widening char
        // by char is enough for ASCII text.
        for (; ours[i] != 0 && i < 127; ++i)
            name[i] = (Vst::TChar) ours[i];

        name[i] = 0;
        return kResultOk;
    }

    // This host makes no objects for the plug-in, so a request for a message or an attribute list
    // comes back empty-handed.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IHostApplication)
        QUERY_INTERFACE (iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
        *obj = nullptr;
        return kNoInterface;
    }
};

//==============================================================================
struct FoundClasses
{
    // Set by checkFactory(); a half is created from its ID only when its flag is set.
    bool haveComponent = false, haveController = false;
    TUID componentCid {}, controllerCid {};
};

// Compares the factory and each of its classes with the expected values and notes the class IDs
// that checkInstances() creates from. A failed check does not end the walk, so one run reports
// every mismatch it can reach.
void checkFactory (IPluginFactory& factory, FoundClasses& found)
{
    PFactoryInfo factoryInfo {};
    if (check (factory.getFactoryInfo (&factoryInfo) == kResultOk, "factory info is available"))
    {
        info ("vendor " + quoted (factoryInfo.vendor) + ", url " + quoted (factoryInfo.url) + ", email " + quoted (factoryInfo.email)
              + ", flags " + std::to_string (factoryInfo.flags));
        check (std::string (factoryInfo.vendor) == expectedVendor, "factory vendor", quoted (factoryInfo.vendor));
        check (factoryInfo.email[0] == 0, "factory e-mail is empty", quoted (factoryInfo.email));
        check ((factoryInfo.flags & PFactoryInfo::kUnicode) != 0, "factory declares Unicode class names");
    }

    Ptr<IPluginFactory2> factory2;
    Ptr<IPluginFactory3> factory3;
    // Kept as flags because the per-class checks below may use these pointers only if the query
    // succeeded.
    const bool has2 = check (queryInto (&factory, factory2) == kResultOk, "factory implements IPluginFactory2");
    const bool has3 = check (queryInto (&factory, factory3) == kResultOk, "factory implements IPluginFactory3");

    const auto numClasses = factory.countClasses();
    check (numClasses == 2, "factory has exactly two classes", std::to_string (numClasses));

    // Runs over the number the factory gave, not the expected two, so a surplus class is listed
    // and checked as well.
    for (int32 i = 0; i < numClasses; ++i)
    {
        PClassInfo basic {};
        // A class without info is passed over and leaves no ID behind, so the checks after the
        // loop also report the half that is missing.
        if (! check (factory.getClassInfo (i, &basic) == kResultOk, "class " + std::to_string (i) + " info"))
            continue;

        const std::string category = basic.category;
        const std::string label = "class " + std::to_string (i) + " (" + category + ")";
        info (label + ": name " + quoted (basic.name) + ", cid " + cidToString (basic.cid));

        check (std::string (basic.name) == expectedName, label + " name", quoted (basic.name));

        if (category == kVstAudioEffectClass)
        {
            // Has to come before the flag is set, or the first class would already count as a
            // duplicate. If there are two, the later ID wins.
            check (! found.haveComponent, "only one audio component class");
            found.haveComponent = true;
            std::memcpy (found.componentCid, basic.cid, sizeof (TUID));
        }
        else if (category == kVstComponentControllerClass)
        {
            check (! found.haveController, "only one edit controller class");
            found.haveController = true;
            std::memcpy (found.controllerCid, basic.cid, sizeof (TUID));
        }
        else
        {
            check (false, label + " has a known category", quoted (category));
        }

        if (has2)
        {
            PClassInfo2 info2 {};
            if (check (factory2->getClassInfo2 (i, &info2) == kResultOk, label + " info2"))
            {
                info (label + ": subCategories " + quoted (info2.subCategories) + ", vendor " + quoted (info2.vendor) + ", version "
                      + quoted (info2.version) + ", sdk " + quoted (info2.sdkVersion));
                check (std::string (info2.version) == expectedVersion, label + " version", quoted (info2.version));
                check (std::string (info2.vendor) == expectedVendor, label + " vendor", quoted (info2.vendor));

                // Only the audio class is held to the subcategories; the controller's are just
                // printed.
                if (category == kVstAudioEffectClass)
                    check (std::string (info2.subCategories) == expectedSubCategories, label + " subcategories",
                           quoted (info2.subCategories));
            }
        }

        if (has3)
        {
            PClassInfoW infoW {};
            if (check (factory3->getClassInfoUnicode (i, &infoW) == kResultOk, label + " Unicode info"))
                check (toUtf8 (infoW.name) == expectedName, label + " Unicode name", quoted (toUtf8 (infoW.name)));
        }
    }

    check (found.haveComponent, "factory has an audio component class");
    check (found.haveController, "factory has an edit controller class");
}

// Asks for the bus counts first and for details only of buses that exist, so a missing bus gives
// one failed count and no follow-up failures. It runs before checkProcessing() activates any bus.
void checkBuses (Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    const auto audioIn = component.getBusCount (Vst::kAudio, Vst::kInput);
    const auto audioOut = component.getBusCount (Vst::kAudio, Vst::kOutput);
    const auto eventIn = component.getBusCount (Vst::kEvent, Vst::kInput);
    const auto eventOut = component.getBusCount (Vst::kEvent, Vst::kOutput);
    info ("buses: audio in " + std::to_string (audioIn) + ", audio out " + std::to_string (audioOut) + ", event in "
          + std::to_string (eventIn) + ", event out " + std::to_string (eventOut));

    check (audioIn == 0, "no audio input bus", std::to_string (audioIn));
    check (audioOut == 1, "one audio output bus", std::to_string (audioOut));
    check (eventIn == 1, "one event input bus", std::to_string (eventIn));
    check (eventOut == 0, "no event output bus", std::to_string (eventOut));

    Vst::BusInfo bus {};
    if (audioOut >= 1 && check (component.getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus) == kResultOk, "output bus info"))
    {
        info ("output bus " + quoted (toUtf8 (bus.name)) + ", " + std::to_string (bus.channelCount) + " channels");
        check (bus.channelCount == 2 && bus.busType == Vst::kMain, "output bus is a stereo main bus",
               std::to_string (bus.channelCount) + " channels, type " + std::to_string (bus.busType));

        Vst::SpeakerArrangement arrangement = 0;
        // Checked besides the channel count, since two channels need not be left and right. The
        // arrangement is a bit mask with one bit per speaker, so stereo is printed as 3.
        check (processor.getBusArrangement (Vst::kOutput, 0, arrangement) == kResultOk && arrangement == Vst::SpeakerArr::kStereo,
               "output bus arrangement is stereo", std::to_string ((unsigned long long) arrangement));
    }

    if (eventIn >= 1 && check (component.getBusInfo (Vst::kEvent, Vst::kInput, 0, bus) == kResultOk, "event bus info"))
    {
        info ("event bus " + quoted (toUtf8 (bus.name)) + ", " + std::to_string (bus.channelCount) + " channels");
        check (bus.channelCount == 16, "event input bus has 16 channels", std::to_string (bus.channelCount));
    }
}

// Tallies all published parameters in one pass and judges the totals afterwards.
void checkParameters (Vst::IEditController& controller)
{
    const auto count = controller.getParameterCount();
    int32 automatable = 0, bypass = 0, midiControllers = 0;
    std::string bypassTitle;

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo p {};
        if (controller.getParameterInfo (i, p) != kResultOk)
        {
            check (false, "parameter info " + std::to_string (i));
            // Gives up at the first failure: partial tallies would make the checks below
            // misleading, and thousands of parameters could each add a line.
            return;
        }

        if ((p.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            ++automatable;

        if ((p.flags & Vst::ParameterInfo::kIsBypass) != 0)
        {
            ++bypass;
            bypassTitle = toUtf8 (p.title);
        }

        // Searching backwards from position 0 makes this a prefix test: a title with the text
        // further in does not count. The tally is only printed, not checked.
        if (toUtf8 (p.title).rfind ("MIDI CC ", 0) == 0)
            ++midiControllers;
    }

    info ("parameters: " + std::to_string (count) + " in all, " + std::to_string (automatable) + " automatable, "
          + std::to_string (midiControllers) + " MIDI CC, bypass " + quoted (bypassTitle));

    check (count == expectedParameterCount, "controller parameter count is " + std::to_string (expectedParameterCount),
           std::to_string (count));
    // Exact, so it also fails if a MIDI controller parameter is published as automatable.
    check (automatable == ownParameterCount + 1, "the plug-in's own parameters and Bypass are automatable", std::to_string (automatable));
    // With several bypass parameters the title is that of the last one; the count makes the check
    // fail anyway.
    check (bypass == 1 && bypassTitle == "Bypass", "exactly one bypass parameter", std::to_string (bypass) + " " + quoted (bypassTitle));
}

// JUCE's wrapper publishes a program list for the one program; validators require every program in it to
// have a name.
void checkProgramList (Vst::IEditController& controller)
{
    Ptr<Vst::IUnitInfo> unitInfo;

    if (! check (queryInto (&controller, unitInfo) == kResultOk, "controller implements IUnitInfo"))
        return;

    const auto lists = unitInfo->getProgramListCount();
    check (lists == 1, "one program list", std::to_string (lists));

    Vst::ProgramListInfo list {};

    // The count is tested first, so that no list is asked for when there is none; that case was
    // reported above.
    if (lists < 1 || ! check (unitInfo->getProgramListInfo (0, list) == kResultOk, "program list info"))
        return;

    info ("program list " + quoted (toUtf8 (list.name)) + ", " + std::to_string (list.programCount) + " programs");
    check (list.programCount == 1, "the program list holds one program", std::to_string (list.programCount));

    // Zeroed, so that the failure detail is an empty name if the call writes nothing.
    Vst::String128 name {};
    // The list is addressed by the ID it reported, not by its index 0; the second argument is the
    // program's index within it.
    const auto result = unitInfo->getProgramName (list.id, 0, name);
    check (result == kResultOk && toUtf8 (name) == expectedName, "program 0 is named " + quoted (expectedName),
           resultToString (result) + " " + quoted (toUtf8 (name)));
}

// Takes the component's state once and feeds the same bytes to the controller and then back to the
// component, as a host does when it loads a project. An empty state counts as a failure, because
// there would be nothing to hand on.
void checkStateTransfer (Vst::IComponent& component, Vst::IEditController& controller)
{
    MemoryStream state;
    if (! check (component.getState (&state) == kResultOk && ! state.data.empty(), "component writes its state"))
        return;

    info ("state: " + std::to_string (state.data.size()) + " bytes");

    // JUCE's controller syncs its parameters here and then returns the SDK base class's
    // kNotImplemented; either answer is fine for a host.
    state.position = 0;
    const auto controllerResult = controller.setComponentState (&state);
    check (controllerResult == kResultOk || controllerResult == kNotImplemented, "controller accepts the component state",
           resultToString (controllerResult));
    // Reading moves the stream's position, so it is rewound before each reader; otherwise the
    // component would start wherever the controller stopped.
    state.position = 0;
    // Only the result code is checked here; the restored values are not compared.
    check (component.setState (&state) == kResultOk, "component reads its own state back");
}

// Follows the host's order: set up while inactive, switch the buses on, activate, start
// processing, then stop and deactivate in reverse. The setup and the active buses are left in
// place, because checkEditor() expects them.
void checkProcessing (Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    check (processor.canProcessSampleSize (Vst::kSample32) == kResultTrue, "processes 32-bit samples");

    // Announces the largest block the plug-in has to prepare for. AudioBlocks sends blocks of this
    // size at this rate, so both have to use the same constants.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    check (processor.setupProcessing (setup) == kResultOk, "setupProcessing");

    // JUCE keeps buses inactive until the host switches them on.
    check (component.activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultTrue, "activate the audio output bus");
    check (component.activateBus (Vst::kEvent, Vst::kInput, 0, true) == kResultTrue, "activate the event input bus");

    // An inactive component must not be asked to process, so nothing is played if this fails.
    if (! check (component.setActive (true) == kResultOk, "setActive(true)"))
        return;

    processor.setProcessing (true); // optional for the plug-in: kNotImplemented is fine

    AudioBlocks blocks (processor);
    OutputStats stats;

    // Plays one note for 80 blocks and lets it ring out for 20 more. The note-off repeats pitch 60
    // because, without a note ID, the pitch is what ties it to the note-on.
    for (int block = 0; block < blocksAfterNoteOn; ++block)
    {
        if (block == 0)
            blocks.noteOn (60);
        else if (block == noteOffBlock)
            blocks.noteOff (60);

        blocks.process (stats);
    }

    info ("after a note-on: " + stats.describe());

    check (stats.allProcessed, "every process() call succeeds");
    check (stats.allFinite, "output is finite and fully written");

    // The threshold of 1.0e-4 is -80 dBFS. Silence fails unless the environment allows it, and
    // then it is printed as a warning that changes neither counter.
    if (stats.peak > audibleThreshold)
        check (true, "output is audible after a note-on", stats.describe());
    else if (silenceAllowed())
        info ("WARNING: output is silent after a note-on (allowed by HALVANE_SMOKE_ALLOW_SILENCE=1)");
    else
        check (false, "output is audible after a note-on", stats.describe());

    processor.setProcessing (false);
    check (component.setActive (false) == kResultOk, "setActive(false)");
}

//==============================================================================
// The edit controller's side, connected to the component directly, as hosts connect the two halves.
struct ControllerSide
{
    // Declared before the connection points, so that it is destroyed after them should the
    // pointers be released by scope exit alone.
    Ptr<Vst::IEditController> controller;
    Ptr<Vst::IConnectionPoint> componentPoint, controllerPoint;
    // True only if both connect() calls succeeded; closeController() and the editor check depend
    // on it.
    bool connected = false;
};

// Creates, initialises and connects the controller, then runs the checks that need it. What it
// opened stays in side for closeController(), also when it returns early.
void openController (IPluginFactory& factory, HostApplication& host, const FoundClasses& found, Vst::IComponent& component,
                     ControllerSide& side)
{
    // Each step runs only if the one before it succeeded. A missing controller class ends the
    // chain without a new failure, as checkFactory() has reported it. The pointer is tested too,
    // because a success code alone does not prove that an object came back.
    if (! (found.haveController
           && check (factory.createInstance (found.controllerCid, Vst::IEditController::iid, side.controller.out()) == kResultOk
                         && side.controller,
                     "create the edit controller")
           && check (side.controller->initialize (&host) == kResultOk, "initialise the edit controller")))
        return;

    // Hosts connect the two halves directly; JUCE's controller finds its processor that way.
    if (check (queryInto (&component, side.componentPoint) == kResultOk && queryInto (side.controller.p, side.controllerPoint) == kResultOk,
               "both halves are connection points"))
    {
        // A connection is one-way, so each half is told about the other.
        side.connected = check (side.componentPoint->connect (side.controllerPoint.p) == kResultOk
                                    && side.controllerPoint->connect (side.componentPoint.p) == kResultOk,
                                "connect component and controller");
    }

    // These run even if connecting failed, so that the report is as complete as possible.
    checkParameters (*side.controller.p);
    checkProgramList (*side.controller.p);
    checkStateTransfer (component, *side.controller.p);
}

// Undoes openController() in reverse. A side that was never opened passes through unharmed: its
// pointers are null and connected is false.
void closeController (ControllerSide& side)
{
    if (side.connected)
        check (side.componentPoint->disconnect (side.controllerPoint.p) == kResultOk
                   && side.controllerPoint->disconnect (side.componentPoint.p) == kResultOk,
               "disconnect component and controller");

    // The connection points are references to the two halves, so they are given back before the
    // controller is terminated.
    side.componentPoint.reset();
    side.controllerPoint.reset();

    if (side.controller)
    {
        check (side.controller->terminate() == kResultOk, "terminate the edit controller");
        side.controller.reset();
    }
}

// Both halves created from the factory's classes, checked, played, shown, and taken down in order.
void checkInstances (IPluginFactory& factory, HostApplication& host, const FoundClasses& found)
{
    // Declared first and therefore released last, after terminate() and after every other pointer
    // to the component in this function.
    Ptr<Vst::IComponent> component;
    if (! (found.haveComponent
           && check (factory.createInstance (found.componentCid, Vst::IComponent::iid, component.out()) == kResultOk && component,
                     "create the audio component")
           && check (component->initialize (&host) == kResultOk, "initialise the audio component")))
        return;

    Ptr<Vst::IAudioProcessor> processor;
    const bool haveProcessor = check (queryInto (component.p, processor) == kResultOk, "component implements IAudioProcessor");

    TUID controllerCid {};
    // A host creates the controller from this ID, while openController() takes it from the class
    // list; the two must agree for the checks to cover what a host would load.
    if (check (component->getControllerClassId (controllerCid) == kResultOk, "component names its controller"))
        check (std::memcmp (controllerCid, found.controllerCid, sizeof (TUID)) == 0,
               "component's controller is the factory's controller class", cidToString (controllerCid));

    if (haveProcessor)
        checkBuses (*component.p, *processor.p);

    ControllerSide side;
    // Comes before playing, so that the component processes with its controller already connected,
    // as in a host.
    openController (factory, host, found, *component.p, side);

    // Must come before the editor check, which plays a note and relies on the setup and active
    // buses made here.
    if (haveProcessor)
        checkProcessing (*component.p, *processor.p);

    // The editor shares the processor's parameters through the connection.
    if (haveProcessor && side.connected)
        checkEditor (*component.p, *processor.p, *side.controller.p);

    // The controller goes first, since disconnecting needs a live component; then the processor
    // reference goes, and only then is the component terminated.
    closeController (side);
    processor.reset();
    check (component->terminate() == kResultOk, "terminate the audio component");
}

// Walks the module's life from loading to unloading. Each stage needs the one before it, and
// failures are passed on through the counters.
int run (const wchar_t* dllPath)
{
    HMODULE module = LoadLibraryW (dllPath);
    if (! check (module != nullptr, "LoadLibrary", module != nullptr ? "" : "error " + std::to_string ((unsigned long) GetLastError())))
        return 1;

    using BoolFn = bool (*)();
    using FactoryFn = IPluginFactory*(PLUGIN_API*) ();
    // The detour through void* avoids the compiler's warning about casting between unrelated
    // function types.
    const auto initDll = reinterpret_cast<BoolFn> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    const auto exitDll = reinterpret_cast<BoolFn> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    const auto getFactory = reinterpret_cast<FactoryFn> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));

    const bool entryPoints =
        check (initDll != nullptr && exitDll != nullptr && getFactory != nullptr, "InitDll, ExitDll and GetPluginFactory are exported");

    // InitDll has to succeed before the factory is asked for, and ExitDll is called only after an
    // InitDll that returned true. Without all three exports the module is simply unloaded again.
    if (entryPoints && check (initDll(), "InitDll returns true"))
    {
        HostApplication host;
        Ptr<IPluginFactory> factory;
        // The returned pointer already carries a reference for the caller, so it is stored
        // directly and Ptr releases it without a further addRef().
        factory.p = getFactory();

        if (check ((bool) factory, "GetPluginFactory returns a factory"))
        {
            Ptr<IPluginFactory3> factory3;
            // Quiet if the interface is missing, because checkFactory() reports that.
            if (queryInto (factory.p, factory3) == kResultOk)
                check (factory3->setHostContext (&host) == kResultOk, "factory accepts the host context");

            FoundClasses found;
            checkFactory (*factory.p, found);
            checkInstances (*factory.p, host, found);
            factory3.reset();
        }

        // Released by hand, because release() runs code inside the module. The destructor would
        // act only at the end of this block, after ExitDll.
        factory.reset();
        check (exitDll(), "ExitDll returns true");
    }

    check (FreeLibrary (module) != 0, "FreeLibrary");
    return 0;
}
} // namespace

// Takes wide arguments, so that a path with characters outside the ANSI code page reaches
// LoadLibraryW unchanged.
int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: halvane_vst3_smoke_loader <plug-in DLL>\n");
        // Differs from the 1 for failed checks, so that a script can tell a wrong call from a
        // failing plug-in.
        return 2;
    }

    // Hosts call into plug-ins from an initialised COM apartment.
    const auto com = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED);

    // The exit code is taken from the failure count, which a failed LoadLibrary has also raised.
    run (argv[1]);

    // Balances a successful CoInitializeEx, which includes S_FALSE for an apartment that was
    // already initialised; after a failure there is nothing to undo.
    if (SUCCEEDED (com))
        CoUninitialize();

    std::printf ("loader: %d passed, %d failed\n", passedCount(), failedCount());
    return failedCount() == 0 ? 0 : 1;
}
