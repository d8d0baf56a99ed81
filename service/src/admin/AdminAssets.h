#pragma once

#include <string>

namespace fishchart::service::admin::assets {

const std::string &css();
// Turns a click on the base map into the position fields (linear in both axes, as the chart is).
const std::string &mapScript();

} // namespace fishchart::service::admin::assets
