#include "editor/PluginEditor.h"
#include "support/TestSupport.h"

TEST (Editor, OpensAtItsDesignSizeAndDrawsItsTitle)
{
    HalvaneStrellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), 772);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // Text renders only when a font was found: look for bright pixels on the dark background.
    int brightPixels = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                ++brightPixels;

    EXPECT_GT (brightPixels, 50);

    // For a look at the picture: written into the build folder, never the source tree.
    juce::PNGImageFormat png;
    const auto folder = juce::File (HALVANE_TEST_OUTPUT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("editor-snapshot.png");
    file.deleteFile();
    if (auto stream = file.createOutputStream())
        png.writeImageToStream (image, *stream);

    processor.editorBeingDeleted (editor.get());
}
