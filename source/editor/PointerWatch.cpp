#include "PointerWatch.h"

#include <utility>

namespace zt
{
PointerWatch::PointerWatch (juce::Component& c, PointerOnScreen where)
    : content (c)
{
    setPointerSource (std::move (where));
}

void PointerWatch::setPointerSource (PointerOnScreen where)
{
    pointerOnScreen = where != nullptr ? std::move (where) : PointerOnScreen { [] { return juce::Desktop::getMousePosition().toFloat(); } };
}

bool PointerWatch::check()
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.getComponentUnderMouse();
    if (under == nullptr || ! (under == &content || content.isParentOf (under)))
        return false;

    // A drag outside the window is the framework's own business: it ends with the button.
    if (source.isDragging() || source.getCurrentModifiers().isAnyMouseButtonDown())
        return false;

    auto* peer = content.getPeer();
    if (peer == nullptr)
        return false;

    // Asked only now, as it costs a round trip to the display server.
    const auto inWindow = peer->globalToLocal (pointerOnScreen());
    if (peer->getComponent().getLocalBounds().toFloat().contains (inWindow))
        return false;

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, source.getCurrentModifiers(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    return true;
}
} // namespace zt
