#include "editor/CorvaneEditor.h"

#include "editor/BypassButton.h"
#include "editor/CycleButton.h"
#include "editor/DevicePixels.h"
#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"
#include "editor/Theme.h"

#include "engine/ParameterIds.h"

#include "mirrak/DesignTable.h"
#include "mirrak/EmbeddedTables.h"
#include "mirrak/SettingsTable.h"
#include "mirrak/juce_adapter/DrawingSwitches.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Screw.h"
#include "mirrak/juce_adapter/SpectrumSettings.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace
{
constexpr double aspectRatio = 1180.0 / 880.0;

const juce::Identifier widthKey{prefIds::consoleEditorWidth};
const juce::Identifier heightKey{prefIds::consoleEditorHeight};
const juce::Identifier knobStyleKey{prefIds::knobStyle};
const juce::Identifier glowKey{prefIds::glow};
const juce::Identifier flatKnobsKey{prefIds::flatKnobs};
const juce::Identifier meterFaceKey{prefIds::meterFace};
const juce::Identifier lookTriggerKey{prefIds::lookTrigger};
const juce::Identifier lookFaceplateKey{prefIds::lookFaceplate};
const juce::Identifier lookPlateKey{prefIds::lookPlate};
const juce::Identifier lookTableKey{prefIds::lookTable};
const juce::Identifier spectrumKey{prefIds::spectrum};

const char* const filterTooltip =
    "Anti-aliasing filter type: IIR (Minimum Phase, zero latency) or FIR (Linear "
    "Phase, constant delay). Active when oversampling is above 1x.";
const char* const rateTooltip =
    "Internal processing rate. The headroom floor can raise this above your choice "
    "when the HQ circuit needs it.";

// Item sizes in the panels: knob and key heights in a column, widths in a row.
constexpr int knobSlot = 98, keySlot = 32;
} // namespace

const std::array<const char*, 16>& CorvaneEditor::knobParameterIds()
{
    static const std::array<const char*, 16> ids{
        paramIds::lcFreq,   paramIds::lcQ,      paramIds::hcFreq,     paramIds::hcQ,
        paramIds::lowFreq,  paramIds::lowGain,  paramIds::mid1Freq,   paramIds::mid1Gain,
        paramIds::mid1Q,    paramIds::mid2Freq, paramIds::mid2Gain,   paramIds::mid2Q,
        paramIds::highFreq, paramIds::highGain, paramIds::preampGain, paramIds::outputGain};
    return ids;
}

RotaryKnob* CorvaneEditor::knobFor (const juce::String& parameterId)
{
    RotaryKnob* const knobs[] = {&lcFreqKnob,   &lcQKnob,      &hcFreqKnob,     &hcQKnob,
                                 &lowFreqKnob,  &lowGainKnob,  &mid1FreqKnob,   &mid1GainKnob,
                                 &mid1QKnob,    &mid2FreqKnob, &mid2GainKnob,   &mid2QKnob,
                                 &highFreqKnob, &highGainKnob, &preampGainKnob, &outputKnob};
    const auto& ids = knobParameterIds();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (parameterId == ids[i])
            return knobs[i];
    return nullptr;
}

const std::array<const char*, 14>& CorvaneEditor::lookParameterIds()
{
    static const std::array<const char*, 14> ids{
        paramIds::lcBypass,   paramIds::hcBypass,   paramIds::lowBypass,    paramIds::mid1Bypass,
        paramIds::mid2Bypass, paramIds::highBypass, paramIds::preampBypass, paramIds::mid1Type,
        paramIds::mid2Type,   paramIds::lowType,    paramIds::highType,     paramIds::preampType,
        paramIds::lcSlope,    paramIds::hcSlope};
    return ids;
}

const juce::StringArray& CorvaneEditor::settingKeys()
{
    static const juce::StringArray keys{prefIds::lookTrigger, prefIds::lookFaceplate, prefIds::lookPlate,
                                        prefIds::knobStyle,   prefIds::meterFace,     prefIds::faderStyle,
                                        prefIds::glow,        prefIds::flatKnobs,     prefIds::spectrum};
    return keys;
}

CorvaneEditor::CorvaneEditor (CorvaneProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processorRef (p)
    , safeThis (this)
{
    // Listeners are registered late (parameters, then the state tree); if a later step throws,
    // they are removed again before the members go, so no callback can reach a freed editor.
    try
    {
        preampTypeKey.menuOnClick = true;

        refreshOversamplingKeys();
        filterKey.key.setTooltip (filterTooltip);

        if (!isTimerRunning())
            startTimerHz (10);

        rateKey.key.setTooltip (rateTooltip);

        fillMissingPreferences();

        createDisplays();

        fillPanels();

        for (std::size_t i = 0; i < knobParameterIds().size(); ++i)
        {
            const auto* id = knobParameterIds()[i];
            knobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                tree(), id, *knobFor (id));
        }

        registerParameterListeners();

        // The frame fills the whole editor, so the window beneath need not be painted under it.
        setOpaque (true);
        setResizable (true, true);
        setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
        getConstrainer()->setFixedAspectRatio (aspectRatio);
        chosenSize = storedSize();
        setSize (chosenSize.x, chosenSize.y);
        sizeApplied = true;

        canvas.addAndMakeVisible (*eqDisplay);
        for (auto* panel : {&lowCutPanel, &highCutPanel, &lowBandPanel, &mid1Panel, &mid2Panel,
                            &highBandPanel, &preampPanel, &globalPanel})
            canvas.addAndMakeVisible (*panel);
        canvas.addAndMakeVisible (harmonicsPanel);
        canvas.addAndMakeVisible (meterPanel);
        // The panel draws the faceplate under its corners itself and so covers its area.
        meterPanel.paintBackdrop = [this] (juce::Graphics& g) { paintFrameUnder (g, meterPanel); };
        meterPanel.setOpaque (true);
        addAndMakeVisible (canvas);
        canvas.addAndMakeVisible (spectrumButton);

        spectrumButton.setColour (juce::TextButton::buttonColourId, Theme::titleBar);
        spectrumButton.setColour (juce::TextButton::buttonOnColourId, Theme::titleBar.brighter (0.15f));
        spectrumButton.setColour (juce::TextButton::textColourOffId, Theme::textDark);
        spectrumButton.setColour (juce::TextButton::textColourOnId, Theme::textDark);
        spectrumButton.setColour (juce::ComboBox::outlineColourId,
                                  Theme::textMid.withAlpha (static_cast<juce::uint8> (0x73)));
        spectrumButton.repaint();
        spectrumButton.setTooltip ("Full-window spectrum / spectrogram");
        spectrumButton.onClick = [this] { toggleSpectrumPage(); };

        // Last child of the canvas, so above everything when shown.
        canvas.addChildComponent (*spectrumOverlay);

        // A zero-width main display makes the next resize lay the canvas children out once.
        eqDisplay->setSize (0, 0);
        resized();

        bindDesignRows();

        setUpLooks();

        state().setProperty (knobStyleKey, juce::String(), nullptr);
        refreshKnobStyles();
        refreshBypassStates();
        applyLook (false);

        readDisplaySwitches();
        harmonicsPanel.applyFaderStyle (state());
        for (auto* id : knobParameterIds())
            knobFor (id)->repaint();
        repaint();

        state().addListener (this);
        stateListenerRegistered = true;
    }
    catch (...)
    {
        removeParameterListeners();
        throw;
    }
}

