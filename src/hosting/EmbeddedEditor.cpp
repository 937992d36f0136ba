#include "EmbeddedEditor.h"

EmbeddedEditor::EmbeddedEditor (KV3TProcessor& p, Host& h, float initialScale)
    : processor (p)
    , parameters (p)
    , host (h)
    , scale (initialScale)
    , editor (processor.createEditorIfNeeded())
{
    setOpaque (true);
    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    processor.addListener (this);
    setScale (scale);
}

EmbeddedEditor::~EmbeddedEditor()
{
    processor.removeListener (this);
    editor->removeComponentListener (this);
    processor.editorBeingDeleted (editor.get());
}

void EmbeddedEditor::attachTo (void* parentWindow)
{
    addToDesktop (0, parentWindow);
    setVisible (true);
}

void EmbeddedEditor::setScale (float newScale)
{
    scale = newScale;
    editor->setScaleFactor (scale);
    fitToEditor();
}

void EmbeddedEditor::hostChanged (size_t index, float plainValue)
{
    if (index < ParameterBridge::numParameters && ! gestures[index])
        parameters.setFromHost (index, plainValue);
}

// The window takes the editor's size, and tells the host.
void EmbeddedEditor::fitToEditor()
{
    const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());
    host.resizeRequested (bounds.getWidth(), bounds.getHeight());
    setSize (bounds.getWidth(), bounds.getHeight());
}

// The editor changes its size for the zoom the user picks and the inspector.
void EmbeddedEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        fitToEditor();
}

// Changes made on the message thread are the user's, unless the host is applying its own;
// the host's values applied on the audio thread are the host's too.
void EmbeddedEditor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread() || ParameterBridge::isApplyingHostValue())
        return;

    const auto i = (size_t) index;
    host.userChanged (i, processor.apvts.getRawParameterValue (ParameterBridge::definition (i).id)->load());
}

void EmbeddedEditor::gesture (size_t index, bool begins)
{
    gestures[index] = begins;
    host.gestureChanged (index, begins);
}
