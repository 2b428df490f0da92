// zephra-shell: the operator's program.

#include <QApplication>

#include "shell/program_main.h"

int main(int argc, char** argv) { return zephra::shell::ProgramMain(argc, argv); }