CorvaneEditor::~CorvaneEditor()
{
    if (auto* window = watchedWindow.getComponent())
        window->removeComponentListener (this);
    if (stateListenerRegistered)
        state().removeListener (this);
    stopTimer();
    removeParameterListeners();
    writeSize();
}

//==============================================================================
// Section widgets and design binding

void CorvaneEditor::fillPanels()
{
    preampPair.top = &preampTypeKey;
    preampPair.bottom = &preampModeKey;
    preampPair.addAndMakeVisible (preampTypeKey);
    preampPair.addAndMakeVisible (preampModeKey);
    globalPair.top = &rateKey;
    globalPair.bottom = &filterKey;
    globalPair.addAndMakeVisible (rateKey);
    globalPair.addAndMakeVisible (filterKey);

    struct Entry
    {
        juce::Component& component;
        int size;
    };
    struct Fill
    {
        SectionPanel& panel;
        std::vector<Entry> items;
        juce::Component* cornerKey;
    };
    const Fill fills[] = {
        {lowCutPanel,
         {{lcFreqKnob, knobSlot}, {lcQKnob, knobSlot}, {lcSlopeKey, keySlot}, {lcModeKey, keySlot}},
         &lcBypassButton},
        {highCutPanel,
         {{hcFreqKnob, knobSlot}, {hcQKnob, knobSlot}, {hcSlopeKey, keySlot}, {hcModeKey, keySlot}},
         &hcBypassButton},
        {lowBandPanel,
         {{lowGainKnob, knobSlot}, {lowFreqKnob, knobSlot}, {lowTypeKey, keySlot}, {lowModeKey, keySlot}},
         &lowBypassButton},
        {mid1Panel,
         {{mid1GainKnob, knobSlot},
          {mid1FreqKnob, knobSlot},
          {mid1QKnob, knobSlot},
          {mid1TypeKey, keySlot},
          {mid1ModeKey, keySlot}},
         &mid1BypassButton},
        {mid2Panel,
         {{mid2GainKnob, knobSlot},
          {mid2FreqKnob, knobSlot},
          {mid2QKnob, knobSlot},
          {mid2TypeKey, keySlot},
          {mid2ModeKey, keySlot}},
         &mid2BypassButton},
        {highBandPanel,
         {{highGainKnob, knobSlot}, {highFreqKnob, knobSlot}, {highTypeKey, keySlot}, {highModeKey, keySlot}},
         &highBypassButton},
        {preampPanel, {{preampPadKey, 84}, {preampGainKnob, 78}, {preampPair, 84}}, &preampBypassButton},
        {globalPanel, {{globalPair, 108}, {outputKnob, 78}}, nullptr},
    };
    for (const auto& fill : fills)
    {
        for (const auto& item : fill.items)
            fill.panel.addItem (item.component, item.size);
        if (fill.cornerKey != nullptr)
        {
            fill.panel.bypassKey = fill.cornerKey;
            fill.panel.addAndMakeVisible (*fill.cornerKey);
        }
        // The six band panels lay their items out in a column; PREAMP and GLOBAL in a row.
        fill.panel.vertical = fill.cornerKey != nullptr && &fill.panel != &preampPanel;
        fill.panel.setVisible (true);
    }
    harmonicsPanel.setVisible (true);

    struct Face
    {
        SectionPanel& panel;
        const char* subtitle;
        juce::Colour accent;
    };
    const Face faces[] = {
        {lowCutPanel, "20 Hz - 1 kHz", Theme::lowCutCol},
        {lowBandPanel, "20 - 400 Hz", Theme::lowBandCol},
        {mid1Panel, "200 Hz - 6 kHz", Theme::mid1Col},
        {mid2Panel, "200 Hz - 6 kHz", Theme::mid2Col},
        {highBandPanel, "800 Hz - 30 kHz", Theme::highBandCol},
        {highCutPanel, "1 - 30 kHz", Theme::highCutCol},
        {preampPanel, "INPUT / CIRCUIT COLOUR", Theme::preampCol},
        {globalPanel, "OVERSAMPLING / OUTPUT TRIM", Theme::outputCol},
    };
    for (const auto& face : faces)
    {
        face.panel.subtitle = face.subtitle;
        face.panel.accent = face.accent;
    }
}

void CorvaneEditor::bindDesign (const std::vector<mirrak::Item>& rows, const juce::String& knobId,
                                RotaryKnob& knob)
{
    const auto id = knobId.toStdString();
    const auto row =
        std::find_if (rows.begin(), rows.end(), [&] (const mirrak::Item& r) { return r.id == id; });
    if (row == rows.end())
        return;
    if (row->parameter != id)
        throw std::runtime_error (designMismatchMessage);
    knob.applyDesign (*row);
    knob.setBounds (juce::roundToInt (row->x), juce::roundToInt (row->y), juce::roundToInt (row->width),
                    juce::roundToInt (row->height));
}

void CorvaneEditor::bindDesignRows()
{
    const std::string text (designText);
    std::vector<mirrak::Item> rows;
    try
    {
        std::istringstream in (text);
        rows = mirrak::readDesign (in);
    }
    catch (const std::exception&)
    {
        // Read once more; a second failure leaves the constructor.
        std::istringstream again (text);
        rows = mirrak::readDesign (again);
    }

    static const char* const order[] = {
        paramIds::lcFreq,   paramIds::lcQ,      paramIds::hcFreq,     paramIds::hcQ,
        paramIds::lowGain,  paramIds::lowFreq,  paramIds::mid1Gain,   paramIds::mid1Freq,
        paramIds::mid1Q,    paramIds::mid2Gain, paramIds::mid2Freq,   paramIds::mid2Q,
        paramIds::highGain, paramIds::highFreq, paramIds::preampGain, paramIds::outputGain};
    for (const auto* id : order)
        bindDesign (rows, id, *knobFor (id));
}

void CorvaneEditor::refreshOversamplingKeys()
{
    rateKey.setDisplayTextOverride (oversampleDisplayText());
    const bool filterActive = processorRef.effectiveFactor.load (std::memory_order_relaxed) >= 2;
    if (filterKey.active != filterActive)
    {
        filterKey.active = filterActive;
        filterKey.refreshTheme();
    }
}

std::function<double()> CorvaneEditor::sampleRateSource() const
{
    auto& proc = processorRef;
    return [&proc] { return proc.sampleRate.load (std::memory_order_relaxed); };
}

