// What one tick of the Env, Motion Env and Filter pages asks to repaint, once their pictures have
// settled: nothing in silence (no note ever played), only where live markers and read-outs move while a
// chord sounds, and only the display or graph a parameter change reshapes.

#include "editor/pages/EnvelopePage.h"
#include "editor/pages/FilterPage.h"
#include "editor/pages/MotionEnvelopePage.h"
#include "editor/support/EditorHarness.h"

#include <functional>

using namespace halvane::test::editor;
using halvane::editor::EnvelopePage;
using halvane::editor::FilterPage;
using halvane::editor::MotionEnvelopePage;
namespace filterresponse = halvane::editor::filterresponse;

namespace
{
using Areas = std::vector<juce::Rectangle<int>>;

// Each case builds its own processor, so silence here means that processor has never had a note.
// The chord is four notes.
enum class Sound
{
    silence,
    chord
};

// One row of the table. The areas are functions because they can only be asked of a page that has
// been built and laid out. Rows fill the members by position, so a new member belongs at the end,
// with a default like largestRepaint, or every row shifts.
struct TickCase
{
    const char* what;
    // The page is built on the processor passed in, so the processor has to outlive it.
    std::function<std::unique_ptr<juce::Component> (LiveProcessor&)> makePage;
    Sound sound;

    // Done between the settled ticks and the tick looked at (optional).
    std::function<void (LiveProcessor&)> change;

    // Where the tick's repaints may fall (none: it repaints nothing), and areas it must touch.
    std::function<Areas (juce::Component&)> allowed;
    // Touching is enough here: a repaint that overlaps part of a required area satisfies it, while
    // allowed needs full containment.
    std::function<Areas (juce::Component&)> required;

    // The largest single repaint, in pixels of width and height (0: no limit).
    int largestRepaint = 0;
};

// Makes a factory for one page type. The set-up runs before the page is constructed, so the page
// starts out with those parameters and the settling ticks never see them change. It is captured by
// value because the table outlives the call.
template <typename Page>
std::function<std::unique_ptr<juce::Component> (LiveProcessor&)> pageOf (std::function<void (LiveProcessor&)> setUp = {})
{
    return [setUp] (LiveProcessor& live)
    {
        if (setUp != nullptr)
            setUp (live);

        return std::make_unique<Page> (live.get());
    };
}

void tick (juce::Component& page)
{
    // A cross-cast: Component and Timer are separate bases of a page. Calling the callback
    // directly works with the timer stopped, which the test relies on. A page that is no Timer is
    // left alone.
    if (auto* timer = dynamic_cast<juce::Timer*> (&page))
        timer->timerCallback();
}

template <typename Page>
Areas graphsOf (juce::Component& c)
{
    // The reference form of the cast throws if a row pairs a page with the wrong area function, so
    // a mismatch can't pass quietly.
    auto& page = dynamic_cast<Page&> (c);
    Areas areas;

    for (int m = 0; m < 4; ++m)
        areas.push_back (page.getGraph (m).getBounds());

    return areas;
}

FilterPage& filterPage (juce::Component& c) { return dynamic_cast<FilterPage&> (c); }
// Four pixels more on each side, so a 100 x 50 area becomes 108 x 58 and a repaint reaching
// slightly past the display still counts as inside it.
juce::Rectangle<int> grown (juce::Rectangle<int> r) { return r.expanded (4); }

// An empty list is a strict demand when used as the allowed areas: the test then expects no
// repaint at all.
Areas nothing (juce::Component&) { return {}; }

// Filter 2 stays off in every Filter case, so the row that changes its cutoff checks that a
// switched-off filter's display is still redrawn.
void filtersMoving (LiveProcessor& live)
{
    live.setParameter ("filter1Enabled", 1.0f);
    live.setParameter ("filter2Enabled", 0.0f);
    live.setParameter ("filterMotion", 1.0f);
    live.setParameter ("performanceMode", 0.0f);
}

// Only envelope 1 is on, which is why the Motion Env chord row names graph 0 alone.
void motionEnvelopeOne (LiveProcessor& live)
{
    live.setParameter ("modEnv1Enabled", 1.0f);
    live.setParameter ("modEnv2Enabled", 0.0f);
    live.setParameter ("modEnv3Enabled", 0.0f);
    live.setParameter ("modEnv4Enabled", 0.0f);
}

const TickCase cases[] = {
    { "Env in silence", pageOf<EnvelopePage>(), Sound::silence, {}, nothing, nothing },
    { "Env with a chord: the markers' squares inside the graphs",
      pageOf<EnvelopePage>(),
      Sound::chord,
      {},
      graphsOf<EnvelopePage>,
      [] (juce::Component& c) { return Areas { dynamic_cast<EnvelopePage&> (c).getGraph (0).getBounds() }; },
      30 },
    { "Env, an amp time changed in silence: that graph whole", pageOf<EnvelopePage>(), Sound::silence,
      [] (LiveProcessor& live) { live.setParameter ("attack", 0.7f); },
      [] (juce::Component& c) { return Areas { dynamic_cast<EnvelopePage&> (c).getGraph (0).getBounds() }; },
      [] (juce::Component& c) { return Areas { dynamic_cast<EnvelopePage&> (c).getGraph (0).getBounds() }; } },
    { "Motion Env in silence", pageOf<MotionEnvelopePage> (motionEnvelopeOne), Sound::silence, {}, nothing, nothing },
    { "Motion Env with a chord: around the carrying envelope's marker",
      pageOf<MotionEnvelopePage> (motionEnvelopeOne),
      Sound::chord,
      {},
      [] (juce::Component& c) { return Areas { dynamic_cast<MotionEnvelopePage&> (c).getGraph (0).getBounds() }; },
      [] (juce::Component& c) { return Areas { dynamic_cast<MotionEnvelopePage&> (c).getGraph (0).getBounds() }; },
      30 },
    { "Filter in silence", pageOf<FilterPage> (filtersMoving), Sound::silence, {}, nothing, nothing },
    { "Filter with a chord: the plots and the character display",
      pageOf<FilterPage> (filtersMoving),
      Sound::chord,
      {},
      [] (juce::Component& c)
      {
          auto& page = filterPage (c);
          // Filter 2 is off, but its envelope band still follows the envelope.
          return Areas { filterresponse::movingReach (page.getFilterOneResponseArea()),
                         filterresponse::movingReach (page.getFilterTwoResponseArea()), grown (page.getCharacterDisplayArea()),
                         page.getEnvelopeGraph().getBounds() };
      },
      [] (juce::Component& c)
      {
          auto& page = filterPage (c);
          // Filter 2's plot and the envelope graph are allowed but not required, so the row also
          // passes if neither is repainted on this tick.
          return Areas { filterresponse::movingReach (page.getFilterOneResponseArea()), grown (page.getCharacterDisplayArea()) };
      } },
    { "Filter, filter 2's cutoff changed in silence: that display whole", pageOf<FilterPage> (filtersMoving), Sound::silence,
      [] (LiveProcessor& live) { live.setParameter ("filter2Cutoff", 0.2f); },
      [] (juce::Component& c) { return Areas { grown (filterPage (c).getFilterTwoResponseArea()) }; },
      [] (juce::Component& c) { return Areas { grown (filterPage (c).getFilterTwoResponseArea()) }; } },
    { "Filter, the formant moved in silence: the character display", pageOf<FilterPage> (filtersMoving), Sound::silence,
      [] (LiveProcessor& live) { live.setParameter ("filterFormantShift", 0.9f); },
      [] (juce::Component& c) { return Areas { grown (filterPage (c).getCharacterDisplayArea()) }; },
      [] (juce::Component& c) { return Areas { grown (filterPage (c).getCharacterDisplayArea()) }; } },
};
} // namespace

