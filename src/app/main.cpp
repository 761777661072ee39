// Veltrine: a local PDF print inspector.
#include <veltrine/app/application.hpp>
#include <veltrine/app/startup.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    auto configuration = veltrine::app::build_configuration_on_own_thread();
    if (!configuration) {
        std::fprintf(stderr, "Veltrine cannot start: %s\n", configuration.error().c_str());
        return veltrine::app::configuration_failure_status;
    }
    return veltrine::app::run_application(veltrine::app::assemble_application(*configuration),
                                          *configuration,
                                          std::vector<std::string>(argv, argv + argc));
}
