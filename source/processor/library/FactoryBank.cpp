/*
 * Builds the factory presets by fixed arithmetic: a bank number and an index go in, and the same
 * sound settings come out on each run. computeFactoryShades turns the pair into a few small
 * numbers, the shades. makeHandTailoredFactoryPreset uses them to fill a preset in three steps:
 * patterns common to all banks, the bank's rule tables, then the bank's own details, which
 * overwrite some of the common values. Three further passes finish the preset before
 * buildFactoryBank appends it. The tables are constant and no state is kept between calls, so
 * presets can be made singly or in any order.
 */
#include "processor/library/FactoryBank.h"

#include <algorithm>

// Every value here is single-precision arithmetic in the grouping written, so that the bank is the
// same on every machine, bit for bit. Keep the order of operations when editing a formula.

namespace halvane::factory
{
namespace
{
//==============================================================================
struct BankRecord
{
    // Category text given to each preset of the row. The texts become juce::String through the
    // const char* constructor, which expects plain ASCII.
    const char* category;
    // Rows are found by position, as banks[bank], and the same number is cast to
    // TailoredFactoryBank in the detail functions. Row order and enum values must therefore agree,
    // as must the rows of macroRules and voiceRules.
    TailoredFactoryBank bank;
    // A row with too many names does not compile, but one with too few does, and its remaining
    // entries are null pointers. Moving a name to another position gives it another sound, because
    // the position is the index that all the formulas use.
    const char* names[presetsPerBank];
};

// clang-format off
constexpr BankRecord banks[numBanks] = {
    { "Pads", TailoredFactoryBank::pads,
      { "Amber Memory", "Velvet Ember", "Golden Afterglow", "Soft Walnut Sky",
        "Mellow Sunfield", "Honeyed Voltage", "Warm Glass Choir", "Sepia Bloom",
        "Low Candle Pad", "Chestnut Halo", "Autumn Current", "Felt Horizon",
        "Copper Sleep", "Ivory Warmth", "Gentle Harmonics", "Dusty Organ Cloud",
        "Soft Grain Light", "Round Tape Aura", "Warm River Chord", "Old Sun Pad" } },
    { "Atmospheres", TailoredFactoryBank::atmospheres,
      { "Submerged Cathedral", "Black Lake Hold", "Abyssal Velvet", "Low Orbit Drone",
        "Midnight Bloom", "Buried Starfield", "Dark Matter Pad", "Hollow Earth Choir",
        "Deep Blue Pressure", "Shadowed Horizon", "Subharmonic Fog", "Obsidian Memory",
        "Distant Engine Room", "Molten Low Air", "Below The Ice", "Nocturne Pressure",
        "Deep Copper Gate", "Slow Gravity", "Fathom String Pad", "Underworld Glow" } },
    { "FX", TailoredFactoryBank::fx,
      { "Arrival Over Clouds", "Silent Planet Gate", "Cathedral Of Dust", "Wide Trailer Dawn",
        "Frozen Empire", "Last Transmission", "Monolith Choir", "Solar Wreckage",
        "Ancient Beacon", "Oceanic Ruins", "Moon Fortress", "Halo Over Ashes",
        "Grey Horizon Lift", "Distant Warmer Stars", "After The Signal", "Slow Motion Impact",
        "Celestial Hangar", "Glass City Night", "Titan Memory", "End Credits Aurora" } },
    { "Bells & Mallets", TailoredFactoryBank::bellsAndMallets,
      { "Moonlit Kalimba", "Crystal Fifth Bell", "Velvet Marimba", "Satellite Chimes",
        "Glasswood Mallet", "Aurora Pizzicato", "Quiet Celesta", "Silver Thumb Piano",
        "Cloud Vibraphone", "Prism Droplet", "Hollow Music Box", "Lunar Marimba",
        "Soft Comet Bell", "Celestial Koto", "Frozen Petal", "Amber Harmonic",
        "Starlight Dulcimer", "Porcelain Mallet", "Distant Raindrop", "Midnight Zither" } },
    { "Leads", TailoredFactoryBank::leads,
      { "Aurora Solo", "Horizon Signal", "Velvet Fifth Lead", "Blue Voltage",
        "Solar Ribbon", "Glassline Mono", "Peripheral Voice", "Orbit Saw",
        "Cathedral Solo", "Silver Portamento", "Nebula Anthem", "Halo Pulse Lead",
        "Open Sky Voice", "Cinema Brassline", "Wide Velvet Lead", "Amber Sync",
        "Giant Soft Lead", "Deep Field Solo", "Lateral Aurora", "Infinite Signal" } },
    { "Motion", TailoredFactoryBank::motion,
      { "Lantern Eighth Motion", "Harmonic Triplet Flow", "Tidal Motion", "Orbital Current",
        "Soft Current", "Evolving Fifths", "Amber Clock Drift", "Liquid Phase",
        "Filter Silk Motion", "Glasswave Motion", "Night Conveyor", "Gentle Rotation",
        "Circular Air", "Pulse Behind Fog", "Shimmer Drift", "Asymmetric Orbit",
        "Slow Morph Current", "Breathing Voltage", "Metric Constellation", "Rotating Aurora" } },
    { "Plucks", TailoredFactoryBank::plucks,
      { "Moonlit String", "Crystal Fifth", "Velvet Droplet", "Satellite Harp",
        "Glasswood Echo", "Aurora String Pick", "Quiet Constellation", "Silver String Tick",
        "Cloud String Pluck", "Prism Dew", "Hollow Wire Box", "Lunar Nylon Pluck",
        "Soft Comet Pick", "Celestial Harp Pick", "Frozen String", "Amber Pick Harmonic",
        "Starlight Harp", "Porcelain Orbit", "Distant String Drop", "Midnight Plectrum" } },
    { "Keys", TailoredFactoryBank::keys,
      { "Felt Nebula", "Walnut Electric", "Ivory Cloud", "Tape Room Piano",
        "Velvet Tines", "Quiet Reed Organ", "Dustlight Keys", "Warm Bell Piano",
        "Moon Felt", "Soft Glass EP", "Sepia Chord", "Rainy Tinebrook",
        "Muted Aurora Keys", "Old Cinema Piano", "Gentle Alloy", "Nocturne Tines",
        "Hushed Chapel Keys", "Copper Felt", "Dreamroom Organ", "Afterhours Ivory" } },
    { "Basses", TailoredFactoryBank::basses,
      { "Subterranean Bloom", "Gravity Root", "Velvet Sub Current", "Blackwater Bass",
        "Warm Fault Line", "Low Orbit Foundation", "Cavern Pulse Bass", "Obsidian Floor",
        "Deep Transit", "Molten Undertone", "Night Pressure", "Subharmonic Timber",
        "Distant Engine Bass", "Abyssal Chord Root", "Soft Seismic", "Dark Amber Bass",
        "Moon Core", "Buried Voltage", "Slow Tectonic", "Foundation Halo" } },
    { "Textures", TailoredFactoryBank::textures,
      { "Diamond Vapour", "Solar Filaments", "Frozen Spectrum", "Prismatic Rain",
        "Silver Particle Choir", "White Comet Veil", "Luminous Dust", "Glass Halo Cascade",
        "Aurora Crystals", "Stellar Mist", "Ice Harmonic Field", "Photon Silk",
        "Celestial Glitter", "Fine Ozone Bells", "Spectral Snow", "Radiant Thread",
        "Quartz Atmosphere", "Pale Star Shower", "Neon Frost", "Infinite Shimmer" } },
    { "Drones", TailoredFactoryBank::drones,
      { "Event Horizon Choir", "Abyssal Machine", "Black Cathedral Hold", "Underworld Beacon",
        "Obsidian Monolith", "Drowned Reactor", "Nocturne Engine", "Buried Transmission",
        "Cold Gravity Well", "Ashen Orbit", "Shadow Lattice", "Ancient Pressure",
        "Void Chamber", "Submerged Signal", "Iron Nebula", "Deep Ruin Choir",
        "Night Geometry", "Terminal Eclipse", "Hollow Titan", "Last Black Star" } },
    { "Rhythmic", TailoredFactoryBank::rhythmic,
      { "Triplet Lantern", "Orbital Eighths", "Glass Step Engine", "Tidal Sixteenths",
        "Amber Clockwork", "Pulse Constellation", "Soft Polyrhythm", "Night Rhythm Field",
        "Circular Pulse", "Dotted Horizon", "Breathing Rhythm", "Kinetic Halo",
        "Metric Aurora", "Slow Binary Motion", "Prism Pulse Train", "Rotating Fifths",
        "Velvet Tessalon", "Lunar Ostinato", "Phase Lattice", "Infinite Clock" } },
    { "Organic", TailoredFactoryBank::organic,
      { "Bowed Walnut", "Breathing Ceramic", "Copper Reed Cloud", "Felt Glass Hybrid",
        "Windwood Memory", "Resonant Bark", "Soft Metal Petal", "Aerial Gourd",
        "Silk String Machine", "Hollow Bamboo Halo", "Magnetic Dulcimer", "Paper Choir Keys",
        "Warm Stone Resonance", "Muted Wire Garden", "Clay Harmonics", "Driftwood Voltage",
        "Porcelain Reed", "Velvet Bowed Bell", "Organic Satellite", "Living Texture" } },
    { "Formants", TailoredFactoryBank::formants,
      { "Halvane Vowel", "Glass Formant Chamber", "Lunar Vowel", "Silver Formant Halo",
        "Frozen Resonance", "Celestial Formant", "Prism Vowel Field", "Distant Resonance Light",
        "Aurora Overtone Formant", "Radiant Resonator", "Soft Spectral Vowels", "Nebula Resonance",
        "Hollow Formant Engine", "Violet Vowel Cloud", "Infinite Vowels", "Starlight Resonator",
        "Breathing Formants", "Formants Beyond Glass", "Astral Vowel", "Last Light Resonance" } },
};

// Signed offsets between -0.2 and 0.26 in deliberately uneven order, so neighbouring positions
// differ clearly. Read at r for the shade U, and at (j + 3) % 20 for the fine tuning of oscillator
// 1. Both subscripts wrap at 20, so the length must stay 20.
constexpr float contour[20] = { 0.0f, 0.14f, -0.1f, 0.22f, -0.05f, 0.08f, -0.16f, 0.18f, 0.04f, -0.08f,
                                0.26f, -0.12f, 0.11f, -0.2f, 0.16f, 0.02f, -0.06f, 0.24f, -0.14f, 0.1f };
// Companion of contour with a slightly wider span, -0.22 to 0.3. Read at r for V and Vplus, and at
// (j + 5) % 20 for the fine tuning of oscillator 2.
constexpr float brightContour[20] = { 0.02f, 0.12f, -0.14f, 0.2f, -0.06f, 0.16f, -0.18f, 0.08f, 0.24f, -0.1f,
                                      0.3f, -0.22f, 0.06f, -0.16f, 0.14f, -0.04f, 0.18f, 0.26f, -0.12f, 0.1f };

// Coarse tuning of oscillator 2, picked by j % 10. Presets ten apart in a bank share an entry: 3
// and 13 both get -12.
constexpr int intervalSet[10] = { 0, 7, 12, -12, 5, 0, 12, -5, 7, 0 };
// LFO rates picked by position modulo 10. Plucks start two entries further on, and Rhythmic halves
// the value for its second LFO.
constexpr float musicalPulseRates[10] = { 1.0f / 16.0f, 1.0f / 12.0f, 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f,
                                          1.0f / 3.0f,  1.0f / 2.0f,  0.2f,        0.1f,        0.375f };

//==============================================================================
// Macros and the six voice settings of the base: value = base + scale * x, with x one of the shades.
enum class Shade
{
    // Rises from 0 to 1 in steps of 1/19, so a rule on S runs from base to base + scale.
    S,
    // Signed, so a rule on U moves to either side of its base.
    U,
    // Signed like U, but read from brightContour.
    V,
    // V with its negative values replaced by 0: with a positive scale such a rule can lift a field
    // above its base but not lower it.
    Vplus,
    // Runs against S: the field is highest, at base + scale, where S is 0.
    oneMinusS
};

// One table cell. Because the rules are data, a bank can be retuned in the tables without touching
// the code that applies them.
struct LinearRule
{
    // False means the field keeps whatever value it already has; base, scale and shade are then
    // ignored.
    bool written;
    float base;
    // May be negative: the warmth of Pads has -0.1 on S and so falls from 0.78 to 0.68.
    float scale;
    Shade shade;
};

// S is the default shade, so a table entry names a shade only when it uses another one.
constexpr LinearRule rule (float base, float scale, Shade shade = Shade::S) { return { true, base, scale, shade }; }
// Marks a field the table leaves alone. It is not the same as rule (0.0f, 0.0f), which would write
// a zero.
constexpr LinearRule keep { false, 0.0f, 0.0f, Shade::S };

constexpr auto U_ = Shade::U;
constexpr auto V_ = Shade::V;
constexpr auto Vp = Shade::Vplus;
constexpr auto S1 = Shade::oneMinusS;

// halvane, drift, tone, motion, depth, width, space, air, warmth.
constexpr LinearRule macroRules[numBanks][9] = {
    { rule (0.36f, 0.16f), rule (0.12f, 0.08f), rule (0.34f, 0.18f, V_), rule (0.16f, 0.1f), rule (0.6f, 0.18f, U_), rule (0.48f, 0.18f), rule (0.42f, 0.2f), rule (0.1f, 0.12f, Vp), rule (0.78f, -0.1f) },
    { rule (0.26f, 0.12f), rule (0.1f, 0.1f), rule (0.18f, 0.18f), rule (0.12f, 0.1f), rule (0.78f, 0.1f, U_), rule (0.34f, 0.18f), rule (0.48f, 0.18f), rule (0.04f, 0.06f, Vp), rule (0.72f, 0.12f, S1) },
    { rule (0.5f, 0.18f), rule (0.2f, 0.2f), rule (0.36f, 0.22f, V_), rule (0.24f, 0.18f), rule (0.72f, 0.14f, U_), rule (0.62f, 0.22f), rule (0.74f, 0.18f), rule (0.18f, 0.16f, Vp), rule (0.48f, 0.16f, S1) },
    { rule (0.48f, 0.22f), rule (0.16f, 0.16f), rule (0.62f, 0.22f, Vp), rule (0.18f, 0.14f), rule (0.46f, 0.12f, U_), rule (0.58f, 0.22f), rule (0.54f, 0.22f), rule (0.48f, 0.16f), rule (0.26f, 0.14f, S1) },
    { rule (0.4f, 0.18f), rule (0.14f, 0.14f), rule (0.42f, 0.2f, V_), rule (0.18f, 0.16f), rule (0.66f, 0.14f, U_), rule (0.78f, 0.18f), rule (0.5f, 0.24f), rule (0.16f, 0.14f, Vp), rule (0.44f, 0.16f, S1) },
    { rule (0.38f, 0.18f), rule (0.34f, 0.24f), rule (0.34f, 0.22f, V_), rule (0.5f, 0.24f), rule (0.58f, 0.14f, U_), rule (0.54f, 0.22f), rule (0.42f, 0.22f), rule (0.12f, 0.14f, Vp), rule (0.42f, 0.18f, S1) },
    { rule (0.42f, 0.2f), rule (0.1f, 0.12f), rule (0.5f, 0.24f, V_), rule (0.18f, 0.16f), rule (0.4f, 0.14f, U_), rule (0.38f, 0.24f), rule (0.34f, 0.28f), rule (0.16f, 0.18f, Vp), rule (0.42f, 0.18f, S1) },
    { rule (0.34f, 0.18f), rule (0.08f, 0.1f), rule (0.38f, 0.22f, V_), rule (0.1f, 0.12f), rule (0.52f, 0.12f, U_), rule (0.34f, 0.2f), rule (0.28f, 0.24f), rule (0.08f, 0.12f, Vp), rule (0.64f, 0.2f, S1) },
    { rule (0.2f, 0.16f), rule (0.08f, 0.14f), rule (0.14f, 0.18f), rule (0.1f, 0.18f), rule (0.82f, 0.08f, U_), rule (0.1f, 0.22f), rule (0.16f, 0.24f), rule (0.02f, 0.05f, Vp), rule (0.76f, 0.18f, S1) },
    { rule (0.58f, 0.2f), rule (0.16f, 0.18f), rule (0.64f, 0.24f, Vp), rule (0.18f, 0.18f), rule (0.46f, 0.14f, U_), rule (0.62f, 0.26f), rule (0.64f, 0.26f), rule (0.46f, 0.22f), rule (0.18f, 0.16f, S1) },
    { rule (0.24f, 0.18f), rule (0.28f, 0.26f), rule (0.12f, 0.2f), rule (0.22f, 0.24f), rule (0.86f, 0.08f, U_), rule (0.4f, 0.26f), rule (0.62f, 0.24f), rule (0.03f, 0.07f, Vp), rule (0.56f, 0.22f, S1) },
    { rule (0.34f, 0.18f), rule (0.42f, 0.26f), rule (0.34f, 0.22f, V_), rule (0.62f, 0.24f), rule (0.54f, 0.14f, U_), rule (0.42f, 0.28f), rule (0.3f, 0.26f), rule (0.1f, 0.12f, Vp), rule (0.42f, 0.18f, S1) },
    { rule (0.38f, 0.22f), rule (0.18f, 0.2f), rule (0.34f, 0.24f, V_), rule (0.22f, 0.2f), rule (0.56f, 0.14f, U_), rule (0.4f, 0.24f), rule (0.38f, 0.26f), rule (0.12f, 0.15f, Vp), rule (0.56f, 0.18f, S1) },
    { rule (0.54f, 0.2f), rule (0.14f, 0.18f), rule (0.44f, 0.22f, V_), rule (0.16f, 0.18f), rule (0.68f, 0.14f, U_), rule (0.64f, 0.24f), rule (0.62f, 0.26f), rule (0.24f, 0.18f, Vp), rule (0.42f, 0.18f, S1) },
};

// reverbAmount, osc1Drift, osc2Drift, filter1Resonance, filter1Drive, filter1KeyTrack (all in S).
// The Basses' reverbAmount has a condition of its own and is written in code.
constexpr LinearRule voiceRules[numBanks][6] = {
    { rule (0.3f, 0.16f), rule (0.1f, 0.08f), rule (0.08f, 0.1f), rule (0.08f, 0.12f), rule (0.24f, 0.26f), rule (0.18f, 0.16f) },
    { rule (0.32f, 0.18f), rule (0.06f, 0.08f), rule (0.06f, 0.08f), rule (0.07f, 0.16f), rule (0.3f, 0.3f), rule (0.12f, 0.18f) },
    { rule (0.46f, 0.18f), rule (0.12f, 0.12f), rule (0.13f, 0.14f), rule (0.07f, 0.18f), rule (0.12f, 0.24f), keep },
    { rule (0.34f, 0.16f), keep, keep, rule (0.06f, 0.18f), rule (0.03f, 0.1f), rule (0.28f, 0.18f) },
    { rule (0.32f, 0.16f), keep, keep, rule (0.06f, 0.16f), rule (0.1f, 0.2f), keep },
    { rule (0.28f, 0.16f), rule (0.16f, 0.16f), rule (0.18f, 0.18f), rule (0.08f, 0.2f), rule (0.1f, 0.26f), keep },
    { rule (0.2f, 0.24f), rule (0.025f, 0.045f), rule (0.03f, 0.055f), rule (0.11f, 0.22f), rule (0.08f, 0.24f), rule (0.42f, 0.24f) },
    { rule (0.18f, 0.24f), rule (0.035f, 0.06f), rule (0.04f, 0.07f), rule (0.06f, 0.15f), rule (0.18f, 0.34f), rule (0.34f, 0.24f) },
    { keep, rule (0.02f, 0.045f), rule (0.018f, 0.05f), rule (0.05f, 0.18f), rule (0.34f, 0.52f), keep },
    { rule (0.42f, 0.24f), rule (0.06f, 0.08f), rule (0.08f, 0.1f), rule (0.07f, 0.2f), rule (0.02f, 0.12f), rule (0.34f, 0.26f) },
    { rule (0.44f, 0.24f), rule (0.12f, 0.16f), rule (0.14f, 0.18f), rule (0.08f, 0.22f), rule (0.24f, 0.42f), rule (0.06f, 0.18f) },
    { rule (0.18f, 0.24f), keep, keep, rule (0.12f, 0.24f), rule (0.12f, 0.34f), rule (0.26f, 0.24f) },
    { rule (0.24f, 0.26f), keep, keep, rule (0.08f, 0.22f), rule (0.16f, 0.44f), rule (0.26f, 0.26f) },
    { rule (0.4f, 0.24f), keep, keep, keep, keep, keep },
};
// clang-format on

float shadeValue (const FactoryShades& s, Shade shade) noexcept
{
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a shade is added.
    switch (shade)
    {
        case Shade::S: return s.S;
        case Shade::U: return s.U;
        case Shade::V: return s.V;
        case Shade::Vplus: return s.Vplus;
        // Computed on demand, since FactoryShades holds S but not its complement.
        case Shade::oneMinusS: return 1.0f - s.S;
    }

    // Reached only with a value outside the enumerators; it gives every path a return value.
    return s.S;
}

// Writes base + scale * shade into the field, or nothing for a keep entry. For the tone of Pads at
// index 0, V is 0.16, so the result is 0.34 + 0.18 * 0.16 = 0.3688.
void applyRule (float& field, const LinearRule& r, const FactoryShades& s) noexcept
{
    if (r.written)
        field = r.base + r.scale * shadeValue (s, r.shade);
}

} // namespace

//==============================================================================
FactoryShades computeFactoryShades (int bank, int index) noexcept
{
    // Both arguments must be non-negative: % keeps the sign of its left operand, and a negative r
    // would read outside the contour arrays. For bank 2, index 3 the results are r = 58 % 20 = 18,
    // q = 35 % 19 = 16, t = 56 % 20 = 16 and identityIndex = 49 % 20 = 9.
    FactoryShades s;
    s.bank = bank;
    s.index = index;
    // 13 has no common factor with 20, so the indices 0 to 19 of a bank give each r from 0 to 19
    // exactly once. Every bank thus covers the full range of S without repeats. A multiplier such
    // as 12 or 15 would lose that.
    s.r = (13 * index + 7 * bank + 5) % 20;
    // Modulo 19 rather than 20, so twenty presets share nineteen values: index 0 and index 19 of a
    // bank get the same q.
    s.q = (7 * index + 5 * bank + 4) % 19;
    s.t = (11 * index + 7 * bank + 9) % 20;
    // 7 and 11 are also free of common factors with 20. Within a bank each identity occurs once,
    // and the same index gets a different identity in each bank: index 0 gives 6 in bank 0 and 17
    // in bank 1.
    s.identityIndex = (7 * index + 11 * bank + 6) % 20;
    // Division by the largest remainder, not by the modulus, so that S reaches 1.0 exactly at r =
    // 19. Q and T follow the same scheme with 18 and 19.
    s.S = (float) s.r / 19.0f;
    s.Q = (float) s.q / 18.0f;
    s.T = (float) s.t / 19.0f;
    // U and V are looked up by r, so they are tied to S: two presets with the same S also have the
    // same U and V.
    s.U = contour[s.r];
    s.V = brightContour[s.r];
    // For r = 18, V is -0.12 and Vplus becomes 0; for r = 17 both are 0.26.
    s.Vplus = s.V > 0.0f ? s.V : 0.0f;
    return s;
}

// Accepts any numbers and returns an empty text for a pair out of range, so a caller needs no
// check first. The pointer refers to a string literal, which lives as long as the program and must
// not be freed.
const char* getFactoryPresetNameText (int bank, int index) noexcept
{
    // Each test covers 0 up to but not including the limit, which also rejects negative numbers
    // before they are used as subscripts.
    if (! juce::isPositiveAndBelow (bank, numBanks) || ! juce::isPositiveAndBelow (index, presetsPerBank))
        return "";

    return banks[bank].names[index];
}

namespace
{
// Voice patterns shared by every bank.
void applySharedVoicePatterns (PresetData& p, int j, int r, float S) noexcept
{
    // These assignments are a baseline that must be laid down before the bank details run. Run
    // afterwards, they would switch off the second LFO of Drones and set the velocity amounts of
    // Plucks back to 0.
    p.osc1Coarse = 0;
    p.osc2Coarse = intervalSet[j % 10];
    // Several banks still write a cutoff and resonance for filter 2 later on; those writes do not
    // switch it on.
    p.filter2Enabled = false;
    p.filter1Mode = 0;
    p.filter1Enabled = true;
    p.filterEnvEnabled = false;
    // A small detune: index 0 reads contour[3], giving 4 * 0.22 = 0.88. Over all indices it stays
    // between -0.8 and 1.04.
    p.osc1Fine = 4.0f * contour[(j + 3) % 20];
    // Index 0 reads brightContour[5], giving 7 * 0.16 = 1.12. The offset of 5 instead of 3 and the
    // other array keep the two oscillators from moving in step.
    p.osc2Fine = 7.0f * brightContour[(j + 5) % 20];
    p.osc1PulseWidth = p.osc2PulseWidth = 0.5f;
    p.osc1PwmDepth = p.osc2PwmDepth = 0.0f;
    p.osc1PwmEnabled = p.osc2PwmEnabled = false;
    // The tests on r % 5 share out the filter variants. Since r takes each value once per bank,
    // each remainder falls on four of its twenty presets: 3 selects the other model for filter 1,
    // 2 its other slope, and 4 another model for filter 2 together with the other LFO shape. No
    // preset gets the changes of two remainders.
    p.filter1Model = r % 5 == 3 ? 1 : 0;
    p.filter1Slope = r % 5 == 2 ? 1 : 0;
    p.filter2Model = r % 5 == 4 ? 2 : 0;
    p.filter2Slope = 0;
    p.filterRouting = 0;
    p.filter2Mode = 0;
    p.filterBalance = 0.5f;
    // A zero baseline for all three velocity amounts; Rhythmic, Plucks, Keys, Basses and Organic
    // raise some or all of them in their details.
    p.filter1Velocity = p.envAmpVelocity = p.filterEnvVelocity = 0.0f;
    p.delayEnabled = false;
    p.chorus = true;
    p.ensemble = false;
    p.dimension = false;
    p.reverb = true;
    p.lfo1Enabled = true;
    p.lfo1Shape = r % 5 == 4 ? 1 : 0;
    p.lfo2Enabled = p.lfo3Enabled = p.rnd1Enabled = p.rnd2Enabled = false;
    p.motionEnvEnabled = { { true, true, false, false } };
    p.filterStereo = 0.42f + 0.16f * S;
}

// The bank's macros and voice settings, from its rule tables.
void applyBankRules (PresetData& p, int bank, const FactoryShades& s) noexcept
{
    // The pointer list below must follow the column order of macroRules. All the fields are
    // floats, so a swapped pair would compile and quietly put values into the wrong macro.
    const auto& macros = macroRules[bank];
    float* const macroFields[9] = { &p.halvane, &p.drift, &p.tone, &p.motion, &p.depth, &p.width, &p.space, &p.air, &p.warmth };

    // At bank 0, index 0 the shades are S = 5/19, U = 0.08 and V = 0.16: depth becomes 0.6 + 0.18
    // * 0.08 = 0.6144 and warmth 0.78 - 0.1 * 0.263, about 0.754.
    for (int m = 0; m < 9; ++m)
        applyRule (*macroFields[m], macros[m], s);

    // The same pairing by position holds here. Fields marked keep stay as the preset was
    // constructed, unless a later step writes them; Formants takes only its reverbAmount from this
    // table.
    const auto& voice = voiceRules[bank];
    float* const voiceFields[6] = { &p.reverbAmount, &p.osc1Drift, &p.osc2Drift, &p.filter1Resonance, &p.filter1Drive, &p.filter1KeyTrack };

    for (int v = 0; v < 6; ++v)
        applyRule (*voiceFields[v], voice[v], s);
}

// Details of the banks whose sounds swell and hold.
void applySustainedBankDetails (PresetData& p, int bank, int j, float S) noexcept
{
    const auto jEven = j % 2 == 0;

    // The banks that need nothing here are listed by name instead of falling under a default, so a
    // compiler that checks enum switches can report a bank added later.
    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::pads: p.glowMix = 0.08f + 0.05f * S; break;

        case TailoredFactoryBank::atmospheres:
            p.filter2Cutoff = 2800.0f + 2200.0f * S;
            p.filter2Resonance = 0.08f + 0.1f * S;
            // Written on 1 - S, so subFocus falls from 0.74 to 0.56 while the cutoff above climbs
            // from 2800 to 5000.
            p.subFocus = 0.56f + 0.18f * (1.0f - S);
            break;

        case TailoredFactoryBank::textures:
            p.filter2Cutoff = 7200.0f + 6500.0f * S;
            p.filter2Resonance = 0.1f + 0.16f * S;
            // Fades out completely at S = 1, where the shimmer amount is at its highest.
            p.subAmount = 0.05f * (1.0f - S);
            p.shimmerAmount = 0.28f + 0.14f * S;
            p.shimmerColor = 0.62f + 0.28f * S;
            p.textureAmount = 0.02f + 0.04f * S;
            p.textureColor = 0.6f + 0.24f * S;
            p.lfo1Rate = 0.018f + 0.09f * S;
            p.lfo1Depth = 0.04f + 0.1f * S;
            p.auraAmount = 0.16f + 0.16f * S;
            p.auraMorph = 0.18f + 0.2f * S;
            p.sparkleMix = 0.06f + 0.11f * S;
            p.airTextureColor = 0.64f + 0.24f * S;
            break;

        case TailoredFactoryBank::drones:
            p.filter2Cutoff = 900.0f + 3200.0f * S;
            p.filter2Resonance = 0.12f + 0.18f * S;
            p.subFocus = 0.64f + 0.2f * (1.0f - S);
            p.ensembleMix = 0.1f + 0.14f * S;
            p.lfo1Rate = 0.008f + 0.055f * S;
            p.lfo1Depth = 0.07f + 0.14f * S;
            p.lfo2Enabled = true;
            p.lfo2Rate = 0.006f + 0.032f * S;
            p.lfo2Depth = 0.025f + 0.08f * S;
            // The random source runs for even positions only. The depth is set to 0 for the odd
            // ones as well, so switch and depth agree; change both conditions together.
            p.rnd1Enabled = jEven;
            p.rnd1Rate = 0.006f + 0.024f * S;
            p.rnd1Depth = jEven ? 0.02f + 0.06f * S : 0.0f;
            p.rnd1Smooth = 0.78f;
            p.auraMorph = 0.18f + 0.2f * S;
            p.internalMotion1 = 0.12f + 0.24f * S;
            p.internalMotion2 = 0.1f + 0.22f * S;
            p.internalMotion3 = 0.12f + 0.24f * S;
            break;

        case TailoredFactoryBank::formants:
            p.shimmerColor = 0.48f + 0.28f * S;
            p.lfo1Rate = 0.014f + 0.07f * S;
            p.lfo1Depth = 0.035f + 0.085f * S;
            // On for every third position, 0, 3, 6 up to 18, which is seven of the twenty. The
            // depth below repeats the test and must keep matching it.
            p.lfo2Enabled = j % 3 == 0;
            p.lfo2Rate = 0.01f + 0.04f * S;
            p.lfo2Depth = j % 3 == 0 ? 0.02f + 0.06f * S : 0.0f;
            p.auraMorph = 0.18f + 0.2f * S;
            p.glowMix = 0.09f + 0.09f * S;
            break;

        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::bellsAndMallets:
        case TailoredFactoryBank::leads:
        case TailoredFactoryBank::motion:
        case TailoredFactoryBank::plucks:
        case TailoredFactoryBank::keys:
        case TailoredFactoryBank::basses:
        case TailoredFactoryBank::rhythmic:
        case TailoredFactoryBank::organic: break;
    }
}

// Details of the banks whose movement is their sound.
void applyPulsingBankDetails (PresetData& p, int bank, int j, float S) noexcept
{
    const auto jEven = j % 2 == 0;

    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::motion:
            p.lfo1Smooth = 0.44f + 0.24f * S;
            // Two alternations overlap here: LFO 2 runs at even positions and the random source at
            // 2, 7, 12 and 17. Positions 2 and 12 therefore have both, and 7 and 17 only the
            // random source.
            p.lfo2Enabled = jEven;
            p.lfo2Rate = 0.018f + 0.07f * S;
            p.lfo2Depth = jEven ? 0.025f + 0.06f * S : 0.0f;
            p.lfo2Smooth = 0.5f;
            p.rnd1Enabled = j % 5 == 2;
            p.rnd1Rate = 0.018f + 0.045f * S;
            p.rnd1Depth = j % 5 == 2 ? 0.018f + 0.04f * S : 0.0f;
            p.rnd1Smooth = 0.7f;
            p.auraMorph = 0.16f + 0.2f * S;
            p.auraRate = 0.025f + 0.1f * S;
            p.internalMotion1 = 0.16f + 0.22f * S;
            p.internalMotion2 = 0.14f + 0.18f * S;
            p.internalMotion3 = 0.16f + 0.2f * S;
            p.slowDriftAmount = 0.12f + 0.22f * S;
            break;

        case TailoredFactoryBank::rhythmic:
            p.filter1Velocity = 0.22f + 0.24f * S;
            p.envAmpCurve = 0.22f + 0.24f * S;
            p.envAmpVelocity = 0.3f + 0.3f * S;
            p.filterEnvVelocity = 0.24f + 0.24f * S;
            p.subAmount = 0.08f + 0.14f * (1.0f - S);
            p.shimmerAmount = 0.04f + 0.12f * S;
            p.textureAmount = 0.01f + 0.024f * S;
            // Positions 2, 5, 8 and so on get the lower smoothing value, 0.18; the others share
            // 0.42. It does not depend on S.
            p.lfo1Smooth = j % 3 == 2 ? 0.18f : 0.42f;
            p.lfo2Enabled = jEven;
            // Half the table rate: position 4 reads 1/4 and gets 0.125. Odd positions receive a
            // rate too, but their LFO 2 is off and its depth is 0.
            p.lfo2Rate = 0.5f * musicalPulseRates[j % 10];
            p.lfo2Depth = jEven ? 0.035f + 0.075f * S : 0.0f;
            p.auraAmount = 0.08f + 0.12f * S;
            p.internalMotion1 = 0.26f + 0.2f * S;
            p.internalMotion2 = 0.18f + 0.18f * S;
            p.internalMotion3 = 0.2f + 0.2f * S;
            p.slowDriftAmount = 0.06f + 0.12f * S;
            break;

        case TailoredFactoryBank::pads:
        case TailoredFactoryBank::atmospheres:
        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::bellsAndMallets:
        case TailoredFactoryBank::leads:
        case TailoredFactoryBank::plucks:
        case TailoredFactoryBank::keys:
        case TailoredFactoryBank::basses:
        case TailoredFactoryBank::textures:
        case TailoredFactoryBank::drones:
        case TailoredFactoryBank::organic:
        case TailoredFactoryBank::formants: break;
    }
}

