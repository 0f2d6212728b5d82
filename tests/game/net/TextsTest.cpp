/*
 * Checks how the manager picks a language, looks up texts in a configuration file and turns JSON
 * values from a server into display strings. A test stores a language number in UserDefault,
 * writes a configuration to disk and loads it, in that order, because loading reads the stored
 * settings. Server texts arrive through onLanguageDownloaded, which also saves them to a file that
 * a later manager reads back when it loads. UserDefault and the writable folder are thus shared
 * state beside the manager itself.
 */
#include "HubTestSupport.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/base/UserDefault.h"

namespace hubtest {
namespace {

// The three languages differ on purpose: en has two texts, vi has one, and fr is in the order but
// has no array at all, so lookups can miss in more than one way.
const char kConfig[] = R"({"version":1,"order":["en","vi","fr"],"text":["t0","http://x"],"attrs":["ec","msg"],
  "name":["status","login","score"],"en":["Hello","Bye %s"],"vi":["Xin chao"]})";

const char kServerTexts[] = R"({"en":["Server hi","%s beat %s","%n %x %s %d 100%"],"vi":["Chao server"]})";

// A value parsed from JSON, owned by the caller.
Obj* parse(const std::string& json) {
    Obj* value = new Obj();
    value->loadFrom(json.data(), static_cast<int>(json.size()));
    return value;
}

class Texts : public HubTest {
protected:
    void load(int storedLanguage) {
        eng::UserDefault::getInstance()->setIntegerForKey("language", storedLanguage);
        manager->loadConfig(writeConfig("CONFIG", kConfig));
    }
    // The text is held in its own string before the value is released, so the result does not
    // depend on the parsed JSON.
    std::string server(const std::string& json) {
        Obj* value = parse(json);
        std::string text = manager->getServerString(value);
        value->release();
        return text;
    }
    // The test gives up its reference right after the call, so later lookups work only because the
    // manager holds on to what it needs.
    void downloadServerTexts() {
        Obj* texts = parse(kServerTexts);
        manager->onLanguageDownloaded(texts);
        texts->release();
    }
};

TEST_F(Texts, StoredLanguageIsReducedModuloTheOrderAndNextLanguageCycles) {
    struct Case {
        int stored;
        int index;
        const char* name;
        const char* text0;
    };
    // With three languages, 4 gives 4 mod 3 = 1. A stored -1 wraps to 2, where the plain C++
    // remainder would stay at -1 and index before the array.
    const Case cases[] = {
        {0, 0, "en", "Hello"},
        {4, 1, "vi", "Xin chao"},
        {-1, 2, "fr", ""},  // fr has no text array
        {2, 2, "fr", ""},
    };
    for (const Case& c : cases) {
        load(c.stored);
        EXPECT_EQ(manager->getLanguageIndex(), c.index) << c.stored;
        EXPECT_EQ(manager->getLanguageName(), c.name) << c.stored;
        EXPECT_EQ(manager->getClientString(0), c.text0) << c.stored;
        EXPECT_EQ(entry::getString(0), c.text0) << c.stored;
        // Loading writes the reduced index back, so a stored 4 reads as 1 afterwards. The -99
        // default would show up if the key were absent.
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("language", -99), c.index);
    }
    // Starts at index 1 (vi): the first step gives fr at 2, the second wraps to en at 0.
    load(4);
    manager->nextLanguage();
    EXPECT_EQ(manager->getLanguageName(), "fr");
    manager->nextLanguage();
    EXPECT_EQ(manager->getLanguageName(), "en");
    EXPECT_EQ(manager->getClientString(1), "Bye %s");
}

// A configuration cut short or damaged is taken not at all: texts and tuning fall back to the built-in defaults.
TEST_F(Texts, ADamagedConfigurationLeavesTheDefaultsAndNothingHalfLoaded) {
    load(0);
    ASSERT_EQ(manager->getClientString(0), "Hello");
    std::string good = eng::FileUtils::getInstance()->getStringFromFile(writeConfig("WHOLE", kConfig));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut at three quarters", good.substr(0, good.size() * 3 / 4)},
        {"cut before the end", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "xx"},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = writableFolder() + "DAMAGED";
        // The path is the same for each case, so the previous file has to go first. Otherwise the
        // "missing" case, which writes nothing, would load the bytes left by the case before it.
        eng::FileUtils::getInstance()->removeFile(path);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(c.bytes, path));
        }
        manager->loadConfig(path);
        // The good configuration was loaded into this same manager, so empty answers also show
        // that a failed load drops the old texts instead of keeping them.
        EXPECT_EQ(manager->getClientString(0), "");
        EXPECT_EQ(manager->getText(0), "");
        EXPECT_EQ(manager->getAttr(0), "");
        EXPECT_EQ(manager->getLanguageName(), "");
        EXPECT_EQ(manager->getClientData("order"), nullptr);
    }
    load(0);
    EXPECT_EQ(manager->getClientString(0), "Hello") << "a good file loads again";
}

