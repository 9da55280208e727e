#include "support/EnvelopeLaneChecks.h"

using namespace halvane::test;

TEST (EnvelopeLanes, LanesMatchTheScalarStep) { checkEnvelopeLanesMatchTheScalarStep (halvane::kernels::envelopes::stepEnvelopeLanes); }

// The eight-lane form, which the engine takes where the CPU has AVX2.
TEST (EnvelopeLanes, Avx2LanesMatchTheScalarStep)
{
    if (! halvane::kernels::avx2LanesAvailable())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkEnvelopeLanesMatchTheScalarStep (halvane::kernels::stepEnvelopeLanesAvx2);
}
