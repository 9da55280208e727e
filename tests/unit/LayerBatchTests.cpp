#include "support/LayerBatchChecks.h"

using namespace halvane::test;

TEST (LayerBatch, EveryVoiceMatchesItsScalarRoutine) { checkLayerVoicesMatchTheirScalarRoutines(); }

TEST (LayerBatch, SourceLayerLanesMatchTheirScalarForms) { checkSourceLayerLanesMatchTheirScalarForms(); }