// The modulus follows the length of the order in the file: 3 mod 2 = 1 picks vi here, while the
// three-language configuration would turn the same 3 into 0.
TEST_F(Texts, TwoLanguageOrderWithStoredThreeIsTheSecondThenCyclesToTheFirst) {
    eng::UserDefault::getInstance()->setIntegerForKey("language", 3);
    manager->loadConfig(writeConfig("CONFIG2", R"({"order":["en","vi"],"en":["E"],"vi":["V"]})"));
    EXPECT_EQ(manager->getLanguageIndex(), 1);
    EXPECT_EQ(manager->getClientString(0), "V");
    manager->nextLanguage();
    EXPECT_EQ(manager->getLanguageName(), "en");
    EXPECT_EQ(manager->getClientString(0), "E");
}

TEST_F(Texts, LookupsOutOfRangeOrAbsentGiveEmptyTexts) {
    load(0);
    EXPECT_EQ(manager->getText(1), "http://x");
    EXPECT_EQ(manager->getText(2), "");
    EXPECT_EQ(manager->getText(-1), "");
    EXPECT_EQ(manager->getClientString(2), "");
    EXPECT_EQ(manager->getAttr(0), "ec");
    EXPECT_EQ(manager->getAttr(5), "");
    ASSERT_NE(manager->getClientData("name"), nullptr);
    EXPECT_EQ(manager->getClientData("name")->size(), 3);
    EXPECT_EQ(manager->getClientData("missing"), nullptr);
}

// Index 1 is the last of the two loaded texts. Index 2 is one past the end, and the refused call
// must not make the array grow, which the final lookup confirms.
TEST_F(Texts, SetTextReplacesOnlyALoadedEntry) {
    load(0);
    EXPECT_TRUE(manager->setText(1, "http://127.0.0.1:9/brkdynamic.json"));
    EXPECT_EQ(manager->getText(1), "http://127.0.0.1:9/brkdynamic.json");
    EXPECT_FALSE(manager->setText(2, "x"));
    EXPECT_FALSE(manager->setText(-1, "x"));
    EXPECT_EQ(manager->getText(2), "");
}

TEST_F(Texts, MissingOrMisshapenConfigurationsGiveEmptyTexts) {
    // Valid JSON in which each member has the wrong kind: a string for the order and objects where
    // arrays belong. The keys "0" would tempt a lookup that does not check for an array first.
    const std::string odd = writeConfig("ODD", R"({"order":"en","text":{"0":"x"},"attrs":{"a":"b"},"en":{"0":"y"}})");
    for (const std::string& name : {std::string("NOSUCHFILE"), odd}) {
        TestManager fresh;
        fresh.loadConfig(name);
        EXPECT_EQ(fresh.getText(0), "") << name;
        EXPECT_EQ(fresh.getClientString(0), "") << name;
        EXPECT_EQ(fresh.getAttr(0), "") << name;
        EXPECT_EQ(fresh.getLanguageName(), "") << name;
        // Stepping through an absent or misshapen order must cope with a length of zero, where a
        // bare modulus would divide by zero.
        fresh.nextLanguage();
        EXPECT_EQ(fresh.getLanguageName(), "") << name;
    }
}

