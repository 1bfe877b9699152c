#pragma once

#include <string>

// varnex-calc's --help: what it does, each option (the methods and settings as the catalogue has
// them), and its exit statuses.
const std::string &usageText();
