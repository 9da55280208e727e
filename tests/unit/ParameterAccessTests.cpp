/*
 * Exercises the processor's setters and getters that address parameters by id. Writes are checked
 * mostly against the raw value in the parameter tree, so a fault in a getter cannot hide one in a
 * setter; the getters then get a test of their own. Unknown ids, out-of-range values and
 * non-finite numbers are part of the contract: setters ignore unknown ids, and getters return a
 * fallback.
 */
#include "support/TestSupport.h"

#include <limits>

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

// The id must exist: the tree returns a null pointer for an unknown one, and it is dereferenced
// here unchecked.
float raw (HalvaneStrellAudioProcessor& p, const char* id) { return p.getParameterTree().getRawParameterValue (id)->load(); }

class ParameterAccess : public ::testing::Test
{
protected:
    HalvaneStrellAudioProcessor processor;
};
} // namespace

TEST_F (ParameterAccess, SetFloatClampsAndReplacesNonFiniteWithTheDefault)
{
    struct Case
    {
        float in;
        float expected;
    };
    // 0.35 is this parameter's default. NaN and both infinities go there, while finite values go
    // to the nearest end of the range.
    const Case cases[] = {
        { 0.25f, 0.25f }, { 1.7f, 1.0f }, { -0.2f, 0.0f }, { notANumber, 0.35f }, { infinity, 0.35f }, { -infinity, 0.35f },
    };

    for (const auto& c : cases)
    {
        // Set to 0.9 first, so a write that was ignored would leave 0.9 and fail.
        processor.setFloatParameter ("halvane", 0.9f);
        processor.setFloatParameter ("halvane", c.in);
        EXPECT_FLOAT_EQ (raw (processor, "halvane"), c.expected) << c.in;
    }

    processor.setFloatParameter ("noSuchParameter", 0.5f); // must be harmless
    processor.setFloatParameter ("attack", 0.12345f);
    EXPECT_NEAR (raw (processor, "attack"), 0.123f, 1.0e-6f) << "snapped to the 0.001 step";
}

TEST_F (ParameterAccess, SetChoiceClampsTheIndexAndIgnoresOtherKinds)
{
    // The modes have indices 0 to 3, so 7 lands on 3 and -1 on 0.
    processor.setChoiceParameter ("performanceMode", 7);
    EXPECT_EQ (raw (processor, "performanceMode"), 3.0f);
    processor.setChoiceParameter ("performanceMode", -1);
    EXPECT_EQ (raw (processor, "performanceMode"), 0.0f);
    processor.setChoiceParameter ("matrix3Target", 187);
    EXPECT_EQ (raw (processor, "matrix3Target"), 187.0f);

    // A float parameter: the choice setter must leave its 0.4 alone, not write 1.
    processor.setFloatParameter ("filter1Cutoff", 0.4f);
    processor.setChoiceParameter ("filter1Cutoff", 1);
    EXPECT_FLOAT_EQ (raw (processor, "filter1Cutoff"), 0.4f);

    processor.setChoiceParameter ("noSuchParameter", 1);
}

TEST_F (ParameterAccess, SetBoolWritesAnyKind)
{
    processor.setBoolParameter ("glideEnabled", false);
    EXPECT_EQ (raw (processor, "glideEnabled"), 0.0f);
    processor.setBoolParameter ("glideEnabled", true);
    EXPECT_EQ (raw (processor, "glideEnabled"), 1.0f);
    processor.setBoolParameter ("delayEnabled", true);
    EXPECT_EQ (raw (processor, "delayEnabled"), 1.0f);
    processor.setBoolParameter ("noSuchParameter", true);
}

TEST_F (ParameterAccess, GettersFallBackForMissingIdsAndRoundHalfToEven)
{
    EXPECT_EQ (processor.getFloatParameter ("noSuchParameter", 0.25f), 0.25f);
    // The fallback is checked too: a non-finite one comes back as 0.
    EXPECT_EQ (processor.getFloatParameter ("noSuchParameter", infinity), 0.0f);
    EXPECT_EQ (processor.getFloatParameter ("noSuchParameter", notANumber), 0.0f);
    processor.setFloatParameter ("tone", 0.75f);
    EXPECT_FLOAT_EQ (processor.getFloatParameter ("tone", 0.0f), 0.75f);

    processor.setBoolParameter ("reverb", true);
    EXPECT_TRUE (processor.getBoolParameter ("reverb", false));
    // As a switch, exactly 0.5 counts as on.
    processor.setFloatParameter ("tone", 0.5f);
    EXPECT_TRUE (processor.getBoolParameter ("tone", false));
    processor.setFloatParameter ("tone", 0.499f);
    EXPECT_FALSE (processor.getBoolParameter ("tone", true));
    EXPECT_TRUE (processor.getBoolParameter ("noSuchParameter", true));
    EXPECT_FALSE (processor.getBoolParameter ("noSuchParameter", false));

    processor.setChoiceParameter ("filter1Mode", 2);
    EXPECT_EQ (processor.getChoiceParameter ("filter1Mode", 0), 2);
    EXPECT_EQ (processor.getChoiceParameter ("noSuchParameter", 9), 9);

    struct Case
    {
        float position;
        int expected;
    };
    // As a choice, the position is rounded with halves going to the even number, so 0.5 gives 0
    // although the switch getter reads it as on.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.5f, 0 }, Case { 0.501f, 1 }, Case { 1.0f, 1 } })
    {
        processor.setFloatParameter ("tone", c.position);
        EXPECT_EQ (processor.getChoiceParameter ("tone", 7), c.expected) << c.position;
    }
}
