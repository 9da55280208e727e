#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;

// The picture of the main page in the README. Made by scripts/make-readme-pictures.sh, which names the
// file in HALVANE_README_PICTURE; the normal test run skips it.
TEST (ReadmePicture, MainPage)
{
    const auto* target = std::getenv ("HALVANE_README_PICTURE");

    if (target == nullptr || *target == 0)
        GTEST_SKIP() << "only for scripts/make-readme-pictures.sh";

    OpenEditor open;
    auto& e = open.editor();

    // A chord sounding, the visual and the meter moving as a player sees them.
    open.live.playChord ({ 48, 55, 60, 64, 67 }, 120, 112);

    for (int tick = 0; tick < 45; ++tick)
    {
        open.live.renderBlocks (3);
        fireTimer (e);
        fireTimer (e.visionCore);
    }

    const auto image = renderComponent (e);
    ASSERT_GT (countBrightPixels (image, { 244, 624, 692, 44 }), 100) << "no fonts: the title is missing";

    const juce::File file (juce::String::fromUTF8 (target));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
