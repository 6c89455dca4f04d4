#include "editor/VerticalPair.h"

VerticalPair::VerticalPair() = default;

VerticalPair::~VerticalPair() = default;

void VerticalPair::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (top == nullptr)
    {
        if (bottom != nullptr)
            bottom->setBounds (0, 0, w, h);
        return;
    }
    const int half = h / 2;
    top->setBounds (0, 0, w, half);
    if (bottom != nullptr)
        bottom->setBounds (0, half, w, h - half);
}
