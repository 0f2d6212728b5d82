// brkdata: compiles the readable texts-and-tuning JSON into the scrambled "BRKDATA" file the game loads,
// and dumps a BRKDATA back to JSON. In the source, a "text" entry may be written as a JSON object or array;
// it is stored as its compact JSON text (the tuning document is text 0), and a dump shows it as a value again.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

constexpr int kKeyLength = 16;

int usage() {
    std::fprintf(stderr,
                 "usage: brkdata <source.json> <BRKDATA>      compile\n"
                 "       brkdata --dump <BRKDATA> [out.json]  decompile (to stdout without out.json)\n");
    return 2;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "brkdata: %s\n", message.c_str());
    return false;
}

// The shape the game's loader relies on; anything else is an authoring mistake caught here.
bool checkShape(Obj* root) {
    if (!root->is(Obj::Map)) return fail("the top level must be an object");
    Obj* order = root->at("order");
    if (!order || !order->is(Obj::Array) || order->size() == 0) return fail("\"order\" must list the languages");
    for (const char* key : {"text", "attrs", "name"}) {
        Obj* list = root->at(key);
        if (!list || !list->is(Obj::Array)) return fail(std::string("\"") + key + "\" must be an array");
    }
    for (int i = 0; i < order->size(); ++i) {
        const std::string& language = order->getStringRef(i);
        Obj* texts = root->at(language);
        if (language.empty() || !texts || !texts->is(Obj::Array))
            return fail("language \"" + language + "\" in \"order\" has no array of texts");
        for (int j = 0; j < texts->size(); ++j)
            if (!texts->at(j)->is(Obj::String))
                return fail("text " + std::to_string(j) + " of \"" + language + "\" is not a string");
    }
    return true;
}

// Text entries written as JSON values become their compact JSON text.
void textsToStrings(Obj* texts) {
    Obj::List& list = texts->getArray();
    for (Obj*& entry : list) {
        if (!entry->is(Obj::Map) && !entry->is(Obj::Array)) continue;
        Obj* text = new Obj(entry->toString());
        entry->release();
        entry = text;
    }
}

// The reverse for a dump: a text that holds a JSON object or array is shown as that value.
void stringsToTexts(Obj* texts) {
    Obj::List& list = texts->getArray();
    for (Obj*& entry : list) {
        const std::string& text = entry->getStringRef();
        if (text.empty() || (text[0] != '{' && text[0] != '[')) continue;
        Obj* value = new Obj();
        value->loadFrom(text.data(), static_cast<int>(text.size()));
        if (value->size() == 0 && text.size() > 2) {
            value->release();
            continue;
        }
        entry->release();
        entry = value;
    }
}

bool compile(const std::string& sourcePath, const std::string& outPath) {
    std::string source = eng::FileUtils::getInstance()->getStringFromFile(absolute(sourcePath));
    if (source.empty()) return fail("cannot read " + sourcePath);
    rapidjson::Document document;
    document.Parse(source.c_str());
    if (document.HasParseError())
        return fail(sourcePath + ": " + rapidjson::GetParseError_En(document.GetParseError()) + " at byte " +
                    std::to_string(document.GetErrorOffset()));
    Obj* root = new Obj(document);
    bool ok = checkShape(root);
    if (ok) {
        textsToStrings(root->at("text"));
        srand48(static_cast<long>(std::time(nullptr)) ^ static_cast<long>(getpid()));
        ok = entry::encryptAndSave(root, absolute(outPath), kKeyLength) || fail("cannot write " + outPath);
    }
    root->release();
    return ok;
}

bool dump(const std::string& dataPath, const std::string& outPath) {
    Obj* root = new Obj();
    bool ok = entry::openAndDecrypt(root, absolute(dataPath)) || fail(dataPath + " is missing or damaged");
    if (ok) {
        if (Obj* texts = root->at("text")) stringsToTexts(texts);
        rapidjson::Document document;
        document.SetObject();
        root->write(document, document);
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
        writer.SetIndent(' ', 2);
        document.Accept(writer);
        std::string json(text.GetString(), text.GetSize());
        json += '\n';
        if (outPath.empty())
            ok = std::fwrite(json.data(), 1, json.size(), stdout) == json.size();
        else
            ok = eng::FileUtils::getInstance()->writeStringToFile(json, absolute(outPath)) ||
                 fail("cannot write " + outPath);
    }
    root->release();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--dump" && argc <= 4)
        return dump(argv[2], argc == 4 ? argv[3] : "") ? 0 : 1;
    if (argc == 3 && argv[1][0] != '-') return compile(argv[1], argv[2]) ? 0 : 1;
    return usage();
}
