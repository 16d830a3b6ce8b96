/*
 * Hands the arguments to the command-line runner and returns its result as exit code.
 */
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    return hr::RunCommandLine(argc, argv);
}