TEST_F(Texts, ACutConfigurationReadsSafelyAtEveryLength) {
    std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(writeConfig("WHOLE", kConfig));
    // Index 50 lies beyond each array of the full file, so the expected text is empty at any cut.
    // What is tried here is that parsing and lookup get through the truncated bytes.
    for (size_t keep : {size_t(1), size_t(3), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        std::string cut = writableFolder() + "CUT";
        eng::FileUtils::getInstance()->writeDataToFile(bytes.data(), keep, cut);
        TestManager fresh;
        fresh.loadConfig(cut);
        EXPECT_EQ(fresh.getClientString(50), "") << keep;
        EXPECT_EQ(fresh.getText(50), "") << keep;
        EXPECT_EQ(fresh.getAttr(50), "") << keep;
    }
}

TEST_F(Texts, SwitchesComeFromTheStoredSettingsAndDefaultToOn) {
    // Has to be stored before load, which picks the switches up. Sound and vibrate are not stored,
    // so they show the default.
    eng::UserDefault::getInstance()->setBoolForKey("Music", false);
    load(0);
    EXPECT_FALSE(manager->isMusic());
    EXPECT_TRUE(manager->isSound());
    EXPECT_TRUE(manager->isVibrate());
    EXPECT_EQ(entry::ScreenWidth(), 640.f);
    EXPECT_EQ(entry::ScreenHeight(), 960.f);
}

TEST_F(Texts, ServerStringsInAllFourShapes) {
    load(0);
    downloadServerTexts();
    EXPECT_EQ(manager->getServerString(nullptr), "");
    struct Case {
        const char* json;
        const char* expected;
    };
    // A string is used as it is, a map is looked up by language name, a whole number indexes the
    // server texts, and an array is a format followed by its arguments. Parts of an array are
    // resolved the same way first: 0 becomes "Server hi" before it fills "%s!". Up to four
    // arguments are filled in; five leave the format untouched. A spare argument is dropped, and a
    // spare "%s" stays.
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"({"en":"E","fr":"F"})", "E"},
        {R"({"fr":"F"})", ""},
        {"0", "Server hi"},
        {"3", ""},
        {"-1", ""},
        {"1.5", ""},
        {R"(["%s beat %s","Ann","Bob"])", "Ann beat Bob"},
        {R"([1,"Ann","Bob"])", "Ann beat Bob"},
        {R"([{"en":"Hi %s"},{"en":"Ann"}])", "Hi Ann"},
        {R"([[1,"X","Y"],"Z"])", "X beat Y"},
        {R"(["%s!",0])", "Server hi!"},
        {R"(["%s%s%s%s","a","b","c","d"])", "abcd"},
        {R"(["only"])", "only"},
        {R"(["%s","a","b","c","d","e"])", "%s"},
        {R"(["%s and %s","x"])", "x and %s"},
        {R"([])", ""},
        {R"(["","a"])", ""},
        // A format from the server is never interpreted beyond its "%s".
        {R"([2,"A"])", "%n %x A %d 100%"},
        {R"(["%s","%s %n"])", "%s %n"},
    };
    for (const Case& c : cases) EXPECT_EQ(server(c.json), c.expected) << c.json;

    Obj* value = parse(R"([1,"Ann","Bob"])");
    EXPECT_EQ(entry::getString(value), "Ann beat Bob");
    value->release();
}

// Formats nested in arguments could multiply a server text without end; the filled text stops at 16 KiB.
TEST_F(Texts, NestedFormatsCannotBlowUpAServerText) {
    load(0);
    Obj* texts = parse(R"({"en":["%s%s%s%s)" + std::string(1000, 'x') + R"("]})");
    manager->onLanguageDownloaded(texts);
    texts->release();
    // Each round uses the value five times, as the format and its four arguments. Text 0 is 1008
    // bytes, so one level gives 4 * 1008 + 1000 = 5032 and a second would pass 25000, over the
    // limit. The JSON itself grows only to 7811 bytes.
    std::string value = "0";
    for (int depth = 0; depth < 5; ++depth)
        value = "[" + value + "," + value + "," + value + "," + value + "," + value + "]";
    ASSERT_LT(value.size(), 40000u);
    EXPECT_EQ(server(value).size(), 16384u);
}

// The array's format is written out in full, yet it still gives an empty text: arrays and numbers
// both need downloaded server texts.
TEST_F(Texts, WithoutServerTextsOnlyTextsAndMapsResolve) {
    load(0);
    EXPECT_EQ(server(R"(["%s beat %s","Ann","Bob"])"), "");
    EXPECT_EQ(server("0"), "");
    EXPECT_EQ(server(R"("plain")"), "plain");
    EXPECT_EQ(server(R"({"en":"E"})"), "E");
}

TEST_F(Texts, ServerTextsAreSavedFollowTheLanguageAndSurviveARestart) {
    load(0);
    downloadServerTexts();
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(writableFolder() + "ServerLanguage.json"));
    manager->nextLanguage();
    EXPECT_EQ(server("0"), "Chao server");
    manager->nextLanguage();  // fr: no server texts
    EXPECT_EQ(server("0"), "");

    TestManager restarted;
    // Set back to 0 before the load, so the new manager starts in en. It was given no download, so
    // text 1 can only come from the saved file, and a bare number returns it with its "%s"
    // unfilled.
    eng::UserDefault::getInstance()->setIntegerForKey("language", 0);
    restarted.loadConfig(writeConfig("CONFIG", kConfig));
    Obj* value = parse("1");
    EXPECT_EQ(restarted.getServerString(value), "%s beat %s");
    value->release();
}

TEST_F(Texts, ADamagedServerLanguageFileLoadsAsNoServerTexts) {
    const char junk[] = "{\"en\":[\"cut";
    // sizeof counts the terminating zero, hence the - 1. The file must be in place before load,
    // which is when saved server texts are read.
    eng::FileUtils::getInstance()->writeDataToFile(junk, sizeof junk - 1, writableFolder() + "ServerLanguage.json");
    load(0);
    EXPECT_EQ(server("0"), "");
    EXPECT_EQ(server(R"("plain")"), "plain");
}

}  // namespace
}  // namespace hubtest
