// The program entry of Virandole Lumen: creates the exercise window, the kernel, the main window
// and the exercise menu in that order, runs the start-up sequence (user, settings, language,
// tool-window layout, MIDI output, the exercise menu), the event loop, and the shutdown in the
// reverse order.
//
// Options:
//   --screenshot FILE    save a picture of the main window once the menu shows, then quit
//   --test-script FILE   run scripted input (ui/test_driver.h) and quit at its end
//   --test-log FILE      where the scripted input writes what it observed
//   FILE.kel / FILE.tut  a setup or course file taken over at start-up
#pragma once

#include <QStringList>

namespace vl {

int RunProgram(int argc, char** argv);

}  // namespace vl
