#include "app/CommandLine.h"

namespace hr {
int RunCommandLine(int, char**) { return 0; }
}  // namespace hr