void CorvaneEditor::createDisplays()
{
    auto& proc = processorRef;
    spectrumRenderer = std::make_unique<mirrak::juce_adapter::SpectrumRenderer> (
        proc.inputRing, proc.outputRing, sampleRateSource());
    const auto settings =
        mirrak::juce_adapter::parseSpectrumSettings (state().getProperty (spectrumKey).toString());
    spectrumRenderer->settings = settings;
    spectrumRenderer->apply (settings);

    // The main display's rate is decided here, once: 30 Hz while the analyser runs behind it.
    eqDisplay = std::make_unique<EQDisplay> (proc.apvts, proc.eq);
    eqDisplay->renderer = spectrumRenderer.get();
    // The display draws the faceplate under its rounded corners itself and so covers its area:
    // the editor's frame need not be painted beneath it.
    eqDisplay->paintBackdrop = [this] (juce::Graphics& g) { paintFrameUnder (g, *eqDisplay); };
    eqDisplay->setOpaque (true);
    eqDisplay->startTimerHz (spectrumRenderer->settings.enabled ? 30 : 20);

    spectrumOverlay = std::make_unique<SpectrumOverlay> (proc.inputRing, proc.outputRing, sampleRateSource());
    spectrumOverlay->settings = spectrumRenderer->settings;
    spectrumOverlay->apply();
    overlayEqDisplay = std::make_unique<EQDisplay> (proc.apvts, proc.eq);
    overlayEqDisplay->overlayMode = true;
    overlayEqDisplay->repaint();
    spectrumOverlay->eqOverlay = overlayEqDisplay.get();
    spectrumOverlay->addAndMakeVisible (*overlayEqDisplay);
    spectrumOverlay->resized();
}

void CorvaneEditor::toggleSpectrumPage()
{
    auto& page = *spectrumOverlay;
    if (page.isVisible())
    {
        page.setVisible (false);
        return;
    }
    page.setVisible (true);
    page.toFront (true);
}

void CorvaneEditor::registerParameterListeners()
{
    for (const auto* id : lookParameterIds())
        processorRef.apvts.addParameterListener (id, this);
    parameterListenersRegistered = true;
}

void CorvaneEditor::removeParameterListeners()
{
    if (!parameterListenersRegistered)
        return;
    for (const auto* id : lookParameterIds())
        processorRef.apvts.removeParameterListener (id, this);
    parameterListenersRegistered = false;
}

//==============================================================================
// Preferences

void CorvaneEditor::fillMissingPreferences()
{
    // A settings text that fails to read gives an empty table: nothing is filled and every reader
    // uses its fallback.
    const auto table = mirrak::SettingsTable::fromCsv (mirrak::embedded::settingsText);
    for (const auto& key : settingKeys())
    {
        const auto* value = table.find (key.toStdString());
        const juce::Identifier id (key);
        if (value == nullptr || state().hasProperty (id))
            continue;
        state().setProperty (id, juce::String::fromUTF8 (value->data(), static_cast<int> (value->size())),
                             nullptr);
    }
}

void CorvaneEditor::readDisplaySwitches()
{
    mirrak::juce_adapter::retro::glowEnabled = state().getProperty (glowKey, "on").toString() != "off";
    mirrak::juce_adapter::useFlatKnobs = state().getProperty (flatKnobsKey, "off").toString() == "on";
    meterPanel.faceId = MeterPanel::faceIdForKey (state().getProperty (meterFaceKey, "cream").toString());
    meterPanel.repaint();
}

juce::Point<int> CorvaneEditor::storedSize() const
{
    // A size outside the limits (a damaged or hand-edited state) is clamped into them; a size
    // inside them keeps its proportions, and the canvas is letterboxed.
    const int w = state().getProperty (widthKey, defaultWidth);
    const int h = state().getProperty (heightKey, defaultHeight);
    return {juce::jlimit (minWidth, maxWidth, w), juce::jlimit (minHeight, maxHeight, h)};
}

juce::Point<int> CorvaneEditor::sizeFitting (juce::Point<int> size, juce::Point<int> room) noexcept
{
    if (size.x <= room.x && size.y <= room.y)
        return size;
    // The widest w whose height at the ratio, rounded, fits.
    const auto heightFor = [] (int w) { return static_cast<int> (std::lround (w / aspectRatio)); };
    int w = std::min (room.x, static_cast<int> (std::ceil ((room.y + 0.5) * aspectRatio)));
    while (w > minWidth && heightFor (w) > room.y)
        --w;
    w = juce::jlimit (minWidth, maxWidth, w);
    return {w, juce::jlimit (minHeight, maxHeight, heightFor (w))};
}

void CorvaneEditor::parentHierarchyChanged()
{
    // The standalone window (or a host's) is the top-level component; its moves tell the editor
    // when it reaches another display.
    auto* window = getTopLevelComponent();
    if (window == this)
        window = nullptr;
    if (window != watchedWindow.getComponent())
    {
        if (auto* old = watchedWindow.getComponent())
            old->removeComponentListener (this);
        watchedWindow = window;
        if (window != nullptr)
            window->addComponentListener (this);
    }
    fitToDisplay();
}

void CorvaneEditor::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == watchedWindow.getComponent())
        fitToDisplay();
}

CorvaneEditor::WindowFit CorvaneEditor::fitWindow (juce::Rectangle<int> window, juce::Point<int> editorSize,
                                                   juce::Point<int> chosenSize,
                                                   juce::Rectangle<int> area) noexcept
{
    // Everything the window adds around the editor (title bar, borders, a native frame) stays;
    // the editor takes the rest.
    const juce::Point<int> extra{window.getWidth() - editorSize.x, window.getHeight() - editorSize.y};
    const auto size = sizeFitting (chosenSize, {area.getWidth() - extra.x, area.getHeight() - extra.y});
    const auto outer = size + extra;
    if (outer.x > area.getWidth() || outer.y > area.getHeight())
        return {size, area.getPosition()};
    return {size,
            {juce::jlimit (area.getX(), area.getRight() - outer.x, window.getX()),
             juce::jlimit (area.getY(), area.getBottom() - outer.y, window.getY())}};
}

void CorvaneEditor::fitToDisplay()
{
    auto* window = watchedWindow.getComponent();
    if (window == nullptr || !window->isOnDesktop() || !sizeApplied || fitting)
        return;
    const juce::ScopedValueSetter<bool> scope (fitting, true);

    // The window's bounds are its screen bounds (a top-level component), without a native frame.
    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto frameSize = peer->getFrameSizeIfPresent())
            frame = *frameSize;
    const auto outer = frame.addedTo (window->getBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);
    // A window that has not yet taken its content's size has nothing to fit.
    if (display == nullptr || outer.getWidth() < getWidth() || outer.getHeight() < getHeight())
        return;
    const auto area = display->userArea;
    const auto fit = fitWindow (outer, {getWidth(), getHeight()}, chosenSize, area);

    // The window follows the editor's size, keeping its top-left corner.
    const bool sizeChanged = fit.editorSize != juce::Point<int>{getWidth(), getHeight()};
    if (sizeChanged)
        setSize (fit.editorSize.x, fit.editorSize.y);
    if (window->isVisible() && !sizeChanged && placedOn == area)
        return;
    placedOn = area;
    const auto placed = frame.addedTo (window->getBounds());
    window->setTopLeftPosition (window->getX() + fit.windowPosition.x - placed.getX(),
                                window->getY() + fit.windowPosition.y - placed.getY());
}

