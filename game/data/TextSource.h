// Where entry::getString finds its texts: the central manager registers itself while it lives, so the data
// helpers need nothing above them. Main thread only.
#pragma once

#include <string>

class Obj;

class TextSource {
public:
    virtual ~TextSource() = default;
    // "" when the id is out of range or the table is absent.
    virtual std::string getClientString(int id) const = 0;
    // A text the server sent, in the current language.
    virtual std::string getServerString(Obj* value) const = 0;
};
