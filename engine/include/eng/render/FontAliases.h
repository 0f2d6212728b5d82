// Which font file draws a font name: a file found through FileUtils, else the alias table (a JSON object of
// name -> font file, loaded at start-up), else the default font. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {

class FontAliases {
public:
    static FontAliases* getInstance();

    // Adds the aliases of a JSON file; false (and nothing added) when it is missing or not an object of strings.
    bool loadFile(const std::string& path);
    void setAlias(const std::string& name, const std::string& fontFile);
    void clear();

    void setDefaultFont(const std::string& fontFile) { _defaultFont = fontFile; }
    const std::string& getDefaultFont() const { return _defaultFont; }

    // An existing font file for `name`; the default font for unknown names or aliases whose file is missing.
    // A file once found is kept until the search settings or the aliases change, so that labels made during
    // play do not look on disk again.
    std::string resolve(const std::string& name) const;

private:
    // The font file for `name` (directly or through its alias); "" when neither is there.
    std::string find(const std::string& name) const;
    FontAliases();
    std::unordered_map<std::string, std::string> _aliases;
    std::string _defaultFont;
    mutable std::unordered_map<std::string, std::string> _found;  // name -> file, while the search settings hold
    mutable uint64_t _foundAt = 0;
};

}  // namespace eng
