// Cycle keys on a real X server (run under Xvfb by key-menu.sh): mouse and key input injected
// through XTest reach the key as they would from a user. A right click and a Control click open
// the choice menu with the current choice ticked and do not step; Escape or a click outside
// changes nothing; choosing an item writes it inside one change gesture; with menuOnClick a plain
// click opens the menu; otherwise a plain click steps.

#include "tests/editor/KeyTestSupport.h"

#include "editor/CycleButton.h"
#include "engine/CorvaneProcessor.h"

#include "tests/mirrak/DrawingHarness.h"
#include "tests/support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace
{
/** Runs the message loop (X events included) until done() holds or the time is up. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        testsupport::dispatchPendingMessages (200);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** Input through the XTest extension on a connection of its own. */
struct XInput
{
    Display* display = XOpenDisplay (nullptr);

    ~XInput()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void moveTo (juce::Point<int> p)
    {
        XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
        XSync (display, False);
    }
    void click (juce::Point<int> p, unsigned int button)
    {
        moveTo (p);
        pumpFor (50);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XSync (display, False);
        pumpFor (30);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XSync (display, False);
    }
    void key (KeySym sym, bool press)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), press ? True : False, CurrentTime);
        XSync (display, False);
    }
};

/** The window: an opaque grey area. */
struct Host : juce::Component
{
    Host()
        : juce::Component ("key host")
    {
        setOpaque (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff394247)); }
};

/** The processor (not prepared: only its parameter tree is used), one window holding a cycle key
    for "lcSlope" at 130 x 32, and XTest input. */
struct KeyMenuTest : ::testing::Test
{
    static inline std::unique_ptr<CorvaneProcessor> proc;
    std::unique_ptr<juce::Component> host;
    std::unique_ptr<CycleButton> widget;
    XInput input;

    static void SetUpTestSuite() { proc = std::make_unique<CorvaneProcessor>(); }
    static void TearDownTestSuite() { proc.reset(); }

    void SetUp() override
    {
        ASSERT_NE (input.display, nullptr) << "no X display";
        host = std::make_unique<Host>();
        host->setBounds (100, 100, 400, 300);
        widget = std::make_unique<CycleButton> (proc->apvts, "lcSlope", "SLOPE");
        widget->setBounds (20, 20, 130, 32);
        host->addAndMakeVisible (*widget);
        host->addToDesktop (0);
        host->setVisible (true);
        host->toFront (true);
        ASSERT_TRUE (pumpUntil ([&] { return host->isShowing() && host->getPeer() != nullptr; }));
        pumpFor (300); // let the window map and paint
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpFor (100);
        widget.reset();
        host.reset();
        pumpFor (50);
    }

    juce::AudioParameterChoice& slope()
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (proc->apvts.getParameter ("lcSlope"));
    }

    void setSlope (int index)
    {
        slope().beginChangeGesture();
        slope().setValueNotifyingHost (slope().convertTo0to1 (static_cast<float> (index)));
        slope().endChangeGesture();
        pumpFor (30);
    }

    juce::Point<int> keyCentre() const { return widget->key.getScreenBounds().getCentre(); }

    /** The open menu window: a desktop component other than the host. */
    static juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() != "key host"
                                                    && c->isVisible() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    /** The menu's item rows, top to bottom. */
    static std::vector<juce::Component*> rows (juce::Component& menu)
    {
        std::vector<juce::Component*> out;
        for (auto* c : menu.getChildren())
            if (c->isVisible() && c->getHeight() > 4)
                out.push_back (c);
        std::sort (out.begin(), out.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return out;
    }

    /** Whether the row draws ink (a tick) in its icon area at the left: the square of side
        (h - 2) / 1.3 after an inset of 1 + min (5, w / 20). */
    static bool ticked (juce::Component& row)
    {
        const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        const int inset = 1 + std::min (5, row.getWidth() / 20);
        const int side = juce::roundToInt (static_cast<float> (row.getHeight() - 2) / 1.3f);
        const auto background = image.getPixelAt (row.getWidth() - 2, 1);
        for (int y = 1; y < row.getHeight() - 1; ++y)
            for (int x = inset; x < inset + side; ++x)
                if (colourDistance (image.getPixelAt (x, y).getARGB(), background.getARGB()) > 60)
                    return true;
        return false;
    }

    void expectMenuWithTick (int current)
    {
        ASSERT_TRUE (pumpUntil ([] { return openMenu() != nullptr; })) << "no menu opened";
        pumpFor (100);
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        const auto items = rows (*menu);
        ASSERT_EQ (items.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (ticked (*items[static_cast<std::size_t> (i)]), i == current) << "row " << i;
    }

    static bool menuClosed() { return openMenu() == nullptr; }

    /** Points at the open menu's first row, lets it highlight, and clicks it. */
    void chooseFirstRow()
    {
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        const auto target = rows (*menu)[0]->getScreenBounds().getCentre();
        input.moveTo (target);
        pumpFor (150);
        input.click (target, 1);
    }
};
} // namespace