void CorvaneEditor::writeSize()
{
    state().setProperty (widthKey, chosenSize.x, nullptr);
    state().setProperty (heightKey, chosenSize.y, nullptr);
}

//==============================================================================
// Frame

juce::AffineTransform CorvaneEditor::canvasTransform (float w, float h) noexcept
{
    const float s = std::min (w / static_cast<float> (canvasWidth), h / static_cast<float> (canvasHeight));
    const float dx = (w - static_cast<float> (canvasWidth) * s) / 2.0f;
    const float dy = (h - static_cast<float> (canvasHeight) * s) / 2.0f;
    return juce::AffineTransform::scale (s).translated (dx, dy);
}

void CorvaneEditor::resized()
{
    canvas.setBounds (0, 0, canvasWidth, canvasHeight);
    canvas.setTransform (canvasTransform (static_cast<float> (getWidth()), static_cast<float> (getHeight())));

    // The standalone wrapper saves the state before it destroys the editor, so the size is also
    // kept up to date here, once the stored size has been applied. A size that fitting to a
    // display forced is not the user's choice and is not kept.
    if (sizeApplied && !fitting)
    {
        chosenSize = {getWidth(), getHeight()};
        writeSize();
    }

    // The canvas children are placed once, on the first resize that finds the main display
    // without a width; later resizes only change the canvas transform.
    if (eqDisplay != nullptr && eqDisplay->getWidth() > 0)
        return;
    if (eqDisplay != nullptr)
        eqDisplay->setBounds (38, 88, 1104, 166);
    spectrumButton.setBounds (690, 22, 90, 24);
    if (spectrumOverlay != nullptr)
        spectrumOverlay->setBounds (0, 0, canvasWidth, canvasHeight);
    lowCutPanel.setBounds (38, 282, 174, 430);
    lowBandPanel.setBounds (224, 282, 174, 430);
    mid1Panel.setBounds (410, 282, 174, 430);
    mid2Panel.setBounds (596, 282, 174, 430);
    highBandPanel.setBounds (782, 282, 174, 430);
    highCutPanel.setBounds (968, 282, 174, 430);
    preampPanel.setBounds (38, 726, 292, 132);
    harmonicsPanel.setBounds (342, 726, 236, 132);
    globalPanel.setBounds (590, 726, 250, 132);
    meterPanel.setBounds (852, 726, 290, 132);
}

void CorvaneEditor::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt (static_cast<float> (getWidth()) * scale);
    const int h = juce::roundToInt (static_cast<float> (getHeight()) * scale);
    if (w <= 0 || h <= 0)
        return;

    // A look fade's step at whole pixels: the two ends' frames are blended straight onto the
    // window where it shows, and the texts drawn over them. Otherwise the frame cache is kept up
    // to date even when nothing of it shows here (the EQ display and the level panel take the
    // frame's pixels under their corners from it).
    framePaintScale = scale;
    const auto* step = scale == 1.0f ? frameFadeStep (w, h, scale) : nullptr;
    const auto palette = Theme::palette();
    const auto cacheStale = [&]
    {
        return frameCache.getWidth() != w || frameCache.getHeight() != h || frameCacheScale != scale
               || frameCachePalette != palette;
    };
    if (step == nullptr && cacheStale())
        renderFrameCache (w, h, scale, palette);

    // Pixels wholly under an opaque child of the canvas (the EQ display, the level panel, the open
    // spectrum page) or a section plate are left to them.
    if (scale == 1.0f)
        for (const auto& r : coveredPixels (true))
            g.excludeClipRegion (r);
    if (g.isClipEmpty())
        return;

    if (step != nullptr)
    {
        // The title bar is one colour in both ends' frames, so its blend is the step's colour: its
        // whole pixels are filled with it rather than blended.
        const auto toWindow =
            canvasTransform (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
        const auto bar = wholePixelsInside (titleBarArea.toFloat().transformedBy (toWindow));
        bool blended = false;
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.excludeClipRegion (bar);
            blended = devicepixels::blendOnto (g, step->fromImage, step->toImage, step->t, {});
        }
        if (blended)
        {
            g.setColour (Theme::titleBar);
            g.fillRect (bar);
            g.addTransform (toWindow);
            paintTexts (g);
            return;
        }
    }
    if (cacheStale())
        renderFrameCache (w, h, scale, palette);
    // At whole pixels the cache's pixels under the clip are copied straight onto the window: the
    // clip is mostly a few slivers, which the renderer's image fill would cut out of an edge
    // table of the whole window.
    if (const auto device = scale == 1.0f ? devicepixels::deviceTransform (g) : std::nullopt)
        devicepixels::drawAt (g, frameCache, devicepixels::place (*device, frameCache.getBounds().toFloat()));
    else if (scale == 1.0f)
        g.drawImageAt (frameCache, 0, 0);
    else
        g.drawImageTransformed (frameCache, juce::AffineTransform::scale (1.0f / scale));
}

void CorvaneEditor::paintFrame (juce::Graphics& g, bool withTexts) const
{
    g.fillAll (Theme::bgFill);
    g.addTransform (canvasTransform (static_cast<float> (getWidth()), static_cast<float> (getHeight())));
    paintCanvasFrame (g, withTexts);
}

juce::Image CorvaneEditor::frameFor (const Theme::Palette& palette, int w, int h, float scale,
                                     bool withTexts) const
{
    const auto shown = Theme::palette();
    Theme::setPalette (palette);
    // The frames a fade blends (without texts) are kept as opaque ARGB, whose words blend four at
    // a time.
    juce::Image image (withTexts ? juce::Image::RGB : juce::Image::ARGB, w, h, false,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintFrame (g, withTexts);
    }
    Theme::setPalette (shown);
    return image;
}

const CorvaneEditor::FrameFade* CorvaneEditor::frameFadeStep (int w, int h, float scale) const
{
    // A step of a running fade whose palette is the two ends' palettes blended at its position
    // (colour by colour, as LookLogic::showPalette blends): fills and gradients are linear in
    // their colours, so the frame is the blend of the two ends' frames.
    auto& f = frameFade;
    if (!f.active)
        return nullptr;
    Theme::Palette between;
    for (std::size_t i = 0; i < between.size(); ++i)
        between[i] = f.from[i].interpolatedWith (f.to[i], f.t);
    if (between != Theme::palette())
        return nullptr;
    // Only the frame without its texts blends: the renderer covers a glyph's pixels differently
    // for light and for dark text, so the texts are drawn over the blend.
    const auto fits = [w, h] (const juce::Image& i) { return i.getWidth() == w && i.getHeight() == h; };
    if (!fits (f.fromImage) || !fits (f.toImage) || f.scale != scale)
    {
        f.fromImage = frameFor (f.from, w, h, scale, false);
        f.toImage = frameFor (f.to, w, h, scale, false);
        f.scale = scale;
    }
    return &f;
}

