#pragma once

namespace zt
{
/** Hands the framework's window code any X events that the X library has already taken off the
    server's connection but nobody has handled yet.

    The framework waits for window events by watching the connection's socket. Any call that waits
    for the server's answer (building an editor makes many) reads whatever events have arrived with
    that answer into the library's own queue, where the socket no longer shows them: they then wait
    for the next event to arrive. A window manager's resize that lands while the message thread is
    busy goes unanswered until the pointer moves; keys typed after a field takes the focus wait the
    same way. The editor calls this on every frame; it costs a look at a counter when nothing waits,
    and does nothing where windows are not X11's. */
void deliverQueuedWindowEvents();
} // namespace zt
