#include "host/HostHarness.h"

using namespace halvane::host;

using HostStateTest = HostTest;

TEST_F (HostStateTest, StateRoundTripsIntoAFreshInstance)
{
    auto original = createInstance();
    ASSERT_NE (original, nullptr);

    const std::pair<const char*, float> edits[] = {
        { "halvane", 0.8f }, { "output", 0.5f }, { "performanceMode", 1.0f }, { "filter1Mode", 2.0f / 3.0f },
        { "matrix7Target", 100.0f / 187.0f }, { "delayEnabled", 1.0f }, { "unisonVoices", 7.0f / 15.0f },
    };

    for (const auto& [id, value] : edits)
    {
        auto* p = findParameter (*original, id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (value);
    }

    const auto state = saveState (*original);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restoreState (*restored, state);

    for (int i = 0; i < 282; ++i)
    {
        auto* a = original->getParameters()[i];
        auto* b = restored->getParameters()[i];
        EXPECT_EQ (a->getText (a->getValue(), 64), b->getText (b->getValue(), 64)) << a->getName (64);
        EXPECT_NEAR (a->getValue(), b->getValue(), 1.0e-6f) << a->getName (64);
    }

    EXPECT_EQ (saveState (*restored), state) << "saving the restored instance gives the same blob";
}

TEST_F (HostStateTest, GarbageStateIsIgnored)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto before = saveState (*instance);

    juce::Random random (7);
    for (int size : { 0, 1, 8, 100, 5000 })
    {
        juce::MemoryBlock junk ((size_t) size);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);

        restoreState (*instance, junk);
    }

    EXPECT_EQ (saveState (*instance), before);
    EXPECT_TRUE (allFinite (render (*instance, 4096, 512, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } })));
}