TEST (EnvFilterTicks, RepaintOnlyWhatChanges)
{
    HALVANE_REQUIRE_DISPLAY();

    for (const auto& c : cases)
    {
        // Names the row in any failure below, since all rows run in one test. A failed EXPECT
        // doesn't stop the rows after it.
        SCOPED_TRACE (c.what);
        LiveProcessor live;
        auto page = c.makePage (live);
        ScopedDesktopWindow window (*page, { 0, 0, 1180, 720 });

        // Only the ticks fired here: a page starts its timer when it is shown.
        if (auto* timer = dynamic_cast<juce::Timer*> (page.get()))
            timer->stopTimer();

        pumpMessages();

        if (c.sound == Sound::chord)
            live.playChord ({ 48, 55, 60, 64 }, 4);
        else
            live.renderBlocks (8);

        // Settle: the first ticks shown draw everything once.
        for (int i = 0; i < 3; ++i)
        {
            // A block is rendered before each tick so that the page has fresh output to read, as
            // it would while playing.
            live.renderBlocks (1);
            tick (*page);
        }

        if (c.change != nullptr)
            c.change (live);

        pumpMessages(); // knobs follow their parameters
        // Rendered after the change and before the counter exists, so the tick looked at meets
        // both the new parameter and voices that have moved on.
        live.renderBlocks (2);
        // Created only now: the repaints of showing, settling and the knobs following a change are
        // over and stay out of the count.
        RepaintCounter repaints (*page);
        tick (*page);

        const auto allowed = c.allowed (*page);
        const auto required = c.required (*page);

        if (allowed.empty())
        {
            EXPECT_EQ (repaints.count(), 0) << repaints.repaintedArea().getBounds().toString();
        }

        for (const auto& area : repaints.repaintedAreas())
        {
            // One allowed rectangle must hold the whole repaint. A repaint spanning two allowed
            // graphs and the gap between them fails, though it touches only allowed places at its
            // ends.
            EXPECT_TRUE (std::any_of (allowed.begin(), allowed.end(), [&area] (auto r) { return r.contains (area); })) << area.toString();

            if (c.largestRepaint > 0)
            {
                // Each side is limited on its own: with a limit of 30, a 30 x 30 repaint passes
                // and a 31 x 5 one fails.
                EXPECT_TRUE (area.getWidth() <= c.largestRepaint && area.getHeight() <= c.largestRepaint) << area.toString();
            }
        }

        // Without this, a page that never repainted would pass every chord and change row.
        for (const auto& area : required)
            EXPECT_TRUE (repaints.repaintedArea().intersects (area)) << "nothing repainted in " << area.toString();
    }
}
