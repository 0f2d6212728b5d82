// Text lookups through the registered text source.
#include "data/TextSource.h"
#include "data/entry.h"

namespace entry {

namespace {
// Held but not owned: whoever registers a source must clear it before that source dies, or
// getString would call a dead object.
TextSource* s_textSource = nullptr;
}

void setTextSource(TextSource* source) { s_textSource = source; }

TextSource* getTextSource() { return s_textSource; }

std::string getString(int id) { return s_textSource ? s_textSource->getClientString(id) : ""; }

std::string getString(Obj* value) { return s_textSource ? s_textSource->getServerString(value) : ""; }

}  // namespace entry
