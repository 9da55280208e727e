#pragma once

// Four float lanes and two double lanes for the voice engine's batched kernels. Every operation is the
// IEEE operation of the scalar code on each lane (no reassociation, no fused multiply-add), and the
// comparisons and selects reproduce the scalar ternaries exactly, NaN included, so a lane computes the
// very bits its scalar twin would. SSE2 where the target has it (every x86-64), plain arrays elsewhere.

#include <cmath>
#include <cstdint>
#include <cstring>

// A test may define HALVANE_VOICE_SSE2 as 0 to run the portable form on an SSE2 machine; the inline
// namespace keeps the forms apart when several are linked into one program. HALVANE_VOICE_AVX2 set to 1
// gives eight float and four double lanes; only a source file compiled for AVX2 sets it, and the program
// calls that form only on a CPU that has AVX2 (VoiceLanesAvx2.h).
#ifndef HALVANE_VOICE_AVX2
 #define HALVANE_VOICE_AVX2 0
#endif

#ifndef HALVANE_VOICE_SSE2
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define HALVANE_VOICE_SSE2 1
 #else
  #define HALVANE_VOICE_SSE2 0
 #endif
#endif

#if HALVANE_VOICE_AVX2
 #include <immintrin.h>
 #define HALVANE_VOICE_LANES avx2Lanes
#elif HALVANE_VOICE_SSE2
 #include <emmintrin.h>
 #define HALVANE_VOICE_LANES sse2Lanes
#else
 #define HALVANE_VOICE_LANES portableLanes
#endif

#if defined(_MSC_VER)
 #define HALVANE_SIMD_INLINE __forceinline
#else
 #define HALVANE_SIMD_INLINE inline __attribute__ ((always_inline))
#endif

namespace halvane::simd
{
inline namespace HALVANE_VOICE_LANES
{
#if HALVANE_VOICE_AVX2

// Eight float lanes and four double lanes; a kernel written for Floats and Doubles steps floatLanes at a time.
struct F8
{
    __m256 v;
};

struct D4
{
    __m256d v;
};

using Floats = F8;
using Doubles = D4;
constexpr int floatLanes = 8, doubleLanes = 4;

HALVANE_SIMD_INLINE F8 load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
HALVANE_SIMD_INLINE void store (float* p, F8 a) noexcept { _mm256_storeu_ps (p, a.v); }
HALVANE_SIMD_INLINE F8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
HALVANE_SIMD_INLINE F8 operator+ (F8 a, F8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F8 operator- (F8 a, F8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F8 operator* (F8 a, F8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F8 operator/ (F8 a, F8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }

// Ordered comparisons: false for NaN, as in C++ and as the SSE2 form's.
HALVANE_SIMD_INLINE F8 lessThan (F8 a, F8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
HALVANE_SIMD_INLINE F8 lessOrEqual (F8 a, F8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LE_OQ) }; }
HALVANE_SIMD_INLINE F8 greaterThan (F8 a, F8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ) }; }
HALVANE_SIMD_INLINE F8 greaterOrEqual (F8 a, F8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OQ) }; }
HALVANE_SIMD_INLINE F8 select (F8 mask, F8 a, F8 b) noexcept { return { _mm256_blendv_ps (b.v, a.v, mask.v) }; }
HALVANE_SIMD_INLINE F8 abs (F8 a) noexcept { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) }; }

