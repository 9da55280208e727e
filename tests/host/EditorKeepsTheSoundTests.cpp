#include "host/HostHarness.h"

#include <atomic>
#include <set>

using namespace halvane::host;

// What DAWs do around the plug-in's view, with a sound of the user's own already set from the host side:
// the view created only to ask whether there is a window and released at once, kept a while without a
// window, shown and closed, and created again after the project was reopened. None of it may change a
// parameter, tell the host of an edit, or change the state the host saves. Each case runs in a process of
// its own (CTest runs every case on its own), so the first view is created as a DAW creates it: from a
// thread that is not yet the plug-in's message thread.

namespace
{
enum class Sound
{
    allAtPoint3,
    allAtPoint8,
    factoryPreset
};

enum class ViewUse
{
    createdAndReleasedAtOnce,
    keptWithoutAWindow,
    shownInAWindowAndClosed,
    projectReopenedThenShown
};

struct Case
{
    Sound sound;
    ViewUse use;
};

const char* nameOf (Sound s)
{
    switch (s)
    {
        case Sound::allAtPoint3: return "AllAt0_3";
        case Sound::allAtPoint8: return "AllAt0_8";
        case Sound::factoryPreset: return "FactoryPreset";
    }
    return "";
}

const char* nameOf (ViewUse u)
{
    switch (u)
    {
        case ViewUse::createdAndReleasedAtOnce: return "CreatedAndReleasedAtOnce";
        case ViewUse::keptWithoutAWindow: return "KeptWithoutAWindow";
        case ViewUse::shownInAWindowAndClosed: return "ShownInAWindowAndClosed";
        case ViewUse::projectReopenedThenShown: return "ProjectReopenedThenShown";
    }
    return "";
}

// Readable names in CTest's list.
void PrintTo (const Case& c, std::ostream* os) { *os << nameOf (c.sound) << ", " << nameOf (c.use); }

juce::StringArray ownParameterIds()
{
    juce::StringArray lines, ids;
    lines.addLines (juce::File (HALVANE_TEST_DATA_DIR).getChildFile ("parameters.tsv").loadFileAsString());

    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            ids.add (juce::StringArray::fromTokens (line, "\t", "")[1]);

    return ids;
}

// The plug-in's own blob inside what the host saves.
juce::MemoryBlock pluginBlob (juce::AudioPluginInstance& instance)
{
    const auto hostState = saveState (instance);
    juce::MemoryBlock blob;

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());

    return blob;
}

// What a host hands the plug-in when it opens a project that saved this blob.
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& pluginBlob)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginBlob.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

// Every edit and gesture the plug-in reports to the host while it lives.
struct EditCounter final : juce::AudioProcessorParameter::Listener
{
    explicit EditCounter (std::vector<juce::AudioProcessorParameter*> watchedIn) : watched (std::move (watchedIn))
    {
        for (auto* p : watched)
            p->addListener (this);
    }

    ~EditCounter() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        ++edits;
        const juce::ScopedLock lock (indicesLock);
        editedIndices.insert (index);
    }

    juce::String editedNames (juce::AudioPluginInstance& instance)
    {
        const juce::ScopedLock lock (indicesLock);
        juce::StringArray names;
        for (auto index : editedIndices)
            if (names.size() < 12)
                names.add (instance.getParameters()[index]->getName (64));
        return names.joinIntoString (", ");
    }

    void parameterGestureChanged (int, bool starting) override { ++(starting ? gesturesBegun : gesturesEnded); }

    std::vector<juce::AudioProcessorParameter*> watched;
    std::atomic<int> edits { 0 }, gesturesBegun { 0 }, gesturesEnded { 0 };
    juce::CriticalSection indicesLock;
    std::set<int> editedIndices;
};

// Blocks and messages as a host runs them between user actions, so whatever the plug-in has queued for
// the host or the processor arrives.
void settle (juce::AudioPluginInstance& instance)
{
    for (int round = 0; round < 3; ++round)
    {
        render (instance, 2048, 512);
        runMessageLoop (60);
    }
}

