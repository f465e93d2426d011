// The program entry of Virandole Lumen (the start-up and shutdown are in ui/program.cpp).
#include "ui/program.h"

int main(int argc, char** argv) {
    return vl::RunProgram(argc, argv);
}
