#pragma once

#include "GainReductionHistory.h"
#include "InspectorFeed.h"
#include "ReadingElement.h"
#include "processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/** The inspector: a second rack unit below the panel that shows what the leveler is doing,
    from the records the processor publishes for it (InspectorFeed):

    - the gain reduction over the last 10 seconds, 0 to 30 dB, and below it the input and
      output levels over the same time, peak and RMS, in dBFS;
    - the numbers now: gain reduction, input and output peak and RMS, and their peak holds,
      which a click on the numbers resets;
    - the static input-to-output curve for the current controls (TransferCurve), with the
      input's level now on it;
    - the release memory, 0 to 100 %, and the release time it gives now.

    It is drawn in the inspector's own 1120 x kInspectorHeight units, for the display's
    pixels. The history scrolls by moving what is drawn and drawing only the new columns; only
    what changed is repainted. Screen readers find the numbers and a summary of each graph as
    read-only elements, updated a few times a second.
*/
class InspectorPanel : public juce::Component
{
public:
    explicit InspectorPanel (KV3TProcessor&);
    ~InspectorPanel() override;

    /** Takes what the processor has published since the last call: from the editor's timer. */
    void update();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** What the last update() repainted: only what changed. */
    const juce::RectangleList<int>& getChangedAreas() const noexcept { return changedAreas; }

    /** What a screen reader reads: the numbers, and the graphs' summaries. */
    const ReadingElement& getNumbersReading() const noexcept { return numbersReading; }
    const ReadingElement& getHistoryReading() const noexcept { return historyReading; }

    static constexpr int historyColumns = GainReductionHistory::numColumns;

private:
    void updateReadings();

    void updateCurve();
    void updateNumbers();
    void scrollHistory();

    void renderBackground (float scale);
    void renderCurveLayer();
    void drawColumns (int first, int count, float scale);
    void drawNumbers (juce::Graphics&) const;
    void drawMemory (juce::Graphics&) const;

    KV3TProcessor& processor;
    std::vector<InspectorFeed::Record> incoming;

    GainReductionHistory history;

    // The controls the curve was computed for, the curve, and the input's point on it.
    std::array<float, 3> curveControls { -1.0f, -1.0f, -1.0f };
    juce::Path curve;
    juce::Rectangle<float> point;

    // What the numbers and the memory's bar show.
    std::array<juce::String, 8> shownValues;
    float shownMemory = -1.0f;

    // Drawn for the display's pixels: the static parts, the history, and the curve on its grid.
    juce::Image background, historyImage, curveLayer;
    float imageScale = 0.0f;
    juce::RectangleList<int> changedAreas;

    ReadingElement numbersReading { "Inspector numbers" }, historyReading { "Gain reduction history" };
    int updatesSinceReading = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectorPanel)
};