void CorvaneEditor::renderFrameCache (int w, int h, float scale, const Theme::Palette& palette)
{
    frameCacheScale = scale;
    frameCachePalette = palette;
    if (const auto* f = frameFadeStep (w, h, scale))
    {
        // Under the section plates and the open page nothing of the frame shows (the editor
        // leaves those pixels unpainted), so a frame cache of the right size is blended
        // elsewhere only (the EQ display and the level panel take the frame's pixels under
        // their corners from it).
        juce::RectangleList<int> shown (juce::Rectangle<int> (w, h));
        if (frameCache.getWidth() != w || frameCache.getHeight() != h
            || frameCache.getFormat() != juce::Image::ARGB
            || frameCache.getPixelData() == f->fromImage.getPixelData()
            || frameCache.getPixelData() == f->toImage.getPixelData())
            frameCache = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        else if (scale == 1.0f)
            shown.subtract (coveredPixels (false));
        devicepixels::blend (f->fromImage, f->toImage, f->t, frameCache, shown);
        juce::Graphics g (frameCache);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.addTransform (canvasTransform (static_cast<float> (getWidth()), static_cast<float> (getHeight())));
        paintTexts (g);
        return;
    }
    frameCache = frameFor (palette, w, h, scale, true);
}

juce::Rectangle<int> CorvaneEditor::wholePixelsInside (juce::Rectangle<float> r)
{
    const auto left = static_cast<int> (std::ceil (r.getX()));
    const auto top = static_cast<int> (std::ceil (r.getY()));
    const auto right = static_cast<int> (std::floor (r.getRight()));
    const auto bottom = static_cast<int> (std::floor (r.getBottom()));
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

juce::RectangleList<int> CorvaneEditor::coveredPixels (bool withFrameUsers) const
{
    juce::RectangleList<int> covered;
    const auto toWindow = canvas.getTransform();
    const auto addInterior = [&] (juce::Rectangle<int> canvasArea)
    {
        // The whole window pixels inside the area's place on the window.
        if (const auto r = wholePixelsInside (canvasArea.toFloat().transformedBy (toWindow)); !r.isEmpty())
            covered.addWithoutMerging (r);
    };
    for (auto* child : canvas.getChildren())
    {
        if (!child->isVisible() || child->isTransformed())
            continue;
        if (child->isOpaque())
        {
            // The EQ display and the level panel draw the frame's pixels under their rounded
            // corners (radius 6 and less), inside those only their own opaque body shows.
            if (withFrameUsers || (child != eqDisplay.get() && child != &meterPanel))
                addInterior (child->getBounds());
            else
                addInterior (child->getBounds().reduced (8));
        }
        else if (const auto* panel = dynamic_cast<const SectionPanel*> (child))
            addInterior (panel->opaqueInterior() + panel->getPosition());
    }
    return covered;
}

void CorvaneEditor::paintFrameUnder (juce::Graphics& g, const juce::Component& child)
{
    const auto toWindow =
        juce::AffineTransform::translation (child.getPosition().toFloat()).followedBy (canvas.getTransform());
    // In a look fade's step drawn at whole pixels, the two ends' frames blended straight onto the
    // window under the child, with the texts over them.
    // In a look fade's step of a window painted at whole pixels, the two ends' frames blended: at
    // whole pixels straight onto the window under the child, with the texts over them; through
    // the canvas's scale, into the frame cache over the child's place on the window (texts
    // included), drawn back as below.
    if (framePaintScale == 1.0f)
        if (const auto* f = frameFadeStep (getWidth(), getHeight(), 1.0f))
        {
            const auto windowX = std::round (toWindow.getTranslationX());
            const auto windowY = std::round (toWindow.getTranslationY());
            if (toWindow.isOnlyTranslation() && std::abs (toWindow.getTranslationX() - windowX) < 1.0e-3f
                && std::abs (toWindow.getTranslationY() - windowY) < 1.0e-3f
                && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
            {
                juce::Graphics::ScopedSaveState saved (g);
                // The EQ display and the level panel cover all but their rounded corners (radius 6
                // and less) with their own opaque body: the frame is needed 8 pixels inside their
                // edges only.
                if (&child == eqDisplay.get() || &child == &meterPanel)
                    g.excludeClipRegion (child.getLocalBounds().reduced (8));
                if (devicepixels::blendOnto (g, f->fromImage, f->toImage, f->t,
                                             {-static_cast<int> (windowX), -static_cast<int> (windowY)}))
                {
                    g.setOrigin (-child.getPosition());
                    paintTexts (g);
                    return;
                }
            }
            if (frameCache.getBounds() != f->fromImage.getBounds()
                || frameCache.getFormat() != juce::Image::ARGB
                || frameCache.getPixelData() == f->fromImage.getPixelData()
                || frameCache.getPixelData() == f->toImage.getPixelData())
                frameCache = juce::Image (juce::Image::ARGB, f->fromImage.getWidth(),
                                          f->fromImage.getHeight(), false, juce::SoftwareImageType());
            // The cache no longer holds one palette's frame: the next paint outside a step redraws it.
            frameCacheScale = 0.0f;
            const auto area = child.getLocalBounds()
                                  .toFloat()
                                  .transformedBy (toWindow)
                                  .getSmallestIntegerContainer()
                                  .expanded (1)
                                  .getIntersection (frameCache.getBounds());
            devicepixels::blend (f->fromImage, f->toImage, f->t, frameCache, juce::RectangleList<int> (area));
            {
                juce::Graphics texts (frameCache);
                texts.reduceClipRegion (area);
                texts.addTransform (
                    canvasTransform (static_cast<float> (getWidth()), static_cast<float> (getHeight())));
                paintTexts (texts);
            }
            g.drawImageTransformed (frameCache,
                                    juce::AffineTransform::translation (1.0f / 64.0f, 1.0f / 64.0f)
                                        .followedBy (toWindow.inverted()));
            return;
        }
    // The frame's own pixels where the cache holds them (window pixels, drawn back through the
    // child's transform without resampling), else the frame drawn again.
    if (frameCache.isValid() && frameCacheScale == 1.0f && frameCachePalette == Theme::palette())
    {
        g.drawImageTransformed (
            frameCache,
            juce::AffineTransform::translation (1.0f / 64.0f, 1.0f / 64.0f).followedBy (toWindow.inverted()));
        return;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (-child.getPosition());
    paintCanvasFrame (g);
}

void CorvaneEditor::paintCanvasFrame (juce::Graphics& g, bool withTexts) const
{
    const juce::Rectangle<float> face (4.0f, 4.0f, 1172.0f, 872.0f);
    g.setGradientFill (
        juce::ColourGradient (Theme::editorTop, 0.0f, 0.0f, Theme::editorBottom, 1180.0f, 880.0f, false));
    g.fillRoundedRectangle (face, 5.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (face, 5.0f, 1.0f);

    g.setColour (Theme::rail);
    g.fillRect (11, 12, 10, 856);
    mirrak::juce_adapter::drawScrew (g, 16.0f, 24.0f);
    mirrak::juce_adapter::drawScrew (g, 16.0f, 856.0f);
    g.setColour (Theme::rail);
    g.fillRect (1159, 12, 10, 856);
    mirrak::juce_adapter::drawScrew (g, 1164.0f, 24.0f);
    mirrak::juce_adapter::drawScrew (g, 1164.0f, 856.0f);

    g.setColour (Theme::titleBar);
    g.fillRect (titleBarArea);

    if (withTexts)
        paintTexts (g);
}

void CorvaneEditor::paintTexts (juce::Graphics& g) const
{
    using mirrak::juce_adapter::boldFont;
    using mirrak::juce_adapter::plainFont;
    struct Text
    {
        const char* text;
        juce::Colour colour;
        juce::Font font;
        juce::Rectangle<int> box;
        juce::Justification justification;
    };
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;
    const Text header[] = {
        {"Corvane", Theme::textDark, boldFont (28.0f), {44, 16, 260, 40}, left},
        {"K E L M O R A", Theme::textMid, boldFont (10.0f), {310, 21, 200, 18}, left},
        {"SIX-BAND CONSOLE EQUALISER", Theme::textMid, plainFont (9.0f), {310, 39, 260, 14}, left},
        {"ANALOGUE CHARACTER / DIGITAL PRECISION",
         Theme::faceAccent,
         boldFont (10.0f),
         {780, 24, 350, 22},
         right},
        {"FREQUENCY RESPONSE", Theme::textMid, boldFont (9.0f), {40, 68, 200, 15}, left},
        {"20 Hz - 30 kHz   /   +/-24 dB", Theme::textMid, boldFont (9.0f), {900, 68, 240, 15}, right},
    };
    // A text wholly outside the clip is left out (each is clipped to its box).
    for (const auto& t : header)
    {
        if (!g.clipRegionIntersects (t.box))
            continue;
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, true);
    }

    g.setColour (Theme::faceAccent.withAlpha (static_cast<juce::uint8> (0xb2)));
    g.fillRect (38, 268, 28, 2);

    const juce::String version = juce::String ("QUELLOR EDITION / v") + JucePlugin_VersionString;
    const Text footer[] = {
        {"EQUALISER", Theme::textMid, boldFont (9.0f), {76, 260, 180, 18}, left},
        {"FILTERS / FOUR COLOUR BANDS / MID-SIDE",
         Theme::textMid,
         boldFont (9.0f),
         {740, 260, 400, 18},
         right},
        {"KELMORA   /   CORVANE", Theme::footerText, plainFont (8.0f), {38, 862, 600, 12}, left},
    };
    for (const auto& t : footer)
    {
        if (!g.clipRegionIntersects (t.box))
            continue;
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, true);
    }
    const juce::Rectangle<int> versionBox (900, 862, 240, 12);
    if (!g.clipRegionIntersects (versionBox))
        return;
    g.setColour (Theme::footerText);
    g.setFont (plainFont (8.0f));
    g.drawText (version, versionBox, right, true);
}

juce::String CorvaneEditor::oversampleDisplayText() const
{
    const int effective = processorRef.effectiveFactor.load (std::memory_order_relaxed);
    int chosen = 1;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (
            processorRef.apvts.getParameter (paramIds::oversampleMode)))
    {
        const int index = juce::jlimit (0, 3, juce::roundToInt (choice->getIndex()));
        chosen = CorvaneProcessor::userFactors[static_cast<std::size_t> (index)];
    }
    auto text = juce::String (effective) + "x";
    if (effective != chosen)
        text << "*";
    return text;
}

void CorvaneEditor::timerCallback()
{
    if (fadePosition < 1.0f)
    {
        fadePosition = LookLogic::advanceFade (fadePosition);
        stepLook (LookLogic::eased (fadePosition));
        if (fadePosition >= 1.0f)
            startTimerHz (10);
    }
    refreshOversamplingKeys();
}

void CorvaneEditor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread: copy the safe pointer (made on the message thread) and post the work. Every one
    // of the fourteen parameters re-evaluates all sections, so the ID is not consulted.
    juce::ignoreUnused (parameterID);
    auto target = safeThis;
    juce::MessageManager::callAsync (
        [target]
        {
            if (auto* editor = target.getComponent())
            {
                editor->refreshBypassStates();
                editor->applyLook (true);
            }
        });
}