TEST_F (KeyMenuTest, RightClickOpensTheMenuWithTheCurrentChoiceTickedAndEscapeChangesNothing)
{
    setSlope (2);
    GestureLog log (slope());
    input.click (keyCentre(), 3);
    expectMenuWithTick (2);
    if (auto* menu = openMenu())
        drawtest::writePng (menu->createComponentSnapshot (menu->getLocalBounds()), "key-menu.png");
    EXPECT_EQ (slope().getIndex(), 2); // no step

    input.key (XK_Escape, true);
    input.key (XK_Escape, false);
    EXPECT_TRUE (pumpUntil (menuClosed)) << "Escape did not close the menu";
    pumpFor (100);
    EXPECT_EQ (slope().getIndex(), 2);
    EXPECT_TRUE (log.wroteInGestures (0));
    EXPECT_EQ (widget->key.getButtonText(), "-18 dB/oct");
}

TEST_F (KeyMenuTest, ChoosingAnItemWritesItInsideOneGesture)
{
    setSlope (2);
    GestureLog log (slope());
    input.click (keyCentre(), 3);
    expectMenuWithTick (2);
    ASSERT_NO_FATAL_FAILURE (chooseFirstRow());
    ASSERT_TRUE (pumpUntil ([&] { return slope().getIndex() == 0; })) << "the choice was not written";
    EXPECT_TRUE (pumpUntil (menuClosed));
    EXPECT_TRUE (log.wroteInGestures (1));
    EXPECT_EQ (widget->key.getButtonText(), "-6 dB/oct");
}

TEST_F (KeyMenuTest, ControlClickOpensTheMenuAndAClickOutsideChangesNothing)
{
    setSlope (1);
    GestureLog log (slope());
    input.key (XK_Control_L, true);
    pumpFor (50);
    input.click (keyCentre(), 1);
    input.key (XK_Control_L, false);
    expectMenuWithTick (1);
    EXPECT_EQ (slope().getIndex(), 1);

    input.click (host->getScreenBounds().getBottomRight() - juce::Point<int> (20, 20), 1);
    EXPECT_TRUE (pumpUntil (menuClosed)) << "a click outside did not close the menu";
    pumpFor (100);
    EXPECT_EQ (slope().getIndex(), 1);
    EXPECT_TRUE (log.wroteInGestures (0));
}

TEST_F (KeyMenuTest, PlainClickStepsUnlessMenuOnClickIsSet)
{
    setSlope (3);
    {
        GestureLog log (slope());
        input.click (keyCentre(), 1);
        ASSERT_TRUE (pumpUntil ([&] { return slope().getIndex() == 0; }))
            << "the plain click did not wrap to 0";
        pumpFor (200);
        EXPECT_TRUE (menuClosed());
        EXPECT_TRUE (log.wroteInGestures (1));
    }

    // menuOnClick: the plain click opens the menu; the current choice chosen again is written
    // again, inside a gesture.
    widget->menuOnClick = true;
    GestureLog log (slope());
    input.click (keyCentre(), 1);
    expectMenuWithTick (0);
    EXPECT_EQ (slope().getIndex(), 0);
    ASSERT_NO_FATAL_FAILURE (chooseFirstRow());
    ASSERT_TRUE (pumpUntil ([&] { return !log.writes.empty(); })) << "the choice was not written";
    EXPECT_TRUE (pumpUntil (menuClosed));
    EXPECT_TRUE (log.wroteInGestures (1));
    EXPECT_EQ (slope().getIndex(), 0);
}

TEST_F (KeyMenuTest, WidgetDestroyedWithTheMenuOpenIgnoresTheResult)
{
    setSlope (1);
    GestureLog log (slope());
    input.click (keyCentre(), 3);
    expectMenuWithTick (1);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    const auto target = rows (*menu)[0]->getScreenBounds().getCentre();
    widget.reset(); // the menu's target goes with it, before the user picks an item
    input.moveTo (target);
    pumpFor (100);
    input.click (target, 1);
    EXPECT_TRUE (pumpUntil (menuClosed)) << "the menu outlived its key";
    pumpFor (100);
    EXPECT_EQ (slope().getIndex(), 1);
    EXPECT_TRUE (log.wroteInGestures (0));
}

int main (int argc, char** argv)
{
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    // The framework looks these atoms up without creating them; a fresh X server without a window
    // manager lacks them, and setting a window property with atom 0 is a fatal X error.
    if (Display* d = XOpenDisplay (nullptr))
    {
        for (const char* name :
             {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
            XInternAtom (d, name, False);
        XSync (d, False);
        XCloseDisplay (d);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
