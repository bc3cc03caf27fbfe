#pragma once

#include <string_view>

namespace platform {

// Whether a link that asks for a new window may be handed to the user's browser: http and https
// only, so that no other scheme handler is started from the page.
bool OpensInBrowser(std::string_view uri);

}  // namespace platform
