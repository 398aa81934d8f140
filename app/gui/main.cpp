// Quorvane: the desktop catalogue browser.

#include "DesktopProgram.h"

int main(int argc, char* argv[]) {
    return QuorvaneGui::runDesktopProgram(argc, argv);
}
