// The services tests' private writable folder: made once per program and set before the settings store is first
// read; removed at exit. Main thread only.
#pragma once

#include <string>

namespace servicestest {

std::string writableFolder();

}  // namespace servicestest
