#include "ghostscript/ghostscript_arguments.hpp"

namespace veltrine::separations {

std::vector<std::string> ghostscript_arguments(const std::string& program,
                                               const GhostscriptRender& render) {
    const bool run = render.last_page != 0;
    std::vector<std::string> arguments = {
        program,
        "-dSAFER",
        "-dBATCH",
        "-dNOPAUSE",
        "-dNOPROMPT",
        // Every colorant on its own plate, spots included, in one file. The
        // device seeks between the plates as it writes them, so its output
        // must be a file: through a pipe it is cut short without an error.
        "-sDEVICE=psdcmyk",
        std::string("-sOutputFile=") + (run ? render.output_pattern : image_file),
        // Overprinted inks stay on the plates beneath, as on press.
        "-dOverprint=/enable",
        "-dNOINTERPOLATE",
        // As a printer would: annotations only when flagged to print.
        "-dPrinted",
        // The bleed is rendered too: its ink lands on the sheet.
        render.bleed_box ? "-dUseBleedBox" : "-dUseCropBox",
        "-r" + std::to_string(render.resolution),
        "-dFirstPage=" + std::to_string(render.page),
        "-dLastPage=" + std::to_string(run ? render.last_page : render.page),
    };
    if (run) {
        // A page that fails would otherwise be left out, and every image
        // after it would be taken for the page before.
        arguments.emplace_back("-dPDFSTOPONERROR");
    } else {
        arguments.insert(arguments.begin() + 1, "-q");
    }
    if (render.downscale > 1) {
        arguments.push_back("-dDownScaleFactor=" + std::to_string(render.downscale));
    }
    if (render.with_profile) {
        // As output profile alone it would convert DeviceCMYK again; as the
        // default CMYK profile too, CMYK numbers reach the plates unchanged.
        const std::string profile = run ? run_profile_file : profile_file;
        arguments.push_back("-sOutputICCProfile=" + profile);
        arguments.push_back("-sDefaultCMYKProfile=" + profile);
    }
    arguments.push_back(rendered_file);
    return arguments;
}

} // namespace veltrine::separations
