/*
 * Runs the shared layer, source-stage and finish-stage checks, once with their default arguments
 * and once with the eight-lane AVX2 functions passed in. The comparisons with the scalar code live
 * in the support headers, so both forms are held to the same rules. The AVX2 cases ask the CPU
 * first, because running those instructions on a CPU without them would stop the whole test
 * program.
 */
#include "support/FinishStageChecks.h"
#include "support/LayerBatchChecks.h"

using namespace halvane::test;

TEST (LayerBatch, EveryVoiceMatchesItsScalarRoutine) { checkLayerVoicesMatchTheirScalarRoutines(); }

// The eight-lane form, which the engine takes where the CPU has AVX2.
TEST (LayerBatch, Avx2VoicesMatchTheirScalarRoutines)
{
    // GTEST_SKIP returns from the test body, so the call below is not reached on such a CPU.
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkLayerVoicesMatchTheirScalarRoutines (
        { halvane::kernels::renderAuraLanesAvx2, halvane::kernels::renderGlowLanesAvx2, halvane::kernels::renderAirLanesAvx2 });
}

TEST (LayerBatch, SourceLayerLanesMatchTheirScalarForms) { checkSourceLayerLanesMatchTheirScalarForms(); }

// The eight-lane form, which the engine takes where the CPU has AVX2.
TEST (LayerBatch, Avx2SourceLayerLanesMatchTheirScalarForms)
{
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkSourceLayerLanesMatchTheirScalarForms (
        { halvane::kernels::renderSubLanesAvx2, halvane::kernels::renderShimmerLanesAvx2, halvane::kernels::renderTextureLanesAvx2 });
}

TEST (LayerBatch, SourceStageLanesMatchTheScalarStage) { checkSourceStageLanesMatchTheScalarStage(); }

TEST (LayerBatch, Avx2SourceStageLanesMatchTheScalarStage)
{
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkSourceStageLanesMatchTheScalarStage (halvane::kernels::renderSourceLanesAvx2);
}

TEST (LayerBatch, FinishStageLanesMatchTheScalarStage) { checkFinishStageLanesMatchTheScalarStage(); }

TEST (LayerBatch, Avx2FinishStageLanesMatchTheScalarStage)
{
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkFinishStageLanesMatchTheScalarStage (halvane::kernels::renderFinishLanesAvx2);
}
