#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The framework's message manager exists for the whole run, as it does in a host. The user's
// own settings (the editor's zoom) are not the tests' business: they run with a configuration
// folder of their own.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const juce::TemporaryFile configuration;
    configuration.getFile().createDirectory();
    setenv ("XDG_CONFIG_HOME", configuration.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
    configuration.getFile().deleteRecursively();
    return result;
}
