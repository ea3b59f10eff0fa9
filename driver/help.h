// superq's command line: its usage line and what --help prints after it.
// The program and its tests read them from here.
#pragma once

namespace superq {

inline constexpr const char* usage = "usage: superq [-h | --help]";

inline constexpr const char* help =
    "\n"
    "Renders the 60-frame superquadric animation in the working directory.  For\n"
    "each frame it writes the Polyray scene superq.pi, runs \"polyray superq.pi\",\n"
    "which renders it into out.tga, and \"ren out.tga outNNN.tga\"; after the last\n"
    "frame it runs \"dta out*.tga\", which assembles the images into out.gif.\n"
    "\n"
    "polyray, ren and dta are found on PATH.  make run builds the project's\n"
    "stand-ins for them in build/platform/polyray/, build/platform/ren/ and\n"
    "build/platform/dta/, and runs superq in run/ with those first on PATH.\n"
    "\n"
    "A command that fails is reported and the run goes on, ending with status 1.\n"
    "A program that cannot be found, or Ctrl-C, ends the run at once.\n";

}  // namespace superq