void setSound (juce::AudioPluginInstance& instance, Sound sound)
{
    if (sound == Sound::factoryPreset)
    {
        // A session saved on a factory preset that is not the first: the host restores its blob.
        const auto path = juce::String (HALVANE_FACTORY_PRESET_STATE);
        juce::MemoryBlock blob;
        ASSERT_TRUE (path.isNotEmpty() && juce::File (path).loadFileAsData (blob)) << "no factory preset state at '" << path << "'";
        restoreState (instance, hostStateHolding (blob));
        return;
    }

    const auto value = sound == Sound::allAtPoint3 ? 0.3f : 0.8f;

    for (const auto& id : ownParameterIds())
    {
        auto* parameter = findParameter (instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}

struct Snapshot
{
    std::vector<float> values;
    juce::MemoryBlock blob;
};

Snapshot snapshotOf (juce::AudioPluginInstance& instance, const std::vector<juce::AudioProcessorParameter*>& parameters)
{
    Snapshot s;
    for (auto* p : parameters)
        s.values.push_back (p->getValue());
    s.blob = pluginBlob (instance);
    return s;
}

std::unique_ptr<juce::AudioProcessorEditor> createView (juce::AudioPluginInstance& instance)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (instance.createEditorIfNeeded());
}

void showFor (juce::AudioPluginInstance& instance, int milliseconds)
{
    auto view = createView (instance);
    ASSERT_NE (view, nullptr);
    view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view->setVisible (true);
    runMessageLoop (milliseconds);

    // JUCE 7.0.5's host side posts calls to its embedding component that outlive it: let them run first.
    view->setVisible (false);
    runMessageLoop (30);
}

void useTheView (juce::AudioPluginInstance& instance, ViewUse use)
{
    switch (use)
    {
        case ViewUse::createdAndReleasedAtOnce:
        {
            auto view = createView (instance);
            ASSERT_NE (view, nullptr);
            return;
        }

        case ViewUse::keptWithoutAWindow:
        {
            ChordAudioThread audio (instance);
            auto view = createView (instance);
            ASSERT_NE (view, nullptr);
            runMessageLoop (300);
            return;
        }

        case ViewUse::shownInAWindowAndClosed:
        {
            ChordAudioThread audio (instance);
            showFor (instance, 1000);
            EXPECT_TRUE (audio.allFinite());
            return;
        }

        case ViewUse::projectReopenedThenShown:
        {
            ChordAudioThread audio (instance);
            showFor (instance, 300);
            return;
        }
    }
}

} // namespace

class EditorKeepsTheSound : public HostTest, public ::testing::WithParamInterface<Case>
{};

TEST_P (EditorKeepsTheSound, ChangesNothing)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = createInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto& id : ownParameterIds())
        parameters.push_back (findParameter (*instance, id));
    ASSERT_EQ (parameters.size(), 282u);

    // Nothing here may create a view before the baseline is taken: JUCE's hosting creates and releases
    // one in hasEditor(), and a baseline taken after that would already hold the damage.
    setSound (*instance, GetParam().sound);
    std::vector<float> asSet;
    for (auto* p : parameters)
        asSet.push_back (p->getValue());

    settle (*instance);
    auto before = snapshotOf (*instance, parameters);
    EXPECT_TRUE (before.values == asSet) << "the sound moved before any view existed";

    // The sound really is away from the controls' starting values (0.5, 0 and the output's 11/13).
    int atAStartingValue = 0;
    for (auto v : before.values)
        atAStartingValue += (v == 0.5f || v == 0.0f || std::abs (v - 11.0f / 13.0f) < 0.001f) ? 1 : 0;
    EXPECT_LT (atAStartingValue, (int) parameters.size() / 2);

    if (GetParam().use == ViewUse::projectReopenedThenShown)
    {
        // The project is saved and opened again. The host's own copies of the values now come from the
        // plug-in (snapped to steps and switches), so they are the baseline from here on.
        restoreState (*instance, hostStateHolding (before.blob));
        settle (*instance);
        const auto reopened = snapshotOf (*instance, parameters);
        EXPECT_TRUE (reopened.blob == before.blob) << "the project did not reopen as saved";
        before.values = reopened.values;
    }

    {
        EditCounter counter (parameters);
        useTheView (*instance, GetParam().use);
        settle (*instance);

        EXPECT_EQ (counter.edits.load(), 0) << "the plug-in reported edits to the host: " << counter.editedNames (*instance);
        EXPECT_EQ (counter.gesturesBegun.load(), 0);
        EXPECT_EQ (counter.gesturesEnded.load(), 0);
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);

    const auto after = snapshotOf (*instance, parameters);
    int changed = 0;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (after.values[i] != before.values[i] && ++changed <= 10)
            ADD_FAILURE() << parameters[i]->getName (64) << ": " << before.values[i] << " -> " << after.values[i];

    EXPECT_EQ (changed, 0) << "parameters changed";
    EXPECT_TRUE (after.blob == before.blob) << "the saved state changed";
}

INSTANTIATE_TEST_SUITE_P (HostViews, EditorKeepsTheSound,
                          ::testing::ValuesIn (
                              []
                              {
                                  std::vector<Case> cases;
                                  for (auto sound : { Sound::allAtPoint3, Sound::allAtPoint8, Sound::factoryPreset })
                                      for (auto use : { ViewUse::createdAndReleasedAtOnce, ViewUse::keptWithoutAWindow,
                                                        ViewUse::shownInAWindowAndClosed, ViewUse::projectReopenedThenShown })
                                          cases.push_back ({ sound, use });
                                  return cases;
                              }()),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          { return std::string (nameOf (info.param.sound)) + "_" + nameOf (info.param.use); });
