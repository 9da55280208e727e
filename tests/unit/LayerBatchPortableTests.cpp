// The batched layers' portable form, the one a target without SSE2 builds, checked on this machine.
#define HALVANE_VOICE_SSE2 0
#include "support/ControlBatchChecks.h"
#include "support/FinishStageChecks.h"
#include "support/LayerBatchChecks.h"

// The define comes ahead of the includes, so it is already 0 when the support headers are
// preprocessed and code there can choose its form by it. If a header set another value, the build
// would stop here instead of checking another form.
static_assert (HALVANE_VOICE_SSE2 == 0, "this file checks the portable form");

using namespace halvane::test;

TEST (LayerBatchPortable, EveryVoiceMatchesItsScalarRoutine) { checkLayerVoicesMatchTheirScalarRoutines(); }

TEST (LayerBatchPortable, SourceLayerLanesMatchTheirScalarForms) { checkSourceLayerLanesMatchTheirScalarForms(); }

TEST (LayerBatchPortable, SourceStageLanesMatchTheScalarStage) { checkSourceStageLanesMatchTheScalarStage(); }

TEST (LayerBatchPortable, ControlTickLanesMatchTheScalarTick) { checkControlTickLanesMatchTheScalarTick(); }

TEST (LayerBatchPortable, FinishStageLanesMatchTheScalarStage) { checkFinishStageLanesMatchTheScalarStage(); }
