// Text lookups that forward to the central manager.
#include "data/entry.h"
#include "net/SuperManager.h"

namespace entry {

std::string getString(int id) {
    SuperManager* manager = SuperManager::getInstance();
    return manager ? manager->getClientString(id) : "";
}

std::string getString(Obj* value) {
    SuperManager* manager = SuperManager::getInstance();
    return manager ? manager->getServerString(value) : "";
}

}  // namespace entry
