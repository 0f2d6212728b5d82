/*
 * Reads an effect recipe into checked settings, then renders those settings to one mono buffer.
 * Parsing throws RecipeError internally and turns it into a message and a false result at its
 * boundary. Rendering sums the voices first, lets the echo lengthen the mix, and scales the whole
 * last, so the level is measured on what is actually heard.
 */
#include "Effect.h"

#include <algorithm>
#include <cmath>

#include "Level.h"
#include "RecipeJson.h"

namespace synth {

namespace {

// Applies to a voice's delay, gate and release together; the echo's tail is added later and is not
// counted.
constexpr double kLongestEffect = 10.0;  // seconds: anything longer is a typo in a recipe

}  // namespace

bool parseEffect(const std::string& text, Effect& effect, std::string& error) {
    try {
        const rapidjson::Document document = recipe::parse(text);
        recipe::onlyKeys(document, "", {"voices", "echo", "loudness"});
        Effect parsed;
        parsed.loudness = recipe::number(document, "loudness", "", 0.0, -30.0, 6.0);
        auto voices = document.FindMember("voices");
        if (voices == document.MemberEnd()) throw RecipeError("voices: missing");
        if (!voices->value.IsArray() || voices->value.Empty()) {
            throw RecipeError("voices: expected a non-empty array of voices");
        }
        for (rapidjson::SizeType i = 0; i < voices->value.Size(); ++i) {
            const std::string path = "voices[" + std::to_string(i) + "]";
            Voice voice = recipe::voice(voices->value[i], path, true);
            const double end = voice.delay + voice.envelope.end(oneShotGate(voice));
            if (end <= 0.0) throw RecipeError(path + ".envelope: the voice has no length");
            if (end > kLongestEffect) throw RecipeError(path + ": lasts longer than 10 s");
            parsed.voices.push_back(voice);
        }
        if (document.HasMember("echo")) {
            const rapidjson::Value& echo = recipe::object(document, "echo", "");
            recipe::onlyKeys(echo, "echo", {"delay", "feedback"});
            parsed.echo.delay = recipe::requiredNumber(echo, "delay", "echo", 0.001, 2.0);
            parsed.echo.feedback = recipe::requiredNumber(echo, "feedback", "echo", 0.0, 0.9);
        }
        // Assigned only once every field has passed, so a failed parse leaves the caller's effect
        // as it was.
        effect = std::move(parsed);
        return true;
    } catch (const RecipeError& e) {
        error = e.what();
        return false;
    }
}

std::vector<float> renderEffect(const Effect& effect, double sampleRate) {
    std::vector<float> mix;
    for (const Voice& voice : effect.voices) {
        const std::vector<float> samples = renderVoice(voice, oneShotGate(voice), sampleRate);
        const size_t start = static_cast<size_t>(std::lround(voice.delay * sampleRate));
        // Grows the mix to the furthest voice end so far; taking the maximum keeps a shorter later
        // voice from cutting off a longer earlier one.
        mix.resize(std::max(mix.size(), start + samples.size()), 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) mix[start + i] += samples[i];
    }
    effect.echo.apply(mix, sampleRate);
    normalise(mix, 1, sampleRate, kEffectLevelDb + effect.loudness, kPeakCeiling);
    return mix;
}

}  // namespace synth
