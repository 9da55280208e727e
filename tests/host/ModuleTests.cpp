/*
 * Checks the built VST3 bundle from two sides. Two tests look up the entry points in its binary,
 * opened as a plain dynamic library, and one of them goes on to question the factory; the last
 * test compares the description returned by describePlugin(). The direct calls depend on their
 * order: ModuleEntry, then the factory and its queries, then the release of both factory pointers,
 * then ModuleExit.
 */
#include "host/HostHarness.h"

#include <pluginterfaces/base/ipluginbase.h>

using namespace halvane::host;

namespace
{
using GetFactoryFn = Steinberg::IPluginFactory* (*) ();
using ModuleEntryFn = bool (*) (void*);
using ModuleExitFn = bool (*)();

class HostModule : public HostTest
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the bodies can call getFunction
    // without checking again that the library opened.
    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << "HALVANE_VST3_BUNDLE does not name the built bundle: " << bundle().getFullPathName();
        ASSERT_TRUE (library.open (moduleBinary().getFullPathName())) << moduleBinary().getFullPathName();
    }

    juce::DynamicLibrary library;
};
} // namespace

TEST_F (HostModule, ExportsTheLinuxEntryPoints)
{
    EXPECT_NE (library.getFunction ("GetPluginFactory"), nullptr);
    EXPECT_NE (library.getFunction ("ModuleEntry"), nullptr);
    EXPECT_NE (library.getFunction ("ModuleExit"), nullptr);
}

TEST_F (HostModule, FactoryDescribesTwoClassesOfTheInstrument)
{
    auto entry = (ModuleEntryFn) library.getFunction ("ModuleEntry");
    auto exit = (ModuleExitFn) library.getFunction ("ModuleExit");
    auto getFactory = (GetFactoryFn) library.getFunction ("GetPluginFactory");
    ASSERT_TRUE (entry != nullptr && exit != nullptr && getFactory != nullptr);

    // The VST3 entry call on Linux takes the handle of the loaded library and has to succeed
    // before the factory is asked for.
    ASSERT_TRUE (entry (library.getNativeHandle()));
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Pellory Audio");
    EXPECT_STREQ (info.email, "");
    EXPECT_TRUE (juce::String (info.url).startsWith ("http")) << info.url;
    EXPECT_NE (info.flags & Steinberg::PFactoryInfo::kUnicode, 0);

    ASSERT_EQ (factory->countClasses(), 2);

    // A successful queryInterface adds a reference, so factory2 needs a release of its own besides
    // the one for factory.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    juce::StringArray categories;

    for (Steinberg::int32 i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        EXPECT_STREQ (classInfo.name, "Halvane Strell X");
        EXPECT_STREQ (classInfo.version, "1.0.1");
        EXPECT_STREQ (classInfo.vendor, "Pellory Audio");
        EXPECT_TRUE (juce::String (classInfo.sdkVersion).startsWith ("VST 3.")) << classInfo.sdkVersion;
        categories.add (classInfo.category);

        if (juce::String (classInfo.category) == "Audio Module Class")
            EXPECT_STREQ (classInfo.subCategories, "Instrument|Synth");
    }

    // Sorting makes the comparison independent of the order in which the factory lists its two
    // classes.
    categories.sort (false);
    EXPECT_EQ (categories, juce::StringArray ("Audio Module Class", "Component Controller Class"));

    factory2->release();
    factory->release();
    EXPECT_TRUE (exit());
}

TEST_F (HostModule, JuceHostSeesAnInstrumentNamedAfterTheProduct)
{
    const auto description = describePlugin();
    EXPECT_EQ (description.name, "Halvane Strell X");
    EXPECT_EQ (description.manufacturerName, "Pellory Audio");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}
