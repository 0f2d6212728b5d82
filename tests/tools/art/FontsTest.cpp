#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The alias table copied into the assets maps every font name the game asks for to an installed file.
TEST(FontAliases, EveryGameFontMapsToAnInstalledFile) {
    std::ifstream in(std::string(BRK_ASSETS_DIR) + "/fonts.json");
    ASSERT_TRUE(in) << "fonts.json was not copied into the assets";
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    ASSERT_TRUE(doc.IsObject());
    for (const char* name :
         {"Supercell-Magic.ttf", "UTM Alter Gothic.ttf", "Fredoka One.ttf", "fonts/Marker Felt.ttf"}) {
        ASSERT_TRUE(doc.HasMember(name) && doc[name].IsString()) << name;
        std::filesystem::path file = doc[name].GetString();
        EXPECT_TRUE(file.is_absolute()) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << name << " -> " << file << " (see scripts/packages.txt)";
    }
}

}  // namespace