// Details of the banks played note by note.
void applyPlayedBankDetails (PresetData& p, int bank, int j, float S, float Vplus) noexcept
{
    switch ((TailoredFactoryBank) bank)
    {
        case TailoredFactoryBank::bellsAndMallets:
            p.filter2Cutoff = 6600.0f + 5200.0f * S;
            p.whiteNoiseMix = 0.0012f + 0.0022f * S;
            p.pinkNoiseMix = 0.0024f + 0.0045f * S;
            p.shimmerColor = 0.58f + 0.22f * S;
            p.textureColor = 0.56f + 0.18f * S;
            p.sparkleMix = 0.04f + 0.08f * S;
            p.airTextureColor = 0.55f + 0.22f * S;
            break;

        case TailoredFactoryBank::leads:
            p.ensembleMix = 0.12f + 0.12f * S;
            p.voiceVariation = 0.08f + 0.1f * S;
            break;

        case TailoredFactoryBank::plucks:
            p.filter1Velocity = 0.28f + 0.3f * S;
            p.envAmpCurve = 0.28f + 0.22f * S;
            p.envAmpVelocity = 0.58f + 0.22f * S;
            p.filterEnvCurve = 0.24f + 0.28f * S;
            p.filterEnvVelocity = 0.36f + 0.26f * S;
            p.subAmount = 0.04f + 0.08f * (1.0f - S);
            p.shimmerAmount = 0.08f + 0.18f * S;
            p.textureAmount = 0.006f + 0.018f * S;
            // Starts two entries into the rate table and wraps around: position 0 reads 1/8,
            // position 8 reads 1/16.
            p.lfo1Rate = musicalPulseRates[(j + 2) % 10];
            p.lfo1Depth = 0.012f + 0.045f * S;
            p.auraAmount = 0.06f + 0.1f * S;
            break;

        case TailoredFactoryBank::keys:
            p.envAmpCurve = 0.34f + 0.22f * S;
            p.filterEnvVelocity = 0.38f + 0.3f * S;
            p.subFocus = 0.5f + 0.18f * (1.0f - S);
            // Only positions 4, 10 and 16 get an ensemble mix; for the rest it is written as 0,
            // not left at its former value.
            p.ensembleMix = j % 6 == 4 ? 0.08f + 0.1f * S : 0.0f;
            p.lfo1Rate = 0.018f + 0.055f * S;
            p.lfo1Depth = 0.01f + 0.035f * S;
            break;

        case TailoredFactoryBank::basses:
            // Positions 0, 5, 10 and 15 are completely dry, the others run from 0.14 to 0.32. A
            // linear rule cannot express this, which is why the table has a keep entry in this
            // column.
            p.reverbAmount = j % 5 == 0 ? 0.0f : 0.14f + 0.18f * S;
            p.filter1Velocity = 0.18f + 0.26f * S;
            p.envAmpVelocity = 0.34f + 0.24f * S;
            // Vplus can only open the filter further, so the cutoff does not drop below the line
            // set by S. It runs from 223.6 at r = 0 to 1688 at r = 19.
            p.filter1Cutoff = 180.0f * Vplus + (220.0f + 1450.0f * S);
            p.filterEnvVelocity = 0.2f + 0.26f * S;
            p.subFocus = 0.68f + 0.18f * (1.0f - S);
            p.lfo1Rate = 0.012f + 0.075f * S;
            p.lfo1Depth = 0.018f + 0.07f * S;
            break;

        case TailoredFactoryBank::pads:
        case TailoredFactoryBank::atmospheres:
        case TailoredFactoryBank::fx:
        case TailoredFactoryBank::motion:
        case TailoredFactoryBank::textures:
        case TailoredFactoryBank::drones:
        case TailoredFactoryBank::rhythmic:
        case TailoredFactoryBank::organic:
        case TailoredFactoryBank::formants: break;
    }
}

