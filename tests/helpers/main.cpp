#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The framework's message manager exists for the whole run, as it does in a host, unless the
// tests bring the framework up and down themselves (KV3T_FRAMEWORK_PER_ROUND). The user's
// own settings (the editor's zoom) are not the tests' business: they run with a configuration
// folder of their own (on Windows, in the Wine prefix the tests have to themselves).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const juce::TemporaryFile configuration;
    configuration.getFile().createDirectory();
   #if ! JUCE_WINDOWS
    setenv ("XDG_CONFIG_HOME", configuration.getFile().getFullPathName().toRawUTF8(), 1);
   #endif

   #if KV3T_FRAMEWORK_PER_ROUND
    const auto result = RUN_ALL_TESTS();
   #else
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
   #endif
    configuration.getFile().deleteRecursively();
    return result;
}
