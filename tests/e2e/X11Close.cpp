// Test helper: closes a top-level window the way a window manager does, by sending it a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
//   x11_close --intern          creates the WM_DELETE_WINDOW atom (before the application starts)
//   x11_close --wait NAME SECS  waits until a window titled NAME exists
//   x11_close NAME              sends the close message to every window titled NAME
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A window can vanish between the search and the message: ignore such protocol errors.
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

void findWindows (Display* d, Window w, const std::string& name, std::vector<Window>& out)
{
    // The title may be a STRING or a UTF8_STRING property: compare its raw bytes.
    XTextProperty prop{};
    if (XGetWMName (d, w, &prop) && prop.value != nullptr)
    {
        if (name == std::string ((const char*)prop.value, prop.nitems))
            out.push_back (w);
        XFree (prop.value);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &n))
    {
        for (unsigned int i = 0; i < n; ++i)
            findWindows (d, children[i], name, out);
        if (children != nullptr)
            XFree (children);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        std::fprintf (stderr, "x11_close: cannot open display\n");
        return 2;
    }
    XSetErrorHandler (ignoreErrors);
    const Atom protocols = XInternAtom (d, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (d, "WM_DELETE_WINDOW", False);

    int rc = 0;
    if (argc >= 2 && std::strcmp (argv[1], "--intern") == 0)
    {
        XSync (d, False);
    }
    else if (argc >= 4 && std::strcmp (argv[1], "--wait") == 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[3]));
        rc = 1;
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::vector<Window> found;
            findWindows (d, DefaultRootWindow (d), argv[2], found);
            if (!found.empty())
            {
                rc = 0;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    else if (argc >= 2)
    {
        std::vector<Window> found;
        findWindows (d, DefaultRootWindow (d), argv[1], found);
        for (auto w : found)
        {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)deleteWindow;
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent (d, w, False, NoEventMask, &e);
        }
        XSync (d, False);
        rc = found.empty() ? 1 : 0;
    }
    else
    {
        rc = 2;
    }
    XCloseDisplay (d);
    return rc;
}