// The FX bank: slow evolving envelopes on both filters.
void applyFxBankDetails (PresetData& p, int j, float S, float V) noexcept
{
    p.decay = 1.6f + 1.8f * S;
    p.sustain = 0.68f + 0.045f * mod (j, 5);
    p.release = 4.0f + 3.5f * S;
    // V is signed here, so it can also pull the cutoff down: at r = 18 it takes 62.4 off about
    // 5757.9. The result spans 1410.4 to 6052.
    p.filter1Cutoff = (1400.0f + 4600.0f * S) + 520.0f * V;
    // Positions 1, 5, 9, 13 and 17 have no envelope on the cutoff at all; the others get 0.05 to
    // 0.13.
    p.filter1EnvAmount = j % 4 == 1 ? 0.0f : 0.05f + 0.08f * S;
    p.filterEnvAttack = 1.0f + 1.4f * S;
    p.filterEnvDecay = 1.4f + 2.1f * S;
    p.filterEnvSustain = 0.45f + 0.22f * S;
    p.filterEnvRelease = 3.0f + 3.2f * S;
    p.filter2Cutoff = 4200.0f + 4400.0f * S;
    p.filter2Resonance = 0.06f + 0.12f * S;
    p.ensembleMix = 0.12f + 0.1f * S;
    p.reverbMix = 0.3f + 0.16f * S;
    p.lfo1Rate = 0.018f + 0.06f * S;
    p.lfo1Depth = 0.05f + 0.07f * S;
    p.auraMorph = 0.16f + 0.18f * S;
}

