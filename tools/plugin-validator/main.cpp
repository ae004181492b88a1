// vesk-validate <library>: loads a plug-in library as a host does and runs every check at its
// strictest setting, ending with "N passed, N failed". Exit status 1 when any check failed.
#include "Checks.h"

#include "Session.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (const int status = Validator::ServeRepeatRender(argc, argv); status >= 0)
        return status;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk-validate <library>\n");
        return 2;
    }
    PluginHost::Session session;
    std::string error;
    if (!session.Load(argv[1], error)) {
        std::fprintf(stderr, "vesk-validate: %s\n", error.c_str());
        return 2;
    }
    Validator::Context context;
    context.library = argv[1];
    context.entry = session.GetEntry();
    return Validator::RunChecks(context, stdout) == 0 ? 0 : 1;
}
