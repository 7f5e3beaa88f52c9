/*
 * Declares the library's internal setter for the project version.
 */
#pragma once
#include "velkor/version.h"

namespace velkor::detail {

void set_project_version(const Version& version);

} // namespace velkor::detail
