#include "app/program_main.h"
#include "ui/shell/gui_app.h"

// The program: with windows when a display opens, else headless.
int main(int argc, char** argv) {
  return korvane::ProgramMain(argc, argv, korvane::RunGui);
}