// The Organic bank: its own envelopes and gentle random motion.
void applyOrganicBankDetails (PresetData& p, int j, float S, float V) noexcept
{
    p.attack = 0.018f + 0.48f * S;
    p.decay = 0.34f + 1.25f * S;
    p.sustain = 0.4f + 0.09f * mod (j, 5);
    p.release = 0.62f + 2.6f * S;
    p.filter1Velocity = 0.24f + 0.28f * S;
    p.envAmpVelocity = 0.34f + 0.34f * S;
    // The V term shifts the cutoff by -114.4 to 156 around the line set by S. Over the twenty
    // values of r the result lies between 690.4 and 5932.
    p.filter1Cutoff = 520.0f * V + (680.0f + 5200.0f * S);
    // Crosses zero at S = 0.2: the four presets with r from 0 to 3 get a negative amount, down to
    // -0.04, and the others a positive one, up to 0.16.
    p.filter1EnvAmount = 0.2f * S - 0.04f;
    p.filterEnvAttack = 0.016f + 0.34f * S;
    p.filterEnvDecay = 0.3f + 1.1f * S;
    p.filterEnvSustain = 0.26f + 0.3f * S;
    p.filterEnvRelease = 0.5f + 1.8f * S;
    p.filterEnvVelocity = 0.26f + 0.28f * S;
    p.windAmount = 0.006f + 0.024f * S;
    p.subAmount = 0.1f + 0.16f * (1.0f - S);
    p.shimmerAmount = 0.06f + 0.14f * S;
    p.textureAmount = 0.022f + 0.04f * S;
    p.textureColor = 0.3f + 0.38f * S;
    // The ensemble mix belongs to positions with remainder 1 and the random source below to
    // remainder 2, so no preset has both.
    p.ensembleMix = j % 4 == 1 ? 0.08f + 0.12f * S : 0.0f;
    p.reverbMix = 0.16f + 0.2f * S;
    p.lfo1Rate = 0.018f + 0.085f * S;
    p.lfo1Depth = 0.035f + 0.09f * S;
    p.rnd1Enabled = j % 4 == 2;
    p.rnd1Rate = 0.012f + 0.035f * S;
    p.rnd1Depth = j % 4 == 2 ? 0.015f + 0.045f * S : 0.0f;
    p.rnd1Smooth = 0.72f;
    p.auraAmount = 0.1f + 0.14f * S;
    p.auraMorph = 0.12f + 0.18f * S;
}

