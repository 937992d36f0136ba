#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace testing_kv3t
{
    /** Draws into a fresh transparent ARGB image of the given size. */
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** True when both images have the same size and every pixel is the same. */
    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    /** The largest difference of any channel between the pixels of a and those of b at an
        offset, premultiplied. */
    inline int maxChannelDifference (const juce::Image& a, const juce::Image& b, juce::Point<int> offsetInB = {})
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                // Premultiplied, so that the colour of a nearly transparent pixel weighs little.
                const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x + offsetInB.x, y + offsetInB.y).getPixelARGB();
                largest = std::max ({ largest, std::abs ((int) p.getAlpha() - (int) q.getAlpha()), std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()), std::abs ((int) p.getBlue() - (int) q.getBlue()) });
            }

        return largest;
    }

    /** The smallest rectangle holding every pixel whose alpha exceeds the threshold. */
    inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int alphaThreshold = 0)
    {
        juce::Rectangle<int> bounds;
        bool found = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    bounds = found ? bounds.getUnion (pixel) : pixel;
                    found = true;
                }

        return bounds;
    }

    /** Counts the pixels of an area for which the predicate holds. */
    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }
}