HALVANE_SIMD_INLINE D4 load (const double* p) noexcept { return { _mm256_loadu_pd (p) }; }
HALVANE_SIMD_INLINE void store (double* p, D4 a) noexcept { _mm256_storeu_pd (p, a.v); }
HALVANE_SIMD_INLINE D4 broadcast (double x) noexcept { return { _mm256_set1_pd (x) }; }
HALVANE_SIMD_INLINE D4 operator+ (D4 a, D4 b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D4 operator- (D4 a, D4 b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D4 operator* (D4 a, D4 b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D4 operator/ (D4 a, D4 b) noexcept { return { _mm256_div_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D4 greaterOrEqual (D4 a, D4 b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GE_OQ) }; }
HALVANE_SIMD_INLINE D4 lessThan (D4 a, D4 b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LT_OQ) }; }
HALVANE_SIMD_INLINE D4 greaterThan (D4 a, D4 b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OQ) }; }
HALVANE_SIMD_INLINE D4 maskOr (D4 a, D4 b) noexcept { return { _mm256_or_pd (a.v, b.v) }; }
// a and not b
HALVANE_SIMD_INLINE D4 maskAndNot (D4 a, D4 b) noexcept { return { _mm256_andnot_pd (b.v, a.v) }; }
HALVANE_SIMD_INLINE bool any (D4 mask) noexcept { return _mm256_movemask_pd (mask.v) != 0; }
HALVANE_SIMD_INLINE bool any (F8 mask) noexcept { return _mm256_movemask_ps (mask.v) != 0; }
HALVANE_SIMD_INLINE F8 maskOr (F8 a, F8 b) noexcept { return { _mm256_or_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F8 maskNot (F8 a) noexcept { return { _mm256_xor_ps (a.v, _mm256_castsi256_ps (_mm256_set1_epi32 (-1))) }; }
HALVANE_SIMD_INLINE D4 abs (D4 a) noexcept { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }
HALVANE_SIMD_INLINE D4 select (D4 mask, D4 a, D4 b) noexcept { return { _mm256_blendv_pd (b.v, a.v, mask.v) }; }

// Two double masks as one eight-lane float mask: each 64-bit lane's low half, packed in lane order.
HALVANE_SIMD_INLINE F8 narrowMask (D4 lo, D4 hi) noexcept
{
    const auto evens = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    const auto low = _mm256_permutevar8x32_ps (_mm256_castpd_ps (lo.v), evens);
    const auto high = _mm256_permutevar8x32_ps (_mm256_castpd_ps (hi.v), evens);
    return { _mm256_insertf128_ps (low, _mm256_castps256_ps128 (high), 1) };
}

// std::floor exactly, NaN, infinities and the sign of zero included.
HALVANE_SIMD_INLINE D4 floor (D4 a) noexcept { return { _mm256_round_pd (a.v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC) }; }

// (float) of two groups of four doubles: lanes 0-3 from lo, 4-7 from hi.
HALVANE_SIMD_INLINE F8 toFloat (D4 lo, D4 hi) noexcept
{
    return { _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (lo.v)), _mm256_cvtpd_ps (hi.v), 1) };
}

// (double) of lanes 0-3 and of lanes 4-7.
HALVANE_SIMD_INLINE D4 lowToDouble (F8 a) noexcept { return { _mm256_cvtps_pd (_mm256_castps256_ps128 (a.v)) }; }
HALVANE_SIMD_INLINE D4 highToDouble (F8 a) noexcept { return { _mm256_cvtps_pd (_mm256_extractf128_ps (a.v, 1)) }; }

// A float mask as the double masks of lanes 0-3 and of lanes 4-7.
HALVANE_SIMD_INLINE D4 lowMask (F8 m) noexcept
{
    return { _mm256_castps_pd (_mm256_permutevar8x32_ps (m.v, _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3))) };
}
HALVANE_SIMD_INLINE D4 highMask (F8 m) noexcept
{
    return { _mm256_castps_pd (_mm256_permutevar8x32_ps (m.v, _mm256_setr_epi32 (4, 4, 5, 5, 6, 6, 7, 7))) };
}

// Eight unsigned 32-bit lanes, for the xorshift generators.
struct U8
{
    __m256i v;
};

using Bits = U8;

HALVANE_SIMD_INLINE U8 loadBits (const std::uint32_t* p) noexcept { return { _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)) }; }
HALVANE_SIMD_INLINE void store (std::uint32_t* p, U8 a) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), a.v); }

// x ^= x << 13; x ^= x >> 17; x ^= x << 5, lane by lane.
HALVANE_SIMD_INLINE U8 xorshift32 (U8 x) noexcept
{
    auto v = x.v;
    v = _mm256_xor_si256 (v, _mm256_slli_epi32 (v, 13));
    v = _mm256_xor_si256 (v, _mm256_srli_epi32 (v, 17));
    v = _mm256_xor_si256 (v, _mm256_slli_epi32 (v, 5));
    return { v };
}