// Each bank has its details in exactly one of the five functions, and the others leave the preset
// untouched. The order of the calls therefore does not matter, as long as no bank gets values in
// two of them.
void applyBankDetails (PresetData& p, int bank, int j, const FactoryShades& s) noexcept
{
    applySustainedBankDetails (p, bank, j, s.S);
    applyPulsingBankDetails (p, bank, j, s.S);
    applyPlayedBankDetails (p, bank, j, s.S, s.Vplus);

    if (isBank (bank, TailoredFactoryBank::fx))
        applyFxBankDetails (p, j, s.S, s.V);
    else if (isBank (bank, TailoredFactoryBank::organic))
        applyOrganicBankDetails (p, j, s.S, s.V);
}
} // namespace

//==============================================================================
PresetData makeHandTailoredFactoryPreset (const juce::String& name, const juce::String& category, int bank, int j)
{
    // Neither number is checked here, and bank is used directly as a table subscript, so the
    // caller must pass a valid pair.
    const auto s = computeFactoryShades (bank, j);

    PresetData p;
    p.name = name;
    p.category = category;
    // The factor 100 leaves room between banks: the seeds stay distinct as long as a bank holds no
    // more than 100 presets. Bank 3, position 7 gets the base plus 307.
    p.seed = factorySeedBase + 100 * bank + j;

    // Must come first, because the bank details replace some of what it writes.
    applySharedVoicePatterns (p, j, s.r, s.S);
    applyBankRules (p, bank, s);
    applyBankDetails (p, bank, j, s);
    return p;
}

