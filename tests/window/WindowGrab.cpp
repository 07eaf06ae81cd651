// What an X window shows, as the X server holds it: window_grab WINDOW OUT.ppm writes the
// window's pixels as a binary PPM (P6). The window tests read it to see where the picture lies
// in a window and what is beside it. Exits 1 with a line when the window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The shift that brings a colour mask's lowest bit to bit 0, and the mask's width.
void maskShape(unsigned long mask, int* shift, int* bits)
{
    *shift = 0;
    *bits = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++*shift;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        ++*bits;
    }
}

unsigned char channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    int bits = 0;
    maskShape(mask, &shift, &bits);
    if (bits == 0) {
        return 0;
    }
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<unsigned char>(value * 255 / ((1ul << bits) - 1));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_grab WINDOW OUT.ppm\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_grab: no X display\n");
        return 1;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.visual == nullptr) {
        std::fprintf(stderr, "window_grab: no window %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "window_grab: cannot read window %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    const Visual* visual = attributes.visual;
    std::vector<unsigned char> rgb(static_cast<size_t>(image->width) * image->height * 3);
    size_t at = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = channel(pixel, visual->red_mask);
            rgb[at++] = channel(pixel, visual->green_mask);
            rgb[at++] = channel(pixel, visual->blue_mask);
        }
    }
    FILE* out = std::fopen(argv[2], "wb");
    bool written = out != nullptr;
    if (written) {
        std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
        written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
        written = std::fclose(out) == 0 && written;
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!written) {
        std::fprintf(stderr, "window_grab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
