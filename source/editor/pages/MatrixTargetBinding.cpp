/*
 * Keeps the grouped order of the target list as a table of runs and binds a selector to its
 * parameter by item id. The runs are expanded once into displayOrder(), which fillTargetBox
 * follows when it builds the menu. A value then travels from parameter to box through
 * showParameterValue and back through comboBoxChanged, and ignoreCallbacks stops either direction
 * from setting off the other.
 */
#include "editor/pages/MatrixTargetBinding.h"

namespace halvane::editor::matrixtargets
{
namespace
{
// { 13, 2 } stands for targets 13 and 14, which land at positions 8 and 9 because the runs before
// it fill 0 to 7. Together the runs name each index from 0 to 187 once, and edits must keep that.
struct Run
{
    int firstTarget, count;
};

// Consecutive list positions taking consecutive target indices.
constexpr Run runs[] = {
    { 0, 7 },   { 9, 1 },   { 13, 2 },  { 17, 1 },   { 112, 1 }, { 18, 6 }, { 113, 1 }, { 24, 32 },
    { 137, 6 }, { 56, 1 },  { 149, 5 }, { 57, 1 },   { 154, 5 }, { 58, 1 }, { 159, 5 }, { 7, 2 },
    { 59, 16 }, { 143, 6 }, { 75, 20 }, { 114, 23 }, { 10, 3 },  { 15, 2 }, { 95, 17 }, { 164, 24 },
};

// Runs adding up to more than numTargets are cut off; with fewer, the tail would stay 0 and repeat
// target 0.
std::array<int, numTargets> buildOrder() noexcept
{
    std::array<int, numTargets> order {};
    size_t position = 0;

    for (const auto& run : runs)
        for (int k = 0; k < run.count && position < order.size(); ++k)
            order[position++] = run.firstTarget + k;

    return order;
}
} // namespace

const std::array<int, numTargets>& displayOrder() noexcept
{
    static const auto order = buildOrder();
    return order;
}

int listPositionOf (int targetIndex) noexcept
{
    const auto& order = displayOrder();

    for (size_t p = 0; p < order.size(); ++p)
        if (order[p] == targetIndex)
            return (int) p;

    return -1;
}

void fillTargetBox (juce::ComboBox& box, const juce::StringArray& targetNames)
{
    box.clear (juce::dontSendNotification);

    if (targetNames.isEmpty())
        return;

    // Straight into the box's menu: the box's own addItem looks every earlier id up first, which makes
    // filling 188 items quadratic in debug builds.
    juce::PopupMenu menu;

    for (const auto entry : displayOrder())
    {
        const auto index = juce::jlimit (0, targetNames.size() - 1, entry);
        menu.addItem (index + 1, targetNames[index]);
    }

    *box.getRootMenu() = std::move (menu);
}

//==============================================================================
TargetBoxAttachment::TargetBoxAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box)
    : comboBox (box), attachment (parameter, [this] (float value) { showParameterValue (value); })
{
    // The current value is shown before the box is listened to, so opening a page does not count
    // as a user's pick.
    attachment.sendInitialUpdate();
    comboBox.addListener (this);
}

TargetBoxAttachment::~TargetBoxAttachment() { comboBox.removeListener (this); }

void TargetBoxAttachment::showParameterValue (float targetIndex)
{
    if (ignoreCallbacks)
        return;

    const auto id = juce::roundToInt (targetIndex) + 1;

    if (id == comboBox.getSelectedId())
        return;

    // The synchronous notification arrives while the flag is still set, so comboBoxChanged ignores
    // it; an asynchronous one would come after the reset and write back. Value 17 selects id 18,
    // found at list position 10.
    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    comboBox.setSelectedId (id, juce::sendNotificationSync);
}

void TargetBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto id = comboBox.getSelectedId();

    // Id 0 means nothing is selected, and would otherwise be written as target -1.
    if (id < 1)
        return;

    // The parameter's echo of this write must not re-select anything.
    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    attachment.setValueAsCompleteGesture ((float) (id - 1));
}
} // namespace halvane::editor::matrixtargets
