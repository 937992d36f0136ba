// The editor: opening it (the first time in a process, and again), one repaint of the meter
// area as the 60 Hz timer asks for it, one frame of the open inspector, and one full paint, at
// display scales of 100, 150 and 200 %.

#include "editor_window_bench.h"
#include "editor/PanelStyle.h"
#include "editor/PluginEditor.h"
#include "helpers/editor_test_access.h"

#include <benchmark/benchmark.h>

namespace
{
    KV3TProcessor& sharedProcessor()
    {
        static KV3TProcessor processor;
        return processor;
    }

    /** Paints the editor and its children into an image as a host window would, limited to
        an area, at a display scale. */
    void paintArea (KV3TEditor& editor, juce::Image& target, const juce::RectangleList<int>& area, float scale)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
    }

    void openEditor (benchmark::State& state)
    {
        juce::Image window (juce::Image::ARGB, PanelStyle::kEditorWidth, PanelStyle::kEditorHeight, true);

        for (auto _ : state)
        {
            KV3TEditor editor (sharedProcessor());
            paintArea (editor, window, editor.getLocalBounds(), 1.0f);
        }
    }

    void repaint (benchmark::State& state, juce::Rectangle<int> area)
    {
        const auto scale = (float) state.range (0) / 100.0f;
        KV3TEditor editor (sharedProcessor());
        KV3TEditorTestAccess view (editor);
        juce::Image window (juce::Image::ARGB, juce::roundToInt ((float) PanelStyle::kEditorWidth * scale), juce::roundToInt ((float) PanelStyle::kEditorHeight * scale), true);
        view.setMeterState (0.5f, 0.0f, 1.0f);
        int frame = 0;

        for (auto _ : state)
        {
            // The needle moves a little every frame, as it does on programme material.
            view.setMeterState (0.5f + 0.2f * std::sin (0.05f * (float) ++frame), 0.0f, 1.0f);
            paintArea (editor, window, area, scale);
        }
    }

    // One frame of the open inspector as the 60 Hz timer makes it: the blocks of a 60th of a
    // second taken, the history scrolled by its new columns, and the areas that changed (the
    // history, the numbers' values, the curve's point and the memory) painted, as a window
    // repaints them.
    void inspectorFrame (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 100.0f;
        auto& processor = sharedProcessor();
        processor.setRateAndBufferSizeDetails (48000.0, 800);
        KV3TEditor editor (processor);
        editor.setVisible (true);
        editor.setInspectorOpen (true);
        KV3TEditorTestAccess view (editor);
        juce::Image window (juce::Image::ARGB, juce::roundToInt ((float) PanelStyle::kEditorWidth * scale),
                            juce::roundToInt ((float) (PanelStyle::kEditorHeight + PanelStyle::kInspectorHeight) * scale), true);
        paintArea (editor, window, editor.getLocalBounds(), scale);
        InspectorFeed::Record record;
        int frame = 0;

        for (auto _ : state)
        {
            const auto level = -20.0f + 10.0f * std::sin (0.05f * (float) ++frame);
            record = { 6.0f + 0.3f * level, level + 3.0f, level, level + 1.0f, level - 2.0f, 0.4f, (juce::int64) frame * 800, 800 };
            processor.inspectorFeed.push (record);
            view.tick();

            auto changed = view.inspector()->getChangedAreas();
            changed.offsetAll (0, PanelStyle::kEditorHeight);
            paintArea (editor, window, changed, scale);
        }

        editor.setInspectorOpen (false);
    }
}

// Registered first, and run once: the first editor of the process renders the faceplate.
BENCHMARK (openEditor)->Name ("openEditor/first")->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditor)->Name ("openEditor/again")->Unit (benchmark::kMillisecond);

BENCHMARK_CAPTURE (repaint, meterArea, PanelStyle::kFaceRect.toNearestInt())->Arg (100)->Arg (150)->Arg (200)->ArgName ("percent")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (repaint, lamp, VuMeter::lampArea)->Arg (100)->Arg (150)->Arg (200)->ArgName ("percent")->Unit (benchmark::kMicrosecond);
BENCHMARK (inspectorFrame)->Arg (100)->Arg (150)->Arg (200)->ArgName ("percent")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (repaint, wholeEditor, juce::Rectangle<int> (PanelStyle::kEditorWidth, PanelStyle::kEditorHeight))->Arg (100)->Arg (150)->Arg (200)->ArgName ("percent")->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc == 2 && juce::String (argv[1]) == firstOpeningArgument)
        return openEditorOnceAndReport();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