//==============================================================================
// Looks

void CorvaneEditor::setUpLooks()
{
    // Each knob with the style its design row gave it.
    for (auto* knob : {&lcFreqKnob, &lcQKnob, &hcFreqKnob, &hcQKnob, &lowFreqKnob, &lowGainKnob,
                       &mid1FreqKnob, &mid1GainKnob, &mid1QKnob, &mid2FreqKnob, &mid2GainKnob, &mid2QKnob,
                       &highFreqKnob, &highGainKnob, &preampGainKnob, &outputKnob})
        knobList.push_back ({knob, knob->getDesign().style});
    keyList = {&lcSlopeKey,   &lcModeKey,     &hcSlopeKey,  &hcModeKey,   &lowTypeKey,  &lowModeKey,
               &mid1TypeKey,  &mid1ModeKey,   &mid2TypeKey, &mid2ModeKey, &highTypeKey, &highModeKey,
               &preampPadKey, &preampTypeKey, &rateKey,     &filterKey};

    const auto rule = [] (const char* parameter, std::vector<RotaryKnob*> knobs, SectionPanel& panel,
                          BypassButton& bypass, std::vector<CycleButton*> keys)
    {
        Rule r;
        r.parameter = parameter;
        r.knobs = std::move (knobs);
        r.panel = &panel;
        r.bypass = &bypass;
        r.keys = std::move (keys);
        // The design accents as bound: the section's colours when no look row gives one.
        for (auto* knob : r.knobs)
            r.defaultColours.push_back (knob->getAccent());
        return r;
    };
    rules = {
        rule (paramIds::lcSlope, {&lcFreqKnob, &lcQKnob}, lowCutPanel, lcBypassButton,
              {&lcSlopeKey, &lcModeKey}),
        rule (paramIds::hcSlope, {&hcFreqKnob, &hcQKnob}, highCutPanel, hcBypassButton,
              {&hcSlopeKey, &hcModeKey}),
        rule (paramIds::lowType, {&lowFreqKnob, &lowGainKnob}, lowBandPanel, lowBypassButton,
              {&lowTypeKey, &lowModeKey}),
        rule (paramIds::mid1Type, {&mid1GainKnob, &mid1FreqKnob, &mid1QKnob}, mid1Panel, mid1BypassButton,
              {&mid1TypeKey, &mid1ModeKey}),
        rule (paramIds::mid2Type, {&mid2GainKnob, &mid2FreqKnob, &mid2QKnob}, mid2Panel, mid2BypassButton,
              {&mid2TypeKey, &mid2ModeKey}),
        rule (paramIds::highType, {&highFreqKnob, &highGainKnob}, highBandPanel, highBypassButton,
              {&highTypeKey, &highModeKey}),
        rule (paramIds::preampType, {&preampGainKnob}, preampPanel, preampBypassButton,
              {&preampPadKey, &preampTypeKey}),
    };

    paletteTo = LookLogic::currentPalette();
    paletteFrom = paletteTo;

    // Every built-in row has its pair in the embedded text, so this replaces them in place. A
    // faulty "lookTable" text (it comes from a loaded state) leaves the rows as they are.
    lookTable.fromCsv (mirrak::embedded::looksText);
    const auto stored = state().getProperty (lookTableKey).toString();
    if (stored.isNotEmpty())
        lookTable.fromCsv (stored.toStdString());
}

