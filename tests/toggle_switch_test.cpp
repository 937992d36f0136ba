// The bat-handle toggle switch: its lever, a look that ignores hover, press and the enabled
// state, and a click that flips it.

#include "editor/ToggleSwitch.h"
#include "helpers/image_helpers.h"
#include "helpers/ui_events.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

TEST (ToggleSwitch, LeverPointsUpWhenOn)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);

    // The ball tip reaches 26.6 px above the centre (32) when on, as far below when off.
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto up = opaqueBounds (toggle.createComponentSnapshot (toggle.getLocalBounds()), 128);
    EXPECT_NEAR (up.getY(), 32 - 27, 1);
    EXPECT_LT (up.getBottom(), 32 + 14);

    toggle.setToggleState (false, juce::dontSendNotification);
    const auto down = opaqueBounds (toggle.createComponentSnapshot (toggle.getLocalBounds()), 128);
    EXPECT_NEAR (down.getBottom(), 32 + 27, 1);
    EXPECT_GT (down.getY(), 32 - 10);
}

TEST (ToggleSwitch, HoverPressAndDisabledLookTheSame)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto idle = render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, false, false); });
    EXPECT_TRUE (samePixels (idle, render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, true, false); })));
    EXPECT_TRUE (samePixels (idle, render (34, 64, [&] (juce::Graphics& g) { toggle.paintButton (g, true, true); })));

    toggle.setEnabled (false);
    EXPECT_TRUE (samePixels (idle, toggle.createComponentSnapshot (toggle.getLocalBounds())));
}

TEST (ToggleSwitch, OtherSizesDrawTheSameSwitchCentred)
{
    ToggleSwitch small, large;
    small.setSize (34, 64);
    large.setSize (60, 100);

    const auto smallImage = small.createComponentSnapshot (small.getLocalBounds());
    const auto largeImage = large.createComponentSnapshot (large.getLocalBounds());

    // The larger button's centre lies 13 px right and 18 px lower; only the anti-aliasing of
    // a few edge pixels differs with the absolute position.
    EXPECT_EQ (opaqueBounds (smallImage, 128).translated (13, 18), opaqueBounds (largeImage, 128));
    EXPECT_LE (maxChannelDifference (smallImage, largeImage, { 13, 18 }), 40);
}

TEST (ToggleSwitch, EveryClickFlipsTheState)
{
    ToggleSwitch toggle;
    toggle.setSize (34, 64);
    toggle.setVisible (true);
    EXPECT_FALSE (toggle.getToggleState());

    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    click (toggle);
    EXPECT_FALSE (toggle.getToggleState());
}
