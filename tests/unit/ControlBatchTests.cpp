#include "support/ControlBatchChecks.h"

using namespace halvane::test;

TEST (ControlBatch, TickLanesMatchTheScalarTick) { checkControlTickLanesMatchTheScalarTick(); }

// The eight-lane form, which the engine takes where the CPU has AVX2.
TEST (ControlBatch, Avx2TickLanesMatchTheScalarTick)
{
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkControlTickLanesMatchTheScalarTick (halvane::kernels::tickControlLanesAvx2);
}
