// Stack & Serve: the executable's entry point.
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"

// Exits with 2 on a bad command line, 0 after help, otherwise with RunGame's result.
int main(int argc, char** argv) {
    // Skips argv[0], the program's name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(arguments);
    // Must precede the dereferences below, since a failed parse leaves options empty.
    if (!parsed.options) {
        std::cerr << "stackserve: " << parsed.error << "\n" << app::Usage();
        return 2;
    }
    if (parsed.options->help) {
        std::cout << app::Usage();
        return 0;
    }
    return app::RunGame(*parsed.options);
}
