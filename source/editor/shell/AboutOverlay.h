#pragma once

// The about panel: a dimmed layer over the whole window with a centred card naming the product, its maker
// and its version. It lives in window pixels, not in the design space, and sizes its card by the editor's
// scale: small below 0.85, large above 1.35, in between in proportion.

#include <juce_gui_basics/juce_gui_basics.h>

class HalvaneStrellAudioProcessorEditor;

namespace halvane::editor
{
namespace aboutcard
{
// The card in an overlay of overlayW x overlayH for an editor of editorW x editorH.
juce::Rectangle<int> cardBounds (int editorW, int editorH, int overlayW, int overlayH) noexcept;

// The close button, centred in the card's bottom strip.
juce::Rectangle<int> closeButtonBounds (juce::Rectangle<int> card, int editorW, int editorH) noexcept;

// The six text rows from the top of the card's text area; rows that do not fit get a height of 0.
struct TextRows
{
    juce::Rectangle<int> title, credit, version, tagline, copyright, website;
};

TextRows textRows (juce::Rectangle<int> card) noexcept;

juce::String creditLine();
juce::String copyrightLine();
juce::String websiteLine();
} // namespace aboutcard

class AboutOverlay : public juce::Component
{
public:
    explicit AboutOverlay (HalvaneStrellAudioProcessorEditor& owner);
    ~AboutOverlay() override;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Rectangle<int> getCardBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    HalvaneStrellAudioProcessorEditor& editor;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
} // namespace halvane::editor
