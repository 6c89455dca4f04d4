// The EQ curve display: its grid and labels, picking and dragging nodes inside change gestures,
// the wheel on Q, the curve against filter formulas evaluated here, the cut at half the rate, one
// design per picture, and the overlay mode.

#include "tests/editor/EditorFixture.h"

#include "editor/EQDisplay.h"
#include "editor/Theme.h"
#include "engine/FloatCompare.h"

#include "tests/mirrak/DrawingHarness.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <optional>
#include <thread>

namespace eq_display_test
{

namespace
{
// The main display's size and its plot: inset 6, with an 18 px label strip below.
constexpr int W = 1104, H = 166;
constexpr float plotX = 6.0f, plotY = 6.0f, plotW = W - 12.0f, plotH = H - 24.0f;
constexpr float plotBottom = plotY + plotH; // 148

// The axis as documented: t = (log10 f - 1.30103) / 3.1760912 (log10 20 and log10 1500, rounded),
// so 20 Hz lands a hair left of the plot's edge.
constexpr double log20 = 1.30103, log1500 = 3.1760912;

/** x of a frequency on a plot [left, left + width]: 20 Hz at the left edge, 30 kHz at the right. */
float xOf (double hz, float left = plotX, float width = plotW)
{
    return left + static_cast<float> (static_cast<double> (width) * (std::log10 (hz) - log20) / log1500);
}

/** Frequency of the curve column left + i. */
double columnHz (int i, float width = plotW)
{
    return std::pow (10.0, log20 + log1500 * static_cast<double> (i) / static_cast<double> (width));
}

/** y of a level: +24 dB at the top, -24 dB at the bottom. */
float yOf (double db, float top = plotY, float height = plotH)
{
    return top + height - static_cast<float> ((db + 24.0) / 48.0 * static_cast<double> (height));
}

double dbOfY (double y, float top = plotY, float height = plotH)
{
    return (static_cast<double> (top + height) - y) / static_cast<double> (height) * 48.0 - 24.0;
}

/** Magnitude in dB of b / a at f Hz for the sample rate fs. */
double biquadDb (const std::array<double, 3>& b, const std::array<double, 3>& a, double f, double fs)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    const auto h = (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}

/** The cookbook peaking filter of gain g dB and quality q at f0, evaluated at f. */
double peakingDb (double f0, double g, double q, double fs, double f)
{
    const double A = std::pow (10.0, g / 40.0), w0 = 2.0 * std::numbers::pi * f0 / fs;
    const double alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    return biquadDb ({1 + alpha * A, -2 * c, 1 - alpha * A}, {1 + alpha / A, -2 * c, 1 - alpha / A}, f, fs);
}

/** The cookbook low shelf of gain g dB at f0 with alpha = sin w0 / k, evaluated at f. */
double lowShelfDb (double f0, double g, double k, double fs, double f)
{
    const double A = std::pow (10.0, g / 40.0), w0 = 2.0 * std::numbers::pi * f0 / fs;
    const double alpha = std::sin (w0) / k, c = std::cos (w0), r = 2.0 * std::sqrt (A) * alpha;
    return biquadDb (
        {A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - r)},
        {(A + 1) + (A - 1) * c + r, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r}, f, fs);
}

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

juce::MouseWheelDetails wheel (float deltaY, bool smooth)
{
    juce::MouseWheelDetails w{};
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = smooth;
    w.isInertial = false;
    return w;
}

/** The points of a path, in order. */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath
            || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

/** Row centre of the bright curve stroke in column x, searched within +-6 rows of nearY: the
    centroid of the green channel above the darker scope, fill and grid. */
double strokeCentreY (const juce::Image& image, int x, float nearY)
{
    double sum = 0.0, weight = 0.0;
    for (int y = static_cast<int> (nearY) - 6; y <= static_cast<int> (nearY) + 6; ++y)
    {
        const double wgt = std::max (0, static_cast<int> (image.getPixelAt (x, y).getGreen()) - 80);
        sum += wgt * (y + 0.5);
        weight += wgt;
    }
    return weight > 0.0 ? sum / weight : -1.0;
}

/** Counts change gestures begun and ended per parameter id. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (CorvaneProcessor& p)
        : proc (p)
    {
        for (auto* prm : proc.getParameters())
            prm->addListener (this);
    }
    ~GestureLog() override
    {
        for (auto* prm : proc.getParameters())
            prm->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        auto* prm = dynamic_cast<juce::RangedAudioParameter*> (proc.getParameters()[index]);
        (starting ? begun : ended)[prm->getParameterID()]++;
    }
    int totalBegun() const
    {
        int n = 0;
        for (const auto& [id, count] : begun)
            n += count;
        return n;
    }
    CorvaneProcessor& proc;
    std::map<juce::String, int> begun, ended;
};

constexpr const char* bypassIds[] = {"lcBypass",   "hcBypass",   "lowBypass",
                                     "mid1Bypass", "mid2Bypass", "highBypass"};

struct EqDisplayTest : EditorFixture
{
    std::unique_ptr<EQDisplay> display;

    void SetUp() override
    {
        EditorFixture::SetUp();
        display = std::make_unique<EQDisplay> (proc->apvts, proc->eq);
        display->setSize (W, H);
    }
    void TearDown() override
    {
        display.reset();
        EditorFixture::TearDown();
    }

    float value (const char* id) { return proc->apvts.getRawParameterValue (id)->load(); }
    juce::RangedAudioParameter* param (const char* id) { return proc->apvts.getParameter (id); }

    std::vector<float> allValues()
    {
        std::vector<float> v;
        for (auto* prm : proc->getParameters())
            v.push_back (prm->getValue());
        return v;
    }

    void bypassAll()
    {
        for (const auto* id : bypassIds)
            set (id, 1.0f);
        processBlock();
    }

    juce::Image paint (EQDisplay& d)
    {
        drawtest::AssertionCounter asserts;
        auto image = drawtest::render (d.getWidth(), d.getHeight(), Theme::bgFill,
                                       [&] (juce::Graphics& g) { d.paint (g); });
        EXPECT_EQ (asserts.count(), 0) << asserts.first();
        return image;
    }
};
} // namespace

TEST_F (EqDisplayTest, GridLinesAndLabelsStandWhereTheAxesPutThem)
{
    bypassAll();
    const auto image = paint (*display);
    drawtest::writePng (image, "eq-display-flat.png");
    const double gridHz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 30000};
    const char* labels[] = {"20",   "50",   "100",   "200",   "500",  "1.0k",
                            "2.0k", "5.0k", "10.0k", "20.0k", "30.0k"};

    // Vertical lines: at y 140 (near -21 dB) nothing else is drawn.
    for (const double hz : gridHz)
    {
        const int x = static_cast<int> (xOf (hz));
        SCOPED_TRACE (hz);
        if (x < W - 1 && x > 0)
        {
            EXPECT_PIXEL (image, x, 140, Theme::gridMinor.getARGB(), 0);
            EXPECT_PIXEL (image, x - 1, 140, Theme::scopeBg.getARGB(), 0);
        }
    }
    // The inner lines at the documented columns (50 Hz to 20 kHz).
    const int documented[] = {142, 246, 349, 486, 590, 693, 830, 933, 1037};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR (static_cast<int> (xOf (gridHz[k + 1])), documented[k], 1);

    // Level rows from -18 to +18 dB, 0 dB in the major colour; sampled at x 60, between lines.
    for (int k = 1; k <= 7; ++k)
    {
        const double db = -24.0 + 6.0 * k;
        const int y = static_cast<int> (yOf (db));
        SCOPED_TRACE (db);
        const std::array<int, 7> documentedRows{130, 112, 94, 77, 59, 41, 23};
        EXPECT_EQ (y, documentedRows[static_cast<std::size_t> (k - 1)]);
        if (k != 4) // the flat curve covers the 0 dB row here; see the half-rate test
        {
            EXPECT_PIXEL (image, 60, y, Theme::gridMinor.getARGB(), 0);
        }
        EXPECT_PIXEL (image, 60, y + 2, Theme::scopeBg.getARGB(), 0);
    }

    // Labels: text ink in each box (x - 18, 151, 36, 13), centred on the line; none between boxes.
    const int labelTop = static_cast<int> (plotBottom) + 3;
    for (int k = 0; k < 11; ++k)
    {
        SCOPED_TRACE (labels[k]);
        const int x = static_cast<int> (xOf (gridHz[k]));
        const auto box = juce::Rectangle<int> (x - 18, labelTop, 36, 13).getIntersection ({0, 0, W, H});
        const auto ink = drawtest::inkBounds (image.getClippedImage (box), Theme::scopeBg, 40);
        ASSERT_FALSE (ink.isEmpty());
        const float width =
            mirrak::juce_adapter::textWidth (mirrak::juce_adapter::boldFont (10.5f), labels[k]);
        if (k > 0 && k < 10) // the end boxes are clipped by the display
        {
            EXPECT_NEAR (box.getX() + ink.getCentreX(), x, 2.0f);
            EXPECT_NEAR (static_cast<float> (ink.getWidth()), width, 3.0f);
        }
    }
    for (int k = 1; k < 11; ++k)
    {
        const int from = static_cast<int> (xOf (gridHz[k - 1])) + 19,
                  to = static_cast<int> (xOf (gridHz[k])) - 19;
        if (to > from)
        {
            EXPECT_TRUE (drawtest::inkBounds (image.getClippedImage ({from, labelTop, to - from, 13}),
                                              Theme::scopeBg, 40)
                             .isEmpty())
                << "between " << labels[k - 1] << " and " << labels[k];
        }
    }
}

TEST_F (EqDisplayTest, FlatWhenEveryBandIsBypassed)
{
    set ("oversampleMode", 1.0f); // 96 kHz: the whole axis lies below half the rate
    bypassAll();
    const auto design = proc->eq.getPublishedSnapshot();
    const auto points = pointsOf (EQDisplay::curvePath (design, display->plotArea()));
    ASSERT_EQ (points.size(), 1093u); // one per column from 6 to 1098 inclusive
    for (const auto& p : points)
        ASSERT_EQ (p.y, 77.0f); // 148 - 0.5 x 142

    const auto image = paint (*display);
    // Stroke on the 0 dB row away from the nodes and pills; no fill above or below it.
    for (const int x : {60, 400, 700, 1080})
    {
        SCOPED_TRACE (x);
        EXPECT_GT (image.getPixelAt (x, 77).getGreen(), 150);
        EXPECT_PIXEL (image, x, 70, Theme::scopeBg.getARGB(), 0);
        EXPECT_PIXEL (image, x, 84, Theme::scopeBg.getARGB(), 0);
    }
    // The gainless LC and HC dots sit on that line.
    EXPECT_PIXEL_AT (image, xOf (20.0) + 2.0f, 78.5f, Theme::lowCutCol.getARGB(), 8);
    EXPECT_PIXEL_AT (image, xOf (20000.0) + 2.0f, 78.5f, Theme::highCutCol.getARGB(), 8);
}

TEST_F (EqDisplayTest, CurveMatchesTheFilterFormulas)
{
    // 2x at 48 kHz: the bands are designed at 96 kHz. Only the band under test is active.
    set ("oversampleMode", 1.0f);
    for (const auto* id : bypassIds)
        set (id, 1.0f);
    const double fs = 96000.0;

    struct Case
    {
        const char* name;
        const char* bypass;
        std::vector<std::pair<const char*, float>> values;
        double atHz;
        std::function<double (double)> expected;
        double nominalDb;
    };
    const Case cases[] = {
        // Mid bell, N-EQ type: the effective Q is q + 0.15 |gain| = 1.9.
        {"bell +6 dB at 800 Hz",
         "mid1Bypass",
         {{"mid1Freq", 800.0f}, {"mid1Gain", 6.0f}, {"mid1Q", 1.0f}},
         800.0,
         [fs] (double f) { return peakingDb (800.0, 6.0, 1.9, fs, f); },
         6.0},
        // Low shelf of the first type: alpha = sin w0; half its gain at the corner.
        {"low shelf +12 dB at 100 Hz",
         "lowBypass",
         {{"lowFreq", 100.0f}, {"lowGain", 12.0f}},
         100.0,
         [fs] (double f) { return lowShelfDb (100.0, 12.0, 1.0, fs, f); },
         6.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set (c.bypass, 0.0f);
        for (const auto& [id, v] : c.values)
            set (id, v);
        processBlock();
        const auto design = proc->eq.getPublishedSnapshot();
        ASSERT_EQ (design.rate, fs);

        const int column = static_cast<int> (std::lround (xOf (c.atHz) - plotX));
        const double columnFreq = columnHz (column);
        EXPECT_NEAR (c.expected (columnFreq), c.nominalDb, 0.05);

        const auto points = pointsOf (EQDisplay::curvePath (design, display->plotArea()));
        ASSERT_EQ (points.size(), 1093u);
        EXPECT_FLOAT_EQ (points[static_cast<std::size_t> (column)].x, plotX + static_cast<float> (column));
        EXPECT_NEAR (dbOfY (points[static_cast<std::size_t> (column)].y), c.expected (columnFreq), 0.01);
        for (const int i : {100, 300, 500, 700, 900})
            EXPECT_NEAR (dbOfY (points[static_cast<std::size_t> (i)].y), c.expected (columnHz (i)), 0.01)
                << i;

        // In the picture: read the stroke 12 columns off the node (its dot is 12 px wide).
        const auto image = paint (*display);
        drawtest::writePng (image,
                            juce::String ("eq-display-") + (c.bypass[0] == 'm' ? "bell" : "shelf") + ".png");
        const int px = static_cast<int> (plotX) + column + 12;
        const double expectedY = yOf (c.expected (columnHz (column + 12)));
        EXPECT_NEAR (strokeCentreY (image, px, static_cast<float> (expectedY)), expectedY, 0.3);
        set (c.bypass, 1.0f);
    }
}

TEST_F (EqDisplayTest, NothingIsDrawnAboveHalfTheProcessingRate)
{
    // 1x at 48 kHz (the HQ preamp would raise 1x to 2x): no response above 24 kHz.
    set ("preampHQ", 0.0f);
    set ("oversampleMode", 0.0f);
    set ("hcFreq", 30000.0f);
    processBlock();
    auto design = proc->eq.getPublishedSnapshot();
    ASSERT_EQ (design.rate, 48000.0);

    const float nyquistX = xOf (24000.0);
    const auto points = pointsOf (EQDisplay::curvePath (design, display->plotArea()));
    ASSERT_FALSE (points.empty());
    const auto last = points.back();
    EXPECT_LT (columnHz (static_cast<int> (last.x - plotX)), 24000.0);
    EXPECT_GE (columnHz (static_cast<int> (last.x - plotX) + 1), 24000.0);
    EXPECT_LE (last.x, nyquistX);

    // The gainless HC node above it sits at the last column's level.
    EXPECT_FLOAT_EQ (display->nodePosition (5, design, display->plotArea()).y, last.y);
    EXPECT_FLOAT_EQ (display->nodePosition (5, design, display->plotArea()).x, xOf (30000.0));

    // Right of the 24 kHz column (and clear of the HC dot at 30 kHz) only the scope and grid remain.
    const auto image = paint (*display);
    drawtest::writePng (image, "eq-display-1x.png");
    // The HC pill is the label's width plus 10, centred on the node.
    const float pillHalf =
        (mirrak::juce_adapter::textWidth (mirrak::juce_adapter::boldFont (10.0f), "HC") + 10.0f) / 2.0f;
    const int from = static_cast<int> (nyquistX) + 2, to = static_cast<int> (xOf (30000.0) - pillHalf) - 1;
    ASSERT_GT (to - from, 10);
    EXPECT_PIXEL (image, from + 2, 77, Theme::gridMajor.getARGB(), 0);
    EXPECT_PIXEL (image, from + 2, 59, Theme::gridMinor.getARGB(), 0);
    for (int x = from; x < to; ++x)
        for (int y = static_cast<int> (plotY); y < static_cast<int> (plotBottom); ++y)
        {
            const auto c = drawtest::pixel (image, x, y);
            if (c != Theme::scopeBg.getARGB() && c != Theme::gridMinor.getARGB()
                && c != Theme::gridMajor.getARGB())
                FAIL() << "curve ink at " << x << ", " << y << ": " << drawtest::hex (c);
        }

    // At 2x and above the whole width is drawn.
    set ("oversampleMode", 1.0f);
    processBlock();
    design = proc->eq.getPublishedSnapshot();
    ASSERT_EQ (design.rate, 96000.0);
    EXPECT_EQ (pointsOf (EQDisplay::curvePath (design, display->plotArea())).size(), 1093u);
}

TEST_F (EqDisplayTest, PickingIsStrictAndTheLowerIndexWinsATie)
{
    bypassAll();
    // M2 at 2500 Hz and 0 dB; presses straight below it, in normal and overlay mode.
    struct Case
    {
        bool overlay;
        float radius;
    };
    for (const auto& c : {Case{false, 30.0f}, Case{true, 18.0f}})
    {
        SCOPED_TRACE (c.overlay ? "overlay" : "normal");
        display->overlayMode = c.overlay;
        if (c.overlay)
            display->setSize (1144, 806);
        const auto area = display->plotArea();
        const juce::Point<float> m2 (xOf (2500.0, area.getX(), area.getWidth()),
                                     yOf (0.0, area.getY(), area.getHeight()));
        EXPECT_EQ (display->findNearestNode (m2.translated (0.0f, c.radius)), -1);
        EXPECT_EQ (display->findNearestNode (m2.translated (0.0f, c.radius - 0.01f)), 3);
        EXPECT_EQ (display->findNearestNode (m2.translated (c.radius, 0.0f)), -1);

        // A press exactly on the radius selects nothing and the drag that follows changes nothing.
        GestureLog log (*proc);
        const auto before = allValues();
        display->mouseDown (mouseAt (*display, m2.translated (0.0f, c.radius)));
        EXPECT_EQ (display->dragNode, -1);
        display->mouseDrag (mouseAt (*display, {100.0f, 10.0f}));
        display->mouseUp (mouseAt (*display, {100.0f, 10.0f}));
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (log.totalBegun(), 0);
    }

    // LOW and M1 at one frequency (a value both ranges store alike), +6 and -6 dB: the 0 dB row
    // between them is equally far from both.
    display->overlayMode = false;
    display->setSize (W, H);
    std::optional<float> shared;
    for (float f = 201.0f; f < 400.0f && !shared; f += 1.0f)
    {
        set ("lowFreq", f);
        set ("mid1Freq", f);
        if (exactlyEqual (value ("lowFreq"), value ("mid1Freq")))
            shared = f;
    }
    ASSERT_TRUE (shared.has_value());
    set ("lowGain", 6.0f);
    set ("mid1Gain", -6.0f);
    const float x = xOf (value ("lowFreq"));
    EXPECT_EQ (display->findNearestNode ({x + 3.0f, 77.0f}), 1);         // tie: LOW
    EXPECT_EQ (display->findNearestNode ({x + 3.0f, 77.0f + 0.01f}), 2); // nearer M1
    EXPECT_EQ (display->findNearestNode ({x + 3.0f, 77.0f - 0.01f}), 1); // nearer LOW
}

TEST_F (EqDisplayTest, DraggingSetsAbsoluteValuesInsideOneGesture)
{
    bypassAll();
    GestureLog log (*proc);
    const juce::Point<float> m1 (xOf (800.0), 77.0f);

    display->mouseDown (mouseAt (*display, m1.translated (5.0f, 5.0f)));
    ASSERT_EQ (display->dragNode, 2);
    EXPECT_EQ (log.begun["mid1Freq"], 1);
    EXPECT_EQ (log.begun["mid1Gain"], 1);
    EXPECT_EQ (log.ended["mid1Freq"], 0);

    // To the top edge at 2 kHz: the gain stops at its +18 dB limit, the frequency follows x.
    display->mouseDrag (mouseAt (*display, {xOf (2000.0), plotY}));
    EXPECT_FLOAT_EQ (value ("mid1Gain"), 18.0f);
    EXPECT_NEAR (value ("mid1Freq"), 2000.0f, 2000.0f * 1e-4f);
    // Drawn at +18 dB, below the top of the plot.
    EXPECT_FLOAT_EQ (display->nodePosition (2, proc->eq.getPublishedSnapshot(), display->plotArea()).y,
                     yOf (18.0));

    // A level inside the range, then past the left edge: the frequency stops at 200 Hz.
    display->mouseDrag (mouseAt (*display, {xOf (1000.0), yOf (-7.5)}));
    EXPECT_NEAR (value ("mid1Gain"), -7.5f, 0.051f);
    EXPECT_NEAR (value ("mid1Freq"), 1000.0f, 0.1f);
    display->mouseDrag (mouseAt (*display, {-40.0f, yOf (-30.0)}));
    EXPECT_NEAR (value ("mid1Freq"), 200.0f, 0.01f);
    EXPECT_FLOAT_EQ (value ("mid1Gain"), -18.0f);
    EXPECT_FLOAT_EQ (value ("mid1Q"), 1.0f); // Q is not touched

    EXPECT_EQ (log.begun["mid1Freq"], 1);
    EXPECT_EQ (log.begun["mid1Gain"], 1);
    display->mouseUp (mouseAt (*display, {0.0f, 0.0f}));
    EXPECT_EQ (log.ended["mid1Freq"], 1);
    EXPECT_EQ (log.ended["mid1Gain"], 1);
    EXPECT_EQ (log.totalBegun(), 2);
    EXPECT_EQ (display->dragNode, -1);

    // LC and HC follow only horizontally: a vertical drag leaves every value as it was.
    struct Cut
    {
        const char* freqId;
        double hz;
    };
    for (const auto& cut : {Cut{"lcFreq", 20.0}, Cut{"hcFreq", 20000.0}})
    {
        SCOPED_TRACE (cut.freqId);
        const auto before = allValues();
        display->mouseDown (mouseAt (*display, {xOf (cut.hz), 77.0f}));
        ASSERT_GE (display->dragNode, 0);
        display->mouseDrag (mouseAt (*display, {xOf (cut.hz), 20.0f}));
        display->mouseDrag (mouseAt (*display, {xOf (cut.hz), 140.0f}));
        display->mouseUp (mouseAt (*display, {xOf (cut.hz), 140.0f}));
        const auto after = allValues();
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 1e-4f)
                << proc->getParameters()[static_cast<int> (i)]->getName (32);
        EXPECT_NEAR (value (cut.freqId), cut.hz, cut.hz * 1e-4);
    }
}

TEST_F (EqDisplayTest, WheelStepsQByTheTimeBetweenEvents)
{
    bypassAll();
    juce::uint32 now = 1000;
    display->clock = [&now] { return now; };
    auto* q = param ("mid1Q");
    const juce::Point<float> m1 (xOf (800.0), 77.0f);

    struct Case
    {
        juce::uint32 dtMs;
        bool smooth;
        float deltaY;
        double factor; // step = 0.05 x factor x deltaY
    };
    const Case cases[] = {
        {20, false, 0.5f, 6.0},  {45, false, 0.5f, 4.0},   {100, false, 0.5f, 2.5}, {200, false, 0.5f, 1.5},
        {300, false, 0.5f, 1.0}, {300, false, -0.5f, 1.0}, {20, false, -0.5f, 6.0}, {10, true, 0.5f, 2.0},
        {100, true, 0.5f, 2.0},  {200, true, 0.5f, 1.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dtMs) + " ms" + (c.smooth ? " smooth" : "") + " deltaY "
                      + juce::String (c.deltaY));
        q->setValueNotifyingHost (0.5f);
        const float start = q->getValue();
        now += 5000; // a first, slow event
        display->mouseWheelMove (mouseAt (*display, m1), wheel (c.deltaY, c.smooth));
        const float afterFirst = q->getValue();
        EXPECT_NEAR (afterFirst - start, 0.05 * c.deltaY, 0.002);
        GestureLog log (*proc);
        now += c.dtMs;
        display->mouseWheelMove (mouseAt (*display, m1), wheel (c.deltaY, c.smooth));
        EXPECT_NEAR (q->getValue() - afterFirst, 0.05 * c.factor * c.deltaY, 0.002);
        EXPECT_EQ (log.begun["mid1Q"], 1);
        EXPECT_EQ (log.ended["mid1Q"], 1);
        EXPECT_EQ (display->lastWheelMs, now);
    }

    // A smooth burst never steps more than 0.1 x deltaY per event.
    q->setValueNotifyingHost (0.2f);
    for (int i = 0; i < 5; ++i)
    {
        const float before = q->getValue();
        now += 2;
        display->mouseWheelMove (mouseAt (*display, m1), wheel (0.4f, true));
        EXPECT_LE (q->getValue() - before, 0.1f * 0.4f + 0.002f);
    }
    // Clamped at the top of the range.
    q->setValueNotifyingHost (0.98f);
    now += 10;
    display->mouseWheelMove (mouseAt (*display, m1), wheel (1.0f, false));
    EXPECT_FLOAT_EQ (q->getValue(), 1.0f);

    // LOW and HI have no Q, and away from every node nothing happens.
    const auto before = allValues();
    GestureLog log (*proc);
    for (const auto at : {juce::Point<float> (xOf (100.0), 77.0f), juce::Point<float> (xOf (8000.0), 77.0f),
                          juce::Point<float> (xOf (400.0), 130.0f)})
    {
        now += 10;
        display->mouseWheelMove (mouseAt (*display, at), wheel (0.5f, false));
    }
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (log.totalBegun(), 0);
}

TEST_F (EqDisplayTest, EveryPictureShowsOneDesign)
{
    // A private equaliser that a second thread redesigns between two sets while pictures are
    // painted: every picture must equal the picture of one set.
    dsp::AnalogEQ eq;
    eq.prepare (48000.0);
    dsp::EqSettings a, b;
    a.bands[3] = {1000.0, 12.0, 1.0, 0, 0, 0, false};
    b.bands[3] = {1000.0, -12.0, 1.0, 0, 0, 0, false};
    b.bands[0] = {200.0, 0.0, 0.7071, 3, 0, 0, false}; // moves the gainless LC node too
    a.bands[1].freqHz = b.bands[1].freqHz = 20000.0;
    EQDisplay d (proc->apvts, eq);
    d.setSize (W, H);

    const auto pictureOf = [&] (const dsp::EqSettings& s)
    {
        eq.applySettings (s);
        eq.publishSnapshot();
        return paint (d);
    };
    const auto pictureA = pictureOf (a), pictureB = pictureOf (b);
    ASSERT_GT (drawtest::maxDifference (pictureA, pictureB), 100);

    std::atomic<bool> stop{false};
    std::thread writer (
        [&]
        {
            for (bool first = true; !stop.load(); first = !first)
            {
                eq.applySettings (first ? a : b);
                eq.publishSnapshot();
            }
        });
    int mixed = 0;
    for (int i = 0; i < 60; ++i)
    {
        juce::Image image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.fillAll (Theme::bgFill);
            d.paint (g);
        }
        if (drawtest::maxDifference (image, pictureA) != 0 && drawtest::maxDifference (image, pictureB) != 0)
            ++mixed;
        // Picking takes one set per call as well; both sets put M1 far from this point.
        EXPECT_EQ (d.findNearestNode ({xOf (5000.0), 20.0f}), -1);
    }
    stop = true;
    writer.join();
    EXPECT_EQ (mixed, 0);
}

TEST_F (EqDisplayTest, OverlayDrawsDashedLevelsAndTakesHitsOnlyNearNodes)
{
    bypassAll();
    display->overlayMode = true;
    display->setSize (1144, 800); // 12 dB = 200 px
    const auto image =
        drawtest::render (1144, 800, juce::Colours::black, [&] (juce::Graphics& g) { display->paint (g); });
    drawtest::writePng (image, "eq-display-overlay.png");

    // -12 dB at y 600: 4 px dashes every 8 px in 22ffffff over black; the label right-aligned in
    // its box (1080, 588, 62, 11).
    for (int x = 0; x < 64; x += 8)
    {
        EXPECT_PIXEL (image, x, 600, 0xff222222, 1);
        EXPECT_PIXEL (image, x + 3, 600, 0xff222222, 1);
        EXPECT_PIXEL (image, x + 4, 600, 0xff000000, 0);
    }
    const auto label =
        drawtest::inkBounds (image.getClippedImage ({1080, 588, 62, 11}), juce::Colours::black, 30);
    ASSERT_FALSE (label.isEmpty());
    EXPECT_NEAR (label.getRight(), 62, 3);
    const float labelWidth =
        mirrak::juce_adapter::textWidth (mirrak::juce_adapter::boldFont (9.0f), "-12 dB EQ");
    EXPECT_NEAR (static_cast<float> (label.getWidth()), labelWidth, 3.0f);
    // The flat curve on the 0 dB row, with no fill; no frequency labels at the bottom.
    EXPECT_GT (image.getPixelAt (300, 400).getGreen(), 150);
    EXPECT_PIXEL (image, 300, 300, 0xff000000, 0);
    EXPECT_TRUE (
        drawtest::inkBounds (image.getClippedImage ({100, 790, 900, 10}), juce::Colours::black, 0).isEmpty());

    // Hits only within 18 px of a node (M1 at 800 Hz on the 0 dB row).
    const int x = static_cast<int> (std::lround (xOf (800.0, 0.0f, 1144.0f)));
    EXPECT_TRUE (display->hitTest (x, 400 + 17));
    EXPECT_FALSE (display->hitTest (x, 400 + 18));
    EXPECT_FALSE (display->hitTest (x, 600));
    display->overlayMode = false;
    EXPECT_TRUE (display->hitTest (x, 600));
}

TEST_F (EqDisplayTest, TimerAndPostedRepaints)
{
    EXPECT_EQ (display->getTimerInterval(), 50); // 20 Hz
    // A change posted from another thread reaches a display destroyed meanwhile: nothing happens.
    std::thread other ([this] { param ("mid1Gain")->setValueNotifyingHost (0.7f); });
    other.join();
    display.reset();
    deliverPostedCalls();
    // The ten listener registrations are gone: a further change posts nothing that could reach it.
    param ("lowGain")->setValueNotifyingHost (0.3f);
    deliverPostedCalls();
}

// Over the analyser the curve and the nodes come from a kept image while they hold still: the
// picture still follows a node's parameter (before the design is republished), a new design and
// the analyser beneath, within 2 per channel of a display drawing them for the first time, at the
// canvas's scales.
TEST_F (EqDisplayTest, KeptCurveAndNodesFollowEveryChange)
{
    mirrak::juce_adapter::SpectrumRenderer renderer (proc->inputRing, proc->outputRing,
                                                     [this] { return proc->sampleRate.load(); });
    drawtest::Xorshift random{0x9e3779b97f4a7c15ull};
    const auto feedNoise = [&]
    {
        std::vector<float> noise (1600);
        for (auto& x : noise)
            x = static_cast<float> (static_cast<double> (random.next() >> 11) * 0x1.0p-53 - 0.5) * 0.3f;
        const float* channels[] = {noise.data()};
        proc->outputRing.push (channels, 1, 1600);
        renderer.update (1.0f / 30.0f);
    };
    const auto make = [&]
    {
        auto d = std::make_unique<EQDisplay> (proc->apvts, proc->eq);
        d->renderer = &renderer;
        d->paintBackdrop = [] (juce::Graphics& g) { g.fillAll (Theme::editorTop); };
        d->setSize (W, H);
        return d;
    };
    for (const float scale : {0.9f, 1.5f})
    {
        SCOPED_TRACE (scale);
        const auto onDevice = [scale] (EQDisplay& d)
        {
            juce::Image image (juce::Image::ARGB, static_cast<int> (W * scale) + 2,
                               static_cast<int> (H * scale) + 2, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale).translated (0.4f, 0.3f));
            g.reduceClipRegion (d.getLocalBounds()); // as the component's own paint is clipped
            d.paint (g);
            return image;
        };
        auto kept = make();
        const auto expectAsFresh = [&]
        {
            auto fresh = make();
            const auto picture = onDevice (*kept);
            EXPECT_LE (drawtest::maxDifference (picture, onDevice (*fresh)), 2);
            return picture;
        };
        for (int frame = 0; frame < 3; ++frame)
        {
            feedNoise();
            expectAsFresh();
        }
        // A node's gain moves it before the design it gives is published; then the design follows.
        const auto before = onDevice (*kept);
        set ("mid1Gain", 9.0f);
        feedNoise();
        const auto moved = expectAsFresh();
        EXPECT_GT (drawtest::maxDifference (moved, before), 40);
        feedNoise();
        expectAsFresh();
        processBlock();
        feedNoise();
        expectAsFresh();
        feedNoise();
        expectAsFresh();
        set ("mid1Gain", 0.0f);
        processBlock();
    }
}

} // namespace eq_display_test
