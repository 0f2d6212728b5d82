// jsonflat FILE...: one line per number, text or boolean of each JSON file, "path<TAB>value", the path made of
// the object keys and array positions joined by dots. An array element that is an object with a "name" is named
// by it instead of its position (with its "aggregate_name" after a colon when it has one), so the benchmark
// programs' JSON reads as benchmarks.BM_Name.counter. Exits 1 when a file cannot be read or parsed.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::string elementName(const rapidjson::Value& element, size_t index) {
    if (element.IsObject() && element.HasMember("name") && element["name"].IsString()) {
        std::string name = element["name"].GetString();
        if (element.HasMember("aggregate_name") && element["aggregate_name"].IsString())
            name += std::string(":") + element["aggregate_name"].GetString();
        return name;
    }
    return std::to_string(index);
}

void print(const std::string& path, const rapidjson::Value& value) {
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) print(join(path, member.name.GetString()), member.value);
    } else if (value.IsArray()) {
        size_t index = 0;
        for (const auto& element : value.GetArray()) print(join(path, elementName(element, index++)), element);
    } else if (value.IsString()) {
        std::printf("%s\t%s\n", path.c_str(), value.GetString());
    } else if (value.IsBool()) {
        std::printf("%s\t%s\n", path.c_str(), value.GetBool() ? "true" : "false");
    } else if (value.IsNumber()) {
        std::printf("%s\t%.17g\n", path.c_str(), value.GetDouble());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: jsonflat FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document document;
        document.Parse(text.str().c_str());
        if (!in || document.HasParseError()) {
            std::fprintf(stderr, "jsonflat: %s: %s\n", argv[i],
                         in ? rapidjson::GetParseError_En(document.GetParseError()) : "cannot read");
            return 1;
        }
        print("", document);
    }
    return 0;
}
