// The soundgen program as the build runs it: a bad recipe fails the build step with a message that
// names the field, and leaves no output behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "TempWritableFolder.h"

namespace {

// Runs the built soundgen program through the shell and checks its exit status, its messages and
// the files it leaves. The soundgen helper collects the output in a Result, whose status stays -1
// if the program could not be started or did not exit normally. Recipes and outputs live in the
// gtest temporary directory.
struct Result {
    int status = -1;
    std::string output;
};

// Standard error is folded into the pipe so that error messages reach output. The shell splits the
// arguments, so paths must not contain spaces.
Result soundgen(const std::string& arguments) {
    Result run;
    const std::string command = std::string(BRK_BINARY_DIR) + "/soundgen " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code; the code can be taken from it only after a
    // normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(Soundgen, BadRecipeFailsNamingTheFieldAndWritesNothing) {
    const brktest::TempFolder folder("brk-soundgen");  // its own: runs side by side must not share a recipe
    const std::string dir = folder.path();
    const std::string recipe = dir + "/bad_recipe.json", out = dir + "/bad_recipe.ogg";
    std::ofstream(recipe) << R"({"voices": [{"wave": "sine", "frequency": 440, "envelope": {"decay": -1}}]})";
    std::remove(out.c_str());
    const Result run = soundgen("effect " + recipe + " " + out);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("voices[0].envelope.decay"), std::string::npos) << run.output;
    EXPECT_FALSE(exists(out));
}

TEST(Soundgen, RefusesMissingFilesAndUnknownModes) {
    const brktest::TempFolder folder("brk-soundgen");  // its own: runs side by side must not share a recipe
    const std::string dir = folder.path();
    EXPECT_EQ(soundgen("effect " + dir + "/no_such_recipe.json " + dir + "/x.ogg").status, 1);
    EXPECT_EQ(soundgen("loop a.json b.ogg").status, 2);
    EXPECT_EQ(soundgen("effect a.json b.wav").status, 1);
    EXPECT_FALSE(exists(dir + "/x.ogg"));
}

TEST(Soundgen, WritesADecodableEffect) {
    const brktest::TempFolder folder("brk-soundgen");  // its own: runs side by side must not share a recipe
    const std::string dir = folder.path();
    const std::string recipe = dir + "/good_recipe.json", out = dir + "/good_recipe.ogg";
    std::ofstream(recipe)
        << R"({"voices": [{"wave": "sine", "frequency": 440, "envelope": {"decay": 0.2, "sustain": 0}}]})";
    const Result run = soundgen("effect " + recipe + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream file(out, std::ios::binary);
    char magic[4] = {};
    file.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "OggS");
    std::remove(out.c_str());
}

}  // namespace