// (float) (x & 0xFFFFFF), exact: 24 bits fit a float.
HALVANE_SIMD_INLINE F8 lowBitsToFloat (U8 x) noexcept
{
    return { _mm256_cvtepi32_ps (_mm256_and_si256 (x.v, _mm256_set1_epi32 (0xFFFFFF))) };
}

#elif HALVANE_VOICE_SSE2

struct F4
{
    __m128 v;
};

struct D2
{
    __m128d v;
};

using Floats = F4;
using Doubles = D2;
constexpr int floatLanes = 4, doubleLanes = 2;

HALVANE_SIMD_INLINE F4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
HALVANE_SIMD_INLINE F4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
inline void store (float* p, F4 a) noexcept { _mm_storeu_ps (p, a.v); }
HALVANE_SIMD_INLINE F4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
HALVANE_SIMD_INLINE F4 operator+ (F4 a, F4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 operator- (F4 a, F4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 operator* (F4 a, F4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 operator/ (F4 a, F4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

// Masks: all bits set in a lane where the comparison holds (false for NaN, as in C++).
HALVANE_SIMD_INLINE F4 lessThan (F4 a, F4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 lessOrEqual (F4 a, F4 b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 greaterThan (F4 a, F4 b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 greaterOrEqual (F4 a, F4 b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

// mask ? a : b, lane by lane.
HALVANE_SIMD_INLINE F4 select (F4 mask, F4 a, F4 b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

// std::abs: the sign bit cleared.
HALVANE_SIMD_INLINE F4 abs (F4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

HALVANE_SIMD_INLINE D2 load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
HALVANE_SIMD_INLINE D2 set (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
inline void store (double* p, D2 a) noexcept { _mm_storeu_pd (p, a.v); }
HALVANE_SIMD_INLINE D2 broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
HALVANE_SIMD_INLINE D2 operator+ (D2 a, D2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 operator- (D2 a, D2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 operator* (D2 a, D2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 operator/ (D2 a, D2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 greaterOrEqual (D2 a, D2 b) noexcept { return { _mm_cmpge_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 lessThan (D2 a, D2 b) noexcept { return { _mm_cmplt_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 greaterThan (D2 a, D2 b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }
HALVANE_SIMD_INLINE D2 maskOr (D2 a, D2 b) noexcept { return { _mm_or_pd (a.v, b.v) }; }
// a and not b
HALVANE_SIMD_INLINE D2 maskAndNot (D2 a, D2 b) noexcept { return { _mm_andnot_pd (b.v, a.v) }; }
inline bool any (D2 mask) noexcept { return _mm_movemask_pd (mask.v) != 0; }
inline bool any (F4 mask) noexcept { return _mm_movemask_ps (mask.v) != 0; }
HALVANE_SIMD_INLINE F4 maskOr (F4 a, F4 b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
HALVANE_SIMD_INLINE F4 maskNot (F4 a) noexcept { return { _mm_xor_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (-1))) }; }

// Two double masks as one four-lane float mask.
HALVANE_SIMD_INLINE F4 narrowMask (D2 lo, D2 hi) noexcept
{
    return { _mm_shuffle_ps (_mm_castpd_ps (lo.v), _mm_castpd_ps (hi.v), _MM_SHUFFLE (2, 0, 2, 0)) };
}
HALVANE_SIMD_INLINE D2 abs (D2 a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }

HALVANE_SIMD_INLINE D2 select (D2 mask, D2 a, D2 b) noexcept
{
    return { _mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v)) };
}

// std::floor, lane by lane. Truncation through 32-bit integers is exact below 2^31 in magnitude; a lane
// outside that (or NaN) takes std::floor itself. The sign of a zero result follows the input, as floor's.
HALVANE_SIMD_INLINE D2 floor (D2 a) noexcept
{
    const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), a.v);

    if (_mm_movemask_pd (_mm_cmpnlt_pd (magnitude, _mm_set1_pd (2147483647.0))) != 0)
    {
        double lanes[2];
        _mm_storeu_pd (lanes, a.v);
        return { _mm_set_pd (std::floor (lanes[1]), std::floor (lanes[0])) };
    }

    auto f = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (a.v));
    f = _mm_sub_pd (f, _mm_and_pd (_mm_cmpgt_pd (f, a.v), _mm_set1_pd (1.0)));
    const auto zero = _mm_cmpeq_pd (f, _mm_setzero_pd());
    return { _mm_or_pd (f, _mm_and_pd (zero, _mm_and_pd (a.v, _mm_set1_pd (-0.0)))) };
}

// (float) of two pairs of doubles: lanes 0-1 from lo, 2-3 from hi.
HALVANE_SIMD_INLINE F4 toFloat (D2 lo, D2 hi) noexcept { return { _mm_movelh_ps (_mm_cvtpd_ps (lo.v), _mm_cvtpd_ps (hi.v)) }; }

// Four unsigned 32-bit lanes, for the xorshift generators.
struct U4
{
    __m128i v;
};

HALVANE_SIMD_INLINE U4 set (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) noexcept
{
    return { _mm_setr_epi32 ((int) a, (int) b, (int) c, (int) d) };
}

HALVANE_SIMD_INLINE void store (std::uint32_t* p, U4 a) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), a.v); }

// x ^= x << 13; x ^= x >> 17; x ^= x << 5, lane by lane.
HALVANE_SIMD_INLINE U4 xorshift32 (U4 x) noexcept
{
    auto v = x.v;
    v = _mm_xor_si128 (v, _mm_slli_epi32 (v, 13));
    v = _mm_xor_si128 (v, _mm_srli_epi32 (v, 17));
    v = _mm_xor_si128 (v, _mm_slli_epi32 (v, 5));
    return { v };
}

// (float) (x & 0xFFFFFF), exact: 24 bits fit a float.
HALVANE_SIMD_INLINE F4 lowBitsToFloat (U4 x) noexcept { return { _mm_cvtepi32_ps (_mm_and_si128 (x.v, _mm_set1_epi32 (0xFFFFFF))) }; }

using Bits = U4;

HALVANE_SIMD_INLINE U4 loadBits (const std::uint32_t* p) noexcept { return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)) }; }

// A float mask as the double masks of lanes 0-1 and of lanes 2-3.
HALVANE_SIMD_INLINE D2 lowMask (F4 m) noexcept { return { _mm_castps_pd (_mm_unpacklo_ps (m.v, m.v)) }; }
HALVANE_SIMD_INLINE D2 highMask (F4 m) noexcept { return { _mm_castps_pd (_mm_unpackhi_ps (m.v, m.v)) }; }

// (double) of lanes 0-1 and of lanes 2-3.
HALVANE_SIMD_INLINE D2 lowToDouble (F4 a) noexcept { return { _mm_cvtps_pd (a.v) }; }
HALVANE_SIMD_INLINE D2 highToDouble (F4 a) noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (a.v, a.v)) }; }

#else

struct F4
{
    float v[4];
};

struct D2
{
    double v[2];
};

using Floats = F4;
using Doubles = D2;
constexpr int floatLanes = 4, doubleLanes = 2;

template <typename V, typename Op>
V lanewise (V a, V b, Op op) noexcept
{
    V r;
    for (size_t i = 0; i < sizeof (a.v) / sizeof (a.v[0]); ++i)
        r.v[i] = op (a.v[i], b.v[i]);
    return r;
}

HALVANE_SIMD_INLINE F4 maskOf (bool a, bool b, bool c, bool d) noexcept
{
    F4 r;
    const bool bits[4] = { a, b, c, d };
    for (int i = 0; i < 4; ++i)
    {
        const std::uint32_t m = bits[i] ? 0xffffffffu : 0u;
        std::memcpy (&r.v[i], &m, sizeof m);
    }
    return r;
}

inline bool isSet (float mask) noexcept
{
    std::uint32_t m;
    std::memcpy (&m, &mask, sizeof m);
    return m != 0;
}

HALVANE_SIMD_INLINE F4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
HALVANE_SIMD_INLINE F4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
inline void store (float* p, F4 a) noexcept { std::memcpy (p, a.v, sizeof a.v); }
HALVANE_SIMD_INLINE F4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
HALVANE_SIMD_INLINE F4 operator+ (F4 a, F4 b) noexcept
{
    return lanewise (a, b, [] (float x, float y) { return x + y; });
}
HALVANE_SIMD_INLINE F4 operator- (F4 a, F4 b) noexcept
{
    return lanewise (a, b, [] (float x, float y) { return x - y; });
}
HALVANE_SIMD_INLINE F4 operator* (F4 a, F4 b) noexcept
{
    return lanewise (a, b, [] (float x, float y) { return x * y; });
}
HALVANE_SIMD_INLINE F4 operator/ (F4 a, F4 b) noexcept
{
    return lanewise (a, b, [] (float x, float y) { return x / y; });
}
HALVANE_SIMD_INLINE F4 lessThan (F4 a, F4 b) noexcept
{
    return maskOf (a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2], a.v[3] < b.v[3]);
}
HALVANE_SIMD_INLINE F4 lessOrEqual (F4 a, F4 b) noexcept
{
    return maskOf (a.v[0] <= b.v[0], a.v[1] <= b.v[1], a.v[2] <= b.v[2], a.v[3] <= b.v[3]);
}
HALVANE_SIMD_INLINE F4 greaterThan (F4 a, F4 b) noexcept { return lessThan (b, a); }
HALVANE_SIMD_INLINE F4 greaterOrEqual (F4 a, F4 b) noexcept { return lessOrEqual (b, a); }

HALVANE_SIMD_INLINE F4 select (F4 mask, F4 a, F4 b) noexcept
{
    F4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = isSet (mask.v[i]) ? a.v[i] : b.v[i];
    return r;
}

HALVANE_SIMD_INLINE F4 abs (F4 a) noexcept
{
    for (auto& x : a.v)
        x = std::abs (x);
    return a;
}

HALVANE_SIMD_INLINE D2 load (const double* p) noexcept { return { { p[0], p[1] } }; }
HALVANE_SIMD_INLINE D2 set (double a, double b) noexcept { return { { a, b } }; }
inline void store (double* p, D2 a) noexcept { std::memcpy (p, a.v, sizeof a.v); }
HALVANE_SIMD_INLINE D2 broadcast (double x) noexcept { return { { x, x } }; }
HALVANE_SIMD_INLINE D2 operator+ (D2 a, D2 b) noexcept
{
    return lanewise (a, b, [] (double x, double y) { return x + y; });
}
HALVANE_SIMD_INLINE D2 operator- (D2 a, D2 b) noexcept
{
    return lanewise (a, b, [] (double x, double y) { return x - y; });
}
HALVANE_SIMD_INLINE D2 operator* (D2 a, D2 b) noexcept
{
    return lanewise (a, b, [] (double x, double y) { return x * y; });
}
HALVANE_SIMD_INLINE D2 operator/ (D2 a, D2 b) noexcept
{
    return lanewise (a, b, [] (double x, double y) { return x / y; });
}

inline D2 maskOf (bool a, bool b) noexcept
{
    D2 r;
    const bool bits[2] = { a, b };
    for (int i = 0; i < 2; ++i)
    {
        const std::uint64_t m = bits[i] ? ~std::uint64_t { 0 } : 0u;
        std::memcpy (&r.v[i], &m, sizeof m);
    }
    return r;
}

inline bool isSet (double mask) noexcept
{
    std::uint64_t m;
    std::memcpy (&m, &mask, sizeof m);
    return m != 0;
}

HALVANE_SIMD_INLINE D2 greaterOrEqual (D2 a, D2 b) noexcept { return maskOf (a.v[0] >= b.v[0], a.v[1] >= b.v[1]); }
HALVANE_SIMD_INLINE D2 lessThan (D2 a, D2 b) noexcept { return maskOf (a.v[0] < b.v[0], a.v[1] < b.v[1]); }
HALVANE_SIMD_INLINE D2 greaterThan (D2 a, D2 b) noexcept { return lessThan (b, a); }
HALVANE_SIMD_INLINE D2 maskOr (D2 a, D2 b) noexcept { return maskOf (isSet (a.v[0]) || isSet (b.v[0]), isSet (a.v[1]) || isSet (b.v[1])); }
HALVANE_SIMD_INLINE D2 maskAndNot (D2 a, D2 b) noexcept
{
    return maskOf (isSet (a.v[0]) && ! isSet (b.v[0]), isSet (a.v[1]) && ! isSet (b.v[1]));
}
inline bool any (D2 mask) noexcept { return isSet (mask.v[0]) || isSet (mask.v[1]); }
inline bool any (F4 mask) noexcept { return isSet (mask.v[0]) || isSet (mask.v[1]) || isSet (mask.v[2]) || isSet (mask.v[3]); }
HALVANE_SIMD_INLINE F4 maskOr (F4 a, F4 b) noexcept
{
    return maskOf (isSet (a.v[0]) || isSet (b.v[0]), isSet (a.v[1]) || isSet (b.v[1]), isSet (a.v[2]) || isSet (b.v[2]),
                   isSet (a.v[3]) || isSet (b.v[3]));
}
HALVANE_SIMD_INLINE F4 maskNot (F4 a) noexcept { return maskOf (! isSet (a.v[0]), ! isSet (a.v[1]), ! isSet (a.v[2]), ! isSet (a.v[3])); }
HALVANE_SIMD_INLINE F4 narrowMask (D2 lo, D2 hi) noexcept
{
    return maskOf (isSet (lo.v[0]), isSet (lo.v[1]), isSet (hi.v[0]), isSet (hi.v[1]));
}

struct U4
{
    std::uint32_t v[4];
};

HALVANE_SIMD_INLINE U4 set (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) noexcept { return { { a, b, c, d } }; }
HALVANE_SIMD_INLINE void store (std::uint32_t* p, U4 a) noexcept { std::memcpy (p, a.v, sizeof a.v); }

HALVANE_SIMD_INLINE U4 xorshift32 (U4 x) noexcept
{
    for (auto& v : x.v)
    {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
    }
    return x;
}

using Bits = U4;

HALVANE_SIMD_INLINE U4 loadBits (const std::uint32_t* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
HALVANE_SIMD_INLINE D2 lowMask (F4 m) noexcept { return maskOf (isSet (m.v[0]), isSet (m.v[1])); }
HALVANE_SIMD_INLINE D2 highMask (F4 m) noexcept { return maskOf (isSet (m.v[2]), isSet (m.v[3])); }

HALVANE_SIMD_INLINE F4 lowBitsToFloat (U4 x) noexcept
{
    return { { (float) (x.v[0] & 0xFFFFFFu), (float) (x.v[1] & 0xFFFFFFu), (float) (x.v[2] & 0xFFFFFFu), (float) (x.v[3] & 0xFFFFFFu) } };
}
HALVANE_SIMD_INLINE D2 abs (D2 a) noexcept { return { { std::abs (a.v[0]), std::abs (a.v[1]) } }; }
HALVANE_SIMD_INLINE D2 select (D2 mask, D2 a, D2 b) noexcept
{
    return { { isSet (mask.v[0]) ? a.v[0] : b.v[0], isSet (mask.v[1]) ? a.v[1] : b.v[1] } };
}
HALVANE_SIMD_INLINE D2 floor (D2 a) noexcept { return { { std::floor (a.v[0]), std::floor (a.v[1]) } }; }
HALVANE_SIMD_INLINE F4 toFloat (D2 lo, D2 hi) noexcept
{
    return { { (float) lo.v[0], (float) lo.v[1], (float) hi.v[0], (float) hi.v[1] } };
}
HALVANE_SIMD_INLINE D2 lowToDouble (F4 a) noexcept { return { { (double) a.v[0], (double) a.v[1] } }; }
HALVANE_SIMD_INLINE D2 highToDouble (F4 a) noexcept { return { { (double) a.v[2], (double) a.v[3] } }; }

#endif
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::simd
