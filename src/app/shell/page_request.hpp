// How the page's requests on its own origin are routed: the page's files,
// and the IPC bridge under "/ipc/". Free of any toolkit, so it can be tested
// on its own.
#pragma once

#include <string>
#include <string_view>

namespace veltrine::shell {

struct PageRoute {
    enum class Kind {
        asset,      // `target` is the asset's path below the asset root
        ipc,        // `target` is the command name
        not_found,  // no such file on this origin
        wrong_host, // not the page's own origin
    };
    Kind kind = Kind::not_found;
    std::string target;
};

// Routes an address of the page's scheme, such as
// "veltrine://localhost/assets/index.js?x=1" or
// "veltrine://localhost/ipc/inspect_pdf". Assets are "/index.html",
// "/app-icon.svg" and the files under "/assets/"; "/" is the index.
PageRoute route_page_request(std::string_view uri);

// The content type of an asset, by its extension.
std::string_view asset_content_type(std::string_view path);

} // namespace veltrine::shell
