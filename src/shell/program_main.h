#pragma once
// The program zephra-shell as a function, so the tests can start it in a process of their own.

namespace zephra::shell {

// Parses the command line ("--demo [DIR]", "--help"), sets the process up (program kind,
// prompts, fonts, components) and runs the shell until it shuts down.
int ProgramMain(int argc, char** argv);
// Registers the components the shell creates by ProgID: the host stand-in where no other host
// is registered, the picture components and the monitors of this build.
void RegisterShellProgramComponents();

}  // namespace zephra::shell