void CorvaneEditor::applyLook (bool fade)
{
    const auto mode = LookLogic::modeOf (state().getProperty (lookTriggerKey).toString());
    const auto choiceOf = [this] (const char* parameterId)
    { return LookLogic::currentChoice (processorRef.apvts, parameterId).toStdString(); };

    const mirrak::Look* preampRow = nullptr;
    if (mode == LookLogic::Mode::faceplate)
        preampRow = lookTable.find (paramIds::preampType, choiceOf (paramIds::preampType));
    const auto& base = LookLogic::baseFaceplate (
        mode, state().getProperty (lookFaceplateKey, "Graphite").toString(), preampRow);
    const auto lookPlate = state().getProperty (lookPlateKey).toString();

    // The "before" values are what is shown now, so a look applied in mid-fade starts from there.
    paletteFrom = LookLogic::currentPalette();
    paletteTo = LookLogic::paletteOf (base);
    if (frameFade.from != paletteFrom.colours || frameFade.to != paletteTo.colours)
    {
        frameFade.fromImage = {};
        frameFade.toImage = {};
    }
    frameFade.from = paletteFrom.colours;
    frameFade.to = paletteTo.colours;
    frameFade.active = fade;

    knobFades.clear();
    panelFades.clear();

    for (auto& rule : rules)
    {
        const mirrak::Look* row = nullptr;
        if (mode == LookLogic::Mode::control)
            row = lookTable.find (rule.parameter, choiceOf (rule.parameter));
        const auto colour = LookLogic::lookColour (row);
        rule.lookStyle = row != nullptr ? row->style : std::string();

        for (std::size_t i = 0; i < rule.knobs.size(); ++i)
        {
            auto* knob = rule.knobs[i];
            const auto fallback = i < rule.defaultColours.size() ? rule.defaultColours[i] : knob->getAccent();
            knobFades.push_back ({knob, knob->getAccent(), colour.value_or (fallback)});
        }

        const auto& panel = *rule.panel;
        PanelFade f;
        f.rule = &rule;
        f.accentFrom = panel.accent;
        f.accentTo =
            colour.value_or (rule.defaultColours.empty() ? panel.accent : rule.defaultColours.front());
        f.plateFrom = panel.hasPlate;
        if (panel.hasPlate)
        {
            f.plateColoursFrom = {panel.plateTop, panel.plateBottom, panel.plateTextDark, panel.plateTextMid};
            f.finishFrom = panel.plateFinish;
        }
        else
        {
            f.plateColoursFrom = LookLogic::plateColoursOf (base);
            f.finishFrom = base.finish;
        }
        // Without a plate the section fades towards the base faceplate's panel colours, which
        // are then the palette's.
        const auto* plate = LookLogic::plateAfter (mode, row, lookPlate);
        f.plateTo = plate != nullptr;
        const auto& target = plate != nullptr ? *plate : base;
        f.plateColoursTo = LookLogic::plateColoursOf (target);
        f.finishTo = target.finish;
        panelFades.push_back (f);
    }

    // Styles change at once; only colours fade.
    refreshKnobStyles();

    if (fade)
    {
        fadePosition = 0.0f;
        startTimerHz (60);
    }
    else
    {
        fadePosition = 1.0f;
        startTimerHz (10);
        stepLook (1.0f);
    }
}

