#pragma once

namespace brimlark {

// What the views need of the process before their first item is made and
// described: our accessible interfaces (EnabledStateAccessibility.h) and the
// watch on presses that InputOrigin reads, since the key that opens the first
// menu is one to know about. Installed once per process by the engine's
// set-up, BrimlarkApp::prepareEngine, which the program, the demo, the
// benchmarks and every test harness that makes an engine go through; nothing
// else installs them.
void installViewHooks();

} // namespace brimlark