//==============================================================================
namespace
{
// The shared path of makeFactoryPreset and buildFactoryBank, so a preset made alone gets the same
// values as the one in the full list. The category is passed in so that a loop can reuse one
// string.
PresetData makeFactoryPresetInCategory (const juce::String& category, int bank, int index)
{
    // Computed again only to obtain identityIndex. The function depends on nothing but its
    // arguments, so these shades equal the ones used inside makeHandTailoredFactoryPreset.
    const auto s = computeFactoryShades (bank, index);
    auto preset = makeHandTailoredFactoryPreset (juce::String (banks[bank].names[index]), category, bank, index);
    // Keep the order of these three passes: each works on the preset as the previous step left it.
    applyProfessionalPresetIdentity (preset, s.identityIndex);
    applyProfessionalBankRole (preset, bank, index, s.identityIndex);
    applyFactoryCutoffFloorAndLevels (preset, bank, index);
    return preset;
}
} // namespace

// Expects a valid pair, unlike getFactoryPresetNameText, which tolerates any numbers: banks is
// read here without a range check.
PresetData makeFactoryPreset (int bank, int index)
{
    return makeFactoryPresetInCategory (juce::String (banks[bank].category), bank, index);
}

// Appends the presets bank by bank. The preset at a given bank and index ends up at bank *
// presetsPerBank + index, so with twenty per bank, bank 2, index 3 is at 43.
void buildFactoryBank (std::vector<PresetData>& presets)
{
    // A vector that already holds anything is left as it is, so a repeated call does not add the
    // presets twice.
    if (! presets.empty())
        return;

    // One reservation up front spares the vector from growing and moving presets during the loop.
    // A caller that has already reserved enough causes no allocation of the vector here.
    if (presets.capacity() < (size_t) numFactoryPresets)
        presets.reserve ((size_t) numFactoryPresets);

    for (int bank = 0; bank < numBanks; ++bank)
    {
        // One shared string per bank: the twenty presets' categories need no allocation of their own.
        const juce::String category (banks[bank].category);

        // The inner loop runs over the index, which keeps the presets of a bank next to each other
        // in the list.
        for (int index = 0; index < presetsPerBank; ++index)
            presets.push_back (makeFactoryPresetInCategory (category, bank, index));
    }
}
} // namespace halvane::factory