void CorvaneEditor::stepLook (float t)
{
    LookLogic::showPalette (paletteFrom, paletteTo, t);
    frameFade.t = t;
    if (t >= 1.0f)
    {
        frameFade.active = false;
        frameFade.fromImage = {};
        frameFade.toImage = {};
    }

    for (const auto& f : knobFades)
    {
        f.knob->setAccent (f.from.interpolatedWith (f.to, t));
        f.knob->fade = {f.from, f.to, t, t > 0.0f && t < 1.0f};
        f.knob->repaint();
    }

    for (const auto& f : panelFades)
    {
        auto& rule = *f.rule;
        auto& panel = *rule.panel;
        const auto accent = f.accentFrom.interpolatedWith (f.accentTo, t);
        panel.accent = accent;
        panel.repaint();
        if (rule.bypass != nullptr)
        {
            rule.bypass->accent = accent;
            rule.bypass->repaint();
        }

        // The panel's picture at the fade's two ends with this step's finish, for the blend.
        const bool plated = f.plateTo || (f.plateFrom && t < 1.0f);
        const auto& p0 = paletteFrom.colours;
        const auto& p1 = paletteTo.colours;
        if (plated)
        {
            const int finish = LookLogic::finishAt (f.finishFrom, f.finishTo, t);
            panel.fade.from =
                panel.appearanceWith (f.accentFrom, f.plateColoursFrom[0], f.plateColoursFrom[1],
                                      f.plateColoursFrom[2], f.plateColoursFrom[3], finish);
            panel.fade.to = panel.appearanceWith (f.accentTo, f.plateColoursTo[0], f.plateColoursTo[1],
                                                  f.plateColoursTo[2], f.plateColoursTo[3], finish);
        }
        else
        {
            // Palette order: editorTop, editorBottom, panelTop, panelBottom, textDark, textMid, ...
            panel.fade.from =
                panel.appearanceWith (f.accentFrom, p0[2], p0[3], p0[4], p0[5], Theme::panelFinish);
            panel.fade.to = panel.appearanceWith (f.accentTo, p1[2], p1[3], p1[4], p1[5], Theme::panelFinish);
        }
        panel.fade.t = t;
        panel.fade.active = t > 0.0f && t < 1.0f;

        // A plate being switched off stays until the last step, fading towards the base colours.
        if (plated)
        {
            const auto plate = LookLogic::blend (f.plateColoursFrom, f.plateColoursTo, t);
            panel.plateTop = plate[0];
            panel.plateBottom = plate[1];
            panel.plateTextDark = plate[2];
            panel.plateTextMid = plate[3];
            panel.plateFinish = LookLogic::finishAt (f.finishFrom, f.finishTo, t);
            panel.hasPlate = true;
            panel.repaint();
            for (auto* knob : rule.knobs)
            {
                knob->usePlateText = true;
                knob->plateText = {plate[2], plate[3]};
                knob->caption.setColour (juce::Label::textColourId, plate[2]);
                knob->repaint();
            }
            for (auto* key : rule.keys)
            {
                key->usePlateText = true;
                key->plateText = {plate[2], plate[3]};
                key->refreshTheme();
            }
        }
        else
        {
            if (panel.hasPlate)
            {
                panel.hasPlate = false;
                panel.repaint();
            }
            for (auto* knob : rule.knobs)
            {
                knob->usePlateText = false;
                knob->caption.setColour (juce::Label::textColourId, Theme::textDark);
                knob->repaint();
            }
            for (auto* key : rule.keys)
            {
                key->usePlateText = false;
                key->refreshTheme();
            }
        }
    }

    // The GLOBAL panel follows the palette alone: its picture at the fade's two ends, for the blend.
    {
        const auto& p0 = paletteFrom.colours;
        const auto& p1 = paletteTo.colours;
        auto& fade = globalPanel.fade;
        fade.from =
            globalPanel.appearanceWith (globalPanel.accent, p0[2], p0[3], p0[4], p0[5], Theme::panelFinish);
        fade.to =
            globalPanel.appearanceWith (globalPanel.accent, p1[2], p1[3], p1[4], p1[5], Theme::panelFinish);
        fade.t = t;
        fade.active = t > 0.0f && t < 1.0f;
        globalPanel.repaint();
    }

    for (const auto& entry : knobList)
    {
        auto* knob = entry.knob;
        knob->caption.setColour (juce::Label::textColourId,
                                 knob->usePlateText ? knob->plateText[0] : Theme::textDark);
        knob->repaint();
    }
    for (auto* key : keyList)
        key->refreshTheme();

    refreshHarmonicsColours();

    spectrumButton.setColour (juce::TextButton::buttonColourId, Theme::titleBar);
    spectrumButton.setColour (juce::TextButton::buttonOnColourId, Theme::titleBar.brighter (0.15f));
    spectrumButton.setColour (juce::TextButton::textColourOffId, Theme::textDark);
    spectrumButton.setColour (juce::TextButton::textColourOnId, Theme::textDark);
    spectrumButton.setColour (juce::ComboBox::outlineColourId,
                              Theme::textMid.withAlpha (static_cast<juce::uint8> (0x73)));
    spectrumButton.repaint();

    repaint();
}

void CorvaneEditor::refreshHarmonicsColours()
{
    for (auto& row : harmonicsPanel.rows)
    {
        row.label.setColour (juce::Label::textColourId, Theme::textMid);
        row.slider.setColour (juce::Slider::thumbColourId, Theme::textDark);
    }
    harmonicsPanel.title.setColour (juce::Label::textColourId, Theme::textDark);
    harmonicsPanel.repaint();
}

void CorvaneEditor::refreshKnobStyles()
{
    const auto setting = state().getProperty (knobStyleKey).toString().toStdString();
    for (const auto& entry : knobList)
    {
        auto style = entry.designStyle;
        for (const auto& rule : rules)
            if (!rule.lookStyle.empty()
                && std::find (rule.knobs.begin(), rule.knobs.end(), entry.knob) != rule.knobs.end())
                style = rule.lookStyle;
        if (!setting.empty())
            style = setting;
        if (entry.knob->getDesign().style != style)
        {
            auto row = entry.knob->getDesign();
            row.style = style;
            entry.knob->applyDesign (row);
        }
    }
}

void CorvaneEditor::refreshBypassStates()
{
    // A section is active while its bypass parameter's raw value is at most 0.5. Only widgets whose
    // flag changes are stored and redrawn.
    const auto active = [this] (const char* bypassId)
    {
        const auto* raw = processorRef.apvts.getRawParameterValue (bypassId);
        return raw == nullptr || raw->load() <= 0.5f;
    };
    const auto setKnob = [] (RotaryKnob& knob, bool on)
    {
        if (knob.active != on)
        {
            knob.active = on;
            knob.repaint();
        }
    };
    const auto setKey = [] (CycleButton& key, bool on)
    {
        if (key.active != on)
        {
            key.active = on;
            key.refreshTheme();
        }
    };
    struct Section
    {
        const char* bypass;
        std::array<RotaryKnob*, 2> knobs;
        std::array<CycleButton*, 2> keys;
    };
    const Section sections[] = {
        {paramIds::lcBypass, {&lcFreqKnob, &lcQKnob}, {&lcSlopeKey, &lcModeKey}},
        {paramIds::hcBypass, {&hcFreqKnob, &hcQKnob}, {&hcSlopeKey, &hcModeKey}},
        {paramIds::lowBypass, {&lowFreqKnob, &lowGainKnob}, {&lowTypeKey, &lowModeKey}},
        {paramIds::highBypass, {&highFreqKnob, &highGainKnob}, {&highTypeKey, &highModeKey}},
        {paramIds::mid1Bypass, {&mid1FreqKnob, &mid1GainKnob}, {&mid1TypeKey, &mid1ModeKey}},
        {paramIds::mid2Bypass, {&mid2FreqKnob, &mid2GainKnob}, {&mid2TypeKey, &mid2ModeKey}},
    };
    for (const auto& section : sections)
    {
        const bool on = active (section.bypass);
        for (auto* knob : section.knobs)
            setKnob (*knob, on);
        for (auto* key : section.keys)
            setKey (*key, on);
    }

    // A mid Q knob applies only while its type is not "A-Type" (choice index 2): inactive and
    // closed to input otherwise, even in an active section.
    const auto midQ = [&] (RotaryKnob& qKnob, const char* bypassId, const char* typeId)
    {
        const auto* type = processorRef.apvts.getRawParameterValue (typeId);
        const bool applies = type == nullptr || type->load() < 1.5f;
        setKnob (qKnob, active (bypassId) && applies);
        qKnob.setEnabled (applies);
    };
    midQ (mid1QKnob, paramIds::mid1Bypass, paramIds::mid1Type);
    midQ (mid2QKnob, paramIds::mid2Bypass, paramIds::mid2Type);

    const bool preampOn = active (paramIds::preampBypass);
    setKnob (preampGainKnob, preampOn);
    setKey (preampPadKey, preampOn);
    setKey (preampTypeKey, preampOn);
    if (preampModeKey.active != preampOn)
    {
        preampModeKey.active = preampOn;
        preampModeKey.repaint();
    }
}
